#include "views/customers/surveys_screen.h"

#include "core/async.h"
#include "core/customers/customers_api.h"
#include "core/outcome.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/flow_layout.h"
#include "ui/label.h"
#include "ui/list_load_step.h"
#include "ui/page_scaffold.h"
#include "ui/result_stack.h"
#include "ui/short_list.h"
#include "ui/snack_bar.h"
#include "ui/tile_rows.h"
#include "ui/view_guard.h"
#include "views/customers/survey_form_dialog.h"

#include "ui/form_kit.h"
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kCounterWidth = 180;
constexpr int kCounterGap = 12;
constexpr int kFilterWidth = 140;

// The counters' labels, in the order of their tiles, with the key each shows.
struct CounterTile {
  const QString& label;
  const char* key;
};
const CounterTile kCounters[] = {
    {SurveyTexts::totalTile, "total"},
    {SurveyTexts::activeTile, "active"},
    {SurveyTexts::questionsTile, "questions"},
};

// A white counter: its small grey label over its large value; returns the value's label.
QLabel* addCounter(QLayout* row, QWidget* parent, const QString& label) {
  auto* tile = new QFrame(parent);
  tile->setProperty("role", QStringLiteral("panel"));
  tile->setFixedWidth(kCounterWidth);
  auto* column = new QVBoxLayout(tile);
  column->setContentsMargins(AppTheme::Space::xl, AppTheme::Space::lg, AppTheme::Space::xl, AppTheme::Space::lg);
  column->setSpacing(AppTheme::Space::xs);
  QLabel* caption = plainLabel(label, tile, QStringLiteral("secondary"));
  caption->setFont(AppTheme::font(AppTheme::Type::caption, QFont::Bold));
  column->addWidget(caption);
  QLabel* value = plainLabel(QString(), tile);
  value->setFont(AppTheme::font(AppTheme::Type::headline, QFont::Bold));
  column->addWidget(value);
  row->addWidget(tile);
  return value;
}

// The amber strip about automatic sending, with its close icon.
QFrame* sendingNotice(QWidget* parent, QToolButton** close) {
  const auto& c = AppTheme::light();
  auto* strip = new QFrame(parent);
  strip->setObjectName(QStringLiteral("sendingNotice"));
  strip->setProperty("role", QStringLiteral("toneCard"));
  strip->setProperty("tone", QStringLiteral("warning"));
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(AppTheme::Space::lg, AppTheme::Space::md + AppTheme::Space::xxs, AppTheme::Space::md,
                          AppTheme::Space::md + AppTheme::Space::xxs);
  row->setSpacing(AppTheme::Space::lg);
  row->addWidget(iconLabel(QStringLiteral("warning_amber"), c.warningIcon, 22, strip), 0, Qt::AlignTop);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(AppTheme::Space::xxs);
  QLabel* first = plainLabel(SurveyTexts::noticeLine, strip);
  first->setWordWrap(true);
  lines->addWidget(first);
  QLabel* second = plainLabel(SurveyTexts::noticeHint, strip, QStringLiteral("secondary"));
  second->setFont(AppTheme::font(AppTheme::Type::label));
  second->setWordWrap(true);
  lines->addWidget(second);
  row->addLayout(lines, 1);
  *close = iconButton(QStringLiteral("close"), ListPageTexts::close, c.warningInk, strip);
  (*close)->setObjectName(QStringLiteral("noticeClose"));
  row->addWidget(*close, 0, Qt::AlignTop);
  return strip;
}

}  // namespace

