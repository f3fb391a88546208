/*
 * Provides the cards and shortcut tiles of a dashboard, and a container that positions them. The
 * stat cards are built with a title and an icon and stay without a value until setValue is called.
 * GradientStat and QuickAction paint their own ground, using the accent colour given at
 * construction. CardRow holds no layout rules: it asks its placement function for the rectangles
 * and the total height at a given width, and applies them when a card is added or the row is
 * resized.
 */
#include "views/shell/dashboard_cards.h"

#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kStatIconSize = 22;
constexpr int kMiniIconSize = 20;
constexpr int kMiniCircle = 36;
constexpr int kTileCircle = 48;
constexpr int kTileIconSize = 24;
constexpr double kGradientEndAlpha = 0.82;
constexpr double kTileTintAlpha = 0.12;

QPixmap sharpIcon(const QString& name, const QColor& color, int size) {
  return AppTheme::iconPixmap(name, color, size, 2.0);
}

}  // namespace

// ---- GradientStat

GradientStat::GradientStat(const QString& title, const QString& icon, const QColor& accent,
                           std::function<void()> onIcon, QWidget* parent)
    : QWidget(parent), accent_(accent) {
  using namespace AppTheme;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(Space::xl, Space::lg, Space::lg, Space::lg);
  column->setSpacing(0);
  auto* top = new QHBoxLayout;
  title_ = plainLabel(title, this, QStringLiteral("onPrimary"));
  title_->setFont(AppTheme::font(Type::label, QFont::Light));
  title_->setWordWrap(true);
  top->addWidget(title_, 1, Qt::AlignTop);
  // The callback decides which widget exists: a clickable button with it, a plain label without
  // it. setIcon tells the two cases apart by iconButton_, so that pointer must be null whenever
  // the label is used.
  if (onIcon) {
    iconButton_ = glyphButton(QString(), QString(), this);
    iconButton_->setIconSize(QSize(kStatIconSize, kStatIconSize));
    connect(iconButton_, &QToolButton::clicked, this, [onIcon = std::move(onIcon)] { onIcon(); });
    top->addWidget(iconButton_, 0, Qt::AlignTop);
  } else {
    icon_ = new QLabel(this);
    icon_->setFixedSize(kStatIconSize, kStatIconSize);
    top->addWidget(icon_, 0, Qt::AlignTop);
  }
  // Has to follow the branch above, because it writes to the widget created there.
  setIcon(icon);
  column->addLayout(top);
  column->addStretch(1);
  value_ = plainLabel(QString(), this, QStringLiteral("onPrimary"));
  value_->setFont(AppTheme::font(Type::headline, QFont::Bold));
  column->addWidget(value_);
}

void GradientStat::setValue(const QString& value) { value_->setText(value); }

void GradientStat::setIcon(const QString& icon) {
  const QColor& c = AppTheme::light().onPrimary;
  if (iconButton_)
    iconButton_->setIcon(AppTheme::icon(icon, c, kStatIconSize));
  else
    icon_->setPixmap(sharpIcon(icon, c, kStatIconSize));
}

QString GradientStat::title() const { return title_->text(); }
QString GradientStat::value() const { return value_->text(); }

void GradientStat::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The ground runs from the full accent at the top left to the accent at alpha 0.82 at the bottom
  // right, so whatever lies behind shows through slightly towards that corner. Pixels outside the
  // rounded path are left unpainted.
  const QColor end = AppTheme::withAlpha(accent_, kGradientEndAlpha);
  QLinearGradient ground(rect().topLeft(), rect().bottomRight());
  ground.setColorAt(0, accent_);
  ground.setColorAt(1, end);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), AppTheme::Radius::xl, AppTheme::Radius::xl);
  p.fillPath(shape, ground);
}

// ---- PaytrCard

