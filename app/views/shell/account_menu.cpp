/*
 * Builds a popup column of entries, each wired to a callback handed in by the owner, and places it
 * under a given widget. Page entries copy go and call it with their own target; the last entry
 * takes over signOut. The menu must be created with new and shown through popUnder, because
 * closing it also deletes it.
 */
#include "views/shell/account_menu.h"

#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/card.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

constexpr int kMinWidth = 220;

}  // namespace

AccountMenu::AccountMenu(QWidget* parent, std::function<void(PanelPage)> go, std::function<void()> signOut)
    : QFrame(parent, Qt::Popup) {
  namespace Space = AppTheme::Space;
  setObjectName(QStringLiteral("accountMenu"));
  setProperty("role", QStringLiteral("menu"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(1, Space::sm, 1, Space::sm);
  column->setSpacing(0);
  // Each entry closes the menu before it acts: the action may take the menu's parent away.
  const auto add = [&](QPushButton* item, std::function<void()> action) {
    // With WA_DeleteOnClose, close() only schedules the deletion, so this lambda and the action it
    // holds are still alive for the next call.
    connect(item, &QPushButton::clicked, this, [this, action = std::move(action)] {
      close();
      action();
    });
    column->addWidget(item);
  };
  const auto page = [&](const char* icon, const QString& text, PanelPage target) {
    add(menuButton(QString::fromLatin1(icon), text), [go, target] { go(target); });
  };
  page("person_outline", QStringLiteral("Hesabım"), PanelPage::account);
  page("sticky_note_2", QStringLiteral("Notlarım"), PanelPage::notes);
  page("storefront", QStringLiteral("İşletme Değiştir"), PanelPage::changeFirm);
  page("lock_outline", QStringLiteral("Şifre Değiştir"), PanelPage::changePassword);
  page("share", QStringLiteral("Sosyal Medya"), PanelPage::social);
  QFrame* divider = makeDivider();
  column->addSpacing(Space::sm);
  column->addWidget(divider);
  column->addSpacing(Space::sm);
  page("lock_clock", QStringLiteral("Ekranı Kilitle"), PanelPage::lock);
  add(menuButton(QStringLiteral("logout"), QStringLiteral("Çıkış Yap"), true), std::move(signOut));
}

void AccountMenu::popUnder(QWidget* anchor) {
  adjustSize();
  setFixedWidth(qMax(width(), kMinWidth));
  const QPoint below = anchor->mapToGlobal(QPoint(anchor->width(), anchor->height() + AppTheme::Space::xs));
  // The width must be final here: with the anchor's right edge at 1040 and a menu 220 wide, the
  // left edge lands at 820.
  move(below.x() - width(), below.y());
  show();
}