SurveysScreen::SurveysScreen(const PageContext& context, QWidget* parent) : QWidget(parent), auth_(context.auth) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* scaffold = new PageScaffold(QString(), this);
  layout->addWidget(scaffold);
  back_ = scaffold->addBackButton(context.back);

  notice_ = sendingNotice(scaffold, &noticeClose_);
  scaffold->addAboveCard(notice_);
  connect(noticeClose_, &QToolButton::clicked, this, [this] {
    state_.closeNotice();
    refresh();
  });

  // The card's first line is the summary, with "Yeni Anket" at its right.
  summary_ = scaffold->titleLabel();
  summary_->setObjectName(QStringLiteral("surveySummary"));
  summary_->setFont(AppTheme::font(AppTheme::Type::bodyLarge, QFont::DemiBold));
  new_ = tintedButton(SurveyTexts::newSurvey, QStringLiteral("add"), ButtonTone::primary);
  new_->setObjectName(QStringLiteral("newButton"));
  scaffold->addTool(new_);
  connect(new_, &QPushButton::clicked, this, [this] { startDetached(openForm()); });

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::Space::lg + AppTheme::Space::xxs);
  auto* counters = new QWidget(body);
  auto* counterRow = new FlowLayout(counters, kCounterGap, kCounterGap);
  counterRow->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    tiles_[i] = addCounter(counterRow, counters, kCounters[i].label);
    tiles_[i]->setObjectName(QString::fromLatin1(kCounters[i].key) + QStringLiteral("Counter"));
  }
  column->addWidget(counters);

  auto* tools = new QHBoxLayout;
  filter_ = new ElidingComboBox(body);
  filter_->setObjectName(QStringLiteral("stateFilter"));
  filter_->setProperty("role", QStringLiteral("compact"));
  for (const ActiveFilterEntry& entry : surveyFilterEntries()) filter_->addItem(entry.label, entry.value);
  filter_->setFixedWidth(kFilterWidth);
  tools->addWidget(filter_);
  tools->addStretch(1);
  sort_ = outlinedButton(SurveyTexts::sort, body);
  sort_->setObjectName(QStringLiteral("sortButton"));
  tools->addWidget(sort_);
  column->addLayout(tools);
  connect(filter_, &ElidingComboBox::activated, this, [this](int index) {
    const QVariant value = filter_->itemData(index);
    state_.setFilter(value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt);
    startDetached(load());
  });
  connect(sort_, &QPushButton::clicked, this, [this] {
    state_.toggleDirection();
    refresh();
    startDetached(load());
  });

  list_ = new RecordListView;
  list_->setObjectName(QStringLiteral("surveyList"));
  // A tap on the tile edits, as its edit icon does.
  list_->setRowLayout(tileRows({.title = SurveyRecord::title, .subtitle = SurveyRecord::subtitle, .tap = RowAction::edit}));
  connect(list_, &RecordListView::actionTriggered, this, &SurveysScreen::onRowAction);
  content_ = new ResultStack(list_, SurveyTexts::nothingFound, ResultStack::EmptyLook::closableBanner, body);
  connect(content_, &ResultStack::emptyClosed, this, [this] {
    state_.closeEmpty();
    refresh();
  });
  column->addWidget(content_, 1);
  scaffold->setContent(body);

  refresh();
  startDetached(load());
}

void SurveysScreen::refresh() {
  notice_->setVisible(!state_.noticeClosed());
  const Json& stats = state_.stats();
  summary_->setText(SurveyStats::summary(stats));
  for (int i = 0; i < 3; ++i) tiles_[i]->setText(SurveyStats::tile(stats, kCounters[i].key));
  const auto& c = AppTheme::light();
  sort_->setIcon(AppTheme::icon(state_.ascending() ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward"),
                                c.primary, 18));
  content_->showState(state_.result(), state_.error().value_or(QString()));
}

QCoro::Task<void> SurveysScreen::load() {
  return runListLoad<Json>(
      {.page = this,
       .load = state_.load(),
       .result = content_,
       .fetch = [this](QObject* owner) { return CustomersApi::surveys(auth_.client(), owner, state_.query()); },
       .read = [this](Json reply) { return state_.read(reply); },
       .lend = [this](std::shared_ptr<const Json> surveys) { list_->setRecords(*surveys); },
       .refreshed = [this] { refresh(); }});
}

void SurveysScreen::onRowAction(int row, RowAction action) {
  const Json& survey = list_->recordModel()->record(row);
  if (action == RowAction::edit) startDetached(openForm(survey));
  if (action == RowAction::remove) startDetached(remove(survey));
}

QCoro::Task<void> SurveysScreen::openForm(std::optional<Json> row) {
  if (formOpen_) co_return;
  formOpen_ = true;
  std::optional<Json> survey;
  // The editor edits the survey as the server holds it, never the list's row.
  if (row) {
    Outcome<Json> fetched = co_await awaiting(this, outcomeOf(CustomersApi::survey(auth_.client(), this, *row)));
    if (!fetched) {
      formOpen_ = false;
      SnackBar::show(this, *fetched.failure);
      co_return;
    }
    survey = std::move(*fetched);
  }
  const bool saved = co_await awaiting(this, showSurveyFormDialog(auth_, this, std::move(survey)));
  formOpen_ = false;
  if (saved) co_await awaiting(this, load());
}

QCoro::Task<void> SurveysScreen::remove(Json row) {
  // Made before the await: GCC 12 destroys temporaries of a co_await operand twice.
  QCoro::Task<void> removing = ShortList::deleteThenReload(
      this, removing_, {SurveyTexts::confirmTitle, SurveyTexts::confirmQuestion, SurveyTexts::cancel},
      [auth = &auth_, row] { return CustomersApi::deleteSurvey(auth->client(), row); }, [this] { return load(); });
  co_await awaiting(this, std::move(removing));
}
