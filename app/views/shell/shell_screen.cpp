/*
 * Runs the signed-in shell: one page under a top bar, with the panel docked beside it when wide or
 * in a sliding drawer when narrow, and a lock view that replaces all of it. The state_ member
 * holds the current page, the collapsed flag and the lock, and the widgets are rebuilt from it
 * whenever they were dropped. Page changes go through switchTo(), which updates state and panel
 * before it swaps the page view. Locking tears the page and the panels down; unlockScreen() clears
 * the lock first, then rebuilds the layout and the page.
 */
#include "views/shell/shell_screen.h"

#include "core/async.h"
#include "core/json_fast.h"
#include "core/outcome.h"
#include "core/release.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/containers.h"
#include "ui/dot.h"
#include "ui/elided_label.h"
#include "ui/label.h"
#include "ui/page_stack.h"
#include "ui/snack_bar.h"
#include "ui/view_guard.h"
#include "views/shell/account_menu.h"
#include "views/shell/lock_view.h"
#include "views/shell/page_factory.h"
#include "views/shell/panel_sidebar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kTopBarHeight = 56;
constexpr int kDrawerSlideMs = 220;

// Without a user the name is absent rather than empty, and that difference is passed on to
// firstName().
std::optional<QString> fullNameOf(const AuthService& auth) {
  if (!auth.user()) return std::nullopt;
  return auth.user()->fullName;
}

}  // namespace

// The narrow layout's drawer: a scrim over the shell and the full panel sliding in from the left.
class ShellDrawer : public QWidget {
 public:
  // Takes the panel as its child and parks it just outside the left edge, at x = -260, before
  // anything is shown, so the first slide brings it in from there to 0.
  ShellDrawer(QWidget* shell, PanelSidebar* panel) : QWidget(shell), panel_(panel) {
    setGeometry(shell->rect());
    panel_->setParent(this);
    panel_->setGeometry(-PanelSidebar::kExpandedWidth, 0, PanelSidebar::kExpandedWidth, height());
    slide_ = new QPropertyAnimation(panel_, "pos", this);
    slide_->setDuration(kDrawerSlideMs);
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    // The scrim's strength depends on the panel's position, so each animation step must repaint
    // the drawer and not just move the panel.
    connect(slide_, &QPropertyAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    setFocusPolicy(Qt::StrongFocus);
    show();
    raise();
    panel_->show();
    slideTo(0);
    // With the focus here, Escape reaches keyPressEvent() without a click first.
    setFocus();
  }

  bool isClosing() const { return closing_; }
  PanelSidebar* panel() const { return panel_; }

  void dismiss() {
    if (closing_) return;
    closing_ = true;
    // Connected only on closing, because the end of the opening slide must not delete the drawer.
    // The closing_ check above keeps a second call from connecting or sliding again.
    connect(slide_, &QPropertyAnimation::finished, this, &QObject::deleteLater);
    slideTo(-PanelSidebar::kExpandedWidth);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // The scrim darkens as the panel comes in.
    const double shown = 1.0 + double(panel_->x()) / PanelSidebar::kExpandedWidth;
    const QColor scrim = AppTheme::light().scrimStrong;
    // The factor is the visible share of the panel: 0 at x = -260, 0.5 at -130 and 1 at 0,
    // multiplied into the palette colour's own alpha.
    QPainter(this).fillRect(rect(), AppTheme::withAlpha(scrim, scrim.alphaF() * qBound(0.0, shown, 1.0)));
  }
  void resizeEvent(QResizeEvent*) override { panel_->resize(PanelSidebar::kExpandedWidth, height()); }
  void mousePressEvent(QMouseEvent* event) override {
    // Presses that no child of the panel accepts arrive here as well, so only those outside its
    // rectangle close the drawer.
    if (!panel_->geometry().contains(event->position().toPoint())) dismiss();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape)
      dismiss();
    else
      QWidget::keyPressEvent(event);
  }

 private:
  void slideTo(int x) {
    slide_->stop();
    // Starts from where the panel is now, so a dismissal halfway through opening, say at x = -100,
    // turns back from there without a jump.
    slide_->setStartValue(panel_->pos());
    slide_->setEndValue(QPoint(x, 0));
    slide_->start();
  }

