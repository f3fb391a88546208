// The customer a sale or a booking is for, once chosen from the search or typed as a new one: a
// blue card with a registered customer's name, or an amber one for a customer to be registered
// with it, who also gets a phone field. × empties the choice.
#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QLineEdit;
class QToolButton;

namespace CustomerCardTexts {
inline const QString registered = QStringLiteral("Kayıtlı müşteri");
inline const QString toRegister = QStringLiteral("Yeni müşteri olarak kaydedilecek");
}  // namespace CustomerCardTexts

class CustomerCard : public QFrame {
  Q_OBJECT
 public:
  // phoneHint: what the new customer's phone field asks for.
  explicit CustomerCard(const QString& phoneHint, QWidget* parent = nullptr);

  // A registered customer, or one still to be registered (with the phone field).
  void showCustomer(const QString& name, bool registered);
  // A locked customer stays: × and the phone field do nothing.
  void setLocked(bool locked);

  QLabel* nameLabel() const { return name_; }
  QLabel* captionLabel() const { return caption_; }
  QLineEdit* phoneField() const { return phone_; }
  QToolButton* clearButton() const { return clear_; }

 signals:
  void clearRequested();
  void phoneEdited(const QString& text);

 private:
  QLabel* icon_;
  QLabel* name_;
  QLabel* caption_;
  QToolButton* clear_;
  QLineEdit* phone_;
};
