#include "views/shell/shell_screen.h"

#include "core/async.h"
#include "views/calendar/appointments_screen.h"
#include "views/shell/pending_page.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/snack_bar.h"
#include "ui/text_field.h"
#include "ui/elided_label.h"
#include "views/shell/panel_sidebar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kTopBarHeight = 56;
constexpr int kDrawerSlideMs = 220;
// The drawer's scrim: black at this opacity once the drawer is fully in.
constexpr double kScrimOpacity = 0.4;

std::optional<QString> fullNameOf(const AuthService& auth) {
  if (!auth.user()) return std::nullopt;
  return auth.user()->fullName;
}

void clearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    } else if (QLayout* child = item->layout()) {
      clearLayout(child);
    }
    delete item;
  }
}

QLabel* iconLabel(const QString& name, const QColor& color, int size) {
  auto* label = new QLabel;
  label->setPixmap(AppTheme::iconPixmap(name, color, size, 2.0));
  label->setFixedSize(size, size);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

// An entry of the account menu: icon (grey unless coloured), then the text, semi-bold.
QPushButton* menuItem(const QString& icon, const QString& text, std::optional<QColor> color = std::nullopt) {
  const auto& c = AppTheme::light();
  const QColor ink = color.value_or(c.darkText);
  auto* item = new QPushButton(text);
  item->setIcon(AppTheme::icon(icon, color.value_or(c.greyText), 18));
  item->setIconSize(QSize(18, 18));
  item->setCursor(Qt::PointingHandCursor);
  item->setFlat(true);
  item->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 9px 16px; border: none; color: %1;"
                                     " font-weight: 600; background: transparent; }"
                                     "QPushButton:hover { background: %2; }")
                          .arg(AppTheme::css(ink), AppTheme::css(c.pageBackground)));
  return item;
}

}  // namespace

// The narrow layout's drawer: a scrim over the shell and the full panel sliding in from the left.
class ShellDrawer : public QWidget {
 public:
  ShellDrawer(QWidget* shell, PanelSidebar* panel) : QWidget(shell), panel_(panel) {
    setGeometry(shell->rect());
    panel_->setParent(this);
    panel_->setGeometry(-PanelSidebar::kExpandedWidth, 0, PanelSidebar::kExpandedWidth, height());
    slide_ = new QPropertyAnimation(panel_, "pos", this);
    slide_->setDuration(kDrawerSlideMs);
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    connect(slide_, &QPropertyAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    setFocusPolicy(Qt::StrongFocus);
    show();
    raise();
    panel_->show();
    slideTo(0);
    setFocus();
  }

  bool isClosing() const { return closing_; }
  PanelSidebar* panel() const { return panel_; }

  void dismiss() {
    if (closing_) return;
    closing_ = true;
    connect(slide_, &QPropertyAnimation::finished, this, &QObject::deleteLater);
    slideTo(-PanelSidebar::kExpandedWidth);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // The scrim darkens as the panel comes in.
    const double shown = 1.0 + double(panel_->x()) / PanelSidebar::kExpandedWidth;
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, int(255 * kScrimOpacity * qBound(0.0, shown, 1.0))));
  }
  void resizeEvent(QResizeEvent*) override { panel_->resize(PanelSidebar::kExpandedWidth, height()); }
  void mousePressEvent(QMouseEvent* event) override {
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
  const auto& c = AppTheme::light();
  setStyleSheet(QStringLiteral("TopChip { background: %1; border: 1px solid %2; border-radius: 14px; }")
                    .arg(AppTheme::css(c.pageBackground), AppTheme::css(c.line)));
  setFixedHeight(28);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 0, 12, 0);
  row->setSpacing(6);
  if (live) {
    auto* dot = new QLabel;
    dot->setObjectName(QStringLiteral("liveDot"));
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(AppTheme::css(c.success)));
    row->addWidget(dot);
  }
  row->addWidget(iconLabel(icon, color, 14));
  label_ = new QLabel(label);
  label_->setTextFormat(Qt::PlainText);
  label_->setFont(AppTheme::font(8.5, QFont::DemiBold));
  label_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppTheme::css(c.darkText)));
  row->addWidget(label_);
}

QString TopChip::label() const { return label_->text(); }