  PanelSidebar* panel_;
  QPropertyAnimation* slide_;
  bool closing_ = false;
};

TopChip::TopChip(const QString& icon, const QColor& color, const QString& label, bool live, QWidget* parent)
    : QFrame(parent), live_(live) {
  using namespace AppTheme;
  setProperty("role", QStringLiteral("chip"));
  setFixedHeight(Height::chip);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 0, Space::lg, 0);
  row->setSpacing(Space::sm);
  if (live) {
    auto* dot = new Dot(light().success, 8);
    dot->setObjectName(QStringLiteral("liveDot"));
    row->addWidget(dot);
  }
  row->addWidget(iconLabel(icon, color, 14));
  label_ = plainLabel(label);
  label_->setFont(AppTheme::font(Type::caption, QFont::DemiBold));
  row->addWidget(label_);
}

QString TopChip::label() const { return label_->text(); }

ShellScreen::ShellScreen(AuthService& auth, QWidget* parent) : QWidget(parent), auth_(auth) {
  // Pages pushed over the shell are its own: a sign-out, which replaces the shell, takes them along.
  PageStack::setHost(this);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  shellView_ = new QWidget;
  auto* row = new QHBoxLayout(shellView_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // A fixed place for the panel in the row: the panel itself can be destroyed and rebuilt without
  // its position being worked out again.
  sidebarSlot_ = new QWidget;
  auto* slotLayout = new QVBoxLayout(sidebarSlot_);
  slotLayout->setContentsMargins(0, 0, 0, 0);
  row->addWidget(sidebarSlot_);

  auto* column = new QVBoxLayout;
  column->setSpacing(0);
  topBar_ = new QFrame;
  topBar_->setObjectName(QStringLiteral("topBar"));
  topBar_->setFixedHeight(kTopBarHeight);
  // Its contents must not hold the window wider than the breakpoint.
  topBar_->setMinimumWidth(1);
  topBar_->setProperty("role", QStringLiteral("topBar"));
  // Left empty here and owned by the bar; rebuildTopBar() fetches it back and casts it to
  // QHBoxLayout, so the type must stay the same.
  new QHBoxLayout(topBar_);
  column->addWidget(topBar_);
  auto* pageArea = new QWidget;
  pageArea->setProperty("role", QStringLiteral("page"));
  pageArea->setAttribute(Qt::WA_StyledBackground);
  pageHost_ = new QVBoxLayout(pageArea);
  pageHost_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(pageArea, 1);
  row->addLayout(column, 1);
  root->addWidget(shellView_);

  // applyLayout() reads wide_, so it is set first; resizeEvent() corrects it once the real width
  // is known.
  wide_ = width() >= kWideMinWidth;
  applyLayout();
  showPage(buildCurrentPage());
  // A new business name or new figures (after a refresh of the session) show at once.
  connect(&auth_, &AuthService::changed, this, [this] {
    rebuildTopBar();
    refreshLockView();
  });
}

// ---- pages

std::function<void()> ShellScreen::backAction() {
  // Resolved when pressed, so a page kept across a switch gets the back action of its new value.
  return [self = QPointer<ShellScreen>(this)] {
    // The weak pointer turns a back press that outlives the shell into a no-op.
    if (self) self->goBack();
  };
}

void ShellScreen::goBack() {
  // The first four have no way back, customer groups return to customers, and the rest go home.
  // The press comes from a button inside the page being left, hence afterReturn: the page may be
  // deleted only once its own handler has finished.
  switch (state_.page) {
    case PanelPage::home:
    case PanelPage::appointments:
    case PanelPage::changeFirm:
    case PanelPage::lock: return;
    case PanelPage::customerGroups: switchTo(PanelPage::customers, Leaving::afterReturn); return;
    default: switchTo(PanelPage::home, Leaving::afterReturn); return;
  }
}

QWidget* ShellScreen::buildCurrentPage() {
  return buildPage({state_.page, auth_, backAction(), [self = QPointer<ShellScreen>(this)](PanelPage p) {
                      if (self) self->switchTo(p, Leaving::afterReturn);
                    }});
}

void ShellScreen::showPage(QWidget* view) {
  // Does nothing when switchTo() has already retired the old page; it keeps the rule of one page
  // view at a time for other callers.
  retirePage(Leaving::afterReturn);
  pageView_ = view;
  // The slot captures nothing and has no receiver, so it also runs when a page is destroyed
  // together with the shell.
  connect(view, &QObject::destroyed, [] {
    AppTheme::releaseIconFonts();
    json::fast::releaseReaders();
    release::giveBackSoon();
  });
  pageHost_->addWidget(view);
  view->show();
}

void ShellScreen::retirePage(Leaving leaving) {
  if (!pageView_) return;
  QWidget* const old = pageView_;
  // Cleared before the deletion, so code that runs meanwhile finds no page instead of one that is
  // half gone.
  pageView_ = nullptr;
  pageHost_->removeWidget(old);
  old->hide();
  // Gone before the next page is built, that page is laid out in the memory this one frees instead
  // of around it. A page that asked for the switch itself is still running: it goes later.
  if (leaving == Leaving::now)
    delete old;
  else
    old->deleteLater();
}

// For choices made outside the page, such as the panel, the account menu or the top bar. It
// deletes the old page on the spot, so a page's own code must not come this way; it gets the
// afterReturn callback from buildCurrentPage().
void ShellScreen::go(PanelPage page) { switchTo(page, Leaving::now); }

void ShellScreen::switchTo(PanelPage page, Leaving leaving) {
  // The lock is never stored as the current page, so unlocking returns to the page that was open
  // before.
  if (page == PanelPage::lock) {
    lockScreen();
    return;
  }
  if (page == state_.page) return;
  // Must be asked before the next line overwrites the old page value.
  const bool keep = keepsPageView(state_.page, page);
  state_.page = page;
  if (PanelSidebar* panel = sidebar()) panel->setCurrent(page);
  // A kept view goes on serving the new page value. While locked only the state changes, and
  // unlockScreen() builds the page from it later.
  if (keep || state_.locked) return;
  retirePage(leaving);
  showPage(buildCurrentPage());
}

// ---- layout

void ShellScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool wide = width() >= kWideMinWidth;
  // Only crossing the breakpoint swaps the layout; other resizes are left to the Qt layouts.
  if (wide == wide_) return;
  wide_ = wide;
  applyLayout();
}

