/*
 * Builds a dialog with one text field, opens it and suspends the caller until it closes. The
 * wording and the effect of Enter come from the prompt, so one function serves several questions.
 * The dialog deletes itself only through the code after the wait.
 */
#include "views/catalogue/category_name_prompt.h"

#include "core/catalogue/service_tree.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/form_kit.h"
#include "ui/label.h"
#include "ui/modal.h"
#include "ui/view_guard.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

QCoro::Task<std::optional<QString>> askCategoryName(QWidget* parent, CategoryNamePrompt prompt) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(QStringLiteral("categoryNamePrompt"));
  dialog->setWindowTitle(prompt.title);
  dialog->setMinimumWidth(360);
  dialog->setMaximumWidth(480);
  auto* layout = new QVBoxLayout(dialog);
  using namespace AppTheme;
  layout->setContentsMargins(Space::xxl, Space::xl + Space::sm, Space::xxl, Space::xl);
  layout->setSpacing(Space::lg);
  QLabel* heading = plainLabel(prompt.title, dialog);
  heading->setFont(AppTheme::font(AppTheme::Type::title, QFont::DemiBold));
  layout->addWidget(heading);
  auto* field = new QLineEdit(prompt.initial, dialog);
  field->setObjectName(QStringLiteral("categoryNameField"));
  field->setPlaceholderText(prompt.hint);
  // Without a label the bare field goes into the layout, so no empty line is left above it.
  layout->addWidget(prompt.label.isEmpty() ? static_cast<QWidget*>(field) : labelledField(prompt.label, false, field));

  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* cancel = textButton(ServiceTreeTexts::cancel, dialog);
  cancel->setObjectName(QStringLiteral("promptCancel"));
  auto* answer = filledButton(prompt.verb, dialog);
  answer->setObjectName(QStringLiteral("promptAnswer"));
  row->addWidget(cancel);
  row->addWidget(answer);
  layout->addLayout(row);
  keepEnterFromButtons(dialog);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(answer, &QPushButton::clicked, dialog, &QDialog::accept);
  // Connected only on request; otherwise Enter in the field does not accept the dialog through
  // this signal.
  if (prompt.enterAnswers) QObject::connect(field, &QLineEdit::returnPressed, dialog, &QDialog::accept);
  field->setFocus();

  // The parent owns the dialog and may destroy it during the wait. The pointer then turns null,
  // and neither field nor dialog is touched.
  const QPointer<QDialog> shown(dialog);
  const int result = co_await awaiting(parent, openDismissible(dialog));
  std::optional<QString> typed;
  if (shown) {
    // " Hair " gives "Hair". A field with only spaces gives an empty text, which differs from
    // none, so the caller has to check for it.
    if (result == QDialog::Accepted) typed = field->text().trimmed();
    // Closing only hides the dialog; without this each question would leave one behind under the
    // parent.
    shown->deleteLater();
  }
  co_return typed;
}