PaytrCard::PaytrCard(QWidget* parent) : QFrame(parent) {
  using namespace AppTheme;
  setProperty("role", QStringLiteral("card"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(Space::xl, Space::lg, Space::xl, Space::lg);
  column->setSpacing(Space::xs);
  auto* title = plainLabel(QStringLiteral("Online Ödeme"), this);
  title->setFont(AppTheme::font(Type::bodyLarge, QFont::Bold));
  column->addWidget(title);
  column->addWidget(plainLabel(QStringLiteral("PayTR entegrasyonu yakında"), this, QStringLiteral("secondary")));
  column->addStretch(1);
  auto* activate = plainLabel(QStringLiteral("Aktif Et →"), this, QStringLiteral("primary"));
  activate->setFont(AppTheme::font(Type::body, QFont::DemiBold));
  column->addWidget(activate);
}

// ---- MiniStat

MiniStat::MiniStat(const QString& title, const QString& icon, QWidget* parent) : QFrame(parent) {
  using namespace AppTheme;
  setProperty("role", QStringLiteral("card"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(Space::lg, Space::lg, Space::lg, Space::lg);
  row->setSpacing(Space::lg);
  auto* circle = new QLabel(this);
  circle->setProperty("role", QStringLiteral("iconCircle"));
  // The 20 pixel icon is centred in the 36 pixel circle, which leaves 8 pixels on each side.
  circle->setFixedSize(kMiniCircle, kMiniCircle);
  circle->setAlignment(Qt::AlignCenter);
  circle->setPixmap(sharpIcon(icon, light().primary, kMiniIconSize));
  row->addWidget(circle);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(Space::xxs);
  title_ = plainLabel(title, this, QStringLiteral("secondary"));
  title_->setFont(AppTheme::font(Type::caption));
  value_ = plainLabel(QString(), this);
  value_->setFont(AppTheme::font(Type::bodyLarge, QFont::Bold));
  texts->addWidget(title_);
  texts->addWidget(value_);
  row->addLayout(texts, 1);
}

void MiniStat::setValue(const QString& value) { value_->setText(value); }
QString MiniStat::title() const { return title_->text(); }
QString MiniStat::value() const { return value_->text(); }

// ---- QuickAction

QuickAction::QuickAction(const QString& icon, const QString& label, const QColor& accent, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), accent_(accent) {
  setText(label);
  // A label may hold a line break for the tile; screen readers get it as one line, so "A\nB" is
  // announced as "A B".
  setAccessibleName(QString(label).replace(QLatin1Char('\n'), QLatin1Char(' ')));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  // Makes Qt repaint the tile when the pointer enters or leaves; paintEvent reads underMouse() and
  // would otherwise show an outdated highlight.
  setAttribute(Qt::WA_Hover);
  setFixedSize(sizeHint());
}

QSize QuickAction::sizeHint() const {
  const QFontMetrics label(AppTheme::font(AppTheme::Type::label, QFont::DemiBold));
  // Room for two text lines is reserved even if the label has one, so tiles side by side have
  // equal heights. The other parts are the circle, the gap below it and a small margin at both
  // ends.
  return {kWidth, kTileCircle + AppTheme::Space::md + 2 * label.lineSpacing() + 2 * AppTheme::Space::xs};
}

void QuickAction::paintEvent(QPaintEvent*) {
  using namespace AppTheme;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Palette& c = light();
  // Keyboard focus gets the same highlight as the pointer, so the tile can be found without a
  // mouse.
  if (underMouse() || hasFocus()) {
    p.setPen(Qt::NoPen);
    p.setBrush(c.selection);
    p.drawRoundedRect(QRectF(rect()), Radius::md, Radius::md);
  }
  const QColor tint = AppTheme::withAlpha(accent_, kTileTintAlpha);
  const QRect circle((width() - kTileCircle) / 2, Space::xs, kTileCircle, kTileCircle);
  p.setPen(Qt::NoPen);
  p.setBrush(tint);
  p.drawEllipse(circle);
  // QRect::center() rounds down for even sizes, hence the + 1. With the circle's left edge at 0
  // its centre is 23, and 23 - 12 + 1 = 12 leaves 12 pixels on both sides of the 24 pixel icon.
  const QRect glyph(circle.center().x() - kTileIconSize / 2 + 1, circle.center().y() - kTileIconSize / 2 + 1,
                    kTileIconSize, kTileIconSize);
  p.drawPixmap(glyph, sharpIcon(icon_, accent_, kTileIconSize));
  p.setPen(c.text);
  p.setFont(AppTheme::font(Type::label, QFont::DemiBold));
  const QRect label(0, circle.bottom() + Space::md, width(), height() - circle.bottom() - Space::md);
  p.drawText(label, Qt::AlignHCenter | Qt::AlignTop, text());
}

// ---- CardRow

CardRow::CardRow(Placement place, QWidget* parent) : QWidget(parent), placement_(std::move(place)) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // The height depends on the width, as cards may wrap. This flag makes a parent layout ask
  // heightForWidth instead of relying on the size hint alone.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void CardRow::addCard(QWidget* card) {
  // The row becomes the card's owner. setParent also hides a widget, which is why show() is called
  // afterwards, and the card must be in cards_ before place() can give it a rectangle.
  card->setParent(this);
  cards_.append(card);
  card->show();
  place();
}

int CardRow::heightForWidth(int width) const { return placement_(width).height; }

QSize CardRow::sizeHint() const { return {width(), heightForWidth(width())}; }
// A minimum width of 0 lets the row shrink freely, while the height still follows its present
// width.
QSize CardRow::minimumSizeHint() const { return {0, heightForWidth(width())}; }

void CardRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
  // A new width can call for another height. If the placement needs 120 at width 600 but 248 at
  // 300, shrinking to 300 asks the layout for a new height; once it is 248 the two agree and the
  // requests stop.
  if (heightForWidth(width()) != height()) updateGeometry();
}

void CardRow::place() {
  const QList<QRect> rects = placement_(width()).cards;
  // Rectangles are matched to cards by index, in the order the cards were added. The loop ends
  // with the shorter list, so a card without a rectangle keeps its previous geometry.
  for (qsizetype i = 0; i < cards_.size() && i < rects.size(); ++i) cards_[i]->setGeometry(rects[i]);
}
