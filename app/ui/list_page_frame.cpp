#include "ui/list_page_frame.h"

#include "core/async.h"
#include "core/outcome.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/card.h"
#include "ui/confirm_dialog.h"
#include "ui/flow_layout.h"
#include "ui/label.h"
#include "ui/snack_bar.h"
#include "ui/spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------------------------- filter

ActiveFilter::ActiveFilter(QWidget* parent) : QComboBox(parent) {
  setProperty("role", QStringLiteral("compact"));
  for (const ActiveFilterEntry& entry : activeFilterEntries()) addItem(entry.label, entry.value);
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
  setValue(kDefaultActiveFilter);
  connect(this, &QComboBox::activated, this, [this](int index) { emit chosen(itemData(index).toString()); });
}

QString ActiveFilter::value() const { return currentData().toString(); }

void ActiveFilter::setValue(const QString& value) {
  const int index = findData(value);
  if (index >= 0) setCurrentIndex(index);
}

void ActiveFilter::choose(const QString& label) {
  const int index = findText(label);
  if (index < 0) return;
  setCurrentIndex(index);
  emit activated(index);
}

// ---------------------------------------------------------------------------------------------- banner

EmptyResultBanner::EmptyResultBanner(QWidget* parent) : QFrame(parent) {
  const QColor red = AppTheme::light().danger;
  setProperty("role", QStringLiteral("emptyBanner"));
  setAttribute(Qt::WA_StyledBackground);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 10, 8, 10);
  row->setSpacing(10);
  auto* icon = new QLabel(this);
  icon->setPixmap(AppTheme::iconPixmap(QStringLiteral("warning_amber"), red, 20, 2.0));
  icon->setFixedSize(20, 20);
  icon->setScaledContents(true);
  row->addWidget(icon);
  text_ = plainLabel(ListPageTexts::emptyResult, this, QStringLiteral("bannerText"));
  text_->setWordWrap(true);
  row->addWidget(text_, 1);
  close_ = iconButton(QStringLiteral("close"), QString(), red, this);
  close_->setIcon(AppTheme::icon(QStringLiteral("close"), red, 16));
  close_->setIconSize(QSize(16, 16));
  row->addWidget(close_);
  connect(close_, &QToolButton::clicked, this, &EmptyResultBanner::closed);
}

QString EmptyResultBanner::text() const { return text_->text(); }

// ---------------------------------------------------------------------------------------------- frame

ListPageFrame::ListPageFrame(AuthService& auth, ListPageSpec spec, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), auth_(auth), spec_(std::move(spec)) {
  setProperty("role", QStringLiteral("page"));
  setAttribute(Qt::WA_StyledBackground);
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(20, 18, 20, 20);
  page->setSpacing(14);

  auto* header = new QWidget(this);
  auto* flow = new FlowLayout(header, 10, 8);
  flow->setContentsMargins(0, 0, 0, 0);
  back_ = ::backButton(header);
  new_ = tintedButton(spec_.newButton, QStringLiteral("add"), ButtonTone::primary, header);
  new_->setObjectName(QStringLiteral("newButton"));
  flow->addWidget(back_);
  flow->addWidget(new_);
  page->addWidget(header);
  connect(back_, &QPushButton::clicked, this, [onBack = std::move(onBack)] {
    if (onBack) onBack();
  });
  connect(new_, &QPushButton::clicked, this, &ListPageFrame::newRequested);

  QFrame* card = makeCard(this);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(14);
  auto* titleRow = new QHBoxLayout;
  title_ = plainLabel(spec_.title, card);
  title_->setObjectName(QStringLiteral("pageTitle"));
  title_->setFont(AppTheme::font(AppTheme::Type::headline, QFont::ExtraBold));
  titleRow->addWidget(title_, 1);
  filter_ = new ActiveFilter(card);
  filter_->setObjectName(QStringLiteral("activeFilter"));
  titleRow->addWidget(filter_, 0, Qt::AlignVCenter);
  column->addLayout(titleRow);
  connect(filter_, &ActiveFilter::chosen, this, &ListPageFrame::chooseFilter);

  content_ = new QStackedWidget(card);
  progress_ = makeCentredSpinner(content_);
  error_ = plainLabel(QString(), content_);
  error_->setObjectName(QStringLiteral("loadError"));
  error_->setAlignment(Qt::AlignCenter);
  error_->setWordWrap(true);

  records_ = new QWidget(content_);
  recordsLayout_ = new QVBoxLayout(records_);
  recordsLayout_->setContentsMargins(0, 0, 0, 0);
  recordsLayout_->setSpacing(4);
  list_ = new RecordListView(records_);
  list_->setObjectName(QStringLiteral("recordList"));
  recordsLayout_->addWidget(list_, 1);
  connect(list_, &RecordListView::actionTriggered, this, &ListPageFrame::onRowAction);

  bannerView_ = new QWidget(content_);
  auto* bannerColumn = new QVBoxLayout(bannerView_);
  bannerColumn->setContentsMargins(0, 0, 0, 0);
  banner_ = new EmptyResultBanner(bannerView_);
  banner_->setObjectName(QStringLiteral("emptyResultBanner"));
  bannerColumn->addWidget(banner_);
  bannerColumn->addStretch(1);
  connect(banner_, &EmptyResultBanner::closed, this, [this] {
    state_.closeBanner();
    refresh();
  });
  nothing_ = new QWidget(content_);

  for (QWidget* view : {progress_, static_cast<QWidget*>(error_), records_, bannerView_, nothing_})
    content_->addWidget(view);
  column->addWidget(content_, 1);
  page->addWidget(card, 1);

  refresh();
  startDetached(load());
}

