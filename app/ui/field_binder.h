// Binds a form's controls to the fields of its state, one call a control: the control starts from
// the field and each change is written back. After a choice, a check or an amount the form's
// `changed` runs so it can redraw what follows; plain text is written quietly. Amounts are read the
// app's one way (readTypedAmount); a number that does not read keeps the form from being sent, and
// the save points at it.
#pragma once

#include "core/money.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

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
  // the text it was given (each form writes its amounts its own way). `name` names it in the
  // refusal.
  void amount(QLineEdit* edit, double& field, double whenEmpty, const QString& name = {});
  // A typed number the state keeps as its text and reads itself: bound as text, and refused by
  // its name ("Fiyat") while it holds text that does not read by the rule (a blank text reads).
  enum class NumberRule { amount, whole };
  void number(QLineEdit* edit, QString& field, const QString& name, NumberRule rule = NumberRule::amount);
  // A number field the form fills and reads itself, refused the same way; `reads` is the state's
  // rule for its text.
  void checkNumber(QLineEdit* edit, const QString& name, std::function<bool(const QString&)> reads);
  void checkNumber(QLineEdit* edit, const QString& name, NumberRule rule = NumberRule::amount);
  // A typed input that the state reads by its own rule; `apply` says whether the state changed.
  void typed(QLineEdit* edit, std::function<bool(const QString&)> apply);

  // Puts each bound field back into its control (after a load replaced the state's fields).
  void show();

  // The refusal of the first number, in the order bound, whose text does not read: "Geçerli bir
  // sayı girin." after its name; once, however many do.
  std::optional<QString> refusal() const;
  // The same at a save: that field is marked, the tab that holds it brought forward, scrolled
  // into view and focused, and the refusal names the tab when it was behind another. Typing in
  // the field takes the mark away.
  std::optional<QString> refuseUnreadable();

 private:
  struct Number {
    QPointer<QLineEdit> edit;
    QString name;
    std::function<bool(const QString&)> reads;
  };
  void notify();
  const Number* firstUnreadable() const;

  std::function<void()> changed_;
  std::vector<std::function<void()>> shows_;
  std::vector<Number> numbers_;
  bool showing_ = false;
};

// Names a page of a stacked form (a tab drawn by the form itself) for the refusals of the fields
// on it; a QTabWidget's pages are named by their tabs.
void nameTab(QWidget* page, const QString& name);
// Points a refusal at a field: marks it (until the user types in it) and brings it into sight as
// below, giving the name of the tab it was brought from behind.
QString pointAtField(QLineEdit* field);
// Brings a field into sight: the tab pages that hold it forward, every scroll area that holds it
// to it (again once laid out), then the focus. Gives the name of the innermost tab it brought
// forward, or "" when the field's tab was shown.
QString bringFieldIntoView(QWidget* field);
