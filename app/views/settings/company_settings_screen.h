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
  bool isLoading() const { return loading_; }
  bool isSaving() const { return saving_; }
  SettingsForm* form() const { return form_; }
  ResultStack* content() const { return content_; }
  QLabel* titleLabel() const { return title_; }
  QPushButton* backButton() const { return back_; }

 private:
  void showLoading();
  void showFailure(const QString& text);

  AuthService& auth_;
  CompanySettingsState state_;
  bool loading_ = true;
  bool saving_ = false;
  QPushButton* back_;
  QLabel* title_;
  SettingsForm* form_;
  ResultStack* content_;
};
