/*
 * Builds the app's buttons: each factory passes a new Qt button through withRole(), which sets its
 * role, hand cursor and Enter behaviour, and leaves the look to the style sheet. Icons are drawn
 * in a fixed colour when set, so a tone's ink has to be given to the icon as well as to the "tone"
 * property. BusyButton sends its state changes through refresh(), which settles text, icon,
 * spinner and size together. An application-wide event filter turns Enter on a focused button into
 * a click.
 */
#include "ui/buttons.h"

#include "core/list_page.h"
#include "theme/app_theme.h"
#include "ui/label.h"
#include "ui/spinner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>
#include <QStyleOptionButton>
#include <QToolButton>

namespace {

constexpr int kBusySpinnerSize = 18;
constexpr int kIconLabelGap = 4;  // the style's room between a button's icon and its label

// Enter in a field of a dialog must not press a button it happens to reach first.
QPushButton* noAutoDefault(QPushButton* button) {
  button->setAutoDefault(false);
  return button;
}
// A tool button has no auto-default to turn off; this overload lets withRole() serve both kinds.
QToolButton* noAutoDefault(QToolButton* button) { return button; }

// Returns the button in its own type, so a factory can go on with it. A plain setProperty() is
// enough here because the button is new; one already on screen needs AppTheme::setStyleProperty()
// for the change to show.
template <typename Button>
Button* withRole(Button* button, const char* role) {
  button->setProperty("role", QString::fromLatin1(role));
  button->setCursor(Qt::PointingHandCursor);
  noAutoDefault(button);
  return button;
}

// These names are the values the style sheet selects on, so a name changed here has to change
// there too.
QString toneName(ButtonTone tone) {
  switch (tone) {
    case ButtonTone::primary: return QStringLiteral("primary");
    case ButtonTone::primaryStrong: return QStringLiteral("primaryStrong");
    case ButtonTone::amber: return QStringLiteral("amber");
    case ButtonTone::danger: return QStringLiteral("danger");
    case ButtonTone::teal: return QStringLiteral("teal");
    case ButtonTone::accentPurple: return QStringLiteral("accentPurple");
    case ButtonTone::success: return QStringLiteral("success");
    case ButtonTone::neutral: return QStringLiteral("neutral");
  }
  // Reached only by a value outside the enum; with no default case, a compiler can point out a
  // tone that was left out.
  return {};
}

// A push button of a kind drawn without a frame of its own.
QPushButton* flatOfRole(const char* role, const QString& text, QWidget* parent) {
  auto* button = withRole(new QPushButton(text, parent), role);
  button->setFlat(true);
  return button;
}

constexpr int kIcon = 16;
constexpr int kBadgeSquare = 26;
constexpr int kBadgeGlyph = 16;
constexpr int kBadgeGap = AppTheme::Space::sm;  // between the square and the label, drawn into the icon

}  // namespace

// The values follow the field order of ToneColors: ink, fill, fillHover, badge. Primary uses its
// pale fill for the badge too, teal has a stronger ground for it, and success looks the same with
// and without the pointer.
ToneColors toneColors(ButtonTone tone) {
  const auto& c = AppTheme::light();
  switch (tone) {
    case ButtonTone::primary: return {c.primary, c.primaryFill, c.primaryFillHover, c.primaryFill};
    case ButtonTone::primaryStrong: return {c.primaryStrong, c.primaryFillStrong, c.primaryFillHover, c.primaryFillStrong};
    case ButtonTone::amber: return {c.amberInk, c.amberFill, c.amberFillHover, c.amberFill};
    case ButtonTone::danger: return {c.danger, c.dangerFill, c.dangerFillHover, c.dangerFill};
    case ButtonTone::teal: return {c.tealInk, c.tealFill, c.tealFillHover, c.tealFillStrong};
    // Only its ink is drawn (the private note's tab); the grounds are the neutral ones.
    case ButtonTone::accentPurple: return {c.accentPurple, c.neutralFill, c.border, c.neutralFill};
    case ButtonTone::success: return {c.success, c.successFill, c.successFill, c.successFill};
    case ButtonTone::neutral: return {c.mutedText, c.neutralFill, c.border, c.neutralFill};
  }
  return {c.text, c.neutralFill, c.border, c.neutralFill};
}

