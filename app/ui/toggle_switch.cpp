/*
 * Paints a checkable button as a track with a knob. QAbstractButton keeps the checked state and
 * handles the mouse and keys; the painting here reads the checked, enabled and focus states afresh
 * each time and stores nothing.
 */
#include "ui/toggle_switch.h"

#include "theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kTrackWidth = 40;
constexpr int kTrackHeight = 22;
constexpr int kKnobInset = 3;
}  // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Leaves two pixels on each side of the track, into which the focus ring is drawn.
QSize ToggleSwitch::sizeHint() const { return {kTrackWidth + 4, kTrackHeight + 4}; }

bool ToggleSwitch::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void ToggleSwitch::paintEvent(QPaintEvent*) {
  const auto& c = AppTheme::light();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF track(QPointF((width() - kTrackWidth) / 2.0, (height() - kTrackHeight) / 2.0),
                     QSizeF(kTrackWidth, kTrackHeight));
  if (hasFocus()) {
    p.setPen(QPen(AppTheme::withAlpha(c.primary, 0.45), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), kTrackHeight / 2.0 + 1.5, kTrackHeight / 2.0 + 1.5);
  }
  QColor ground = isChecked() ? c.primary : AppTheme::withAlpha(c.mutedText, 0.35);
  // The disabled colours replace the ones chosen above, but still tell on from off.
  if (!isEnabled()) ground = isChecked() ? c.primaryDisabled : c.neutralFill;
  p.setPen(Qt::NoPen);
  p.setBrush(ground);
  p.drawRoundedRect(track, kTrackHeight / 2.0, kTrackHeight / 2.0);
  const qreal knob = kTrackHeight - 2 * kKnobInset;
  // The knob is 22 - 2 * 3 = 16 across. In a widget 44 wide the track runs from 2 to 42, so the
  // knob starts at 5 when off and at 42 - 3 - 16 = 23 when on.
  const qreal x = isChecked() ? track.right() - kKnobInset - knob : track.left() + kKnobInset;
  p.setBrush(c.card);
  p.drawEllipse(QRectF(x, track.top() + kKnobInset, knob, knob));
}
