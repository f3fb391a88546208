/*
 * Shows the stored business accounts as rows and runs switching, unlinking and adding through one
 * path, act(). That method lets one action run at a time, turns a failure into state_.error and
 * reloads the list when the signed-in user is still the same. load() copies the accounts from the
 * session into state_, rebuildRows() makes the widgets from them, and refresh() sets the error
 * line and the buttons without rebuilding. The row lists run parallel to state_.accounts, so one
 * index serves them all.
 */
#include "views/session/linked_accounts_screen.h"

#include "core/async.h"
#include "core/outcome.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/containers.h"
#include "ui/label.h"
#include "ui/text_field.h"
#include "ui/view_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Keeps the intro and the rows readable on a wide window; the rest of the width stays empty.
constexpr int kColumnMaxWidth = 640;

}  // namespace

LinkedAccountsScreen::LinkedAccountsScreen(const PageContext& context, QWidget* parent)
    : QWidget(parent), auth_(context.auth) {
  using namespace AppTheme;
  setObjectName(QStringLiteral("linkedAccounts"));
  setProperty("role", QStringLiteral("page"));
  setAttribute(Qt::WA_StyledBackground);
  auto* body = new QWidget;
  body->setProperty("role", QStringLiteral("page"));
  body->setAttribute(Qt::WA_StyledBackground);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->addWidget(verticalScroll(body, this));
  auto* outer = new QHBoxLayout(body);
  outer->setContentsMargins(Space::xxl, 20, Space::xxl, Space::xxl);
  auto* columnHost = new QWidget(body);
  columnHost->setMaximumWidth(kColumnMaxWidth);
  // The column takes the width first, and the stretch with factor 0 gets only what the cap leaves
  // over. With 1000 pixels inside the margins the column gets 640 and the other 360 stay empty at
  // its right.
  outer->addWidget(columnHost, 1);
  outer->addStretch(0);
  auto* column = new QVBoxLayout(columnHost);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Space::lg);

  column->addWidget(headingLabel(QStringLiteral("İşletmelerim"), columnHost));
  auto* intro = plainLabel(QStringLiteral("Başka işletmeyi eklemek için o işletmenin kullanıcı hesabıyla giriş "
                                          "yapın. Parolası saklanmaz. Yetkiler her işletmenin kendi hesabına aittir."),
                           columnHost, QStringLiteral("secondary"));
  intro->setWordWrap(true);
  column->addWidget(intro);
  error_ = plainLabel(QString(), columnHost, QStringLiteral("error"));
  error_->setObjectName(QStringLiteral("linkedAccountsError"));
  error_->setWordWrap(true);
  error_->hide();
  column->addWidget(error_);

  // A layout just for the rows, so that rebuildRows() can empty it without touching the intro
  // above or the form below.
  rows_ = new QVBoxLayout;
  rows_->setSpacing(Space::sm);
  column->addLayout(rows_);
  column->addWidget(makeDivider(columnHost));

  username_ = new TextField(QStringLiteral("Diğer işletmenin kullanıcı adı"), columnHost);
  username_->setObjectName(QStringLiteral("linkUsername"));
  column->addWidget(username_);
  password_ = new TextField(QStringLiteral("Şifre"), columnHost);
  password_->setObjectName(QStringLiteral("linkPassword"));
  password_->setPasswordMode(true, false);
  column->addWidget(password_);
  add_ = filledButton(QStringLiteral("İşletme hesabını ekle"), columnHost);
  add_->setObjectName(QStringLiteral("linkButton"));
  column->addWidget(add_, 0, Qt::AlignLeft);
  column->addStretch(1);

  connect(username_, &TextField::returnPressed, this, [this] { password_->lineEdit()->setFocus(); });
  connect(password_, &TextField::returnPressed, this, &LinkedAccountsScreen::addAccount);
  connect(add_, &QPushButton::clicked, this, &LinkedAccountsScreen::addAccount);
  // The "Aktif" mark follows the signed-in user.
  connect(&auth_, &AuthService::changed, this, &LinkedAccountsScreen::rebuildRows);

  try {
    load();
  } catch (const std::exception&) {
    // An unreadable store leaves the list empty, without a message.
  }
  // rebuildRows() ends with the same call, but it is not reached when load() throws. This one sets
  // the error line and the buttons on that path too.
  refresh();
}

// Empty when nobody is signed in, so that "no user" is never mistaken for an id. act() compares
// two of these values to see whether the user has changed.
std::optional<qint64> LinkedAccountsScreen::signedInId() const {
  return auth_.user() ? std::optional<qint64>(auth_.user()->id) : std::nullopt;
}

// The list is assigned only after savedAccounts() has returned, so an exception leaves the earlier
// accounts and rows in place.
void LinkedAccountsScreen::load() {
  state_.accounts = auth_.savedAccounts();
  rebuildRows();
}

// Returns a copy, because the list may be reloaded while an action still works with the entry. A
// row outside the list gives a null value, which switchTo() and unlink() take as "do nothing".
Json LinkedAccountsScreen::entryAt(int row) const {
  if (row < 0 || row >= static_cast<int>(state_.accounts.size())) return Json();
  return state_.accounts[static_cast<size_t>(row)];
}