BusyButton::BusyButton(const QString& label, QWidget* parent)
    : QPushButton(label, parent),
      label_(label),
      spinner_(new Spinner(this, kBusySpinnerSize, AppTheme::light().onPrimary)) {
  withRole(this, "filled");
  // Unless hidden here, the child would appear together with the button.
  spinner_->hide();
}

void BusyButton::setBusy(bool busy) {
  // A repeated call stops here, so refresh() does not swap the icon a second time.
  if (busy_ == busy) return;
  busy_ = busy;
  refresh();
}

void BusyButton::setBusyText(const QString& text) {
  busyText_ = text;
  refresh();
}

void BusyButton::setLabel(const QString& label) {
  label_ = label;
  refresh();
}

void BusyButton::refresh() {
  // Measured first, while the label still shows: further down the text may be emptied, and
  // sizeHint() then needs this size.
  if (text() == label_) idleHint_ = QPushButton::sizeHint();
  setEnabled(!busy_);
  const bool spinning = busy_ && busyText_.isEmpty();
  // A button with an icon keeps its label: the spinner stands where the icon was. Without an icon
  // the spinner takes the label's place.
  if (spinning && !icon().isNull()) {
    idleIcon_ = icon();
    // A transparent pixmap rather than no icon: the style still reserves the icon's room, so the
    // label stays where it was. It is sized in device pixels: a 16-pixel icon at ratio 1.5 gives
    // 24 by 24.
    QPixmap room(iconSize() * devicePixelRatioF());
    // A new pixmap's content is undefined until it is filled.
    room.fill(Qt::transparent);
    setIcon(QIcon(room));
  } else if (!spinning && !idleIcon_.isNull()) {
    setIcon(idleIcon_);
    idleIcon_ = {};
  }
  // Read after the swap above, when a stored icon means that the spinner stands in an icon's
  // place.
  const bool keepsLabel = !idleIcon_.isNull();
  // With the spinner alone, busyText_ is empty, so this also clears the label from under it.
  setText(!busy_ || keepsLabel ? label_ : busyText_);
  spinner_->setVisible(spinning);
  placeSpinner();
  // sizeHint() depends on the busy state and the texts, so the layout has to ask again.
  updateGeometry();
}

void BusyButton::placeSpinner() {
  QPoint centre = rect().center();
  if (!idleIcon_.isNull()) {
    // Where the style draws the icon: the icon, a gap and the label centred together.
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // For contents 120 wide starting at x 10, a 16-pixel icon and a label of 60, this is 80. The
    // group then starts at 10 + 20 = 30, and the icon's centre is at 38.
    const int together = iconSize().width() + kIconLabelGap + fontMetrics().horizontalAdvance(text());
    centre = QPoint(contents.x() + (contents.width() - together) / 2 + iconSize().width() / 2, contents.center().y());
  }
  // QRect::center() rounds down for even sizes, which the added 1 makes up for: in a button 100
  // wide the centre is 49, so a spinner 18 wide goes to 41 and leaves 41 pixels on both sides.
  spinner_->move(centre.x() - spinner_->width() / 2 + 1, centre.y() - spinner_->height() / 2 + 1);
}

QSize BusyButton::sizeHint() const {
  // Keep the label's size while the spinner shows, so the layout does not jump.
  if (!busy_ || !busyText_.isEmpty()) return QPushButton::sizeHint();
  // Without an icon the text is empty now and the plain hint would shrink; the larger of both
  // sizes is kept in each direction.
  return idleHint_.expandedTo(QPushButton::sizeHint());
}

// The same as the hint, so a tight layout does not squeeze the button below its label.
QSize BusyButton::minimumSizeHint() const { return sizeHint(); }

void BusyButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  // The spinner is in no layout, so it has to be moved by hand.
  placeSpinner();
}

QPushButton* filledButton(const QString& text, QWidget* parent) {
  return withRole(new QPushButton(text, parent), "filled");
}

QPushButton* filledButton(const QString& text, const QString& iconName, ButtonTone tone, QWidget* parent) {
  QPushButton* button = filledButton(text, parent);
  setFilledLook(button, iconName, tone);
  return button;
}

void setFilledLook(QPushButton* button, const QString& iconName, ButtonTone tone) {
  // The button may already be on screen, so the tone goes through the call that re-polishes.
  AppTheme::setStyleProperty(button, "tone", toneName(tone));
  // An empty name leaves the present icon as it is.
  if (iconName.isEmpty()) return;
  button->setIcon(AppTheme::icon(iconName, AppTheme::light().onPrimary, kIcon));
  button->setIconSize(QSize(kIcon, kIcon));
}

QPushButton* textButton(const QString& text, QWidget* parent) {
  return withRole(new QPushButton(text, parent), "text");
}

QPushButton* textButton(const QString& text, ButtonTone tone, QWidget* parent) {
  QPushButton* button = textButton(text, parent);
  button->setProperty("tone", toneName(tone));
  return button;
}

QPushButton* outlinedButton(const QString& text, QWidget* parent) {
  return withRole(new QPushButton(text, parent), "outlined");
}

QToolButton* iconButton(const QString& iconName, const QString& tooltip, QColor color, QWidget* parent) {
  QToolButton* button = glyphButton(QString(), tooltip, parent);
  button->setIcon(AppTheme::icon(iconName, color, 20));
  button->setIconSize(QSize(20, 20));
  return button;
}

QToolButton* glyphButton(const QString& text, const QString& tooltip, QWidget* parent) {
  auto* button = withRole(new QToolButton(parent), "icon");
  button->setText(text);
  button->setToolTip(tooltip);
  button->setAutoRaise(true);
  return button;
}

QPushButton* flatButton(const QString& text, QWidget* parent) { return flatOfRole("flat", text, parent); }

QPushButton* fieldButton(const QString& iconName, QWidget* parent) {
  auto* button = withRole(new QPushButton(parent), "field");
  button->setIcon(AppTheme::icon(iconName, AppTheme::light().mutedText, 18));
  return button;
}

QPushButton* menuButton(const QString& iconName, const QString& text, bool danger, QWidget* parent) {
  const auto& c = AppTheme::light();
  QPushButton* item = flatOfRole("menuItem", text, parent);
  if (danger) item->setProperty("tone", QStringLiteral("danger"));
  // The style sheet's tone does not recolour a drawn icon, so the danger ink is chosen here again.
  item->setIcon(AppTheme::icon(iconName, danger ? c.danger : c.mutedText, 18));
  item->setIconSize(QSize(18, 18));
  return item;
}

QPushButton* filterChip(const QString& text, QWidget* parent) {
  auto* chip = withRole(new QPushButton(text, parent), "filterChip");
  chip->setCheckable(true);
  return chip;
}

QPushButton* tabButton(const QString& text, QWidget* parent) { return flatOfRole("tab", text, parent); }

QPushButton* lineTabButton(const QString& text, const QString& iconName, ButtonTone tone, QWidget* parent) {
  auto* tab = withRole(new QPushButton(text, parent), "lineTab");
  tab->setProperty("tone", toneName(tone));
  tab->setIcon(AppTheme::icon(iconName, toneColors(tone).ink, 18));
  return tab;
}

// The mark is a property, apart from Qt's checked state, and a click does not change it: the
// caller marks the new tab and unmarks the old one.
void setChosen(QPushButton* tab, bool chosen) {
  AppTheme::setStyleProperty(tab, "chosen", chosen ? QStringLiteral("true") : QString());
}

