// The app's button kinds, styled by the application style sheet through their "role". None of them
// presses itself on Enter (no auto-default), so Enter in a form never triggers a button by chance.
#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>

class QToolButton;
class Spinner;

// A filled button that can show progress instead of its label while its action runs.
class BusyButton : public QPushButton {
  Q_OBJECT
 public:
  explicit BusyButton(const QString& label, QWidget* parent = nullptr);

  // Busy: disabled, and a small white spinner (or the busy text, when set) in place of the label.
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  // A label to show while busy instead of the spinner; empty gives the spinner.
  void setBusyText(const QString& text);
  // The label shown when not busy (use this rather than setText while busy).
  void setLabel(const QString& label);
  QString label() const { return label_; }
  Spinner* spinner() const { return spinner_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();

  QString label_;
  QString busyText_;
  bool busy_ = false;
  QSize idleHint_;
  Spinner* spinner_;
};

QPushButton* filledButton(const QString& text, QWidget* parent = nullptr);
QPushButton* textButton(const QString& text, QWidget* parent = nullptr);
QPushButton* outlinedButton(const QString& text, QWidget* parent = nullptr);
// A rounded surface in a light tint of the primary colour, with a 16-pixel icon (optional) and a
// bold label in the colour itself, of the type scale's label size.
QPushButton* tintedButton(const QString& text, const QString& iconName = {}, QWidget* parent = nullptr);
// A whole row that acts: what leads it, its text (semi-bold) and what ends it, pressed as one.
QPushButton* rowButton(QWidget* leading, const QString& text, QWidget* trailing, QWidget* parent = nullptr);
// A round, flat button holding one icon of the icon font.
QToolButton* iconButton(const QString& iconName, const QString& tooltip, QColor color, QWidget* parent = nullptr);
