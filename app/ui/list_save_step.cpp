/*
 * Runs a save as one sequence in which each outcome is reported before the next step starts: the
 * key hears of it first, then either the failure is handled and the save stops, or the form is
 * confirmed and the list reloaded.
 */
#include "ui/list_save_step.h"

#include "core/async.h"
#include "services/api_client.h"
#include "ui/snack_bar.h"
#include "ui/view_guard.h"

#include <QWidget>

namespace {

void setBusy(bool* busy, bool value) {
  if (busy) *busy = value;
}

}  // namespace

QCoro::Task<void> runListSave(ListSaveStep step) {
  if (!step.body) {
    if (!step.refused.isEmpty()) SnackBar::show(step.page, step.refused);
    co_return;
  }
  setBusy(step.busy, true);
  const Outcome<Json> saved = co_await awaiting(step.page, outcomeOf(step.send(*step.body)));
  if (step.key) step.key->ended(saved);
  if (!saved) {
    setBusy(step.busy, false);
    if (step.save) step.save->failSave(saved);
    if (step.failed)
      step.failed(saved);
    else
      SnackBar::show(step.page, *saved.failure);
    co_return;
  }
  if (step.confirmed) step.confirmed(*saved);
  if (step.reload) co_await awaiting(step.page, step.reload());
  // Released only after the reload, and before reloaded() runs, so that callback already finds the
  // page free.
  setBusy(step.busy, false);
  if (step.save) step.save->endSave();
  if (step.reloaded) step.reloaded();
  if (!step.saved.isEmpty()) SnackBar::show(step.page, step.saved);
}

// The returned function refers to client and key, so both must outlive it; path is its own copy.
std::function<QCoro::Task<Json>(const Json& body)> keyedPost(ApiClient& client, ActionKey& key, QString path) {
  return [&client, &key, path = std::move(path)](const Json& body) {
    return client.post(path, body, key.forRequest(path, body));
  };
}
