// What the customer area's short lists (groups, surveys) share: the tile of a record, its title
// in bold over a grey line with its edit icon and red delete icon at the right, and the deletion
// of a record after its question.
#pragma once

#include "core/json.h"
#include "ui/record_list.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace ShortList {

// The tiles of a list: each record's title over its grey line, then the two icons. tap: what a tap
// elsewhere on a tile does.
RowLayout tiles(std::function<QString(const Json&)> title, std::function<QString(const Json&)> subtitle,
                RowAction tap = RowAction::none);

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