void ShellScreen::applyLayout() {
  closeDrawer();
  // The closing slide goes on unseen and deletes the drawer when it ends.
  if (drawer_) drawer_->hide();
  // Nothing is built behind the lock view; unlockScreen() calls this again after clearing the
  // flag, with wide_ up to date by then.
  if (state_.locked) return;
  if (wide_) {
    if (!sidebar_) buildSidebar();
  } else if (sidebar_) {
    // The docked panel is dropped in the narrow layout, not kept hidden. Its collapsed form
    // survives in state_, from which buildSidebar() restores it.
    sidebar_->hide();
    sidebar_->deleteLater();
    sidebar_ = nullptr;
  }
  sidebarSlot_->setVisible(wide_);
  rebuildTopBar();
}

void ShellScreen::buildSidebar() {
  sidebar_ = new PanelSidebar(
      state_.page, [this](PanelPage p) { go(p); }, state_.collapsed, [this] { toggleCollapsed(); });
  sidebarSlot_->layout()->addWidget(sidebar_);
}

void ShellScreen::toggleCollapsed() {
  // The panel only reports the click; the flag is kept here so that a rebuilt panel gets it too.
  state_.collapsed = !state_.collapsed;
  if (sidebar_) sidebar_->setCollapsed(state_.collapsed);
}

PanelSidebar* ShellScreen::sidebar() const {
  // An open drawer's panel comes first, then the docked one. The result is null in the narrow
  // layout with no drawer open and while locked, so callers must check it.
  if (drawerOpen()) return drawer_->panel();
  return sidebar_;
}

// A drawer that is sliding out counts as closed, so the menu button can open a new one meanwhile.
bool ShellScreen::drawerOpen() const { return drawer_ && !drawer_->isClosing(); }

