/*
 * Shows one account section in a card under a back button. The page in the context picks the
 * section once, at construction, and the matching widget is built with the card as its parent;
 * showing another section takes a new screen.
 */
#include "views/session/account_menu_screen.h"

#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "views/session/account_sections.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QWidget* sectionFor(AccountSection section, AuthService& auth, QWidget* card) {
  switch (section) {
    case AccountSection::account: return new AccountForm(auth, card);
    case AccountSection::notes: return new NotesPanel(auth, card);
    case AccountSection::changeFirm: return new ChangeFirm(auth, card);
    case AccountSection::changePassword: return new ChangePasswordForm(auth, card);
    case AccountSection::social: return new SocialInfo(card);
  }
  // Keeps the result non-null for a value without a case, since the caller puts it straight into a
  // layout.
  return new QWidget(card);
}

AccountSection sectionOf(PanelPage page) {
  switch (page) {
    case PanelPage::notes: return AccountSection::notes;
    case PanelPage::changeFirm: return AccountSection::changeFirm;
    case PanelPage::changePassword: return AccountSection::changePassword;
    case PanelPage::social: return AccountSection::social;
    // Every page not named above opens the account form.
    default: return AccountSection::account;
  }
}

}  // namespace

AccountMenuScreen::AccountMenuScreen(const PageContext& context, QWidget* parent)
    : QWidget(parent), section_(sectionOf(context.page)) {
  using namespace AppTheme;
  setObjectName(QStringLiteral("accountMenuScreen"));
  setProperty("role", QStringLiteral("page"));
  // A plain QWidget subclass needs this attribute for a style sheet to paint its background.
  setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(Space::xxl, 20, Space::xxl, Space::xxl);
  column->setSpacing(Space::lg);

  back_ = ::backButton(this);
  // The callback is copied because the context is only a reference and may be gone by the time of
  // a click. If it is empty, the button does nothing.
  connect(back_, &QPushButton::clicked, this, [onBack = context.back] {
    if (onBack) onBack();
  });
  column->addWidget(back_, 0, Qt::AlignLeft);

  QFrame* card = makeCard(this);
  auto* inside = new QVBoxLayout(card);
  inside->setContentsMargins(1, 1, 1, 1);
  sectionView_ = sectionFor(section_, context.auth, card);
  inside->addWidget(sectionView_);
  column->addWidget(card, 1);
}
