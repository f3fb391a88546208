// What the customer area's short lists (groups, surveys) share besides their tiles (ui/tile_rows):
// the deletion of a record after its question.
#pragma once

#include "core/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace ShortList {

// The question of a deletion: its title, its text and the text of the button that keeps the record.
struct Question {
  QString title;
  QString text;
  QString cancel;
};
// Asks; only a "Sil" sends the deletion. A refusal shows in a snack bar over the page. True when the
// record was deleted (the page then loads again).
QCoro::Task<bool> deleteAfterQuestion(QWidget* page, Question question, std::function<QCoro::Task<Json>()> send);

}  // namespace ShortList
