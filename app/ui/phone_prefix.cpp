/*
 * Draws a flag, a country code and a thin divider as an overlay child of a line edit. The
 * constructor measures the pieces and reserves that width as the field's left text margin, the
 * event filter follows the field's size, and paintEvent repeats the same advances.
 */
#include "ui/phone_prefix.h"

#include "theme/app_theme.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

namespace {
const QString kTurkishFlag = QStringLiteral("🇹🇷");
constexpr int kPrefixInset = 12;
constexpr int kGap = 6;
}  // namespace

PhonePrefix::PhonePrefix(QLineEdit* field, QString countryCode)
    : QWidget(field), field_(field), code_(std::move(countryCode)) {
  // Clicks fall through to the field, so pressing the prefix still reaches the text input.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  flagFont_ = AppTheme::font(AppTheme::Type::lead);
  codeFont_ = AppTheme::font(AppTheme::Type::body, QFont::DemiBold);
  // Must add up the same steps as paintEvent, or the divider and the reserved margin drift apart.
  const int w = QFontMetrics(flagFont_).horizontalAdvance(kTurkishFlag) + kGap +
                QFontMetrics(codeFont_).horizontalAdvance(code_) + kGap + 1 + kGap;
  resize(w, field->height());
  field->installEventFilter(this);
  field->setTextMargins(w, 0, 0, 0);
}

bool PhonePrefix::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::Resize) setGeometry(kPrefixInset, 0, width(), field_->height());
  return false;
}

void PhonePrefix::paintEvent(QPaintEvent*) {
  const auto& c = AppTheme::light();
  QPainter p(this);
  int x = 0;
  p.setFont(flagFont_);
  p.drawText(QRect(x, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, kTurkishFlag);
  x += QFontMetrics(flagFont_).horizontalAdvance(kTurkishFlag) + kGap;
  p.setFont(codeFont_);
  p.setPen(c.text);
  p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, code_);
  x += QFontMetrics(codeFont_).horizontalAdvance(code_) + kGap;
  p.fillRect(QRect(x, height() / 2 - 9, 1, 18), c.border);
}