QString LinkedAccountsScreen::rowTitle(int row) const { return rowTitles_.value(row) ? rowTitles_[row]->text() : QString(); }

QString LinkedAccountsScreen::rowSubtitle(int row) const {
  return rowSubtitles_.value(row) ? rowSubtitles_[row]->text() : QString();
}

// Works from state_.accounts and does not read the store, so it can run on each
// AuthService::changed just to move the "Aktif" mark. The lambdas capture the row number, which
// stays right because the rows are rebuilt whenever the list is replaced.
void LinkedAccountsScreen::rebuildRows() {
  using namespace AppTheme;
  clearLayout(rows_);
  rowTitles_.clear();
  rowSubtitles_.clear();
  rowButtons_.clear();
  unlinkButtons_.clear();
  const std::optional<qint64> userId = signedInId();
  for (int i = 0; i < static_cast<int>(state_.accounts.size()); ++i) {
    const Json& entry = state_.accounts[static_cast<size_t>(i)];
    auto* row = new QFrame;
    row->setProperty("role", QStringLiteral("panel"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(Space::lg, Space::md, Space::md, Space::md);
    line->setSpacing(Space::md);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    auto* title = plainLabel(LinkedAccountsScreenState::title(entry), row);
    title->setFont(AppTheme::font(Type::body, QFont::Bold));
    auto* subtitle = plainLabel(LinkedAccountsScreenState::subtitle(entry), row, QStringLiteral("secondary"));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    auto* button = textButton(LinkedAccountsScreenState::actionText(entry, userId), row);
    connect(button, &QPushButton::clicked, this, [this, i] { switchTo(i); });
    line->addWidget(button);
    // The signed-in account gets no unlink icon, but its null is still appended below. With three
    // accounts and the last one signed in, the list holds two buttons and a null, and the indexes
    // still match the rows.
    QToolButton* remove = nullptr;
    if (!LinkedAccountsScreenState::isSignedIn(entry, userId)) {
      remove = iconButton(QStringLiteral("link_off"), QStringLiteral("Bağlantıyı kaldır"), light().danger, row);
      connect(remove, &QToolButton::clicked, this, [this, i] { unlink(i); });
      line->addWidget(remove);
    }
    rows_->addWidget(row);
    row->show();  // now, not when the event loop next runs
    rowTitles_.append(title);
    rowSubtitles_.append(subtitle);
    rowButtons_.append(button);
    unlinkButtons_.append(remove);
  }
  // New buttons start enabled. If the rows are rebuilt while an action runs, this call disables
  // them again.
  refresh();
}

// The error line is hidden when there is no message, so it takes up no room between the intro and
// the rows.
void LinkedAccountsScreen::refresh() {
  error_->setText(state_.error.value_or(QString()));
  error_->setVisible(state_.error.has_value());
  const bool idle = !state_.busy;
  for (QPushButton* b : rowButtons_) b->setEnabled(idle);
  for (QToolButton* b : unlinkButtons_)
    if (b) b->setEnabled(idle);
  add_->setEnabled(idle);
}

void LinkedAccountsScreen::switchTo(int row) {
  const Json entry = entryAt(row);
  if (entry.is_null()) return;
  startDetached(act([this, entry] { return auth_.switchAccount(entry); }));
}

void LinkedAccountsScreen::unlink(int row) {
  const Json entry = entryAt(row);
  if (entry.is_null()) return;
  startDetached(act([this, entry] { return auth_.unlinkAccount(entry); }));
}

// The fields are read when the action runs, which is after act() has checked the busy flag; a
// press that is ignored reads nothing.
void LinkedAccountsScreen::addAccount() { startDetached(act([this] { return linkFromFields(); })); }

QCoro::Task<void> LinkedAccountsScreen::linkFromFields() {
  // The fields go as they are: the session trims the user name, the password is sent as typed.
  QCoro::Task<void> linking = auth_.linkAccount(username_->text(), password_->text());
  co_await awaiting(this, std::move(linking));
  // Reached only when the account was linked. An exception skips this line and ends as the failure
  // in act(), so the typed password stays for another try.
  password_->setText(QString());
}

// The action is taken by value, so the closure and the entry it captured live in this coroutine
// until the task is finished. The flag goes up before action() is called, as the task may start
// working at once.
QCoro::Task<void> LinkedAccountsScreen::act(Action action) {
  if (state_.busy) co_return;
  state_.busy = true;
  refresh();
  // Taken before the action, for comparison afterwards. If 7 was signed in and still is, the list
  // is loaded again; if a switch made it 12, it is not.
  const std::optional<qint64> before = signedInId();
  const Outcome<void> done = co_await awaiting(this, outcomeOf(action()));
  // A switch to another account replaces the shell, and this page with it: no reload then.
  if (!done)
    state_.error = done.failure;
  else if (signedInId() == before)
    load();
  state_.busy = false;
  refresh();
}
