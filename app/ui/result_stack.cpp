/*
 * Builds a page for each result state up front, stacks them, and switches between them. showState
 * records the state and raises the page viewOf gives for it, starting from the progress page. The
 * empty result has two pointers: emptyArea_ is the page in the stack, empty_ the view handed to
 * callers, and they differ only while a banner sits inside its area.
 */
#include "ui/result_stack.h"

#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/label.h"
#include "ui/retry_view.h"
#include "ui/spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

EmptyResultBanner::EmptyResultBanner(const QString& text, bool closable, QWidget* parent, ButtonTone tone)
    : QFrame(parent) {
  const bool amber = tone == ButtonTone::amber;
  const QColor ink = amber ? toneColors(ButtonTone::amber).ink : AppTheme::light().danger;
  setObjectName(QStringLiteral("emptyResultBanner"));
  setProperty("role", QStringLiteral("emptyBanner"));
  if (amber) setProperty("tone", QStringLiteral("amber"));
  setAttribute(Qt::WA_StyledBackground);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 10, 8, 10);
  row->setSpacing(10);
  auto* icon = new QLabel(this);
  icon->setPixmap(AppTheme::iconPixmap(QStringLiteral("warning_amber"), ink, 20, 2.0));
  icon->setFixedSize(20, 20);
  icon->setScaledContents(true);
  row->addWidget(icon);
  text_ = plainLabel(text, this, QStringLiteral("bannerText"));
  if (amber) text_->setProperty("tone", QStringLiteral("amber"));
  text_->setWordWrap(true);
  row->addWidget(text_, 1);
  // A banner that cannot be closed ends here, so close_ keeps its null default.
  if (!closable) return;
  close_ = iconButton(QStringLiteral("close"), QString(), ink, this);
  close_->setIcon(AppTheme::icon(QStringLiteral("close"), ink, 16));
  close_->setIconSize(QSize(16, 16));
  row->addWidget(close_);
  connect(close_, &QToolButton::clicked, this, &EmptyResultBanner::closed);
}

QString EmptyResultBanner::text() const { return text_->text(); }

ResultStack::ResultStack(QWidget* content, const QString& emptyText, EmptyLook look, QWidget* parent)
    : QStackedWidget(parent), content_(content) {
  progress_ = makeCentredSpinner(this);
  error_ = new RetryView(this);
  error_->retryButton()->hide();
  // retry_ is read at the click, so a later setRetry takes effect without connecting again.
  connect(error_, &RetryView::retryRequested, this, [this] {
    if (retry_) retry_();
  });

  if (look == EmptyLook::note) {
    QLabel* note = plainLabel(emptyText, this, QStringLiteral("secondary"));
    note->setObjectName(QStringLiteral("nothingFound"));
    note->setAlignment(Qt::AlignCenter);
    empty_ = emptyArea_ = note;
  } else {
    emptyArea_ = new QWidget(this);
    auto* column = new QVBoxLayout(emptyArea_);
    column->setContentsMargins(0, 0, 0, 0);
    auto* banner = new EmptyResultBanner(emptyText, look == EmptyLook::closableBanner, emptyArea_);
    column->addWidget(banner);
    // The stretch takes the spare height, which keeps the banner a strip at the top.
    column->addStretch(1);
    connect(banner, &EmptyResultBanner::closed, this, &ResultStack::emptyClosed);
    empty_ = banner;
  }
  nothing_ = new QWidget(this);
  for (QWidget* view : {progress_, static_cast<QWidget*>(error_), content_, emptyArea_, nothing_}) addWidget(view);
  setCurrentWidget(progress_);
}

// The index is read before the removal so the new view takes the old one's place. removeWidget
// does not delete, hence the deleteLater, which takes a banner along with its area. Removing the
// page on show makes the stack pick another, so in the empty state the new view is made current
// again.
void ResultStack::setEmptyView(QWidget* view) {
  const int at = indexOf(emptyArea_);
  removeWidget(emptyArea_);
  emptyArea_->deleteLater();
  empty_ = emptyArea_ = view;
  insertWidget(at, view);
  if (state_ == ResultState::empty) setCurrentWidget(view);
}

// An empty function hides the button again, and retryButton() then returns null.
void ResultStack::setRetry(std::function<void()> retry) {
  retry_ = std::move(retry);
  error_->retryButton()->setVisible(bool(retry_));
}

QLabel* ResultStack::errorLabel() const { return error_->message(); }

QPushButton* ResultStack::retryButton() const { return retry_ ? error_->retryButton() : nullptr; }

QWidget* ResultStack::viewOf(ResultState state) const {
  switch (state) {
    case ResultState::progress: return progress_;
    case ResultState::error: return error_;
    case ResultState::content: return content_;
    case ResultState::empty: return emptyArea_;
    case ResultState::nothing: return nothing_;
  }
  return nothing_;
}

void ResultStack::showState(ResultState state, const QString& error) {
  state_ = state;
  // Text passed with a state other than error is ignored, and the last failure's message stays in
  // the hidden view.
  if (state == ResultState::error) error_->setMessage(error);
  setCurrentWidget(viewOf(state));
}

QWidget* ResultStack::shown() const { return state_ == ResultState::empty ? empty_ : viewOf(state_); }
