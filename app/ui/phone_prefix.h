// The fixed start of a Turkish telephone field: the flag, the country code and a short divider,
// drawn inside the field in front of its text.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

class QLineEdit;

class PhonePrefix : public QWidget {
 public:
  explicit PhonePrefix(QLineEdit* field, QString countryCode = QStringLiteral("+90"));

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent*) override;

 private:
  QLineEdit* field_;
  QString code_;
  QFont flagFont_;
  QFont codeFont_;
};
