/*
 * Supplies the widgets and the run logic that report pages share. A page puts its tabs, dates or
 * filters above a TableReport's buttons and result area. generate takes a run number, asks the
 * page's query callback for the parameters, waits for the reply, and goes on only if run_ accepts
 * the outcome for that number. showResult then fills the table and summary from run_, and refresh
 * sets the buttons and the visible view from it, ending with a signal for the page. The export
 * reads the same stored result as the table.
 */
#include "views/reports/report_parts.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/list_page.h"
#include "core/outcome.h"
#include "core/reports/reports_api.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/clipboard.h"
#include "ui/containers.h"
#include "ui/date_picker.h"
#include "ui/flow_layout.h"
#include "ui/form_kit.h"
#include "ui/label.h"
#include "ui/snack_bar.h"
#include "ui/view_guard.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kDayPattern = QStringLiteral("dd.MM.yyyy");

QPushButton* dateFieldButton(const QString& objectName) {
  QPushButton* field = fieldButton(QStringLiteral("calendar_today"));
  field->setObjectName(objectName);
  field->setFixedHeight(AppTheme::Height::compact);
  return field;
}

}  // namespace

// ---------------------------------------------------------------------------------------------- dates

ReportDates::ReportDates(QDate from, QDate to, QWidget* parent) : QWidget(parent), from_(from), to_(to) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(AppTheme::Space::lg);
  fromField_ = dateFieldButton(QStringLiteral("fromDate"));
  toField_ = dateFieldButton(QStringLiteral("toDate"));
  row->addWidget(labelledField(ReportTexts::from, false, fromField_), 1);
  row->addWidget(labelledField(ReportTexts::to, false, toField_), 1);
  connect(fromField_, &QPushButton::clicked, this, [this] { startDetached(pick(true)); });
  connect(toField_, &QPushButton::clicked, this, [this] { startDetached(pick(false)); });
  show();
}

// Rewrites both fields' texts from the stored days. Inside this class the name hides
// QWidget::show, so a call here does not make the widget visible.
void ReportDates::show() {
  fromField_->setText(from_.toString(kDayPattern));
  toField_->setText(to_.toString(kDayPattern));
}

// Waits for the picker and stores its day in from_ or to_. No signal tells the page, which reads
// from() and to() when it needs them.
QCoro::Task<void> ReportDates::pick(bool isFrom) {
  if (picking_) co_return;
  picking_ = true;
  const QDate current = isFrom ? from_ : to_;
  const QString title = isFrom ? ReportTexts::from : ReportTexts::to;
  // The upper limit is worked out at each opening, so it moves on with the day while the page
  // stays open.
  const std::optional<QDate> chosen =
      co_await awaiting(this, chooseDate(this, current, firstReportDay(), lastReportDay(Clock::now().date()), title));
  // Reset before the dismissal check, or a dismissed picker would block both fields from then on.
  picking_ = false;
  if (!chosen) co_return;
  (isFrom ? from_ : to_) = *chosen;
  show();
}

// ---------------------------------------------------------------------------------------------- tabs

ReportTabs::ReportTabs(const QList<ReportTab>& tabs, const QStringList& icons, QWidget* parent) : QWidget(parent) {
  auto* strip = new QWidget;
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(AppTheme::Space::xs);
  for (int i = 0; i < tabs.size(); ++i) {
    // An empty icon list gives plain tabs. With icons, value(i) yields an empty name past the
    // list's end, so a short list does not fail.
    QPushButton* tab = icons.isEmpty() ? tabButton(tabs[i].label, strip)
                                       : lineTabButton(tabs[i].label, icons.value(i), ButtonTone::primary, strip);
    tab->setObjectName(QStringLiteral("reportTab%1").arg(i));
    // Agrees with current_, which starts at 0; no chosen signal is sent for this first tab.
    setChosen(tab, i == 0);
    row->addWidget(tab);
    tabs_.append(tab);
    connect(tab, &QPushButton::clicked, this, [this, i] {
      // A click on the current tab changes nothing and sends no signal. With tab 0 current, a
      // click on tab 2 unmarks 0, sets current_ to 2, marks 2 and emits chosen(2). current_ has to
      // change before the emit, because pages read current() while they handle it.
      if (i == current_) return;
      setChosen(tabs_[current_], false);
      current_ = i;
      setChosen(tabs_[i], true);
      emit chosen(i);
    });
  }
  row->addStretch(1);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  QScrollArea* scroll = sidewaysStrip(strip, this);
  scroll->setObjectName(QStringLiteral("reportTabScroll"));
  column->addWidget(scroll);
}

