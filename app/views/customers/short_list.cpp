/*
 * Runs one deletion from question to result. send is a function rather than a running task, so no
 * request starts until the user has confirmed; cancelling and a refusal both give false.
 */
#include "views/customers/short_list.h"

#include "core/async.h"
#include "core/outcome.h"
#include "ui/confirm_dialog.h"
#include "ui/snack_bar.h"

#include <QWidget>

namespace ShortList {

QCoro::Task<bool> deleteAfterQuestion(QWidget* page, Question question, std::function<QCoro::Task<Json>()> send) {
  const bool confirmed = co_await guarded(page, confirmDeletion(page, question.title, question.text, question.cancel));
  if (!confirmed) co_return false;
  const Outcome<Json> deleted = co_await guarded(page, outcomeOf(send()));
  if (!deleted) SnackBar::show(page, *deleted.failure);
  co_return bool(deleted);
}

}  // namespace ShortList
