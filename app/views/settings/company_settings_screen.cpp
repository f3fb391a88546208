/*
 * Fetches the settings from one path, shows them in a form and puts them back to the same path.
 * The constructor starts load(), which has state_ read the reply and the form rebuild itself;
 * save() takes its body from state_ and passes load() on as the reload step. The order of the work
 * lies in runListLoad() and runListSave(), which call back into this class, while refresh()
 * derives the visible page from state_.
 */
#include "views/settings/company_settings_screen.h"

#include "core/async.h"
#include "services/auth_service.h"
#include "ui/list_load_step.h"
#include "ui/list_save_step.h"
#include "ui/page_scaffold.h"
#include "ui/result_stack.h"
#include "ui/snack_bar.h"
#include "ui/view_guard.h"
#include "views/settings/settings_form.h"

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

  refresh();
  startDetached(load());
}

void CompanySettingsScreen::refresh() {
  const ResultState result = state_.result();
  // The title shows only beside real content, so it is hidden during progress and on an error.
  title_->setVisible(result == ResultState::content);
  content_->showState(result, state_.error().value_or(QString()));
}

QCoro::Task<void> CompanySettingsScreen::load() {
  // The settings themselves stay in state_; the loaded bool carries nothing for the form, which is
  // why lend ignores its argument and just rebuilds.
  return runListLoad<bool>({.page = this,
                            .load = state_.load(),
                            .result = content_,
                            .fetch = [this](QObject* owner) { return auth_.client().get(owner, kSettingsPath); },
                            .read = [this](Json reply) { return state_.read(reply); },
                            .lend = [this](std::shared_ptr<const bool>) { form_->rebuild(); },
                            .refreshed = [this] { refresh(); },
                            .shown = [this] { return state_.result(); }});
}

QCoro::Task<void> CompanySettingsScreen::save() {
  if (!state_.maySave()) co_return;
  // Checked before beginSave(), so an entry the form can't read ends the attempt before a save has
  // begun.
  if (const std::optional<QString> refusal = form_->refuseUnreadable()) {
    SnackBar::show(this, *refusal);
    co_return;
  }
  CompanySettingsState::Save begun = state_.beginSave();
  // Has to be tested before the body is moved out below. Without a body the form isn't locked, and
  // the refusal is passed on instead.
  if (begun.body) form_->setSaving(true);
  // The page says the settings were taken before it loads them again.
  QCoro::Task<void> saving = runListSave(
      {.page = this,
       .body = std::move(begun.body),
       .refused = begun.refusal,
       .send = [this](const Json& body) { return auth_.client().put(kSettingsPath, body); },
       .reload = [this] { return load(); },
       .busy = &state_.saving,
       .confirmed = [this](const Json&) { SnackBar::show(this, CompanySettingsTexts::saved); }});
  co_await awaiting(this, std::move(saving));
  // Also reached when no body was sent; the form was then never locked and this call changes
  // nothing that matters.
  form_->setSaving(false);
}
