// The page of the user's own account matters: "Geri Dön" above one card holding one section.
#pragma once

#include "core/session/account_forms.h"

#include <QWidget>

#include <functional>

class AuthService;
class QPushButton;

class AccountMenuScreen : public QWidget {
  Q_OBJECT
 public:
  AccountMenuScreen(AuthService& auth, AccountSection section, std::function<void()> onBack,
                    QWidget* parent = nullptr);

  AccountSection section() const { return section_; }
  // The section's view (a ChangePasswordForm, SocialInfo, AccountForm, NotesPanel or ChangeFirm).
  QWidget* sectionView() const { return sectionView_; }
  QPushButton* backButton() const { return back_; }

 private:
  AccountSection section_;
  QWidget* sectionView_;
  QPushButton* back_;
};
