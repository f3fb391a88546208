/*
 * Collects the details of a full refund, posts them and closes as accepted once the reply is a
 * success. Edits go from the controls into state_, which decides whether saving is possible, what
 * the button says and which error shows; refresh() copies those answers back to the controls.
 * save() takes the request body from the state, awaits the reply and reports the outcome to the
 * state, while reject() asks that same state whether closing is allowed.
 */
#include "views/sales/refund_dialog.h"

#include "core/async.h"
#include "core/outcome.h"
#include "core/sales/sales_codes.h"
#include "services/api_client.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/containers.h"
#include "ui/field_binder.h"
#include "ui/form_kit.h"
#include "ui/label.h"
#include "ui/view_guard.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// Controls made without a parent get one when a layout takes them. The binder and the closing
// refresh() come after all the controls, because refresh() dereferences nearly every one of them.
RefundDialog::RefundDialog(ApiClient& client, qint64 invoiceId, QString paidAmountText, QWidget* parent)
    : QDialog(parent), client_(client), state_(invoiceId, std::move(paidAmountText)) {
  using namespace AppTheme;
  setObjectName(QStringLiteral("refundDialog"));
  setWindowTitle(InvoiceDetailTexts::refundTitle);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(Space::xxl, Space::xl + Space::sm, Space::xxl, Space::xl);
  root->setSpacing(Space::lg);
  QLabel* heading = plainLabel(InvoiceDetailTexts::refundTitle, this);
  heading->setObjectName(QStringLiteral("refundTitle"));
  heading->setFont(AppTheme::font(AppTheme::Type::title, QFont::DemiBold));
  root->addWidget(heading);

  auto* body = new QWidget;
  body->setProperty("role", QStringLiteral("surface"));
  body->setFixedWidth(kContentWidth);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Space::lg);
  notice_ = plainLabel(state_.notice(), body);
  notice_->setObjectName(QStringLiteral("refundNotice"));
  notice_->setWordWrap(true);
  column->addWidget(notice_);
  reason_ = new QLineEdit;
  reason_->setObjectName(QStringLiteral("reasonField"));
  reason_->setMaxLength(InvoiceDetailDialogState::kMaxReasonLength);
  reason_->setPlaceholderText(InvoiceDetailTexts::reason);
  column->addWidget(labelledField(InvoiceDetailTexts::reason, false, reason_));
  method_ = new ElidingComboBox;
  method_->setObjectName(QStringLiteral("refundMethod"));
  // The label is what the user sees; the code travels as item data and is what the state receives.
  for (const CodeLabel& entry : PaymentMethod::refundEntries()) method_->addItem(entry.label, entry.code);
  column->addWidget(method_);
  returnStock_ = new QCheckBox(InvoiceDetailTexts::returnStock);
  returnStock_->setObjectName(QStringLiteral("returnStock"));
  column->addWidget(returnStock_);
  moneyReturned_ = new QCheckBox(InvoiceDetailTexts::moneyReturned);
  moneyReturned_->setObjectName(QStringLiteral("moneyReturned"));
  column->addWidget(moneyReturned_);
  error_ = plainLabel(QString(), body, QStringLiteral("error"));
  error_->setObjectName(QStringLiteral("refundError"));
  error_->setWordWrap(true);
  column->addWidget(error_);
  QScrollArea* scroll = verticalScroll(body);
  scroll->setMinimumWidth(kContentWidth + Space::xl);
  // Tall enough for the whole form, but capped: a body hint of 500 gives 420 and the rest scrolls.
  scroll->setMinimumHeight(qMin(body->sizeHint().height() + Space::lg, 420));
  root->addWidget(scroll, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = textButton(InvoiceDetailTexts::cancel, this);
  cancel_->setObjectName(QStringLiteral("refundCancel"));
  save_ = filledButton(InvoiceDetailTexts::save, this);
  save_->setObjectName(QStringLiteral("refundSave"));
  buttons->addWidget(cancel_);
  buttons->addWidget(save_);
  root->addLayout(buttons);

  auto* binder = new FieldBinder(this, [this] { refresh(); });
  binder->text(reason_, state_.reason);
  binder->check(returnStock_, state_.returnStock);
  binder->check(moneyReturned_, state_.moneyReturned);
  // activated fires on a user's choice only, so filling the list above leaves the state's own
  // starting method untouched.
  connect(method_, &ElidingComboBox::activated, this, [this](int index) { state_.method = method_->itemData(index).toString(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, [this] { startDetached(save()); });
  keepEnterFromButtons(this);
  refresh();
}

// Escape, the cancel button and the window's close all arrive here, so this one test covers them.
// accept() does not pass through it.
void RefundDialog::reject() {
  if (state_.canClose()) QDialog::reject();
}

void RefundDialog::refresh() {
  const bool busy = state_.busy();
  for (QWidget* control : std::initializer_list<QWidget*>{reason_, method_, returnStock_, moneyReturned_, cancel_})
    control->setEnabled(!busy);
  save_->setEnabled(state_.saveEnabled());
  save_->setText(state_.saveLabel());
  error_->setText(state_.error.value_or(QString()));
  error_->setVisible(state_.error.has_value());
}

QCoro::Task<void> RefundDialog::save() {
  const std::optional<Json> body = state_.startSave();
  // Runs before the body is tested, so the controls follow the state whether the save started or
  // was turned down.
  refresh();
  if (!body) co_return;
  QCoro::Task<Json> refunding = client_.post(state_.path(), *body, state_.key());
  const Outcome<Json> reply = co_await awaiting(this, outcomeOf(std::move(refunding)));
  if (!reply) {
    // The argument of value_or is evaluated even when unexpected is set, so a failed reply must
    // have failure filled in either way.
    state_.saveFailed(reply.unexpected.value_or(*reply.failure), reply.status);
    refresh();
    co_return;
  }
  state_.saveEnded();
  refresh();
  // A dialog already hidden while the reply was on its way is not accepted a second time.
  if (isVisible()) accept();
}