void ShellScreen::openDrawer() {
  if (wide_ || state_.locked || drawerOpen()) return;
  // Always the full panel, with a fresh state; a choice switches the page and closes the drawer.
  auto* panel = new PanelSidebar(
      state_.page,
      [this](PanelPage p) {
        // Closing comes first: sidebar() then no longer returns this panel, and go() leaves it
        // alone while it slides out.
        closeDrawer();
        go(p);
      },
      false, nullptr);
  drawer_ = new ShellDrawer(this, panel);
}

void ShellScreen::closeDrawer() {
  if (drawer_) drawer_->dismiss();
}

void ShellScreen::rebuildTopBar() {
  using namespace AppTheme;
  const Palette& c = light();
  auto* row = static_cast<QHBoxLayout*>(topBar_->layout());
  // The bar is rebuilt from scratch each time, from wide_ and the firm's current figures, so no
  // widget in it may be remembered across calls.
  clearLayout(row);
  row->setContentsMargins(wide_ ? Space::xl : Space::md, 0, wide_ ? Space::lg : 10, 0);
  row->setSpacing(wide_ ? Space::md : Space::sm);

  if (!wide_) {
    auto* menu = iconButton(QStringLiteral("menu"), QString(), c.text);
    menu->setObjectName(QStringLiteral("drawerButton"));
    connect(menu, &QToolButton::clicked, this, &ShellScreen::openDrawer);
    row->addWidget(menu);
  }
  const TopBarFigures figures = TopBarFigures::fromFirm(auth_.firm());
  auto* name = new ElidedLabel(figures.businessName);
  name->setObjectName(QStringLiteral("businessName"));
  name->setFont(AppTheme::font(wide_ ? Type::title : Type::lead, QFont::Bold));
  // The stretch gives the name all spare width, which pushes the chips and buttons to the right
  // edge.
  row->addWidget(name, 1);

  auto* whatsapp =
      new TopChip(QStringLiteral("chat"), c.whatsapp, figures.whatsappLabel(wide_), figures.whatsappLive(wide_));
  whatsapp->setObjectName(QStringLiteral("whatsappChip"));
  row->addWidget(whatsapp);
  auto* sms = new TopChip(QStringLiteral("mail"), c.primary, figures.smsLabel(wide_), false);
  sms->setObjectName(QStringLiteral("smsChip"));
  row->addWidget(sms);

  auto* bell = iconButton(QStringLiteral("notifications_none"), QStringLiteral("Bildirimler"), c.primary);
  bell->setObjectName(QStringLiteral("bellButton"));
  connect(bell, &QToolButton::clicked, this, [this] { SnackBar::show(this, QStringLiteral("Yeni bildiriminiz yok")); });
  row->addWidget(bell);
  auto* support = iconButton(QStringLiteral("headset_mic"), QStringLiteral("Destek"), c.primary);
  support->setObjectName(QStringLiteral("supportButton"));
  connect(support, &QToolButton::clicked, this, [this] { go(PanelPage::support); });
  row->addWidget(support);

  auto* flag = glyphButton(QStringLiteral("🇹🇷"), QStringLiteral("Dil: Türkçe"));
  flag->setObjectName(QStringLiteral("languageButton"));
  flag->setFont(AppTheme::font(wide_ ? Type::headline : Type::lead));
  flag->setFixedSize(wide_ ? 40 : 34, 36);
  flag->setAutoRaise(true);
  row->addWidget(flag);

  row->addWidget(accountButton());
}

QWidget* ShellScreen::accountButton() {
  using namespace AppTheme;
  const QString first = firstName(fullNameOf(auth_));
  QPushButton* button = holderButton();
  button->setObjectName(QStringLiteral("accountButton"));
  button->setToolTip(QStringLiteral("Hesap"));
  auto* row = new QHBoxLayout(button);
  row->setContentsMargins(Space::xs, Space::xs, wide_ ? Space::sm : Space::xs, Space::xs);
  row->setSpacing(Space::md);
  auto* avatar = plainLabel(nameInitial(first), nullptr, QStringLiteral("avatar"));
  avatar->setObjectName(QStringLiteral("avatar"));
  avatar->setAlignment(Qt::AlignCenter);
  avatar->setFixedSize(Height::avatar, Height::avatar);
  avatar->setFont(AppTheme::font(Type::bodyLarge, QFont::Bold));
  // Presses on the labels fall through to the button, so its whole surface acts as one target.
  avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(avatar);
  if (wide_) {
    auto* hello = plainLabel(greeting(first));
    hello->setObjectName(QStringLiteral("greeting"));
    hello->setFont(AppTheme::font(Type::body, QFont::DemiBold));
    hello->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(hello);
    row->addWidget(iconLabel(QStringLiteral("keyboard_arrow_down"), light().mutedText, 18));
  }
  const QSize hint = row->sizeHint();
  // The size is taken from the inner row, so it fits the avatar alone when narrow and the greeting
  // and arrow as well when wide.
  button->setFixedSize(hint);
  connect(button, &QPushButton::clicked, this, [this, button] { openAccountMenu(button); });
  return button;
}

