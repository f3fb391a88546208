/*
 * Builds the home page once and fills it from a request that each reload repeats. A stacked widget
 * holds the spinner, the error view and the scrolled content, and showState() picks one of them
 * from state_. load() ties the request to state_, and the refresh methods copy what state_ holds
 * into the cards and tabs. Masking amounts, choosing a tab and searching take the same way: they
 * change state_ first, then call the matching refresh. The widgets must exist before a load
 * starts, because its callbacks write to them.
 */
#include "views/shell/dashboard_screen.h"

#include "core/async.h"
#include "core/outcome.h"
#include "core/clock.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/containers.h"
#include "ui/label.h"
#include "ui/list_load_step.h"
#include "ui/page_stack.h"
#include "ui/spinner.h"
#include "views/calendar/business_tools_screen.h"
#include "views/shell/appointment_tabs.h"
#include "views/shell/dashboard_cards.h"
#include "views/shell/setup_checklist.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kMiniCardHeight = 64;
// One quick-action tile. The accent is a pointer to a palette member, so the table can name a
// colour without reading it; buildContent() resolves it with c.*spec.accent.
struct QuickActionSpec {
  const char* icon;
  QString label;
  QColor AppTheme::Palette::*accent;
  std::optional<PanelPage> target;  // none: the tile does nothing yet
};

}  // namespace

DashboardScreen::DashboardScreen(const PageContext& context, QWidget* parent)
    : QWidget(parent), auth_(context.auth), onNavigate_(context.navigate) {
  using namespace AppTheme;
  setObjectName(QStringLiteral("dashboard"));
  setProperty("role", QStringLiteral("page"));
  setAttribute(Qt::WA_StyledBackground);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget(this);
  root->addWidget(stack_);

  progress_ = makeCentredSpinner(stack_);
  stack_->addWidget(progress_);

  errorView_ = new QWidget(stack_);
  auto* errorColumn = new QVBoxLayout(errorView_);
  errorColumn->addStretch(1);
  errorText_ = plainLabel(QString(), errorView_);
  errorText_->setObjectName(QStringLiteral("dashboardError"));
  errorText_->setAlignment(Qt::AlignCenter);
  errorText_->setWordWrap(true);
  errorColumn->addWidget(errorText_);
  errorColumn->addSpacing(Space::lg);
  retry_ = filledButton(QStringLiteral("Yenile"), errorView_);
  errorColumn->addWidget(retry_, 0, Qt::AlignHCenter);
  errorColumn->addStretch(1);
  stack_->addWidget(errorView_);
  connect(retry_, &QPushButton::clicked, this, &DashboardScreen::reload);

  // content_ gets its value only after buildContent() returns, so nothing called from there may
  // use it. replaceChecklist() does use it and therefore runs from a load, not from the build.
  content_ = verticalScroll(buildContent(), stack_);
  content_->setObjectName(QStringLiteral("dashboardContent"));
  stack_->addWidget(content_);

  // Pull-to-refresh on a desktop: F5 anywhere in the window while the page shows, and a button.
  auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
  f5->setContext(Qt::WindowShortcut);
  connect(f5, &QShortcut::activated, this, [this] {
    if (!PageStack::top(this)) reload();  // not under a page pushed over the shell
  });
  // The greeting follows the signed-in user.
  connect(&auth_, &AuthService::changed, this, &DashboardScreen::refreshGreeting);

  showState();
  // Started last: the load's callbacks touch the checklist slot, the cards, the tabs and the
  // stack, which must all exist by then.
  startDetached(load());
}

