#include "ui/field_binder.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

FieldBinder::FieldBinder(QObject* owner, std::function<void()> changed)
    : QObject(owner), changed_(std::move(changed)) {}

void FieldBinder::notify() {
  if (!showing_ && changed_) changed_();
}

void FieldBinder::text(QLineEdit* edit, QString& field) {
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

void FieldBinder::amount(QLineEdit* edit, double& field, double whenEmpty) {
  double* target = &field;
  unreadable_.push_back(std::make_unique<bool>(false));
  bool* unreadable = unreadable_.back().get();
  const auto read = [this, target, unreadable, whenEmpty](const QString& text) {
    const TypedAmount typed = readTypedAmount(text);
    *unreadable = typed.status == TypedAmount::Invalid;
    if (typed.status == TypedAmount::Invalid) return;
    const double value = typed.status == TypedAmount::Ok ? typed.value : whenEmpty;
    if (value == *target) return;
    *target = value;
    notify();
  };
  read(edit->text());
  connect(edit, &QLineEdit::textChanged, this, read);
}

void FieldBinder::typed(QLineEdit* edit, std::function<bool(const QString&)> apply) {
  // The user's edits only: a text put in by the form is the state's already.
  connect(edit, &QLineEdit::textEdited, this, [this, apply = std::move(apply)](const QString& text) {
    if (apply(text)) notify();
  });
}

void FieldBinder::show() {
  showing_ = true;
  for (const auto& put : shows_) put();
  showing_ = false;
}

std::optional<QString> FieldBinder::refusal() const {
  for (const auto& unreadable : unreadable_)
    if (*unreadable) return kInvalidNumberText;
  return std::nullopt;
}
