/*
 * Ties form controls to fields by address and keeps three records: shows_ with closures that
 * refill controls, numbers_ with the checks on typed numbers, and showing_, which mutes notify
 * while show() refills. A change goes from the control's signal into the state, then through
 * notify to the form's callback, except for plain text, which is only stored. refuseUnreadable
 * finds the first number that does not read, and the free functions mark its field, open the pages
 * around it and scroll to it.
 */
#include "ui/field_binder.h"

#include "theme/app_theme.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

FieldBinder::FieldBinder(QObject* owner, std::function<void()> changed)
    : QObject(owner), changed_(std::move(changed)) {}

void FieldBinder::notify() {
  if (!showing_ && changed_) changed_();
}

void FieldBinder::text(QLineEdit* edit, QString& field) {
  // The closures keep the field's address and the bare control pointer. The state must stay where
  // it is while the controls are bound: assign new contents into it and call show() rather than
  // replace the object. The controls must still exist when show() runs.
  QString* target = &field;
  shows_.push_back([edit, target] { edit->setText(*target); });
  edit->setText(field);
  connect(edit, &QLineEdit::textChanged, this, [target](const QString& text) { *target = text; });
}

void FieldBinder::text(QPlainTextEdit* edit, QString& field) {
  QString* target = &field;
  shows_.push_back([edit, target] { edit->setPlainText(*target); });
  edit->setPlainText(field);
  connect(edit, &QPlainTextEdit::textChanged, this, [edit, target] { *target = edit->toPlainText(); });
}

void FieldBinder::check(QAbstractButton* box, bool& field) {
  bool* target = &field;
  box->setCheckable(true);
  shows_.push_back([box, target] { box->setChecked(*target); });
  box->setChecked(field);
  connect(box, &QAbstractButton::toggled, this, [this, target](bool on) {
    if (showing_ || *target == on) return;
    *target = on;
    notify();
  });
}

namespace {
// An entry whose data is no number is passed over. The -1 for no match makes setCurrentIndex show
// no entry.
int rowOf(const QComboBox* combo, const std::optional<qint64>& id) {
  if (!id) return -1;
  for (int row = 0; row < combo->count(); ++row) {
    bool ok = false;
    const qint64 value = combo->itemData(row).toLongLong(&ok);
    if (ok && value == *id) return row;
  }
  return -1;
}
}  // namespace

void FieldBinder::choice(QComboBox* combo, std::optional<qint64>& field) {
  std::optional<qint64>* target = &field;
  shows_.push_back([combo, target] { combo->setCurrentIndex(rowOf(combo, *target)); });
  combo->setCurrentIndex(rowOf(combo, field));
  choice(combo, [target](qint64 id) { *target = id; });
}

void FieldBinder::choice(QComboBox* combo, std::function<void(qint64 id)> choose) {
  // Only the user's choice counts; filling or clearing the list chooses nothing.
  connect(combo, &QComboBox::activated, this, [this, combo, choose = std::move(choose)](int row) {
    bool ok = false;
    const qint64 id = combo->itemData(row).toLongLong(&ok);
    // An entry without a numeric id chooses nothing and leaves the state as it was.
    if (!ok) return;
    choose(id);
    notify();
  });
}

void FieldBinder::code(QComboBox* combo, QString& field) {
  QString* target = &field;
  const auto put = [combo, target] { combo->setCurrentIndex(combo->findData(*target)); };
  shows_.push_back(put);
  put();
  connect(combo, &QComboBox::activated, this, [this, combo, target](int row) {
    *target = combo->itemData(row).toString();
    notify();
  });
}

void FieldBinder::code(QComboBox* combo, std::optional<QString>& field) {
  std::optional<QString>* target = &field;
  const auto put = [combo, target] { combo->setCurrentIndex(combo->findData(target->value_or(QString()))); };
  shows_.push_back(put);
  put();
  connect(combo, &QComboBox::activated, this, [this, combo, target](int row) {
    const QString chosen = combo->itemData(row).toString();
    *target = chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
    notify();
  });
}

void FieldBinder::amount(QLineEdit* edit, double& field, double whenEmpty, const QString& name) {
  double* target = &field;
  const auto read = [this, target, whenEmpty](const QString& text) {
    const TypedAmount typed = readTypedAmount(text);
    if (typed.status == TypedAmount::Invalid) return;
    const double value = typed.status == TypedAmount::Ok ? typed.value : whenEmpty;
    if (value == *target) return;
    *target = value;
    notify();
  };
  // Here the edit fills the field, the reverse of text(), so the amount has to be in the edit
  // before binding. A field of 12.5 bound to a blank edit with whenEmpty 0 becomes 0 at once and
  // runs the form's callback. Nothing joins shows_, so show() leaves amount edits alone.
  read(edit->text());
  connect(edit, &QLineEdit::textChanged, this, read);
  checkNumber(edit, name, NumberRule::amount);
}