// A tab that was never marked has no such property; it reads as an empty string and so as not
// chosen.
bool isChosen(const QPushButton* tab) { return tab->property("chosen").toString() == QLatin1String("true"); }

QPushButton* holderButton(QWidget* parent) { return flatOfRole("holder", QString(), parent); }

QPushButton* rowButton(QWidget* leading, const QString& text, QWidget* trailing, QWidget* parent) {
  using namespace AppTheme;
  auto* row = withRole(new QPushButton(parent), "row");
  // The button's own text stays empty, as a child label shows it, so assistive tools need the name
  // from here.
  row->setAccessibleName(text);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(Space::sm, Space::sm, Space::sm, Space::sm);
  line->setSpacing(Space::lg);
  QLabel* label = plainLabel(text, row);
  label->setFont(AppTheme::font(Type::body, QFont::DemiBold));
  // Both leading and trailing must be given, as neither is checked for null. The row becomes their
  // parent and deletes them with itself.
  for (QWidget* part : {leading, static_cast<QWidget*>(label), trailing}) {
    part->setParent(row);
    // Presses on a part fall through to the row, which makes it act as one button.
    part->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(part, part == label ? 1 : 0);
  }
  // QPushButton works out its size hint from its own text and icon, not from a layout inside it.
  // The height is taken once, after the parts are in.
  row->setMinimumHeight(line->sizeHint().height());
  return row;
}

QPushButton* tintedButton(const QString& text, const QString& iconName, QWidget* parent) {
  return tintedButton(text, iconName, ButtonTone::primary, parent);
}

QPushButton* tintedButton(const QString& text, const QString& iconName, ButtonTone tone, QWidget* parent) {
  auto* button = withRole(new QPushButton(text, parent), "tinted");
  button->setProperty("tone", toneName(tone));
  if (!iconName.isEmpty()) {
    button->setIcon(AppTheme::icon(iconName, toneColors(tone).ink, kIcon));
    button->setIconSize(QSize(kIcon, kIcon));
  }
  return button;
}

QPushButton* backButton(QWidget* parent) {
  QPushButton* button = tintedButton(ListPageTexts::back, QStringLiteral("reply"), ButtonTone::amber, parent);
  button->setObjectName(QStringLiteral("backButton"));
  return button;
}

QPushButton* badgeButton(const QString& text, const QString& iconName, ButtonTone tone, const QColor& square,
                         QWidget* parent) {
  // The icon name is left empty because the badge drawn below takes the icon's place.
  QPushButton* button = tintedButton(text, {}, tone, parent);
  button->setProperty("badge", QStringLiteral("true"));
  button->setIcon(AppTheme::badgeIcon(iconName, square, kBadgeSquare, kBadgeGlyph, kBadgeGap));
  // The width includes the gap drawn after the square; at 26 alone the whole picture would be
  // scaled down.
  button->setIconSize(QSize(kBadgeSquare + kBadgeGap, kBadgeSquare));
  return button;
}

// ------------------------------------------------------------------------------------ keys

namespace {

// Sees every key press of the application before its receiver; a button keeps Space as Qt has it.
class ButtonEnterKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Key presses also pass through the window object before they reach the focused widget; only
    // widgets count here.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // Enter on the number pad carries the keypad modifier, so that one is allowed; Ctrl+Enter or
    // Shift+Enter goes on to its receiver.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    // An ignored key press travels up to parent widgets, so a button that merely contains the
    // focused widget must not answer.
    if (!button || !button->hasFocus() || !button->isEnabled()) return false;
    // Held down, the key presses once, as Space does.
    if (!key->isAutoRepeat()) button->click();
    // Ends the event here, repeats included; otherwise a dialog could press its default button for
    // the same key. The button is not touched after click(), whose handlers may delete it.
    return true;
  }
};

}  // namespace

void answerEnterOnFocusedButtons(QApplication& app) {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // The application is the filter's parent and deletes it.
  app.installEventFilter(new ButtonEnterKeys(&app));
}
