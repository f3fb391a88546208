#include "tenvalo_app.h"

#include "core/async.h"
#include "core/release.h"
#include "views/session/login_screen.h"
#include "views/shell/shell_screen.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/spinner.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QVBoxLayout>

AuthGate::AuthGate(AuthService& auth, QWidget* parent)
    : QWidget(parent), auth_(auth), layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  connect(&auth_, &AuthService::changed, this, &AuthGate::rebuild);
  rebuild();
}

AuthGate::View AuthGate::decide(bool loading, bool hasToken, bool hasUser) {
  if (loading) return View::Loading;
  if (!hasToken || !hasUser) return View::SignIn;
  return View::Shell;
}

QWidget* AuthGate::current() const { return content_; }

void AuthGate::rebuild() {
  const View next = decide(auth_.loading(), auth_.token().has_value(), auth_.user().has_value());
  const std::optional<qint64> userId = next == View::Shell ? std::optional<qint64>(auth_.user()->id) : std::nullopt;
  // The same view for the same user stays; a shell is made anew for each user id.
  if (content_ && next == view_ && userId == shellUserId_) return;

  QWidget* made = nullptr;
  switch (next) {
    case View::Loading: {
      made = new QWidget;
      auto* layout = new QVBoxLayout(made);
      layout->addWidget(new Spinner(made, 36), 0, Qt::AlignCenter);
      break;
    }
    case View::SignIn: made = new LoginScreen(auth_); break;
    case View::Shell: made = new ShellScreen(auth_); break;
  }
  if (content_) {
    content_->hide();
    layout_->removeWidget(content_);
    content_->deleteLater();
  }
  view_ = next;
  shellUserId_ = userId;
  content_ = made;
  layout_->addWidget(made);
  // Before the window is shown the view shows with it, polished and laid out once at the window's
  // size; shown at once, as a stacked layout would, it would be polished and laid out at a default
  // size first and polished again when the app is put into the engine's view.
  if (isVisible()) made->show();
}

TenvaloApp::TenvaloApp(std::unique_ptr<AuthService> auth, QWidget* parent)
    : QWidget(parent), auth_(auth ? std::move(auth) : std::make_unique<AuthService>()) {
  setWindowTitle(QStringLiteral("Tenvalo"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Started first: without a stored session it ends at once, and the gate builds the sign-in
  // screen straight away instead of a loading view nobody sees.
  startDetached(auth_->init());
  gate_ = new AuthGate(*auth_, this);
  layout->addWidget(gate_);
}

TenvaloApp::~TenvaloApp() {
  // Views go before the session they read.
  delete gate_;
}

void TenvaloApp::prepareApplication() {
  static bool done = false;
  if (done) return;
  done = true;
  release::holdLittleFreedMemory();
  QCoreApplication::setOrganizationName(QStringLiteral("Quillon"));
  QCoreApplication::setApplicationName(QStringLiteral("Tenvalo"));
  QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (translator->load(QStringLiteral(":/tenvalo/i18n/qtbase_tr.qm"))) QCoreApplication::installTranslator(translator);
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    AppTheme::apply(*app);
    answerEnterOnFocusedButtons(*app);
  }
}
