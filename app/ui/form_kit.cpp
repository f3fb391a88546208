/*
 * Makes the small widgets forms are built from, and sets rules for Enter and the wheel through
 * event filters that live as children of the widget they watch. The drop-down measures its items
 * again when they, its font or its style change, raises its own minimum width to fit, and paints
 * its choice cut to the room left. The wrapping check box takes both its height and its painting
 * from one text rectangle, so the two agree.
 */
#include "ui/form_kit.h"

#include "theme/app_theme.h"
#include "ui/label.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QWheelEvent>

namespace {

// Drops the Enter a field left unused before QDialog would press its default button with it, and
// takes auto-default from every push button once the dialog shows (buttons made by hand included).
class EnterKeeper : public QObject {
 public:
  explicit EnterKeeper(QDialog* dialog) : QObject(dialog), dialog_(dialog) { dialog->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != dialog_) return false;
    if (event->type() == QEvent::Show) {
      // Done at each show rather than at construction, so buttons added after keepEnterFromButtons
      // are covered too.
      for (QPushButton* button : dialog_->findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
      }
    } else if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // Return is the main key, Enter the keypad's. A field that accepts the key stops it from
      // reaching the dialog; Escape and other keys pass on to QDialog.
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        return true;
      }
    }
    return false;
  }

 private:
  QDialog* dialog_;
};

}  // namespace

QLineEdit* formLineField(const char* name, const QString& hint, Qt::InputMethodHints keys) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QString::fromLatin1(name));
  edit->setPlaceholderText(hint);
  edit->setInputMethodHints(keys);
  return edit;
}

QLineEdit* toolSearchField(const QString& hint, int width, QWidget* parent) {
  auto* search = new QLineEdit(parent);
  search->setObjectName(QStringLiteral("searchField"));
  search->setProperty("role", QStringLiteral("compact"));
  search->setPlaceholderText(hint);
  search->addAction(AppTheme::icon(QStringLiteral("search"), AppTheme::light().mutedText, 18),
                    QLineEdit::LeadingPosition);
  search->setFixedWidth(width);
  return search;
}

QWidget* fieldCaption(const QString& text, bool required) {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* caption = plainLabel(text);
  caption->setFont(AppTheme::font(AppTheme::Type::body, QFont::DemiBold));
  row->addWidget(caption);
  if (required) {
    auto* mark = plainLabel(QStringLiteral(" *"), nullptr, QStringLiteral("required"));
    mark->setObjectName(QStringLiteral("requiredMark"));
    mark->setFont(caption->font());
    row->addWidget(mark);
  }
  row->addStretch(1);
  return box;
}

// The layout makes the control a child of the returned box, so deleting the box deletes the
// control too.
QWidget* labelledField(const QString& text, bool required, QWidget* control) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::Space::sm);
  column->addWidget(fieldCaption(text, required));
  column->addWidget(control);
  return box;
}

// The height is fixed once from the font at creation: 3 lines at a line spacing of 20 take 60
// pixels, plus twice Space::lg and 8.
QPlainTextEdit* multiLineField(const QString& hint, int lines, QWidget* parent) {
  auto* box = new QPlainTextEdit(parent);
  box->setPlaceholderText(hint);
  box->setTabChangesFocus(true);
  // The lines, the style sheet's inner spacing above and below, and the frame.
  box->setFixedHeight(lines * box->fontMetrics().lineSpacing() + 2 * AppTheme::Space::lg + 8);
  return box;
}

// ------------------------------------------------------------------------------- responsive row

ResponsiveRow::ResponsiveRow(int sideBySideAbove, int spacing, QWidget* parent)
    : QWidget(parent), threshold_(sideBySideAbove), layout_(new QBoxLayout(QBoxLayout::TopToBottom, this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(spacing);
}

void ResponsiveRow::addField(QWidget* field) {
  // Equal widths side by side: the size hints must not weigh in.
  field->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Maximum);
  layout_->addWidget(field, 1, Qt::AlignTop);
}

bool ResponsiveRow::sideBySide() const { return layout_->direction() == QBoxLayout::LeftToRight; }

// The comparison is strict: with a threshold of 500, a row 500 wide stacks its fields and one of
// 501 puts them side by side.
void ResponsiveRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const auto direction = event->size().width() > threshold_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
  if (layout_->direction() != direction) layout_->setDirection(direction);
}

// -------------------------------------------------------------------------------- wheel guard