// ---------------------------------------------------------------------------------------------- result area

ReportResultArea::ReportResultArea(QWidget* content, const QString& prompt, QWidget* parent)
    : QStackedWidget(parent) {
  prompt_ = plainLabel(prompt, this, QStringLiteral("secondary"));
  prompt_->setObjectName(QStringLiteral("reportPrompt"));
  prompt_->setAlignment(Qt::AlignCenter);
  prompt_->setWordWrap(true);
  stack_ = new ResultStack(content, ListPageTexts::emptyResult, ResultStack::EmptyLook::closableBanner, this);
  connect(stack_, &ResultStack::emptyClosed, this, &ReportResultArea::bannerClosed);
  addWidget(prompt_);
  addWidget(stack_);
  setCurrentWidget(prompt_);
}

// The prompt is a page of its own beside the ResultStack, so that case returns early. The other
// views set the stack's state first and bring the stack forward last, so its earlier state does
// not appear in between. The error text is used only by the error view.
void ReportResultArea::showView(ReportView view, const QString& error) {
  view_ = view;
  switch (view) {
    case ReportView::prompt: setCurrentWidget(prompt_); return;
    case ReportView::progress: stack_->showState(ResultState::progress); break;
    case ReportView::error: stack_->showState(ResultState::error, error); break;
    case ReportView::content: stack_->showState(ResultState::content); break;
    case ReportView::empty: stack_->showState(ResultState::empty); break;
    case ReportView::nothing: stack_->showState(ResultState::nothing); break;
  }
  setCurrentWidget(stack_);
}

QWidget* ReportResultArea::shown() const { return view_ == ReportView::prompt ? prompt_ : stack_->shown(); }

// ---------------------------------------------------------------------------------------------- filters

ReportFilter::ReportFilter(const QString& label, const QList<FilterItem>& items, const QString& hint, QWidget* parent)
    : QWidget(parent) {
  box_ = new ElidingComboBox;
  box_->setProperty("role", QStringLiteral("compact"));
  box_->setFixedHeight(AppTheme::Height::compact);
  box_->setPlaceholderText(hint);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(labelledField(label, false, box_));
  // Qt sends activated for a user's choice and not for setCurrentIndex, so setItems and setValue
  // do not emit changed.
  connect(box_, &ElidingComboBox::activated, this, [this](int index) {
    value_ = box_->itemData(index).toString();
    emit changed(value_);
  });
  setItems(items);
}

// Clearing the box drops its items but not value_. With "7" chosen and a new list without it,
// findData gives -1, the box shows no choice and value() still returns "7".
void ReportFilter::setItems(const QList<FilterItem>& items) {
  box_->clear();
  for (const FilterItem& item : items) box_->addItem(item.label, item.code);
  showValue();
}

void ReportFilter::setValue(const QString& value) {
  value_ = value;
  showValue();
}

void ReportFilter::showValue() { box_->setCurrentIndex(box_->findData(value_)); }

// Emits activated by hand because setCurrentIndex does not. That runs the same handler as a user's
// pick, so value_ is updated and changed is sent. A text that no item has leaves everything as it
// was.
void ReportFilter::choose(const QString& text) {
  const int index = box_->findText(text);
  if (index < 0) return;
  box_->setCurrentIndex(index);
  emit box_->activated(index);
}

ElidingComboBox* ReportFilter::box() const { return box_; }

