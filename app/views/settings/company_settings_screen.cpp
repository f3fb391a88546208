#include "views/settings/company_settings_screen.h"

#include "core/async.h"
#include "core/outcome.h"
#include "services/api_exception.h"
#include "services/auth_service.h"
#include "ui/page_scaffold.h"
#include "ui/result_stack.h"
#include "ui/settings_form.h"
#include "ui/snack_bar.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kSettingsPath = QStringLiteral("/company-settings");
}

CompanySettingsScreen::CompanySettingsScreen(const PageContext& context, QWidget* parent)
    : QWidget(parent), auth_(context.auth) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* scaffold = new PageScaffold(CompanySettingsTexts::title, this);
  layout->addWidget(scaffold);
  back_ = scaffold->addBackButton(context.back);
  title_ = scaffold->titleLabel();

  form_ = new SettingsForm(state_);
  form_->setObjectName(QStringLiteral("settingsForm"));
  connect(form_, &SettingsForm::saveRequested, this, [this] { startDetached(save()); });
  connect(form_, &SettingsForm::notice, this, [this](const QString& text) { SnackBar::show(this, text); });
  content_ = new ResultStack(form_, QString(), ResultStack::EmptyLook::note);
  scaffold->setContent(content_);

  showLoading();
  startDetached(load());
}

void CompanySettingsScreen::showLoading() {
  loading_ = true;
  title_->hide();
  content_->showState(ResultState::progress);
}

void CompanySettingsScreen::showFailure(const QString& text) {
  loading_ = false;
  title_->hide();
  content_->showState(ResultState::error, text);
}

QCoro::Task<void> CompanySettingsScreen::load() {
  showLoading();
  const Outcome<Json> reply = co_await guarded(this, outcomeOf(auth_.client().get(this, kSettingsPath)));
  if (!reply) co_return showFailure(*reply.failure);
  // A "settings" that is no object cannot be shown or saved back.
  if (!state_.applyReply(*reply)) co_return showFailure(ApiTexts::unreadable);
  form_->rebuild();
  loading_ = false;
  title_->show();
  content_->showState(ResultState::content);
}

QCoro::Task<void> CompanySettingsScreen::save() {
  if (saving_ || loading_) co_return;
  const CompanySettingsState::Save begun = state_.beginSave();
  if (!begun.body) {
    SnackBar::show(this, begun.refusal);
    co_return;
  }
  saving_ = true;
  form_->setSaving(true);
  const Outcome<Json> reply = co_await guarded(this, outcomeOf(auth_.client().put(kSettingsPath, *begun.body)));
  if (reply) {
    SnackBar::show(this, CompanySettingsTexts::saved);
    co_await guarded(this, load());
  } else {
    SnackBar::show(this, *reply.failure);
  }
  saving_ = false;
  form_->setSaving(false);
}