namespace {

// Past this width a long item (a service's name) is cut in the closed box; its list shows it whole.
constexpr int kItemWidthMost = 360;

// Remembers whether the field's focus came from the user, and passes the wheel on to what holds
// the field otherwise. Ignoring the turn makes QApplication offer it to the parents.
class WheelGuard : public QObject {
 public:
  // StrongFocus takes clicks and Tab but not the wheel; under WheelFocus a turn would itself give
  // the field focus.
  explicit WheelGuard(QWidget* field) : QObject(field), field_(field) {
    field->setFocusPolicy(Qt::StrongFocus);
    field->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != field_) return false;
    switch (event->type()) {
      case QEvent::FocusIn: {
        // Its own list or another window closing gives the focus back as it was.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving byUser_ alone here means a drop-down the user clicked still takes the wheel
        // after its list closes. Other reasons set it anew, so setFocus with OtherFocusReason
        // turns it off.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) break;
        byUser_ = reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
                  reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
        break;
      }
      case QEvent::Wheel:
        // Both checks are needed, as byUser_ is not reset when focus leaves. Returning true keeps
        // the turn from the field itself.
        if (!field_->hasFocus() || !byUser_) {
          event->ignore();
          return true;
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  QWidget* field_;
  bool byUser_ = false;
};

}  // namespace

// The property marks a guarded field, so a second call, as on an ElidingComboBox that guarded
// itself in its constructor, adds no second filter. Null is ignored.
void guardWheel(QWidget* field) {
  if (!field || field->property("wheelGuarded").toBool()) return;
  field->setProperty("wheelGuarded", true);
  new WheelGuard(field);
}

// ------------------------------------------------------------------------------- eliding combo

ElidingComboBox::ElidingComboBox(QWidget* parent) : QComboBox(parent) {
  guardWheel(this);
  // These connections follow the model the box has now; one given later through setModel is not
  // among them.
  QAbstractItemModel* items = model();
  const auto refit = [this] { fitItems(); };
  connect(items, &QAbstractItemModel::rowsInserted, this, refit);
  connect(items, &QAbstractItemModel::rowsRemoved, this, refit);
  connect(items, &QAbstractItemModel::dataChanged, this, refit);
  connect(items, &QAbstractItemModel::modelReset, this, refit);
}

QRect ElidingComboBox::textRect() const {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
}

QString ElidingComboBox::shownText() const {
  const QString text = currentIndex() < 0 ? placeholderText() : currentText();
  return fontMetrics().elidedText(text, Qt::ElideRight, textRect().width());
}

void ElidingComboBox::keepWhole(const QString& sample, int most) {
  wholeSample_ = sample;
  wholeMost_ = most;
  fitItems();
}

void ElidingComboBox::setChosenFromListOnly(bool only) { listOnly_ = only; }

int ElidingComboBox::boxWidthFor(int textWidth) const {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // One pixel more than the text, since elidedText cuts a text that fills the field exactly.
  const QSize text(textWidth + 1, fontMetrics().height());
  return style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, this).width();
}

// An item with an icon needs the icon's width and 4 pixels more: 100 of text with a 16 pixel icon
// counts as 120. An empty list gives 0.
int ElidingComboBox::longestItemWidth() const {
  int widest = 0;
  const QFontMetrics metrics = fontMetrics();
  for (int i = 0; i < count(); ++i) {
    int width = metrics.horizontalAdvance(itemText(i));
    if (!itemIcon(i).isNull()) width += iconSize().width() + 4;
    widest = qMax(widest, width);
  }
  return widest;
}

// The item limit does not apply to the sample, but wholeMost_ caps both. If the sample needs 200
// and the longest item 500, the items count as 360 and so does the result; with a wholeMost_ of
// 300 it is 300.
int ElidingComboBox::wholeWidth() const {
  const int sample = wholeSample_.isEmpty() ? 0 : boxWidthFor(fontMetrics().horizontalAdvance(wholeSample_));
  const int items = count() == 0 ? 0 : qMin(kItemWidthMost, boxWidthFor(longestItemWidth()));
  return qMin(wholeMost_, qMax(sample, items));
}

// Polishing first applies the style sheet's font, without which the text could be measured in the
// wrong one. Widths are raised here but not lowered: a box fixed at 120 whose items need 180
// becomes fixed at 180, and stays so after the long item is removed.
void ElidingComboBox::fitItems() {
  ensurePolished();
  const int whole = wholeWidth();
  // A width the page set (a fixed one too) gives way to what the items need.
  if (minimumWidth() < whole) setMinimumWidth(whole);
  if (maximumWidth() < whole) setMaximumWidth(whole);
  updateGeometry();
}

QSize ElidingComboBox::sizeHint() const {
  QSize hint = QComboBox::sizeHint();
  hint.setWidth(qMax(hint.width(), wholeWidth()));
  return hint;
}

QSize ElidingComboBox::minimumSizeHint() const {
  QSize hint = QComboBox::minimumSizeHint();
  hint.setWidth(qMax(hint.width(), wholeWidth()));
  return hint;
}

// kItemWidthMost is left out here, so a name cut in the closed box can be read in the list. The
// width is set before the base call opens it.
void ElidingComboBox::showPopup() {
  // The open list shows every item whole, within the screen.
  const int whole = boxWidthFor(longestItemWidth());
  const QScreen* shown = screen();
  view()->setMinimumWidth(shown ? qMin(whole, shown->availableGeometry().width()) : whole);
  QComboBox::showPopup();
}

void ElidingComboBox::showEvent(QShowEvent* event) {
  fitItems();
  QComboBox::showEvent(event);
}

// A new font or style changes the text's width and the frame around it, so the earlier minimum may
// no longer fit.
void ElidingComboBox::changeEvent(QEvent* event) {
  QComboBox::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fitItems();
}

// Control and Alt combinations keep their usual meaning. Space counts as printable, so it opens
// the list too, while Enter and Escape have no printable text and go on to the base class.
void ElidingComboBox::keyPressEvent(QKeyEvent* event) {
  if (listOnly_ && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    switch (event->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
      case Qt::Key_Home:
      case Qt::Key_End:
        showPopup();
        return;
      default:
        if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
          // The letters find an item in the open list, where moving chooses nothing.
          showPopup();
          view()->keyboardSearch(event->text());
          return;
        }
    }
  }
  QComboBox::keyPressEvent(event);
}