void ListPageFrame::setRows(RowBuilder rows, HeaderBuilder header) {
  list_->setRowBuilder(std::move(rows));
  if (header_) {
    recordsLayout_->removeWidget(header_);
    delete header_;
    header_ = nullptr;
  }
  if (header) {
    header_ = new ColumnHeader(std::move(header), list_, records_);
    header_->setObjectName(QStringLiteral("columnHeader"));
    recordsLayout_->insertWidget(0, header_);
  }
}

QWidget* ListPageFrame::shownResult() const {
  QWidget* shown = content_->currentWidget();
  return shown == bannerView_ ? banner_ : shown;
}

void ListPageFrame::refresh() {
  switch (state_.result()) {
    case ListResult::progress: content_->setCurrentWidget(progress_); break;
    case ListResult::error:
      error_->setText(state_.error().value_or(QString()));
      content_->setCurrentWidget(error_);
      break;
    case ListResult::records: content_->setCurrentWidget(records_); break;
    case ListResult::banner: content_->setCurrentWidget(bannerView_); break;
    case ListResult::nothing: content_->setCurrentWidget(nothing_); break;
  }
}

void ListPageFrame::chooseFilter(const QString& value) {
  state_.setFilter(value);
  filter_->setValue(state_.filter());
  startDetached(load());
}

QCoro::Task<void> ListPageFrame::load() {
  const int number = state_.beginLoad();
  refresh();
  const Outcome<Json> outcome = co_await guarded(this, outcomeOf(auth_.client().get(spec_.path, state_.query())));
  std::optional<QString> failure = outcome.failure;
  if (outcome) {
    std::optional<Json> records = readRecordList(*outcome, spec_.listKey);
    if (!records)
      failure = ApiTexts::unreadable;
    else if (state_.finish(number, std::move(*records)))
      list_->setRecords(state_.records());
  }
  // A superseded load changes nothing: the newest one decides what shows and when loading ends.
  if (failure) state_.fail(number, *failure);
  refresh();
}

QCoro::Task<void> ListPageFrame::remove(qint64 id) {
  if (removing_) co_return;
  removing_ = true;
  const bool confirmed = co_await guarded(this, confirmDeletion(this, spec_.confirmTitle, spec_.confirmQuestion));
  if (!confirmed) {
    removing_ = false;
    co_return;
  }
  const Outcome<Json> outcome =
      co_await guarded(this, outcomeOf(auth_.client().del(spec_.path + QLatin1Char('/') + QString::number(id))));
  if (!outcome) {
    removing_ = false;
    SnackBar::show(this, *outcome.failure);
    co_return;
  }
  co_await guarded(this, load());
  removing_ = false;
}

void ListPageFrame::onRowAction(int row, RowAction action) {
  if (action == RowAction::edit) emit editRequested(row);
  if (action != RowAction::remove) return;
  // A record whose id reads as no number is not deleted at all (never as id 0).
  if (const std::optional<qint64> id = ListRecord::deleteId(record(row))) startDetached(remove(*id));
}