QStringList ReportFilter::itemTexts() const {
  QStringList out;
  for (int i = 0; i < box_->count(); ++i) out << box_->itemText(i);
  return out;
}

// ---------------------------------------------------------------------------------------------- summary

SummaryLine::SummaryLine(QWidget* parent) : QWidget(parent) {
  flow_ = new FlowLayout(this, AppTheme::Space::xl, AppTheme::Space::xs);
  flow_->setContentsMargins(0, 0, 0, 0);
}

// Replaces the earlier labels instead of adding to them. Without texts the line hides itself, so
// the layout around it leaves no gap.
void SummaryLine::setTexts(const QStringList& texts) {
  texts_ = texts;
  clearLayout(flow_);
  for (const QString& text : texts) {
    QLabel* label = plainLabel(text, this);
    label->setFont(AppTheme::font(AppTheme::Type::body, QFont::Bold));
    flow_->addWidget(label);
  }
  setVisible(!texts.isEmpty());
}

// ---------------------------------------------------------------------------------------------- buttons

void copyReport(QWidget* page, TextClipboard& clipboard, const QString& text) {
  // Returns before the clipboard is touched, so an empty report does not wipe what the user copied
  // earlier.
  if (text.isEmpty()) return;
  const QPointer<QWidget> alive(page);
  clipboard.setText(text);
  if (alive) SnackBar::show(page, ReportTexts::copied, ReportTexts::kCopiedSnackMs);
}

QPushButton* runReportButton(QWidget* parent) {
  QPushButton* button = filledButton(ReportTexts::run, QStringLiteral("search"), ButtonTone::primary, parent);
  button->setObjectName(QStringLiteral("runReport"));
  return button;
}

QPushButton* excelButton(QWidget* parent) {
  QPushButton* button = filledButton(ReportTexts::excel, QStringLiteral("grid_on"), ButtonTone::teal, parent);
  button->setObjectName(QStringLiteral("excelButton"));
  return button;
}

// ---------------------------------------------------------------------------------------------- table report

QTableView* reportTable(JsonTableModel* model, int rowHeight, QWidget* parent) {
  QTableView* table = makeDataTable(model, new CellDelegate(model), rowHeight, parent);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  return table;
}

// The page is the parent of this object, its buttons and its area, but their places come later
// from the page's layout code. spec_.labels is a reference, so the label map must outlive this
// object.
TableReport::TableReport(AuthService& auth, QWidget* page, TableReportSpec spec)
    : QObject(page), auth_(auth), page_(page), spec_(std::move(spec)) {
  run_button_ = runReportButton(page);
  if (spec_.excelInResults) {
    excel_ = textButton(ReportTexts::excel, page);
    excel_->setObjectName(QStringLiteral("excelButton"));
    excel_->setIcon(AppTheme::icon(QStringLiteral("grid_on"), AppTheme::light().primary, 18));
  } else {
    // The leading :: is needed: inside the class excelButton names the getter, which hides the
    // free function.
    excel_ = ::excelButton(page);
  }
  connect(run_button_, &QPushButton::clicked, this, [this] { startDetached(generate()); });
  connect(excel_, &QPushButton::clicked, this, &TableReport::exportExcel);

  content_ = new QWidget(page);
  contentColumn_ = new QVBoxLayout(content_);
  contentColumn_->setContentsMargins(0, 0, 0, 0);
  contentColumn_->setSpacing(AppTheme::Space::md);
  summary_ = new SummaryLine(content_);
  summary_->setObjectName(QStringLiteral("reportSummary"));
  contentColumn_->addWidget(summary_);
  if (spec_.excelInResults) contentColumn_->addWidget(excel_, 0, Qt::AlignRight);
  // The rows bring their ground with their cells (rowShape).
  model_ = new JsonTableModel({}, this);
  table_ = reportTable(model_, kRowHeight, content_);
  table_->setObjectName(QStringLiteral("reportTable"));
  table_->horizontalHeader()->setStretchLastSection(true);
  contentColumn_->addWidget(table_, 1);

  area_ = new ReportResultArea(content_, spec_.prompt, page);
  area_->setObjectName(QStringLiteral("reportResults"));
  connect(area_, &ReportResultArea::bannerClosed, this, &TableReport::closeBanner);
  // Sets the state before the first run. No page can be connected to refreshed yet, so a page that
  // depends on it has to pick its own starting state.
  refresh();
}

