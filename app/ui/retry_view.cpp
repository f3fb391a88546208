/*
 * Centres the failure's message and its buttons between equal stretches, and passes a click on the
 * retry button on as retryRequested, leaving the new load to whoever listens.
 */
#include "ui/retry_view.h"

#include "ui/buttons.h"
#include "ui/label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

RetryView::RetryView(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->addStretch(1);
  message_ = plainLabel(QString(), this);
  message_->setObjectName(QStringLiteral("loadError"));
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  column->addWidget(message_);
  buttons_ = new QHBoxLayout;
  buttons_->addStretch(1);
  retry_ = filledButton(QStringLiteral("Tekrar Dene"), this);
  retry_->setObjectName(QStringLiteral("retryButton"));
  buttons_->addWidget(retry_);
  buttons_->addStretch(1);
  column->addLayout(buttons_);
  column->addStretch(1);
  connect(retry_, &QPushButton::clicked, this, &RetryView::retryRequested);
}

void RetryView::setMessage(const QString& text) { message_->setText(text); }

// Inserting at the retry button's own index keeps it last: adding A, then B gives A, B, retry.
void RetryView::addButton(QPushButton* button) { buttons_->insertWidget(buttons_->indexOf(retry_), button); }
