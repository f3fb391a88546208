// The company parameters: seven tabs of rows over one settings map, loaded whole and sent back
// whole by any tab's "Kaydet".
#pragma once

#include "core/settings/company_settings.h"
#include "ui/page_context.h"

#include <QWidget>

#include <QCoro/QCoroTask>

class AuthService;
class QLabel;
class QPushButton;
class ResultStack;
class SettingsForm;

class CompanySettingsScreen : public QWidget {
  Q_OBJECT
 public:
  explicit CompanySettingsScreen(const PageContext& context, QWidget* parent = nullptr);

  QCoro::Task<void> load();
  QCoro::Task<void> save();

  const CompanySettingsState& state() const { return state_; }
  bool isLoading() const { return state_.loading(); }
  bool isSaving() const { return state_.saving; }
  SettingsForm* form() const { return form_; }
  ResultStack* content() const { return content_; }
  QLabel* titleLabel() const { return title_; }
  QPushButton* backButton() const { return back_; }

 private:
  void refresh();

  AuthService& auth_;
  CompanySettingsState state_;
  QPushButton* back_;
  QLabel* title_;
  SettingsForm* form_;
  ResultStack* content_;
};