// WheelGuard lets the turn through once the user has focused the box, so a list-only picker must
// refuse it here as well.
void ElidingComboBox::wheelEvent(QWheelEvent* event) {
  if (listOnly_) {
    event->ignore();
    return;
  }
  QComboBox::wheelEvent(event);
}

// The base class would hand the style the uncut choice; here the option's text is replaced by the
// cut one before the label is drawn. The frame and arrow go first, as the text lies over them.
void ElidingComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  option.currentText = shownText();
  if (currentIndex() < 0) {
    // The hint, muted: the style sheet's label would paint it in the text colour of a choice.
    QPalette hint = option.palette;
    hint.setColor(QPalette::Text, AppTheme::light().mutedText);
    style()->drawItemText(&painter, textRect(), Qt::AlignLeft | Qt::AlignVCenter, hint, isEnabled(),
                          option.currentText, QPalette::Text);
    return;
  }
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

// --------------------------------------------------------------------------------- enter rule

void keepEnterFromButtons(QDialog* dialog) {
  if (dialog) new EnterKeeper(dialog);
}

// ------------------------------------------------------------------------------------ form tabs

QVBoxLayout* formTabColumn(QWidget* tab) {
  // The tab must not have a layout yet. Margins and spacing match the body of FormDialogFrame.
  tab->setProperty("role", QStringLiteral("surface"));
  tab->setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(tab);
  column->setContentsMargins(20, 18, 20, 18);
  column->setSpacing(14);
  return column;
}

// ------------------------------------------------------------------------------ wrapping check box

namespace {
constexpr int kWrappingCheckNarrowest = 80;  // the text's width below which it no longer narrows
}

WrappingCheckBox::WrappingCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int WrappingCheckBox::textLeft() const {
  QStyleOptionButton option;
  initStyleOption(&option);
  return style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this) +
         style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
}

// With the text starting at 24 and a width of 200, the text wraps within 176, and three lines of
// 18 give a rectangle 54 high. The floors keep the width at 1 pixel or more, and an empty text one
// line high.
QRect WrappingCheckBox::textRect(int width) const {
  const int left = textLeft();
  const QRect used = fontMetrics().boundingRect(QRect(0, 0, qMax(1, width - left), QWIDGETSIZE_MAX),
                                                Qt::TextWordWrap, text());
  return QRect(left, 0, qMax(1, width - left), qMax(used.height(), fontMetrics().height()));
}

// A single line may be lower than the check indicator, which then sets the height.
int WrappingCheckBox::heightForWidth(int width) const {
  QStyleOptionButton option;
  initStyleOption(&option);
  return qMax(textRect(width).height(), style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this));
}

QSize WrappingCheckBox::sizeHint() const {
  const int width = textLeft() + fontMetrics().horizontalAdvance(text()) + 2;
  return {width, heightForWidth(width)};
}

QSize WrappingCheckBox::minimumSizeHint() const {
  const int width = textLeft() + kWrappingCheckNarrowest;
  return {width, fontMetrics().height()};
}

// The whole widget takes the press, so wrapped lines below the first tick it too.
bool WrappingCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void WrappingCheckBox::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  const int boxWidth = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
  const int boxHeight = style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this);
  // The box stands beside the first line.
  QStyleOptionButton box = option;
  box.rect = QRect(0, qMax(0, (fontMetrics().height() - boxHeight) / 2), boxWidth, boxHeight);
  p.drawPrimitive(QStyle::PE_IndicatorCheckBox, box);
  const QRect text = textRect(width());
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  p.drawText(text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, this->text());
  if (hasFocus() && (option.state & QStyle::State_KeyboardFocusChange)) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = text.adjusted(-1, 0, 1, 0);
    p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}
