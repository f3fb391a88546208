#include "ui/confirm_dialog.h"

#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/label.h"
#include "ui/modal.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QCoro::Task<bool> confirmAction(QWidget* parent, QString title, QString question, QString verb, QString cancelText) {
  auto* dialog = new QDialog(parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(title);
  dialog->setObjectName(QStringLiteral("confirmDialog"));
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
  QLabel* text = plainLabel(question, dialog, QStringLiteral("secondary"));
  text->setWordWrap(true);
  layout->addWidget(text);

  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* cancel = textButton(cancelText, dialog);
  cancel->setObjectName(QStringLiteral("confirmCancel"));
  auto* accept = filledButton(verb, dialog);
  accept->setObjectName(QStringLiteral("confirmAccept"));
  accept->setDefault(true);
  row->addWidget(cancel);
  row->addWidget(accept);
  layout->addLayout(row);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(accept, &QPushButton::clicked, dialog, &QDialog::accept);

  co_return co_await openDismissible(dialog) == QDialog::Accepted;
}