ShellScreen::ShellScreen(AuthService& auth, QWidget* parent) : QWidget(parent), auth_(auth) {
  const auto& c = AppTheme::light();
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  shellView_ = new QWidget;
  auto* row = new QHBoxLayout(shellView_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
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
  topBar_->setStyleSheet(
      QStringLiteral("QFrame#topBar { background: #FFFFFF; border: none; border-bottom: 1px solid %1; }")
          .arg(AppTheme::css(c.line)));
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

  wide_ = width() >= kWideMinWidth;
  applyLayout();
  showPage(body(state_.page));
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
    if (self) self->goBack();
  };
}

void ShellScreen::goBack() {
  switch (state_.page) {
    case PanelPage::home:
    case PanelPage::appointments:
    case PanelPage::changeFirm:
    case PanelPage::lock: return;
    case PanelPage::customerGroups: go(PanelPage::customers); return;
    default: go(PanelPage::home); return;
  }
}

QWidget* ShellScreen::body(PanelPage page) {
  // Each entry builds its own page here as it comes; until then it shows the pending page.
  switch (page) {
    case PanelPage::appointments: return new AppointmentsScreen(auth_);
    case PanelPage::home:
    case PanelPage::changeFirm: return new PendingPage(pageTitle(page), nullptr);
    case PanelPage::lock: return new QWidget;
    default: return new PendingPage(pageTitle(page), backAction());
  }
}

void ShellScreen::showPage(QWidget* view) {
  if (pageView_) {
    pageHost_->removeWidget(pageView_);
    pageView_->hide();
    // Later: the old page may be the one whose button asked for the switch.
    pageView_->deleteLater();
  }
  pageView_ = view;
  pageHost_->addWidget(view);
  view->show();
}

void ShellScreen::go(PanelPage page) {
  if (page == PanelPage::lock) {
    lockScreen();
    return;
  }
  if (page == state_.page) return;
  const bool keep = keepsPageView(state_.page, page);
  state_.page = page;
  if (PanelSidebar* panel = sidebar()) panel->setCurrent(page);
  if (!keep && !state_.locked) showPage(body(page));
}

// ---- layout

void ShellScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool wide = width() >= kWideMinWidth;
  if (wide == wide_) return;
  wide_ = wide;
  applyLayout();
}

void ShellScreen::applyLayout() {
  closeDrawer();
  if (drawer_) drawer_->hide();
  if (state_.locked) return;
  if (wide_) {
    if (!sidebar_) buildSidebar();
  } else if (sidebar_) {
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
  state_.collapsed = !state_.collapsed;
  if (sidebar_) sidebar_->setCollapsed(state_.collapsed);
}

PanelSidebar* ShellScreen::sidebar() const {
  if (drawerOpen()) return drawer_->panel();
  return sidebar_;
}

bool ShellScreen::drawerOpen() const { return drawer_ && !drawer_->isClosing(); }

void ShellScreen::openDrawer() {
  if (wide_ || state_.locked || drawerOpen()) return;
  // Always the full panel, with a fresh state; a choice switches the page and closes the drawer.
  auto* panel = new PanelSidebar(
      state_.page,
      [this](PanelPage p) {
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
  const auto& c = AppTheme::light();
  auto* row = static_cast<QHBoxLayout*>(topBar_->layout());
  clearLayout(row);
  row->setContentsMargins(wide_ ? 16 : 8, 0, wide_ ? 12 : 10, 0);
  row->setSpacing(wide_ ? 8 : 6);

  if (!wide_) {
    auto* menu = iconButton(QStringLiteral("menu"), QString(), c.darkText);
    menu->setObjectName(QStringLiteral("drawerButton"));
    connect(menu, &QToolButton::clicked, this, &ShellScreen::openDrawer);
    row->addWidget(menu);
  }
  const TopBarFigures figures = TopBarFigures::fromFirm(auth_.firm());
  auto* name = new ElidedLabel(figures.businessName);
  name->setObjectName(QStringLiteral("businessName"));
  name->setFont(AppTheme::font(wide_ ? 13 : 12, QFont::Bold));
  name->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(c.darkText)));
  row->addWidget(name, 1);

  auto* whatsapp =
      new TopChip(QStringLiteral("chat"), c.whatsappGreen, figures.whatsappLabel(wide_), figures.whatsappLive(wide_));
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

  auto* flag = new QToolButton;
  flag->setObjectName(QStringLiteral("languageButton"));
  flag->setProperty("role", QStringLiteral("icon"));
  flag->setText(QStringLiteral("🇹🇷"));
  flag->setToolTip(QStringLiteral("Dil: Türkçe"));
  flag->setFont(AppTheme::font(wide_ ? 15 : 12));
  flag->setFixedSize(wide_ ? 40 : 34, 36);
  flag->setAutoRaise(true);
  row->addWidget(flag);

  row->addWidget(accountButton());
}

QWidget* ShellScreen::accountButton() {
  const auto& c = AppTheme::light();
  const QString first = firstName(fullNameOf(auth_));
  auto* button = new QPushButton;
  button->setObjectName(QStringLiteral("accountButton"));
  button->setToolTip(QStringLiteral("Hesap"));
  button->setCursor(Qt::PointingHandCursor);
  button->setFlat(true);
  button->setStyleSheet(
      QStringLiteral("QPushButton#accountButton { border: none; border-radius: 10px; background: transparent; }"
                     "QPushButton#accountButton:hover { background: %1; }")
          .arg(AppTheme::css(c.pageBackground)));
  auto* row = new QHBoxLayout(button);
  row->setContentsMargins(4, 4, wide_ ? 6 : 4, 4);
  row->setSpacing(8);
  auto* avatar = new QLabel(nameInitial(first));
  avatar->setObjectName(QStringLiteral("avatar"));
  avatar->setTextFormat(Qt::PlainText);
  avatar->setAlignment(Qt::AlignCenter);
  avatar->setFixedSize(32, 32);
  avatar->setFont(AppTheme::font(11, QFont::Bold));
  avatar->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px;")
                            .arg(AppTheme::css(c.selection), AppTheme::css(c.primary)));
  avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(avatar);
  if (wide_) {
    auto* hello = new QLabel(greeting(first));
    hello->setObjectName(QStringLiteral("greeting"));
    hello->setTextFormat(Qt::PlainText);
    hello->setFont(AppTheme::font(9.5, QFont::DemiBold));
    hello->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(c.darkText)));
    hello->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(hello);
    row->addWidget(iconLabel(QStringLiteral("keyboard_arrow_down"), c.greyText, 18));
  }
  const QSize hint = row->sizeHint();
  button->setFixedSize(hint);
  connect(button, &QPushButton::clicked, this, [this, button] { openAccountMenu(button); });
  return button;
}

