// An on/off switch: a rounded track with a round knob, primary when on. Space and a click toggle
// it; `clicked(bool)` is the user's change only, `toggled` also follows setChecked.
#pragma once

#include <QAbstractButton>

class ToggleSwitch : public QAbstractButton {
  Q_OBJECT
 public:
  explicit ToggleSwitch(QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
};
