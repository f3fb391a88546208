/*
 * Loads one invoice and shows it in a stack of three pages, with buttons that collect the open
 * amount in cash or open a refund. What is shown comes from state_: the coroutines load(), pay()
 * and openRefund() change it, and refresh() copies it into the title, the pages and the buttons. A
 * payment or refund that went through ends the dialog as accepted, while one whose outcome is
 * unknown loads the invoice again and leaves the dialog open. Whoever awaits
 * showInvoiceDetailDialog() gets the accepted result as true.
 */
#include "views/sales/invoice_detail_dialog.h"

#include "core/async.h"
#include "core/outcome.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/containers.h"
#include "ui/form_kit.h"
#include "ui/label.h"
#include "ui/modal.h"
#include "ui/snack_bar.h"
#include "ui/spinner.h"
#include "ui/view_guard.h"
#include "views/sales/refund_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

InvoiceDetailDialog::InvoiceDetailDialog(AuthService& auth, qint64 invoiceId, QWidget* parent)
    : QDialog(parent), auth_(auth), state_(invoiceId) {
  using namespace AppTheme;
  setObjectName(QStringLiteral("invoiceDetailDialog"));
  setWindowTitle(InvoiceDetailTexts::title);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(Space::xxl, Space::xl + Space::sm, Space::xxl, Space::xl);
  root->setSpacing(Space::lg);
  title_ = plainLabel(InvoiceDetailTexts::title, this);
  title_->setObjectName(QStringLiteral("detailTitle"));
  title_->setFont(AppTheme::font(AppTheme::Type::title, QFont::DemiBold));
  root->addWidget(title_);

  // The order in which the pages are added matters, because refresh() selects them by index: 0 is
  // the spinner, 1 the error, 2 the detail.
  content_ = new QStackedWidget;
  content_->setFixedWidth(kContentWidth);
  // Room for an invoice of a few lines from the start: the dialog is placed before it loads.
  content_->setMinimumHeight(kContentHeight);
  content_->setMaximumHeight(kMostContentHeight);
  content_->addWidget(makeCentredSpinner(nullptr, 28));
  error_ = plainLabel(QString(), nullptr, QStringLiteral("error"));
  error_->setObjectName(QStringLiteral("detailError"));
  error_->setWordWrap(true);
  content_->addWidget(error_);
  detail_ = new QWidget;
  detail_->setProperty("role", QStringLiteral("surface"));
  lines_ = new QVBoxLayout(detail_);
  lines_->setContentsMargins(0, 0, 0, 0);
  lines_->setSpacing(Space::sm);
  detailScroll_ = verticalScroll(detail_);
  content_->addWidget(detailScroll_);
  root->addWidget(content_, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  close_ = textButton(InvoiceDetailTexts::close, this);
  close_->setObjectName(QStringLiteral("detailClose"));
  refund_ = textButton(InvoiceDetailTexts::refund, ButtonTone::danger, this);
  refund_->setObjectName(QStringLiteral("detailRefund"));
  cash_ = new BusyButton(InvoiceDetailTexts::cashPay, this);
  cash_->setObjectName(QStringLiteral("detailCashPay"));
  buttons->addWidget(close_);
  buttons->addWidget(refund_);
  buttons->addWidget(cash_);
  root->addLayout(buttons);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  connect(refund_, &QPushButton::clicked, this, [this] { startDetached(openRefund()); });
  connect(cash_, &QPushButton::clicked, this, [this] { startDetached(pay()); });
  keepEnterFromButtons(this);
  refresh();
  startDetached(load());
}

// The Close button, Escape and the window's own close control all arrive here, so one check holds
// them back together. An open refund dialog blocks closing as well.
void InvoiceDetailDialog::reject() {
  if (!state_.canClose() || refundOpen_) return;
  // A change, or one that may have gone through, reloads the list behind.
  if (state_.changed())
    accept();
  else
    QDialog::reject();
}

// isVisibleTo() asks whether a label would show if detail_ did, so the answer depends neither on
// the current page nor on the dialog being on screen.
QStringList InvoiceDetailDialog::shownLines() const {
  QStringList out;
  for (const QLabel* label : detail_->findChildren<QLabel*>())
    if (label->isVisibleTo(detail_)) out << label->text();
  return out;
}

// Loading takes precedence over an error, and an error over the detail, so the lines of an earlier
// load stay out of sight while either applies.
void InvoiceDetailDialog::refresh() {
  title_->setText(state_.title());
  if (state_.loading) {
    content_->setCurrentIndex(0);
  } else if (state_.error) {
    error_->setText(*state_.error);
    content_->setCurrentIndex(1);
  } else {
    content_->setCurrentIndex(2);
    // The lines are built anew from the invoice, so the old ones go first; otherwise the repeated
    // refresh() calls in pay() would stack a second copy below the first.
    clearLayout(lines_);
    const InvoiceDetailText text = invoiceDetailText(state_.invoice);
    for (const QString& line : {text.customer, text.status, text.total, text.paid})
      lines_->addWidget(plainLabel(line, detail_));
    QLabel* heading = plainLabel(InvoiceDetailTexts::items, detail_);
    heading->setFont(AppTheme::font(AppTheme::Type::body, QFont::Bold));
    lines_->addWidget(heading);
    for (const QString& item : text.items) {
      QLabel* line = plainLabel(item, detail_);
      line->setWordWrap(true);
      lines_->addWidget(line);
    }
    lines_->addStretch(1);
  }
  // The buttons are set whichever page was chosen above. While a payment runs the refund button is
  // disabled, and openRefund() checks the same for calls that do not come from the button.
  refund_->setVisible(state_.offersRefund());
  cash_->setVisible(state_.offersCashPay());
  cash_->setBusy(state_.paying());
  close_->setEnabled(state_.canClose());
  refund_->setEnabled(!state_.paying());
}

// Success and failure both end up in state_, and the one refresh() at the end shows either.
// Besides the first load, this runs again after a payment or refund whose outcome is unknown.
QCoro::Task<void> InvoiceDetailDialog::load() {
  QCoro::Task<Json> fetching = auth_.client().get(this, QStringLiteral("/invoices/%1").arg(state_.id()));
  const Outcome<Json> reply = co_await awaiting(this, outcomeOf(std::move(fetching)));
  if (reply)
    state_.loaded(*reply);
  else
    state_.loadFailed(*reply.failure);
  refresh();
}

QCoro::Task<void> InvoiceDetailDialog::pay() {
  if (!state_.startCashPay()) co_return;
  // Shows the busy button before the wait for the server begins.
  refresh();
  QCoro::Task<Json> paying =
      auth_.client().post(state_.payPath(), InvoiceDetailDialogState::cashPayBody(), state_.payKey());
  const Outcome<Json> reply = co_await awaiting(this, outcomeOf(std::move(paying)));
  // The state learns of the end before refresh(), which then draws the buttons for a payment that
  // is over.
  const bool unanswered = state_.cashPayEnded(reply.failure, reply.status);
  refresh();
  if (!reply) {
    if (isVisible()) SnackBar::show(this, *reply.failure);
    // The payment may have been booked: the invoice as it now stands.
    if (unanswered) co_await load();
    co_return;
  }
  if (isVisible()) accept();
}

QCoro::Task<void> InvoiceDetailDialog::openRefund() {
  if (refundOpen_ || !state_.offersRefund() || state_.paying()) co_return;
  // Held for the whole wait: it turns away a second call and makes reject() refuse to close the
  // dialog underneath.
  refundOpen_ = true;
  const InvoiceDetailText text = invoiceDetailText(state_.invoice);
  auto* dialog = new RefundDialog(auth_.client(), state_.id(), text.paidAmount, this);
  const QPointer<RefundDialog> shown(dialog);
  const bool refunded = co_await awaiting(this, openModal(dialog)) == QDialog::Accepted;
  // The refund dialog is kept after closing so that its state can be read, and is deleted just
  // below. If it was destroyed during the wait, shown is null and the result code alone counts.
  const bool mayHaveRefunded = shown && shown->state().mayHaveRefunded();
  if (shown) shown->deleteLater();
  refundOpen_ = false;
  // With refunded false and mayHaveRefunded true, the change is noted, this dialog stays open and
  // the invoice is loaded again. With both false nothing happens.
  if (refunded || mayHaveRefunded) state_.noteChange();
  if (refunded && isVisible()) accept();
  // The refund may have been booked: the invoice as it now stands.
  if (!refunded && mayHaveRefunded) co_await load();
}

QCoro::Task<bool> showInvoiceDetailDialog(AuthService& auth, QWidget* parent, qint64 invoiceId) {
  auto* dialog = new InvoiceDetailDialog(auth, invoiceId, parent);
  // The dialog frees itself on closing, so after the wait the result code is used and the pointer
  // is not touched again.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  co_return co_await awaiting(parent, openDismissible(dialog)) == QDialog::Accepted;
}
