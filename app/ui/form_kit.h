// Pieces that forms share: captions with the required mark, a row that puts fields side by side
// when wide enough, a drop-down that cuts its shown text, and the rule that Enter presses no button.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QKeyEvent;
class QShowEvent;
class QWheelEvent;
class QDialog;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

// A field's caption; a required one carries the red " *".
QWidget* fieldCaption(const QString& text, bool required);
// A caption above its control.
QWidget* labelledField(const QString& text, bool required, QWidget* control);
// A plain-text box `lines` lines high with its hint; Tab moves on rather than typing a tab.
QPlainTextEdit* multiLineField(const QString& hint, int lines, QWidget* parent = nullptr);

// A form's single-line field, named for tests, with its hint and the keyboard it asks for.
QLineEdit* formLineField(const char* name, const QString& hint = {}, Qt::InputMethodHints keys = Qt::ImhNone);

// The compact search field of a page's title row: the search icon before the hint, `width` wide,
// named "searchField".
QLineEdit* toolSearchField(const QString& hint, int width, QWidget* parent = nullptr);

// Fields side by side with equal widths when the row is wider than `sideBySideAbove` pixels,
// one under the other otherwise; `spacing` apart either way.
class ResponsiveRow : public QWidget {
  Q_OBJECT
 public:
  ResponsiveRow(int sideBySideAbove, int spacing, QWidget* parent = nullptr);
  void addField(QWidget* field);
  bool sideBySide() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int threshold_;
  QBoxLayout* layout_;
};

// A check box whose text (a name the user or the server wrote) wraps onto the lines it needs at
// the width it is given, so a long one never widens what holds it; a press on the text ticks it.
class WrappingCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit WrappingCheckBox(const QString& text, QWidget* parent = nullptr);
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  int textLeft() const;  // where the text starts: after the box and its gap
  QRect textRect(int width) const;
};

// A value field (a drop-down, a spin box, a date or time editor) takes the wheel only while the
// user has clicked or tabbed into it; otherwise the turn goes on to what holds it, which scrolls.
// A focus the program gave does not count: a form must not change under a scroll.
void guardWheel(QWidget* field);

// The app's one drop-down. Its shown choice is cut with an ellipsis when the box is too narrow for
// it; with no choice it shows its placeholder text. The box is as wide as its longest item (up to a
// limit past which the choice is cut) and its open list shows every item whole. The wheel follows
// guardWheel.
class ElidingComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit ElidingComboBox(QWidget* parent = nullptr);

  // The text as painted: the choice, cut to the box, or the placeholder when nothing is chosen.
  QString shownText() const;
  // The box is never narrower than what shows `sample` whole, and no wider for its items than
  // `most` pixels.
  void keepWhole(const QString& sample, int most = QWIDGETSIZE_MAX);
  // A picker whose choice acts at once (adds a row): the arrow keys and letters on the closed box
  // open the list instead of stepping through it, and the wheel never steps; only a choice in the
  // list is chosen.
  void setChosenFromListOnly(bool only);

  QSize sizeHint() const override;
  void showPopup() override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QRect textRect() const;
  // The width of the box showing `text` whole.
  int boxWidthFor(int textWidth) const;
  int longestItemWidth() const;
  // The least width: the sample's and the longest item's, within the limit.
  int wholeWidth() const;
  void fitItems();
  QString wholeSample_;
  int wholeMost_ = QWIDGETSIZE_MAX;
  bool listOnly_ = false;
};

// Enter presses no button of the dialog: its push buttons are not auto-default and an Enter that
// a field leaves unused is dropped at the dialog. Escape still closes it.
void keepEnterFromButtons(QDialog* dialog);

// A form tab's white ground and the column its rows go in.
QVBoxLayout* formTabColumn(QWidget* tab);
