/*
 * Shows the sign-in form, with a brand panel beside it when the window is wide enough. Return in
 * the password field and the button both go to submit(), which raises the busy flag and starts
 * signIn(); that coroutine lowers the flag and shows a message if the sign-in did not succeed. On
 * success it only returns and leaves changing the screen to others. The password reset runs in a
 * dialog of its own, with one open at a time.
 */
#include "views/session/login_screen.h"

#include "core/async.h"
#include "core/outcome.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/label.h"
#include "ui/snack_bar.h"
#include "ui/text_field.h"
#include "ui/view_guard.h"
#include "views/session/password_reset_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

const QString kProductName = QStringLiteral("Tenvalo");
const QString kTagline =
    QStringLiteral("Windows ve mobil için ortak işletme paneli.\nRandevu, adisyon, stok ve personel tek yerde.");
// An upper limit, not a fixed width: in a narrow window the card shrinks with it.
constexpr int kSignInCardWidth = 400;
// Narrow enough that the tagline keeps its two lines in half of a 901-pixel window.
constexpr int kBrandSideMargin = 40;
constexpr int kBrandTopMargin = 48;

// The left half of a wide window: dark blue at the top left into primary blue at the bottom right.
class BrandPanel : public QWidget {
 public:
  explicit BrandPanel(QWidget* parent) : QWidget(parent) {
    using namespace AppTheme;
    setObjectName(QStringLiteral("brandPanel"));
    auto* layout = new QVBoxLayout(this);
    // Half of a 901-pixel window is about 450, and two side margins of 40 leave about 370 for the
    // tagline. A longer line or a larger font has to fit into that, because the label does not
    // wrap.
    layout->setContentsMargins(kBrandSideMargin, kBrandTopMargin, kBrandSideMargin, kBrandTopMargin);
    layout->setSpacing(14);
    layout->addStretch(1);
    auto* name = plainLabel(kProductName, this, QStringLiteral("onPrimary"));
    name->setFont(AppTheme::font(Type::display, QFont::ExtraBold));
    layout->addWidget(name);
    // Its own two lines, never wrapped further.
    auto* tagline = plainLabel(kTagline, this, QStringLiteral("onPrimaryMuted"));
    tagline->setObjectName(QStringLiteral("tagline"));
    tagline->setFont(AppTheme::font(Type::lead));
    layout->addWidget(tagline);
    layout->addStretch(1);
  }

 protected:
  // The gradient is made from the current rect on each paint, so it stretches with the panel. The
  // labels are child widgets and are painted over it.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, AppTheme::light().primaryStrong);
    gradient.setColorAt(1, AppTheme::light().primary);
    p.fillRect(rect(), gradient);
  }
};

// A small primary-blue rounded square with a white leaf.
QLabel* makeLogo(QWidget* parent) {
  constexpr int side = 40;
  // The pixmap has twice the pixels, 80 by 80, and a ratio of 2, so the painter still works in
  // units of 40 and the logo stays sharp on dense screens. The icon of 24 starts at (40 - 24) / 2
  // = 8 from the left and the top.
  QPixmap pm(side * 2, side * 2);
  pm.setDevicePixelRatio(2);
  pm.fill(Qt::transparent);
  {
    // The inner block ends the painter before the pixmap is given to the label; a pixmap should
    // not be copied while it is still being painted on.
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::light().primary);
    p.drawRoundedRect(QRectF(0, 0, side, side), 10, 10);
    const int icon = 24;
    p.drawPixmap((side - icon) / 2, (side - icon) / 2,
                 AppTheme::iconPixmap(QStringLiteral("eco"), AppTheme::light().onPrimary, icon, 2));
  }
  auto* logo = new QLabel(parent);
  logo->setObjectName(QStringLiteral("logo"));
  logo->setPixmap(pm);
  logo->setFixedSize(side, side);
  return logo;
}

}  // namespace

