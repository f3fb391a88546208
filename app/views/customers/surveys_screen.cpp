/*
 * Puts a closable notice, three counters and a sort button into a shared list frame and keeps them
 * in step with one state object. Clicks change that state or start a coroutine, and refresh()
 * copies the state back into the widgets. The frame does the loading, and its loadChanged signal
 * makes the screen redraw its summary and counters. New and edited surveys both go through
 * openForm(), which reloads the list after a save.
 */
#include "views/customers/surveys_screen.h"

#include "core/async.h"
#include "core/customers/customers_api.h"
#include "core/outcome.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/flow_layout.h"
#include "ui/label.h"
#include "ui/snack_bar.h"
#include "ui/tile_rows.h"
#include "ui/view_guard.h"
#include "views/customers/survey_form_dialog.h"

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
  // A reference, not a copy: the text it names must outlive this table, which lasts as long as the
  // program.
  const QString& label;
  const char* key;
};
// The position here is also the index into tiles_. The loops over both run to a fixed 3, so a
// fourth counter needs the member array and both loops changed too.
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
  // Starts empty; refresh() writes the number once the caller has stored the returned label.
  QLabel* value = plainLabel(QString(), tile);
  value->setFont(AppTheme::font(AppTheme::Type::headline, QFont::Bold));
  column->addWidget(value);
  row->addWidget(tile);
  return value;
}

// The amber strip about automatic sending, with its close icon.
QFrame* sendingNotice(QToolButton** close) {
  const auto& c = AppTheme::light();
  auto* strip = new QFrame;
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

// The notice, the counters and the sort button are built before the frame that takes them.
// refresh() comes last because it writes to them and to the frame's title.
SurveysScreen::SurveysScreen(const PageContext& context, QWidget* parent) : QWidget(parent), auth_(context.auth) {
  notice_ = sendingNotice(&noticeClose_);
  connect(noticeClose_, &QToolButton::clicked, this, [this] {
    state_.closeNotice();
    refresh();
  });

  auto* counters = new QWidget;
  auto* counterRow = new FlowLayout(counters, kCounterGap, kCounterGap);
  counterRow->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    tiles_[i] = addCounter(counterRow, counters, kCounters[i].label);
    // The key doubles as the start of the object name: "total" gives "totalCounter".
    tiles_[i]->setObjectName(QString::fromLatin1(kCounters[i].key) + QStringLiteral("Counter"));
  }

  sort_ = outlinedButton(SurveyTexts::sort);
  sort_->setObjectName(QStringLiteral("sortButton"));
  // The arrow turns at once through refresh(), without waiting for the load that fetches the rows
  // in the new direction.
  connect(sort_, &QPushButton::clicked, this, [this] {
    state_.toggleDirection();
    refresh();
    startDetached(load());
  });

  frame_ = new ListPageFrame(auth_, surveysPage(state_), context.back, this,
                             {.aboveCard = {notice_}, .aboveResult = {counters}, .resultTools = {sort_}});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);
  // The card's first line is the summary of the last load, with "Yeni Anket" at its right.
  QLabel* summary = frame_->titleLabel();
  summary->setObjectName(QStringLiteral("surveySummary"));
  summary->setFont(AppTheme::font(AppTheme::Type::bodyLarge, QFont::DemiBold));
  frame_->filter()->setFixedWidth(kFilterWidth);
  frame_->list()->setObjectName(QStringLiteral("surveyList"));
  // A tap on the tile edits, as its edit icon does.
  frame_->setRows(tileRows({.title = SurveyRecord::title, .subtitle = SurveyRecord::subtitle, .tap = RowAction::edit}));
  connect(frame_, &ListPageFrame::loadChanged, this, &SurveysScreen::refresh);
  connect(frame_, &ListPageFrame::newRequested, this, [this] { startDetached(openForm()); });
  // openForm() holds the record by value, so a list reload during its fetch cannot change which
  // survey is opened.
  connect(frame_, &ListPageFrame::editRequested, this,
          [this](int row) { startDetached(openForm(frame_->record(row))); });
  refresh();
}

// Derives everything from the state and keeps nothing of its own, so it can be called after a
// change of any kind and as often as needed.
void SurveysScreen::refresh() {
  notice_->setVisible(!state_.noticeClosed());
  const Json& stats = state_.stats();
  frame_->titleLabel()->setText(SurveyStats::summary(stats));
  for (int i = 0; i < 3; ++i) tiles_[i]->setText(SurveyStats::tile(stats, kCounters[i].key));
  const auto& c = AppTheme::light();
  sort_->setIcon(AppTheme::icon(state_.ascending() ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward"),
                                c.primary, 18));
}

QCoro::Task<void> SurveysScreen::openForm(std::optional<Json> row) {
  // The flag is set before the first co_await, so a second tap during the fetch or while the
  // editor is open ends here.
  if (formOpen_) co_return;
  formOpen_ = true;
  std::optional<Json> survey;
  // The editor edits the survey as the server holds it, never the list's row.
  if (row) {
    Outcome<Json> fetched = co_await awaiting(this, outcomeOf(CustomersApi::survey(auth_.client(), this, *row)));
    // This early exit must clear the flag too; left set, it would keep the editor from opening
    // again on this screen.
    if (!fetched) {
      formOpen_ = false;
      SnackBar::show(this, *fetched.failure);
      co_return;
    }
    survey = std::move(*fetched);
  }
  // Without a row nothing was fetched, so the dialog gets an empty optional and starts a new
  // survey.
  const bool saved = co_await awaiting(this, showSurveyFormDialog(auth_, this, std::move(survey)));
  // Cleared before the reload, so the editor can be opened again while the list is still loading.
  formOpen_ = false;
  if (saved) co_await awaiting(this, load());
}