QWidget* DashboardScreen::buildContent() {
  using namespace AppTheme;
  const Palette& c = light();
  auto* body = new QWidget;
  body->setProperty("role", QStringLiteral("page"));
  body->setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(Space::xxl, 20, Space::xxl, Space::xxl);
  column->setSpacing(Space::xl);

  // An empty layout that keeps the top place of the column, so that replaceChecklist() can add a
  // checklist later without working out where it belongs.
  checklistSlot_ = new QVBoxLayout;
  checklistSlot_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(checklistSlot_);

  blocks_ = outlinedButton(BusinessToolsTexts::title, body);
  blocks_->setObjectName(QStringLiteral("calendarBlocksButton"));
  blocks_->setIcon(AppTheme::icon(QStringLiteral("event_busy"), c.primary, 18));
  column->addWidget(blocks_, 0, Qt::AlignLeft);
  connect(blocks_, &QPushButton::clicked, this, &DashboardScreen::openCalendarBlocks);

  auto* greetingRow = new QHBoxLayout;
  greeting_ = plainLabel(QString(), body);
  greeting_->setObjectName(QStringLiteral("dashboardGreeting"));
  greeting_->setFont(AppTheme::font(Type::headline, QFont::Bold));
  greetingRow->addWidget(greeting_, 1);
  refresh_ = iconButton(QStringLiteral("refresh"), QStringLiteral("Yenile (F5)"), c.primary, body);
  refresh_->setObjectName(QStringLiteral("dashboardRefresh"));
  greetingRow->addWidget(refresh_);
  column->addLayout(greetingRow);
  connect(refresh_, &QToolButton::clicked, this, &DashboardScreen::reload);
  refreshGreeting();

  dayCards_ = new CardRow(&Dashboard::dayCardPlacement, body);
  dayCards_->setObjectName(QStringLiteral("dayCards"));
  // The order is fixed: refreshFigures() writes appointments to 0, customers to 1 and revenue to
  // 2. Only the last card has an action, so only there is iconButton() not null.
  figures_ = {
      new GradientStat(QStringLiteral("Günlük Toplam Randevu"), QStringLiteral("calendar_today"),
                       c.primary),
      new GradientStat(QStringLiteral("Günlük Yeni Müşteri"), QStringLiteral("person_add"), c.accentGreen),
      new GradientStat(QStringLiteral("Günlük Kazanç"), QStringLiteral("visibility"), c.amber,
                       [this] {
                         state_.toggleHideAmounts();
                         refreshFigures();
                       }),
  };
  figures_[2]->iconButton()->setObjectName(QStringLiteral("maskButton"));
  for (GradientStat* card : figures_) dayCards_->addCard(card);
  // The fourth card of the row stays out of figures_, because it has no value to refresh.
  dayCards_->addCard(new PaytrCard);
  column->addWidget(dayCards_);

  auto* minis = new CardRow([](int width) { return Dashboard::miniCardPlacement(width, kMiniCardHeight); }, body);
  minis->setObjectName(QStringLiteral("miniCards"));
  // refreshFigures() finds these by index too, so a card put in between would shift the values of
  // those after it.
  minis_ = {
      new MiniStat(QStringLiteral("Açık Adisyon"), QStringLiteral("receipt_long")),
      new MiniStat(QStringLiteral("Aylık Adisyon Sayısı"), QStringLiteral("receipt")),
      new MiniStat(QStringLiteral("Aylık Ürün Satışı"), QStringLiteral("shopping_bag")),
  };
  for (MiniStat* card : minis_) minis->addCard(card);
  column->addWidget(minis);

  // One row of tiles that scrolls sideways when the page is too narrow for it.
  const QList<QuickActionSpec> specs{
      {"point_of_sale", QStringLiteral("Kasa Para\nGiriş-Çıkış"), &Palette::accentIndigo, PanelPage::cashSale},
      {"groups", QStringLiteral("Grup Ders\nOluştur"), &Palette::accentTeal, std::nullopt},
      {"person_add_alt", QStringLiteral("Müşteri\nEkle"), &Palette::primary, PanelPage::customerNew},
      {"pending_actions", QStringLiteral("Onay\nBekleyenler"), &Palette::warning, PanelPage::appointments},
      {"calendar_today", QStringLiteral("Randevu\nTakvimi"), &Palette::accentCyan, PanelPage::appointments},
      {"note_add", QStringLiteral("Not\nEkle"), &Palette::accentPurple, std::nullopt},
  };
  auto* strip = new QWidget;
  auto* tiles = new QHBoxLayout(strip);
  tiles->setContentsMargins(0, 0, 0, 0);
  tiles->setSpacing(Space::lg);
  for (const QuickActionSpec& spec : specs) {
    auto* tile = new QuickAction(QString::fromLatin1(spec.icon), spec.label, c.*spec.accent, strip);
    // The page is copied into the lambda because `specs` is gone once this method returns. A tile
    // without a target gets no connection, so clicking it changes nothing.
    if (spec.target) connect(tile, &QuickAction::clicked, this, [this, page = *spec.target] { navigate(page); });
    tiles->addWidget(tile);
    actions_.append(tile);
  }
  // Takes up the spare width on a wide page, so the tiles stay together at the left instead of
  // spreading out.
  tiles->addStretch(1);
  QScrollArea* actionsScroll = sidewaysStrip(strip, body);
  actionsScroll->setObjectName(QStringLiteral("quickActions"));
  column->addWidget(actionsScroll);

  tabs_ = new AppointmentTabs(state_.query(), body);
  connect(tabs_, &AppointmentTabs::tabChosen, this, [this](int tab) {
    state_.setTab(tab);
    refreshList();
  });
  // Shared by both signals below: a changed query and a filter request each store the text and
  // filter the list again, without a new request.
  const auto search = [this](const QString& text) {
    state_.setQuery(text);
    refreshList();
  };
  connect(tabs_, &AppointmentTabs::queryChanged, this, search);
  connect(tabs_, &AppointmentTabs::filterRequested, this, search);
  column->addWidget(tabs_);
  column->addStretch(1);

  // Fills the cards and tabs from state_ as it stands before the first reply, so they are not left
  // without values.
  refreshFigures();
  refreshList();
  return body;
}