void FieldBinder::number(QLineEdit* edit, QString& field, const QString& name, NumberRule rule) {
  text(edit, field);
  checkNumber(edit, name, rule);
}

void FieldBinder::checkNumber(QLineEdit* edit, const QString& name, NumberRule rule) {
  if (rule == NumberRule::whole)
    checkNumber(edit, name, [](const QString& text) { return readTypedWhole(text).status != TypedAmount::Invalid; });
  else
    checkNumber(edit, name, [](const QString& text) { return readTypedAmount(text).status != TypedAmount::Invalid; });
}

void FieldBinder::checkNumber(QLineEdit* edit, const QString& name, std::function<bool(const QString&)> reads) {
  // Kept in the order bound, which decides the number refused first. The QPointer lets a deleted
  // edit drop out of the checks.
  numbers_.push_back({edit, name, std::move(reads)});
}

void FieldBinder::typed(QLineEdit* edit, std::function<bool(const QString&)> apply) {
  // The user's edits only: a text put in by the form is the state's already.
  connect(edit, &QLineEdit::textEdited, this, [this, apply = std::move(apply)](const QString& text) {
    if (apply(text)) notify();
  });
}

void FieldBinder::show() {
  // setChecked emits toggled just as a click does; the flag keeps a reload from running the form's
  // callback for each box that flips, so the caller redraws once afterwards.
  showing_ = true;
  for (const auto& put : shows_) put();
  showing_ = false;
}

// The pointer leads into numbers_, so binding another number may invalidate it.
const FieldBinder::Number* FieldBinder::firstUnreadable() const {
  for (const Number& number : numbers_)
    if (number.edit && !number.reads(number.edit->text())) return &number;
  return nullptr;
}

std::optional<QString> FieldBinder::refusal() const {
  if (const Number* number = firstUnreadable()) return invalidNumberText(number->name);
  return std::nullopt;
}

std::optional<QString> FieldBinder::refuseUnreadable() {
  const Number* number = firstUnreadable();
  if (!number) return std::nullopt;
  // pointAtField runs before the message is put together, since the message takes the tab name it
  // returns.
  return invalidNumberText(number->name, pointAtField(number->edit));
}

namespace {
const char* const kTabName = "tabName";
const char* const kUnmarkedOnEdit = "unmarkedOnEdit";

void scrollTo(QWidget* field) {
  // Goes outwards through every scroll area up to the window, since an inner one may itself be out
  // of sight in an outer one.
  for (QWidget* holder = field->parentWidget(); holder && !holder->isWindow(); holder = holder->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(holder)) area->ensureWidgetVisible(field);
}
}  // namespace

void nameTab(QWidget* page, const QString& name) { page->setProperty(kTabName, name); }

QString pointAtField(QLineEdit* field) {
  AppTheme::setStyleProperty(field, "hasError", QStringLiteral("true"));
  // Typing mends what a refusal pointed at.
  if (!field->property(kUnmarkedOnEdit).toBool()) {
    // Remembered on the field so that repeated refusals connect the unmarking only once.
    field->setProperty(kUnmarkedOnEdit, true);
    QObject::connect(field, &QLineEdit::textEdited, field,
                     [field] { AppTheme::setStyleProperty(field, "hasError", QStringLiteral("false")); });
  }
  return bringFieldIntoView(field);
}

QString bringFieldIntoView(QWidget* field) {
  QString tab;
  QWidget* page = field;
  // page trails one step behind holder, so at a stack it is that stack's own page on the way to
  // the field. A QTabWidget keeps its pages in an inner QStackedWidget, which is why the tab
  // widget is looked for as the stack's parent.
  for (QWidget* holder = field->parentWidget(); holder; page = holder, holder = holder->parentWidget()) {
    if (auto* stack = qobject_cast<QStackedWidget*>(holder); stack && stack->currentWidget() != page) {
      QString name;
      if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()); tabs && tabs->indexOf(page) >= 0) {
        tabs->setCurrentIndex(tabs->indexOf(page));
        name = tabs->tabText(tabs->indexOf(page));
      } else {
        stack->setCurrentWidget(page);
        name = page->property(kTabName).toString();
      }
      // The walk goes outwards, so the first name found is the innermost: with a tab "Fiyat"
      // inside a tab "Genel" and both brought forward, the result is "Fiyat".
      if (tab.isEmpty()) tab = name;
    }
    if (holder->isWindow()) break;
  }
  scrollTo(field);
  field->setFocus(Qt::OtherFocusReason);
  // A page just brought forward is laid out later: scrolled again then, and after the form's own
  // scrolling to its message, so the field is what stays in view.
  QTimer::singleShot(0, field, [field] { QTimer::singleShot(0, field, [field] { scrollTo(field); }); });
  return tab;
}
