#include "ui/snack_bar.h"

#include "theme/app_theme.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace SnackBar {

namespace {

const char* const kObjectName = "tenvaloSnackBar";
constexpr int kBottomMargin = AppTheme::Space::xxl;
constexpr int kSideMargin = AppTheme::Space::xxl;
constexpr int kMaxWidth = 560;

// The part of widget that is drawn, in window's coordinates: what its holders (a scroll area's
// viewport) cut off is not.
QRect shownPart(const QWidget* widget, const QWidget* window) {
  if (!widget->isVisible()) return {};
  QRect shown(widget->mapTo(window, QPoint(0, 0)), widget->size());
  for (const QWidget* holder = widget->parentWidget(); holder && holder != window; holder = holder->parentWidget())
    shown &= QRect(holder->mapTo(window, QPoint(0, 0)), holder->size());
  return shown;
}

// The dark pill; it follows the window's size while it shows, and covers none of its buttons.
class SnackBarLabel : public QLabel {
 public:
  SnackBarLabel(QWidget* window, const QString& text) : QLabel(window) {
    setObjectName(QString::fromLatin1(kObjectName));
    setTextFormat(Qt::PlainText);
    setText(text);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    using namespace AppTheme;
    setContentsMargins(Space::xl + Space::xs, Space::lg, Space::xl + Space::xs, Space::lg);
    setFont(AppTheme::font(AppTheme::Type::body));
    setProperty("role", QStringLiteral("snackBar"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    window->installEventFilter(this);
    place();
  }

  void place() {
    QWidget* window = parentWidget();
    const int available = qMax(120, window->width() - 2 * kSideMargin);
    const int natural =
        fontMetrics().horizontalAdvance(text()) + contentsMargins().left() + contentsMargins().right() + 2;
    const int width = qMin(qMin(available, kMaxWidth), natural);
    const int height = heightForWidth(width);
    QRect area((window->width() - width) / 2, window->height() - kBottomMargin - height, width, height);
    // A dialog's foot holds its buttons: the bar stands above those it would cover.
    int bottom = area.bottom();
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
      if (button->window() != window) continue;  // a dialog of its own over the window
      const QRect shown = shownPart(button, window);
      if (shown.intersects(area)) bottom = qMin(bottom, shown.top() - AppTheme::Space::md);
    }
    if (bottom - height >= 0) area.moveBottom(bottom);
    setGeometry(area);
    raise();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
      // Newly added children would cover the pill; keep it on top and in place.
      QTimer::singleShot(0, this, [this] { place(); });
    }
    return false;
  }

  void paintEvent(QPaintEvent* event) override {
    {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(AppTheme::light().inverse);
      const qreal radius = qMin(height() / 2.0, 22.0);
      p.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    QLabel::paintEvent(event);
  }
};

SnackBarLabel* current(QWidget* window) {
  for (QObject* child : window->children()) {
    if (child->objectName() == QLatin1String(kObjectName)) return static_cast<SnackBarLabel*>(child);
  }
  return nullptr;
}

}  // namespace

void show(QWidget* anyWidgetInWindow, const QString& text, int durationMs) {
  if (!anyWidgetInWindow) return;
  QWidget* window = anyWidgetInWindow->window();
  if (SnackBarLabel* old = current(window)) {
    old->setObjectName(QString());
    old->hide();
    old->deleteLater();
  }
  auto* bar = new SnackBarLabel(window, text);
  bar->show();
  // The bar's own timer: it goes with the bar, so a replaced bar cannot end its successor.
  auto* timer = new QTimer(bar);
  timer->setObjectName(QStringLiteral("snackBarTimer"));
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, bar, [bar] {
    bar->setObjectName(QString());
    bar->hide();
    bar->deleteLater();
  });
  timer->start(durationMs);
}

QString currentText(QWidget* anyWidgetInWindow) {
  if (!anyWidgetInWindow) return {};
  SnackBarLabel* bar = current(anyWidgetInWindow->window());
  return bar ? bar->text() : QString();
}

}  // namespace SnackBar