// Drops the request while a load runs, so pressing F5 repeatedly does not start loads side by
// side. The test is here and not in load(), so user actions must come through this method.
void DashboardScreen::reload() {
  if (state_.loading()) return;
  startDetached(load());
}

// Contains no co_await or co_return, so it is a plain function that passes on the task of
// runListLoad(). The old checklist is therefore deleted during the call itself, before the request
// is set up.
QCoro::Task<void> DashboardScreen::load() {
  // The checklist lives only while the full page shows: the next one starts afresh.
  delete checklist_;
  return runListLoad<DashboardDay>(
      {.page = this,
       .load = state_.load(),
       .result = nullptr,
       .fetch = [this](QObject* owner) { return auth_.client().get(owner, QStringLiteral("/dashboard")); },
       .read = [](Json reply) { return std::optional<DashboardDay>(DashboardDay::read(reply)); },
       .lend =
           [this](std::shared_ptr<const DashboardDay>) {
             // The day handed in stays unnamed, because the refreshes below read from state_
             // instead.
             replaceChecklist();
             refreshFigures();
             refreshList();
           },
       .refreshed = [this] { showState(); }});
}

// Loading is tested before the error, so an error still held from an earlier load cannot cover the
// spinner while the page tries again.
void DashboardScreen::showState() {
  if (state_.loading()) {
    stack_->setCurrentWidget(progress_);
  } else if (state_.error()) {
    errorText_->setText(*state_.error());
    stack_->setCurrentWidget(errorView_);
  } else {
    stack_->setCurrentWidget(content_);
  }
}

// checklist_ is a QPointer and turns null when its widget is deleted. After load() has removed the
// old one, this delete therefore does nothing; it matters only if a checklist is still there.
void DashboardScreen::replaceChecklist() {
  delete checklist_;
  checklist_ = new SetupChecklist(auth_, [this](PanelPage page) { navigate(page); }, content_->widget());
  checklistSlot_->addWidget(checklist_);
}

// Runs once during the build and again whenever the auth service reports a change. Without a user
// it passes nullopt, so welcome() has to supply a text without a name.
void DashboardScreen::refreshGreeting() {
  greeting_->setText(
      Dashboard::welcome(auth_.user() ? std::optional<QString>(auth_.user()->fullName) : std::nullopt));
}

// The one place where amounts are masked: the flag goes into both text helpers and also picks the
// icon of the revenue card. A click on that icon flips the flag and comes back here, so texts and
// icon change together.
void DashboardScreen::refreshFigures() {
  const bool hidden = state_.hideAmounts();
  const Dashboard::DayFigures f = Dashboard::dayFigures(state_.stats(), hidden);
  figures_[0]->setValue(f.appointments);
  figures_[1]->setValue(f.customers);
  figures_[2]->setValue(f.revenue);
  figures_[2]->setIcon(hidden ? QStringLiteral("visibility_off") : QStringLiteral("visibility"));
  minis_[0]->setValue(QStringLiteral("0"));
  minis_[1]->setValue(QStringLiteral("0"));
  minis_[2]->setValue(Dashboard::monthlySalesText(hidden));
}

// The time is read once and used for both the filter and the tabs, so the two cannot disagree
// about an appointment that starts between two readings.
void DashboardScreen::refreshList() {
  const QDateTime now = Clock::now();
  tabs_->setContent(state_.tab(), state_.visibleAppointments(now), now);
}

// The tiles and the checklist both leave the page through here. With an empty callback the call
// does nothing, so a page built without one still works.
void DashboardScreen::navigate(PanelPage page) {
  if (onNavigate_) onNavigate_(page);
}

void DashboardScreen::openCalendarBlocks() {
  // Nothing is read back and nothing reloads when the page closes.
  PageStack::push(this, new BusinessToolsScreen(PageContext{.page = PanelPage::home, .auth = auth_}));
}
