// The dialog-side save of a form dialog whose state (a FormSave) checks the input and builds the
// body (beginSave): POST for a new record, PUT for a stored one. A failure shows in red in the
// dialog; after success the dialog closes with true, unless it was closed meanwhile.
#pragma once

#include "core/async.h"
#include "core/json.h"
#include "core/outcome.h"
#include "services/auth_service.h"
#include "ui/form_dialog_frame.h"
#include "ui/view_guard.h"

#include <QCoro/QCoroTask>

#include <optional>

template <typename FormState>
void showSaveState(FormDialogFrame* dialog, const FormState& state) {
  dialog->setError(state.error());
  dialog->setSaving(state.saving());
}

template <typename FormState>
QCoro::Task<void> saveFromDialog(FormDialogFrame* dialog, AuthService& auth, FormState& state) {
  if (state.saving()) co_return;
  const std::optional<Json> body = state.beginSave();
  showSaveState(dialog, state);
  if (!body) co_return;
  const auto failed = [dialog, &state](const Outcome<Json>& outcome) {
    state.failSave(outcome);
    showSaveState(dialog, state);
  };
  QCoro::Task<void> sending = dialog->sendSave(auth, state, *body, failed);
  co_await awaiting(dialog, std::move(sending));
}