void ShellScreen::openAccountMenu(QWidget* anchor) {
  const auto& c = AppTheme::light();
  auto* menu = new QFrame(this, Qt::Popup);
  menu->setObjectName(QStringLiteral("accountMenu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setStyleSheet(
      QStringLiteral("QFrame#accountMenu { background: #FFFFFF; border: 1px solid %1; border-radius: 10px; }")
          .arg(AppTheme::css(c.line)));
  auto* column = new QVBoxLayout(menu);
  column->setContentsMargins(1, 6, 1, 6);
  column->setSpacing(0);
  const auto add = [&](QPushButton* item, PanelPage target) {
    connect(item, &QPushButton::clicked, this, [this, menu, target] {
      menu->close();
      go(target);
    });
    column->addWidget(item);
  };
  add(menuItem(QStringLiteral("person_outline"), QStringLiteral("Hesabım")), PanelPage::account);
  add(menuItem(QStringLiteral("sticky_note_2"), QStringLiteral("Notlarım")), PanelPage::notes);
  add(menuItem(QStringLiteral("storefront"), QStringLiteral("İşletme Değiştir")), PanelPage::changeFirm);
  add(menuItem(QStringLiteral("lock_outline"), QStringLiteral("Şifre Değiştir")), PanelPage::changePassword);
  add(menuItem(QStringLiteral("share"), QStringLiteral("Sosyal Medya")), PanelPage::social);
  auto* divider = new QFrame;
  divider->setFixedHeight(1);
  divider->setStyleSheet(QStringLiteral("background: %1; margin: 0;").arg(AppTheme::css(c.line)));
  column->addSpacing(6);
  column->addWidget(divider);
  column->addSpacing(6);
  add(menuItem(QStringLiteral("lock_clock"), QStringLiteral("Ekranı Kilitle")), PanelPage::lock);
  auto* signOut = menuItem(QStringLiteral("logout"), QStringLiteral("Çıkış Yap"), c.danger);
  connect(signOut, &QPushButton::clicked, this, [this, menu] {
    menu->close();
    startDetached(auth_.logout());
  });
  column->addWidget(signOut);

  menu->adjustSize();
  menu->setFixedWidth(qMax(menu->width(), 220));
  // Just below the button, its right edge on the button's.
  const QPoint below = anchor->mapToGlobal(QPoint(anchor->width(), anchor->height() + 4));
  menu->move(below.x() - menu->width(), below.y());
  menu->show();
}

// ---- lock

void ShellScreen::lockScreen() {
  state_.locked = true;
  state_.unlockError.reset();
  // The page and the panel state go with the lock; unlocking builds them anew.
  if (drawer_) drawer_->deleteLater();
  drawer_ = nullptr;
  if (sidebar_) {
    sidebar_->hide();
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
  if (!lockView_) {
    lockView_ = buildLockView();
    layout()->addWidget(lockView_);
  }
  password_->setText({});
  refreshLockView();
  lockView_->show();
  password_->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void ShellScreen::unlockScreen() {
  state_.locked = false;
  state_.unlockError.reset();
  if (lockView_) {
    layout()->removeWidget(lockView_);
    lockView_->hide();
    lockView_->deleteLater();
  }
  lockView_ = nullptr;
  password_ = nullptr;
  unlockButton_ = nullptr;
  lockName_ = nullptr;
  shellView_->show();
  applyLayout();
  showPage(body(state_.page));
}

QWidget* ShellScreen::buildLockView() {
  const auto& c = AppTheme::light();
  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("lockView"));
  view->setAttribute(Qt::WA_StyledBackground);
  view->setStyleSheet(QStringLiteral("QWidget#lockView { background: %1; }").arg(AppTheme::css(c.darkBlue)));
  auto* outer = new QVBoxLayout(view);
  outer->setContentsMargins(24, 24, 24, 24);

  QFrame* card = makeCard();
  card->setMaximumWidth(360);
  card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(28, 28, 28, 24);
  column->setSpacing(12);

  auto* padlock = new QLabel;
  padlock->setPixmap(AppTheme::iconPixmap(QStringLiteral("lock"), c.primary, 56, 2.0));
  padlock->setAlignment(Qt::AlignCenter);
  column->addWidget(padlock);
  auto* title = new QLabel(QStringLiteral("Ekran Kilitli"));
  title->setTextFormat(Qt::PlainText);
  title->setAlignment(Qt::AlignCenter);
  title->setFont(AppTheme::font(15, QFont::Bold));
  title->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(AppTheme::css(c.darkText)));
  column->addWidget(title);
  lockName_ = new QLabel;
  lockName_->setObjectName(QStringLiteral("lockName"));
  lockName_->setTextFormat(Qt::PlainText);
  lockName_->setAlignment(Qt::AlignCenter);
  lockName_->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(AppTheme::css(c.greyText)));
  column->addWidget(lockName_);
  column->addSpacing(4);

  password_ = new TextField(QStringLiteral("Şifre"));
  password_->setPasswordMode(true, false);  // the lock shows dots only
  connect(password_, &TextField::returnPressed, this, &ShellScreen::runUnlock);
  column->addWidget(password_);

  unlockButton_ = new BusyButton(QStringLiteral("Kilidi Aç"));
  unlockButton_->setBusyText(QStringLiteral("Kontrol…"));
  connect(unlockButton_, &QPushButton::clicked, this, &ShellScreen::runUnlock);
  column->addWidget(unlockButton_);
  auto* signOut = textButton(QStringLiteral("Çıkış Yap"));
  signOut->setObjectName(QStringLiteral("lockSignOut"));
  connect(signOut, &QPushButton::clicked, this, [this] { startDetached(auth_.logout()); });
  column->addWidget(signOut, 0, Qt::AlignCenter);

  // The card takes the width it may have, up to its maximum; the rest stays around it.
  auto* middle = new QHBoxLayout;
  middle->addStretch(0);
  middle->addWidget(card, 1);
  middle->addStretch(0);
  outer->addStretch(1);
  outer->addLayout(middle);
  outer->addStretch(1);
  return view;
}

void ShellScreen::refreshLockView() {
  if (!lockView_) return;
  lockName_->setText(auth_.user() ? auth_.user()->fullName : QString());
  password_->setError(state_.unlockError.value_or(QString()));
  unlockButton_->setBusy(state_.unlocking);
}

void ShellScreen::runUnlock() { startDetached(tryUnlock()); }

QCoro::Task<void> ShellScreen::tryUnlock() {
  if (state_.unlocking || !state_.locked || !password_) co_return;
  state_.unlocking = true;
  state_.unlockError.reset();
  refreshLockView();
  bool right = false;
  try {
    right = co_await guarded(this, auth_.verifyPassword(password_->text()));
  } catch (const std::exception&) {
    right = false;
  }
  state_.unlocking = false;
  if (right) {
    unlockScreen();
    co_return;
  }
  state_.unlockError = QStringLiteral("Şifre hatalı");
  refreshLockView();
}