LoginScreen::LoginScreen(AuthService& auth, QWidget* parent) : QWidget(parent), auth_(auth) {
  setProperty("role", QStringLiteral("page"));
  setAttribute(Qt::WA_StyledBackground);
  auto* halves = new QHBoxLayout(this);
  halves->setContentsMargins(0, 0, 0, 0);
  halves->setSpacing(0);

  // Both halves have stretch 1 and share the width equally. A hidden widget takes no part in the
  // layout, so without the brand panel the form side gets the whole window.
  brand_ = new BrandPanel(this);
  halves->addWidget(brand_, 1);

  auto* formSide = new QWidget(this);
  halves->addWidget(formSide, 1);
  auto* centre = new QVBoxLayout(formSide);
  centre->setContentsMargins(24, 24, 24, 24);
  centre->addStretch(1);
  auto* row = new QHBoxLayout;
  centre->addLayout(row);
  centre->addStretch(1);

  QFrame* card = makeCard(formSide);
  card->setMaximumWidth(kSignInCardWidth);
  // Across, the card may grow up to its cap. Upwards, Maximum holds it at the height its content
  // asks for, so the stretches above and below take the rest and keep it centred.
  card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
  // The card grows first, up to its cap; what is left is shared by both sides.
  row->addStretch(1);
  // With 700 pixels in the row the factor would give the card about 698; the cap stops it at 400
  // and each side gets 150.
  row->addWidget(card, 1000);
  row->addStretch(1);

  auto* form = new QVBoxLayout(card);
  form->setContentsMargins(28, 28, 28, 24);
  form->setSpacing(0);

  auto* logoRow = new QHBoxLayout;
  logoRow->setSpacing(12);
  logoRow->addWidget(makeLogo(card));
  auto* name = plainLabel(kProductName, card);
  name->setFont(AppTheme::font(AppTheme::Type::headline, QFont::Bold));
  logoRow->addWidget(name);
  logoRow->addStretch(1);
  form->addLayout(logoRow);
  form->addSpacing(14);

  auto* subtitle = plainLabel(QStringLiteral("İşletme paneline giriş"), card, QStringLiteral("secondary"));
  form->addWidget(subtitle);
  form->addSpacing(22);

  username_ = new TextField(QStringLiteral("Kullanıcı adı"), card);
  username_->setObjectName(QStringLiteral("usernameField"));
  form->addWidget(username_);
  form->addSpacing(14);

  password_ = new TextField(QStringLiteral("Şifre"), card);
  password_->setObjectName(QStringLiteral("passwordField"));
  password_->setPasswordMode(true);
  form->addWidget(password_);
  form->addSpacing(22);

  submit_ = new BusyButton(QStringLiteral("Giriş Yap"), card);
  submit_->setObjectName(QStringLiteral("signInButton"));
  form->addWidget(submit_);
  form->addSpacing(8);

  forgot_ = textButton(QStringLiteral("Şifremi unuttum"), card);
  forgot_->setObjectName(QStringLiteral("forgotButton"));
  form->addWidget(forgot_, 0, Qt::AlignHCenter);

  connect(username_, &TextField::returnPressed, this, [this] { password_->lineEdit()->setFocus(); });
  connect(password_, &TextField::returnPressed, this, &LoginScreen::submit);
  connect(submit_, &QPushButton::clicked, this, &LoginScreen::submit);
  connect(forgot_, &QPushButton::clicked, this, &LoginScreen::openReset);

  // Sets the panel from the width at hand, since no resize event has come yet. resizeEvent()
  // corrects it as soon as the screen gets its real size.
  brand_->setVisible(isWide(width()));
}

PasswordResetDialog* LoginScreen::resetDialog() const { return reset_; }

bool LoginScreen::obscure() const { return password_->isObscured(); }

void LoginScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The screen fills the window, so its width is the window's.
  brand_->setVisible(isWide(event->size().width()));
}

// The flag and the button are set together. The button's own busy look does not cover Return in
// the password field, which reaches submit() without it.
void LoginScreen::setBusy(bool busy) {
  busy_ = busy;
  submit_->setBusy(busy);
}

// The flag is raised here, before the coroutine starts, so a second Return already finds it. Start
// signIn() only through this method, as it lowers a flag that it does not raise itself.
void LoginScreen::submit() {
  if (busy_) return;
  setBusy(true);
  startDetached(signIn());
}

QCoro::Task<void> LoginScreen::signIn() {
  // login reports its own failures through error(); anything else is a plain failure here.
  QCoro::Task<bool> signingIn = auth_.login(username_->text(), password_->text());
  const Outcome<bool> signedIn = co_await awaiting(this, outcomeOf(std::move(signingIn)));
  // Lowered before the result is looked at, so success, refusal and failure all leave the form
  // usable.
  setBusy(false);
  // The first test asks whether login() finished at all, the second what it answered. A false
  // answer and a failure both go on to the message.
  if (signedIn && *signedIn) co_return;  // the gate replaces this screen by the shell
  // A missing message and an empty one are treated alike, and both give the general text, so the
  // snack bar is never blank.
  const QString error = auth_.error().value_or(QString());
  SnackBar::show(this, error.isEmpty() ? LoginTexts::failed : error);
}

// The link stays clickable, so a dialog that already exists is left as it is.
void LoginScreen::openReset() {
  if (reset_) return;
  reset_ = new PasswordResetDialog(auth_, this);
  // finished comes for acceptance and for rejection, so the dialog is deleted however it closes.
  // open() returns at once, which is why the deletion hangs on the signal and does not follow the
  // call.
  connect(reset_, &QDialog::finished, reset_, &QObject::deleteLater);
  reset_->open();
}