bool TableReport::hasRows() const { return run_.result() && !run_.result()->rows.empty(); }

// Gives an empty result instead of a null pointer, so callers need no check. Otherwise the
// reference points into the run's current result; do not hold it across a wait, since a newer run
// may replace that result.
const ReportResult& TableReport::result() const {
  static const ReportResult none;
  return run_.result() ? *run_.result() : none;
}

// Brings the buttons and the view in line with run_. Call it after a change to run_, or the page
// keeps showing the earlier state.
void TableReport::refresh() {
  run_button_->setEnabled(!run_.loading());
  excel_->setEnabled(hasRows());
  // The five arguments are all yes-or-no values, so their order matters and a swapped pair would
  // still compile.
  area_->showView(reportView(run_.ran(), run_.loading(), run_.error().has_value(), hasRows(), run_.bannerClosed()),
                  run_.error().value_or(QString()));
  emit refreshed();
}

// Builds the columns anew each time, because the reply itself names them. Column functions and
// rows must come from the same result, as the functions look members up by its column keys.
void TableReport::showResult() {
  const ReportResult& shown = result();
  QList<Column> columns;
  for (const QString& key : shown.columns) {
    // The column functions outlive this loop, so they hold their own copies of the name and the
    // cell rule. shown gives the text made by the rule, raw the value's plain text.
    const std::string member = json::str(key);
    columns.append(Column{.header = spec_.labels(key),
                          .shown = [cell = spec_.cell, key, member](const Json& row) {
                            return cell(key, json::member(row, member.c_str()));
                          },
                          .raw = [member](const Json& row) { return QVariant(json::text(json::member(row, member.c_str()))); },
                          .width = kColumnWidth});
  }
  // The rows stay in the run's result; the model shares them.
  std::shared_ptr<const TableRows> rows;
  // This pointer aims at the rows but shares ownership of the whole result, so the model's rows
  // stay valid after a newer run replaces it. Without a result it stays null.
  if (run_.result()) rows = std::shared_ptr<const TableRows>(run_.result(), &run_.result()->rows);
  model_->setColumns(std::move(columns), nullptr);
  model_->setRows(std::move(rows));
  fitColumns(table_);
  // Without rows there are no texts and the line hides. With rows, the spec's own summary rule
  // comes first, and the labels and cell rule serve when it has none.
  summary_->setTexts(!hasRows()             ? QStringList()
                     : spec_.summary        ? spec_.summary(shown.summary)
                                            : summaryTexts(shown.summary, spec_.labels, spec_.cell));
}

QCoro::Task<void> TableReport::generate() {
  // A tab change can call generate while an earlier run is still waiting. If run 2 starts before
  // run 1 has its reply, the number lets run_ refuse the late one, and that call ends without
  // touching the table or the page.
  const int number = run_.begin();
  refresh();
  // Asked once at the start, so filters changed during the wait count only for the next run.
  const Query q = query ? query() : Query{};
  Outcome<ReportsApi::Reply> reply =
      co_await awaiting(this, outcomeOf(ReportsApi::fetchRows(auth_.client(), this, spec_.path, q)));
  if (reply) {
    ReportResult read = readReportResult(reply->rest, std::move(reply->rows));
    // The shape has to be set while the result can still be changed; the next step moves it into a
    // shared const one.
    read.rows.setShape(rowShape(read.columns));
    if (!run_.finish(number, std::make_shared<const ReportResult>(std::move(read)))) co_return;
    // Reached only for an accepted reply, and before refresh, so the page has taken its parts by
    // the time refreshed is emitted.
    if (takeReply) takeReply(reply->rest);
  } else {
    if (!run_.fail(number, *reply.failure)) co_return;
    if (takeFailure) takeFailure();
  }
  // Runs after a failure too, so the table and the summary follow what run_ then holds.
  showResult();
  refresh();
}

