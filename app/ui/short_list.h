// What the short record lists (customer groups, surveys, message templates, the list frame's pages)
// share besides their tiles (ui/tile_rows) and their saves (ui/list_save_step): the deletion after
// its question, followed by a fresh load of the list.
#pragma once

#include "core/json.h"
#include "ui/confirm_dialog.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace ShortList {

// The question of a deletion: its title, its text, the button that keeps the record and the one
// that deletes it.
struct Question {
  QString title;
  QString text;
  QString cancel = ConfirmTexts::cancel;
  QString verb = QStringLiteral("Sil");
};

// One deletion at a time: nothing while `busy`, which is set from the question until the reload
// after it. Only the verb sends the deletion; a refusal shows in a snack bar over the page and the
// list is not loaded again.
QCoro::Task<void> deleteThenReload(QWidget* page, bool& busy, Question question,
                                   std::function<QCoro::Task<Json>()> send, std::function<QCoro::Task<void>()> reload);

}  // namespace ShortList
