// Every button kind of the app, one look each, styled by the application style sheet through
// their "role" and "tone". None of them presses itself on Enter (no auto-default), so Enter in a
// form never triggers a button by chance.
#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>

class QApplication;
class QToolButton;
class Spinner;

// The tones a button, a painted row button or a chip comes in (the theme's tones of the same
// names): the one list of tones and of the colours each is drawn in.
enum class ButtonTone { primary, primaryStrong, amber, danger, teal, accentPurple, success, neutral };

// A tone's colours: the ink of labels and icons, the pale ground of a tinted button and that
// ground under the pointer, and the ground of a chip (a badge) of the tone.
struct ToneColors {
  QColor ink;
  QColor fill;
  QColor fillHover;
  QColor badge;
};
ToneColors toneColors(ButtonTone tone);

// A filled button that can show progress instead of its label while its action runs.
class BusyButton : public QPushButton {
  Q_OBJECT
 public:
  explicit BusyButton(const QString& label, QWidget* parent = nullptr);

  // Busy: disabled, and a small white spinner in place of the icon (the label stays), or of the
  // label when the button has no icon; with a busy text, that text in place of the label.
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
  void placeSpinner();

  QString label_;
  QIcon idleIcon_;  // the icon the spinner stands in for while busy
  QString busyText_;
  bool busy_ = false;
  QSize idleHint_;
  Spinner* spinner_;
};

// Filled: a solid ground of its tone with a white label.
QPushButton* filledButton(const QString& text, QWidget* parent = nullptr);
// A filled button in a tone with a white 16-pixel icon before its label.
QPushButton* filledButton(const QString& text, const QString& iconName, ButtonTone tone, QWidget* parent = nullptr);
// Gives a filled button (a BusyButton too) its tone and icon.
void setFilledLook(QPushButton* button, const QString& iconName, ButtonTone tone);

QPushButton* textButton(const QString& text, QWidget* parent = nullptr);
// A text button in the ink of a tone (danger for a way out of a form).
QPushButton* textButton(const QString& text, ButtonTone tone, QWidget* parent = nullptr);
QPushButton* outlinedButton(const QString& text, QWidget* parent = nullptr);

// Tinted: a rounded surface in a light tint of its tone, with a 16-pixel icon (optional) and a
// bold label in the tone's ink, of the type scale's label size; lighter under the pointer.
QPushButton* tintedButton(const QString& text, const QString& iconName = {}, QWidget* parent = nullptr);
QPushButton* tintedButton(const QString& text, const QString& iconName, ButtonTone tone, QWidget* parent = nullptr);
// The pages' way back: "Geri Dön" with the reply icon, in the amber tint (named "backButton").
QPushButton* backButton(QWidget* parent = nullptr);
// A tinted button whose icon stands white on a small rounded square of its own colour: the
// footers of dialogs.
QPushButton* badgeButton(const QString& text, const QString& iconName, ButtonTone tone, const QColor& square,
                         QWidget* parent = nullptr);

// A text that acts, such as the calendar's day label: no ground until the pointer is over it.
QPushButton* flatButton(const QString& text = {}, QWidget* parent = nullptr);
// A button that opens a picker, drawn as a field: a grey icon, then its text at the left.
QPushButton* fieldButton(const QString& iconName, QWidget* parent = nullptr);
// An entry of a drop-down menu: a grey icon (the danger ink for a danger entry), then the text,
// semi-bold.
QPushButton* menuButton(const QString& iconName, const QString& text, bool danger = false, QWidget* parent = nullptr);
// A chip that stays down while its filter is on.
QPushButton* filterChip(const QString& text, QWidget* parent = nullptr);
// One of a row of tabs: grey on nothing; the chosen one bold in primary on the selection ground.
QPushButton* tabButton(const QString& text, QWidget* parent = nullptr);
// A tab underlined in its tone when chosen, with an 18-pixel icon in that tone.
QPushButton* lineTabButton(const QString& text, const QString& iconName, ButtonTone tone, QWidget* parent = nullptr);
// Marks a tab of either kind chosen or not; the look follows at once.
void setChosen(QPushButton* tab, bool chosen);
bool isChosen(const QPushButton* tab);
// A flat button that holds a layout of its own (the top bar's account button), lighter under the
// pointer.
QPushButton* holderButton(QWidget* parent = nullptr);

// A whole row that acts: what leads it, its text (semi-bold) and what ends it, pressed as one.
QPushButton* rowButton(QWidget* leading, const QString& text, QWidget* trailing, QWidget* parent = nullptr);
// A round, flat button holding one icon of the icon font.
QToolButton* iconButton(const QString& iconName, const QString& tooltip, QColor color, QWidget* parent = nullptr);
// The same round, flat button holding a short text in the place of an icon (a flag).
QToolButton* glyphButton(const QString& text, const QString& tooltip, QWidget* parent = nullptr);

// Every focused button of the app (push, tool, check and switch) answers Enter and Return as it
// answers Space. Set once on the application; Enter in a text field keeps its own rules.
void answerEnterOnFocusedButtons(QApplication& app);