// Without a tinted rule the tone stays empty. With one, a matching row gets the danger tone and
// other rows get none. The rule is copied into the tone, so the shape does not depend on this
// object's lifetime for it.
std::shared_ptr<const TableRows::Shape> TableReport::rowShape(const QStringList& columns) const {
  RowTone tone;
  if (spec_.tinted)
    tone = [tinted = spec_.tinted](const Json& row) -> std::optional<qint8> {
      return tinted(row) ? std::optional<qint8>(qint8(ButtonTone::danger)) : std::nullopt;
    };
  return reportRowShape(columns, spec_.cell, std::move(tone), spec_.tintedReads);
}

void TableReport::closeBanner() {
  run_.closeBanner();
  refresh();
}

QString TableReport::exportedText() const { return ::exportText(result(), spec_.labels, spec_.exportCells, spec_.cell); }

// Writes no file: the button puts the report's text on the clipboard.
void TableReport::exportExcel() { copyReport(page_, systemClipboard(), exportedText()); }

// The buttons and the area already exist as children of the page, and adding them to this layout
// moves them into the body. One TableReport can therefore fill only one body at a time.
QWidget* tableReportBody(const QList<QWidget*>& parts, TableReport& report) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::Space::lg);
  for (QWidget* part : parts) column->addWidget(part);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(AppTheme::Space::md);
  buttons->addWidget(report.runButton(), 1);
  buttons->addWidget(report.excelButton());
  column->addLayout(buttons);
  column->addWidget(report.area(), 1);
  return body;
}

// Sets the page's layout itself, so the page must not have one yet. The back button stays outside
// the scrolled column and remains in view.
ScrollingReportFrame scrollingReportFrame(QWidget* page, std::function<void()> onBack) {
  using namespace AppTheme;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl);
  layout->setSpacing(Space::lg);
  QPushButton* back = backButton(page);
  // The page is the connection's context, so the callback goes when the page does. An empty onBack
  // makes the click do nothing.
  QObject::connect(back, &QPushButton::clicked, page, [onBack = std::move(onBack)] {
    if (onBack) onBack();
  });
  layout->addWidget(back, 0, Qt::AlignLeft);
  auto* column = new QWidget;
  auto* rows = new QVBoxLayout(column);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(Space::lg);
  layout->addWidget(verticalScroll(column, page), 1);
  return {back, column, rows};
}

// Appends the card below those added earlier. The returned layout belongs to the card; pass the
// second argument only when the card itself is needed as well.
QVBoxLayout* addReportCard(const ScrollingReportFrame& frame, QFrame** card) {
  using namespace AppTheme;
  QFrame* made = makeCard(frame.column);
  auto* inside = new QVBoxLayout(made);
  inside->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl);
  inside->setSpacing(Space::lg);
  frame.rows->addWidget(made);
  if (card) *card = made;
  return inside;
}

QWidget* filterGrid(const QList<QWidget*>& filters, int perRow) {
  auto* holder = new QWidget;
  auto* grid = new QGridLayout(holder);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(AppTheme::Space::lg);
  grid->setVerticalSpacing(AppTheme::Space::md);
  // With three in a row, index 4 lands in row 1, column 1, and a null at index 5 leaves row 1,
  // column 2 free. perRow must be above zero because it divides.
  for (int i = 0; i < filters.size(); ++i)
    if (filters[i]) grid->addWidget(filters[i], i / perRow, i % perRow);
  // Gives the same stretch to each column, even one that no filter fills, so a short row does not
  // widen its fields.
  for (int c = 0; c < perRow; ++c) grid->setColumnStretch(c, 1);
  return holder;
}
