#include "ui/buttons.h"

#include "theme/app_theme.h"
#include "ui/label.h"
#include "ui/spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>

namespace {

constexpr int kBusySpinnerSize = 18;

// Enter in a field of a dialog must not press a button it happens to reach first.
QPushButton* noAutoDefault(QPushButton* button) {
  button->setAutoDefault(false);
  return button;
}
QToolButton* noAutoDefault(QToolButton* button) { return button; }

template <typename Button>
Button* withRole(Button* button, const char* role) {
  button->setProperty("role", QString::fromLatin1(role));
  button->setCursor(Qt::PointingHandCursor);
  noAutoDefault(button);
  return button;
}

}  // namespace

BusyButton::BusyButton(const QString& label, QWidget* parent)
    : QPushButton(label, parent),
      label_(label),
      spinner_(new Spinner(this, kBusySpinnerSize, AppTheme::light().onPrimary)) {
  withRole(this, "filled");
  spinner_->hide();
}

void BusyButton::setBusy(bool busy) {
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
  if (text() == label_) idleHint_ = QPushButton::sizeHint();
  setEnabled(!busy_);
  setText(!busy_ ? label_ : busyText_);
  spinner_->setVisible(busy_ && busyText_.isEmpty());
  updateGeometry();
}

QSize BusyButton::sizeHint() const {
  // Keep the label's size while the spinner shows, so the layout does not jump.
  if (!busy_ || !busyText_.isEmpty()) return QPushButton::sizeHint();
  return idleHint_.expandedTo(QPushButton::sizeHint());
}

QSize BusyButton::minimumSizeHint() const { return sizeHint(); }

void BusyButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

QPushButton* filledButton(const QString& text, QWidget* parent) {
  return withRole(new QPushButton(text, parent), "filled");
}

QPushButton* textButton(const QString& text, QWidget* parent) {
  return withRole(new QPushButton(text, parent), "text");
}

QPushButton* outlinedButton(const QString& text, QWidget* parent) {
  return withRole(new QPushButton(text, parent), "outlined");
}

QToolButton* iconButton(const QString& iconName, const QString& tooltip, QColor color, QWidget* parent) {
  auto* button = withRole(new QToolButton(parent), "icon");
  button->setIcon(AppTheme::icon(iconName, color, 20));
  button->setIconSize(QSize(20, 20));
  button->setToolTip(tooltip);
  button->setAutoRaise(true);
  return button;
}

QPushButton* rowButton(QWidget* leading, const QString& text, QWidget* trailing, QWidget* parent) {
  using namespace AppTheme;
  auto* row = withRole(new QPushButton(parent), "row");
  row->setAccessibleName(text);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(Space::sm, Space::sm, Space::sm, Space::sm);
  line->setSpacing(Space::lg);
  QLabel* label = plainLabel(text, row);
  label->setFont(AppTheme::font(Type::body, QFont::DemiBold));
  for (QWidget* part : {leading, static_cast<QWidget*>(label), trailing}) {
    part->setParent(row);
    part->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(part, part == label ? 1 : 0);
  }
  row->setMinimumHeight(line->sizeHint().height());
  return row;
}

QPushButton* tintedButton(const QString& text, const QString& iconName, QWidget* parent) {
  auto* button = withRole(new QPushButton(text, parent), "tinted");
  if (!iconName.isEmpty()) {
    button->setIcon(AppTheme::icon(iconName, AppTheme::light().primary, 16));
    button->setIconSize(QSize(16, 16));
  }
  return button;
}
