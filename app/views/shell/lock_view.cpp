/*
 * Lays out a password card in the middle of the window and turns clicks and the return key into
 * signals. The view checks nothing itself: unlockRequested carries no password, so its receiver
 * reads password() and answers through setError() and setChecking().
 */
#include "views/shell/lock_view.h"

#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/label.h"
#include "ui/text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
constexpr int kLockCardWidth = 360;
constexpr int kPadlockSize = 56;
}  // namespace

LockView::LockView(QWidget* parent) : QWidget(parent) {
  using namespace AppTheme;
  const Palette& c = light();
  setObjectName(QStringLiteral("lockView"));
  setProperty("role", QStringLiteral("surface"));
  setProperty("tone", QStringLiteral("primaryStrong"));
  setAttribute(Qt::WA_StyledBackground);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(Space::xxl, Space::xxl, Space::xxl, Space::xxl);

  QFrame* card = makeCard();
  card->setMaximumWidth(kLockCardWidth);
  // Maximum keeps the card at the height its content asks for, so the stretches above and below
  // can centre it.
  card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(Space::xxxl, Space::xxxl, Space::xxxl, Space::xxl);
  column->setSpacing(Space::lg);

  auto* padlock = new QLabel;
  padlock->setPixmap(iconPixmap(QStringLiteral("lock"), c.primary, kPadlockSize, 2.0));
  padlock->setAlignment(Qt::AlignCenter);
  column->addWidget(padlock);
  auto* title = plainLabel(QStringLiteral("Ekran Kilitli"));
  title->setAlignment(Qt::AlignCenter);
  title->setFont(AppTheme::font(Type::headline, QFont::Bold));
  column->addWidget(title);
  name_ = plainLabel(QString(), nullptr, QStringLiteral("secondary"));
  name_->setObjectName(QStringLiteral("lockName"));
  name_->setAlignment(Qt::AlignCenter);
  column->addWidget(name_);
  column->addSpacing(Space::xs);

  password_ = new TextField(QStringLiteral("Şifre"));
  password_->setPasswordMode(true, false);  // the lock shows dots only
  // The return key raises the same signal as the button, so a receiver needs only one handler for
  // both.
  connect(password_, &TextField::returnPressed, this, &LockView::unlockRequested);
  column->addWidget(password_);

  unlock_ = new BusyButton(QStringLiteral("Kilidi Aç"));
  unlock_->setBusyText(QStringLiteral("Kontrol…"));
  connect(unlock_, &QPushButton::clicked, this, &LockView::unlockRequested);
  column->addWidget(unlock_);
  signOut_ = textButton(QStringLiteral("Çıkış Yap"));
  signOut_->setObjectName(QStringLiteral("lockSignOut"));
  connect(signOut_, &QPushButton::clicked, this, &LockView::signOutRequested);
  column->addWidget(signOut_, 0, Qt::AlignCenter);

  // The card takes the width it may have, up to its maximum; the rest stays around it.
  auto* middle = new QHBoxLayout;
  // With factor 0 these give way to the card until it reaches its maximum. In 400 pixels the card
  // gets 360 and the other 40 stay beside it.
  middle->addStretch(0);
  middle->addWidget(card, 1);
  middle->addStretch(0);
  outer->addStretch(1);
  // The card was made without a parent; adding the row to the view's own layout makes it a child
  // of this view, which then deletes it.
  outer->addLayout(middle);
  outer->addStretch(1);
}

QString LockView::password() const { return password_->text(); }
void LockView::clearPassword() { password_->setText({}); }
// Focus goes to the inner line edit, where the typing happens. This reason, unlike a tab, does not
// select text already there.
void LockView::focusPassword() { password_->lineEdit()->setFocus(Qt::OtherFocusReason); }
void LockView::setUserName(const QString& fullName) { name_->setText(fullName); }
void LockView::setError(const QString& error) { password_->setError(error); }
// Marks only the unlock button as busy; the password field and the sign-out button are left as
// they are.
void LockView::setChecking(bool checking) { unlock_->setBusy(checking); }