void ShellScreen::openAccountMenu(QWidget* anchor) {
  auto* menu = new AccountMenu(
      this, [this](PanelPage page) { go(page); }, [this] { startDetached(auth_.logout()); });
  menu->popUnder(anchor);
}

// ---- lock

void ShellScreen::lockScreen() {
  // Set before the teardown, because applyLayout() and switchTo() build nothing while it is true.
  state_.locked = true;
  state_.unlockError.reset();
  // The page, what was pushed over it and the panel state go with the lock; unlocking builds them anew.
  PageStack::popAll(this);
  if (drawer_) drawer_->deleteLater();
  drawer_ = nullptr;
  if (sidebar_) {
    sidebar_->hide();
    // Deferred, since the lock entry is chosen from within the panel's own click handling; the
    // same holds below for a page that asked for the lock.
    sidebar_->deleteLater();
    sidebar_ = nullptr;
  }
  if (pageView_) {
    pageHost_->removeWidget(pageView_);
    pageView_->hide();
    pageView_->deleteLater();
    pageView_ = nullptr;
  }
  shellView_->hide();
  // Locking again while locked reuses the view, so its signals are connected only once; the
  // password field is cleared either way.
  if (!lockView_) {
    lockView_ = new LockView;
    connect(lockView_, &LockView::unlockRequested, this, &ShellScreen::runUnlock);
    connect(lockView_, &LockView::signOutRequested, this, [this] { startDetached(auth_.logout()); });
    layout()->addWidget(lockView_);
  }
  lockView_->clearPassword();
  refreshLockView();
  lockView_->show();
  lockView_->focusPassword();
}

void ShellScreen::unlockScreen() {
  // Must come before applyLayout(), which returns early while the shell is locked.
  state_.locked = false;
  state_.unlockError.reset();
  if (lockView_) {
    layout()->removeWidget(lockView_);
    lockView_->hide();
    lockView_->deleteLater();
  }
  // With the pointer null, refreshLockView() does nothing and the next lock builds a new view.
  lockView_ = nullptr;
  shellView_->show();
  applyLayout();
  showPage(buildCurrentPage());
}

void ShellScreen::refreshLockView() {
  // Lets the handler for account changes call this at any time, locked or not.
  if (!lockView_) return;
  lockView_->setUserName(auth_.user() ? auth_.user()->fullName : QString());
  lockView_->setError(state_.unlockError.value_or(QString()));
  lockView_->setChecking(state_.unlocking);
}

void ShellScreen::runUnlock() { startDetached(tryUnlock()); }

QCoro::Task<void> ShellScreen::tryUnlock() {
  // One check at a time: a second request while one is pending is dropped, as is one that arrives
  // when the shell is not locked.
  if (state_.unlocking || !state_.locked || !lockView_) co_return;
  state_.unlocking = true;
  state_.unlockError.reset();
  // Shows the checking state and removes the previous error before the wait begins.
  refreshLockView();
  QCoro::Task<bool> verifying = auth_.verifyPassword(lockView_->password());
  const Outcome<bool> right = co_await awaiting(this, outcomeOf(std::move(verifying)));
  state_.unlocking = false;
  // The first test asks whether the check itself succeeded, the second what it answered; both must
  // hold to unlock.
  if (right && *right) {
    unlockScreen();
    co_return;
  }
  state_.unlockError = QStringLiteral("Şifre hatalı");
  refreshLockView();
}
