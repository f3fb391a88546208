/*
 * Asks a question or shows a notice in a small dialog and lets the calling coroutine wait for the
 * answer. Both entry points build the same dialog through messageDialog() and hand it to
 * openDismissible(), whose result is compared with Accepted for a question and dropped for a
 * notice. The buttons only accept or reject the dialog; what follows is up to the caller.
 */
#include "ui/confirm_dialog.h"

#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/label.h"
#include "ui/modal.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The title over the text and a row of buttons at the right: the cancel button when there is a
// cancel text, then the verb.
QDialog* messageDialog(QWidget* parent, const QString& title, const QString& text, const QString& verb,
                       const QString& cancelText, const char* name) {
  auto* dialog = new QDialog(parent);
  // The dialog deletes itself on closing, so the answer is taken from the awaited result and the
  // pointer must not be used afterwards.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(title);
  dialog->setObjectName(QLatin1String(name));
  dialog->setMinimumWidth(320);
  dialog->setMaximumWidth(480);

  auto* layout = new QVBoxLayout(dialog);
  using namespace AppTheme;
  layout->setContentsMargins(Space::xxl, Space::xl + Space::sm, Space::xxl, Space::xl);
  layout->setSpacing(Space::lg + Space::xxs);
  QLabel* heading = plainLabel(title, dialog);
  heading->setFont(AppTheme::font(AppTheme::Type::title, QFont::DemiBold));
  heading->setWordWrap(true);
  layout->addWidget(heading);
  QLabel* body = plainLabel(text, dialog, QStringLiteral("secondary"));
  body->setWordWrap(true);
  layout->addWidget(body);

  auto* row = new QHBoxLayout;
  row->addStretch(1);
  // A notice passes an empty cancel text and gets the single button.
  if (!cancelText.isEmpty()) {
    auto* cancel = textButton(cancelText, dialog);
    cancel->setObjectName(QStringLiteral("confirmCancel"));
    row->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  }
  auto* accept = filledButton(verb, dialog);
  accept->setObjectName(QStringLiteral("confirmAccept"));
  // filledButton() turned auto-default off, so Enter needs the default button named here.
  accept->setDefault(true);
  row->addWidget(accept);
  layout->addLayout(row);
  QObject::connect(accept, &QPushButton::clicked, dialog, &QDialog::accept);
  return dialog;
}

}  // namespace

QCoro::Task<bool> confirmAction(QWidget* parent, QString title, QString question, QString verb, QString cancelText) {
  QDialog* dialog = messageDialog(parent, title, question, verb, cancelText, "confirmDialog");
  // Any result other than Accepted counts as a no.
  co_return co_await openDismissible(dialog) == QDialog::Accepted;
}

QCoro::Task<void> showNotice(QWidget* parent, QString title, QString text) {
  QDialog* dialog = messageDialog(parent, title, text, ConfirmTexts::ok, QString(), "noticeDialog");
  co_await openDismissible(dialog);
}
