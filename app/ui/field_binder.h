// Binds a form's controls to the fields of its state, one call a control: the control starts from
// the field and each change is written back. After a choice, a check or an amount the form's
// `changed` runs so it can redraw what follows; plain text is written quietly. Amounts are read the app's one way (readTypedAmount); one that does not read
// keeps the form from being sent.
#pragma once

#include "core/money.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class FieldBinder : public QObject {
  Q_OBJECT
 public:
  explicit FieldBinder(QObject* owner, std::function<void()> changed = {});
  void onChange(std::function<void()> changed) { changed_ = std::move(changed); }

  void text(QLineEdit* edit, QString& field);
  void text(QPlainTextEdit* edit, QString& field);
  // A check box or a switch.
  void check(QAbstractButton* box, bool& field);
  // A drop-down whose entries carry their record's id as item data; no entry chosen is none.
  void choice(QComboBox* combo, std::optional<qint64>& field);
  // The same for a state that takes the chosen id through its own rule.
  void choice(QComboBox* combo, std::function<void(qint64 id)> choose);
  // A drop-down of fixed entries whose item data is the code the state holds. A code no entry
  // carries shows no entry and stays as it is until the user picks one.
  void code(QComboBox* combo, QString& field);
  // The same where none is the entry with the empty code ("Seçiniz").
  void code(QComboBox* combo, std::optional<QString>& field);

  // An amount. Text that reads sets the field; an empty text sets `whenEmpty`; text that does not
  // read leaves the field as it was, and the form is refused until it is mended. The edit keeps
  // the text it was given (each form writes its amounts its own way).
  void amount(QLineEdit* edit, double& field, double whenEmpty);
  // A typed input that the state reads by its own rule; `apply` says whether the state changed.
  void typed(QLineEdit* edit, std::function<bool(const QString&)> apply);

  // Puts each bound field back into its control (after a load replaced the state's fields).
  void show();

  // "Geçerli bir sayı girin." while a bound amount holds text that does not read; once, however
  // many do.
  std::optional<QString> refusal() const;

 private:
  void notify();

  std::function<void()> changed_;
  std::vector<std::function<void()>> shows_;
  std::vector<std::unique_ptr<bool>> unreadable_;  // one flag an amount
  bool showing_ = false;
};
