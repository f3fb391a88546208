// The page of the user's own account matters: "Geri Dön" above one card holding one section.
#pragma once

#include "core/session/account_forms.h"
#include "ui/page_context.h"

#include <QWidget>


class AuthService;
class QPushButton;

class AccountMenuScreen : public QWidget {
  Q_OBJECT
 public:
  // The section is the one of context.page (account, notes, changeFirm, changePassword, social).
  explicit AccountMenuScreen(const PageContext& context, QWidget* parent = nullptr);

  AccountSection section() const { return section_; }
  // The section's view (a ChangePasswordForm, SocialInfo, AccountForm, NotesPanel or ChangeFirm).
  QWidget* sectionView() const { return sectionView_; }
  QPushButton* backButton() const { return back_; }

 private:
  AccountSection section_;
  QWidget* sectionView_;
  QPushButton* back_;
};
