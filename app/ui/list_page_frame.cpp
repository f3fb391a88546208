/*
 * Builds the page once in the constructor and then keeps it current through load(), which requests
 * spec_.path with the query of state_ and hands the records to list_. The constructor and a filter
 * choice start it directly, and a deletion is given it as its reload. state_ holds the filter and
 * the outcome of the load, from which content_ is told what to show. Construction order matters:
 * filter_ exists before body() places it, and content_ before refresh() and load() use it.
 */
#include "ui/list_page_frame.h"

#include "core/async.h"
#include "core/outcome.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/confirm_dialog.h"
#include "ui/label.h"
#include "ui/list_load_step.h"
#include "ui/page_scaffold.h"
#include "ui/short_list.h"
#include "ui/view_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------------------------- filter

ActiveFilter::ActiveFilter(QWidget* parent) : ActiveFilter(activeFilterSpec(), parent) {}

ActiveFilter::ActiveFilter(const ListFilterSpec& spec, QWidget* parent) : ElidingComboBox(parent) {
  setProperty("role", QStringLiteral("compact"));
  for (const ActiveFilterEntry& entry : spec.entries) addItem(entry.label, entry.value);
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // The entries go in first because setValue() looks the value up among them; an initial value
  // that none of them has leaves the first entry selected.
  setValue(spec.initial);
  // activated comes from a user's pick and not from setCurrentIndex(), so setValue() can follow
  // the state without setting off another load.
  connect(this, &QComboBox::activated, this, [this](int index) { emit chosen(itemData(index).toString()); });
}

QString ActiveFilter::value() const { return currentData().toString(); }

// A value that no entry has leaves the selection as it was.
void ActiveFilter::setValue(const QString& value) {
  const int index = findData(value);
  if (index >= 0) setCurrentIndex(index);
}

void ActiveFilter::choose(const QString& label) {
  const int index = findText(label);
  if (index < 0) return;
  setCurrentIndex(index);
  // setCurrentIndex() does not emit activated, so it is emitted here to reach chosen; picking the
  // entry already selected emits it too, as a click does.
  emit activated(index);
}

// ---------------------------------------------------------------------------------------------- frame

ListPageFrame::ListPageFrame(AuthService& auth, ListPageSpec spec, std::function<void()> onBack, QWidget* parent,
                             ListPageParts parts)
    : QWidget(parent), auth_(auth), spec_(std::move(spec)), state_(spec_.filter) {
  // The parameter spec has been moved from by now, so everything below reads spec_. state_ can be
  // built from spec_.filter because spec_ is declared before it.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* scaffold = new PageScaffold(spec_.title, this);
  layout->addWidget(scaffold);
  back_ = scaffold->addBackButton(std::move(onBack));
  const bool newInHeader = spec_.newButtonAt == ListPageSpec::NewButtonAt::header;
  new_ = newInHeader ? scaffold->addHeaderButton(spec_.newButton, QStringLiteral("add"), ButtonTone::primary)
                     : tintedButton(spec_.newButton, QStringLiteral("add"), ButtonTone::primary);
  new_->setObjectName(QStringLiteral("newButton"));
  connect(new_, &QPushButton::clicked, this, &ListPageFrame::newRequested);
  for (QWidget* strip : parts.aboveCard) scaffold->addAboveCard(strip);
  title_ = scaffold->titleLabel();
  // Without a filter in the spec filter_ stays null, which body() and chooseFilter() check for. A
  // filter meant for over the result is only created here and placed by body().
  if (spec_.filter) {
    filter_ = new ActiveFilter(*spec_.filter);
    filter_->setObjectName(QStringLiteral("activeFilter"));
    connect(filter_, &ActiveFilter::chosen, this, &ListPageFrame::chooseFilter);
    if (spec_.filterAt == ListPageSpec::FilterAt::titleRow) scaffold->addTool(filter_);
  }
  if (!newInHeader) scaffold->addTool(new_);
  scaffold->setContent(body(parts));
  // Closing the banner only changes state_; refresh() is what brings the stack in line with it.
  connect(content_, &ResultStack::emptyClosed, this, [this] {
    state_.closeBanner();
    refresh();
  });

  refresh();
  startDetached(load());
}

