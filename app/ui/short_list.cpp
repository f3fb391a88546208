/*
 * Runs a deletion as one coroutine, from question through request to reload, giving up the busy
 * flag on each way out.
 */
#include "ui/short_list.h"

#include "core/async.h"
#include "core/outcome.h"
#include "ui/snack_bar.h"
#include "ui/view_guard.h"

#include <QWidget>

namespace ShortList {

// busy is the caller's own variable, written after the waits, so it must outlive the coroutine.
QCoro::Task<void> deleteThenReload(QWidget* page, bool& busy, Question question,
                                   std::function<QCoro::Task<Json>()> send, std::function<QCoro::Task<void>()> reload) {
  if (busy) co_return;
  busy = true;
  const bool confirmed =
      co_await awaiting(page, confirmAction(page, question.title, question.text, question.verb, question.cancel));
  if (!confirmed) {
    busy = false;
    co_return;
  }
  const Outcome<Json> deleted = co_await awaiting(page, outcomeOf(send()));
  if (!deleted) {
    busy = false;
    SnackBar::show(page, *deleted.failure);
    co_return;
  }
  co_await awaiting(page, reload());
  busy = false;
}

}  // namespace ShortList
