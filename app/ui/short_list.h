// What the short record lists (customer groups, surveys, message templates, the list frame's pages)
// share besides their tiles (ui/tile_rows): the deletion after its question and the page-side save
// of a form that has closed, each followed by a fresh load of the list.
#pragma once

#include "core/json.h"
#include "core/action_key.h"
#include "ui/confirm_dialog.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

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

// The page-side save of a form that has closed with its save button.
struct Save {
  std::optional<Json> body;  // absent when the form's check failed
  QString refused;           // shown then in a snack bar; nothing is sent
  std::function<QCoro::Task<Json>(const Json& body)> send;
  std::function<QCoro::Task<void>()> reload;
  ActionKey* key = nullptr;  // the key send gives a create, to follow the outcome
};
// Sends the body; `busy` is set from the sending until the reload after it, so that the page opens
// no further form meanwhile. A refusal shows in a snack bar over the page and the list is not loaded
// again.
QCoro::Task<void> saveThenReload(QWidget* page, bool& busy, Save save);

}  // namespace ShortList