// Returns the result stack itself when nothing goes over it, for example with a title-row filter
// and no parts of the page's own. Otherwise it returns a column of the parts, the row of tools and
// the stack, in that order.
QWidget* ListPageFrame::body(const ListPageParts& parts) {
  records_ = new QWidget;
  recordsLayout_ = new QVBoxLayout(records_);
  recordsLayout_->setContentsMargins(0, 0, 0, 0);
  recordsLayout_->setSpacing(4);
  list_ = new RecordListView(records_);
  list_->setObjectName(QStringLiteral("recordList"));
  recordsLayout_->addWidget(list_, 1);
  connect(list_, &RecordListView::actionTriggered, this, &ListPageFrame::onRowAction);
  const bool filterOverResult = filter_ && spec_.filterAt == ListPageSpec::FilterAt::overResult;
  if (parts.aboveResult.isEmpty() && parts.resultTools.isEmpty() && !filterOverResult) {
    content_ = new ResultStack(records_, spec_.emptyResult, ResultStack::EmptyLook::closableBanner);
    return content_;
  }

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::Space::lg + AppTheme::Space::xxs);
  for (QWidget* part : parts.aboveResult) column->addWidget(part);
  if (filterOverResult || !parts.resultTools.isEmpty()) {
    auto* tools = new QHBoxLayout;
    if (filterOverResult) tools->addWidget(filter_);
    // The stretch stands between filter and tools, so the tools keep to the right end even when
    // there is no filter before them.
    tools->addStretch(1);
    for (QWidget* tool : parts.resultTools) tools->addWidget(tool);
    column->addLayout(tools);
  }
  content_ = new ResultStack(records_, spec_.emptyResult, ResultStack::EmptyLook::closableBanner, body);
  column->addWidget(content_, 1);
  return body;
}

void ListPageFrame::setRows(RowLayout rows) {
  // Read before rows is moved into the list.
  const bool header = rows.hasHeader();
  list_->setRowLayout(std::move(rows));
  // A repeated call replaces the old header, and clearing the pointer lets columnHeader() return
  // null when the new rows have none.
  if (header_) {
    recordsLayout_->removeWidget(header_);
    delete header_;
    header_ = nullptr;
  }
  if (header) {
    header_ = new ColumnHeader(list_, records_);
    header_->setObjectName(QStringLiteral("columnHeader"));
    recordsLayout_->insertWidget(0, header_);
  }
}

void ListPageFrame::refresh() { content_->showState(state_.result(), state_.error().value_or(QString())); }

void ListPageFrame::chooseFilter(const QString& value) {
  state_.setFilter(value);
  // The drop-down is set from the state rather than from value, so a choice made by the page's
  // code and one made by the user end up showing the same filter.
  if (filter_) filter_->setValue(state_.filter());
  startDetached(load());
}

// This is no coroutine itself: it moves the step into runListLoad() and returns that task. The
// step refers to the load inside state_ and its lambdas capture this, so it depends on the page
// staying in place.
QCoro::Task<void> ListPageFrame::load() {
  ListLoadStep<Json> step{
      .page = this,
      .load = state_.load(),
      .result = content_,
      .fetch =
          [this](QObject* owner) { return auth_.client().get(owner, spec_.path, state_.query()); },
      .read =
          [this](Json reply) {
            return spec_.readRecords ? spec_.readRecords(reply) : readRecordList(reply, spec_.listKey);
          },
      .lend = [this](std::shared_ptr<const Json> records) { list_->setRecords(*records); },
      .refreshed = [this] { emit loadChanged(); }};
  if (!spec_.unexpectedFailure.isEmpty())
    step.unexpected = [prefix = spec_.unexpectedFailure](const QString& description) { return prefix + description; };
  return runListLoad(std::move(step));
}

// Both strings are taken by value, so they stay valid in the coroutine while the question and the
// request are awaited.
QCoro::Task<void> ListPageFrame::remove(QString path, QString question) {
  const QString cancel = spec_.confirmCancel.isEmpty() ? ConfirmTexts::cancel : spec_.confirmCancel;
  if (question.isEmpty()) question = spec_.confirmQuestion;
  // Made before the await: GCC 12 destroys temporaries of a co_await operand twice.
  QCoro::Task<void> removing = ShortList::deleteThenReload(
      this, removing_, {spec_.confirmTitle, question, cancel, spec_.confirmVerb},
      [this, path] { return auth_.client().del(path); }, [this] { return load(); });
  co_await awaiting(this, std::move(removing));
}

// The spec's own rule decides first, and may answer that there is no path. Otherwise the id is
// appended: a spec_.path of "/items" and id 7 give "/items/7".
std::optional<QString> ListPageFrame::deletePath(const Json& record) const {
  if (spec_.deletePath) return spec_.deletePath(record);
  // A record whose id reads as no number is not deleted at all (never as id 0).
  const std::optional<qint64> id = ListRecord::deleteId(record);
  if (!id) return std::nullopt;
  return spec_.path + QLatin1Char('/') + QString::number(*id);
}

void ListPageFrame::onRowAction(int row, RowAction action) {
  if (action == RowAction::edit) emit editRequested(row);
  if (action != RowAction::remove) return;
  // This reference into the list's model is used only until remove() has its own path and
  // question, since the reload after a deletion replaces the records. Without a path nothing is
  // asked or sent.
  const Json& removed = record(row);
  if (const std::optional<QString> path = deletePath(removed))
    startDetached(remove(*path, spec_.questionOf ? spec_.questionOf(removed) : QString()));
}
