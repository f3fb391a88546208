// One save of a form's record from its send to the list that shows it: a body the form's check
// refused is not sent; the body goes (a create with its action's key, which then follows the
// outcome); a failure shows and the list stays as it was; after success the form is confirmed (a
// dialog closes) and the list loads again. A page that went away ends the save quietly.
//   QCoro::Task<void> saving = runListSave({.page = this, .body = page.beginSave(path, record, form.body()),
//                                           .refused = Texts::nameRequired, .send = send, .reload = reload,
//                                           .save = &page.save});
#pragma once

#include "core/action_key.h"
#include "core/form_save.h"
#include "core/json.h"
#include "core/outcome.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class ApiClient;
class QWidget;

struct ListSaveStep {
  // Owns the awaits; snack bars show over it.
  QWidget* page;
  // None when the form's check refused the input; then nothing is sent.
  std::optional<Json> body;
  // Shown then in a snack bar; empty: nothing shows (the form showed it already).
  QString refused = {};
  std::function<QCoro::Task<Json>(const Json& body)> send;
  // Loads the list again after success; unset: nothing is loaded.
  std::function<QCoro::Task<void>()> reload = {};
  // The key send gave a create, to follow the outcome; null for an action that keeps none.
  ActionKey* key = nullptr;
  // Set from the sending until the reload after it, so the page sends nothing further meanwhile
  // (a save that is no form's).
  bool* busy = nullptr;
  // The form save the body was begun on: it fails with the send, or ends after the reload, so the
  // page opens no further form meanwhile; its key follows the outcome. Null: none.
  FormSave* save = nullptr;
  // A failed send; unset: its text in a snack bar over the page.
  std::function<void(const Outcome<Json>&)> failed = {};
  // The server took the save, before the reload (a dialog closes, the reply is read).
  std::function<void(const Json& reply)> confirmed = {};
  // After the reload, before `saved` shows (what the list opens on).
  std::function<void()> reloaded = {};
  // Shown in a snack bar after the reload; empty: nothing.
  QString saved = {};
};

QCoro::Task<void> runListSave(ListSaveStep step);

// The send of a create to `path` with its action's key; the step's `.key` is the same key.
std::function<QCoro::Task<Json>(const Json& body)> keyedPost(ApiClient& client, ActionKey& key, QString path);
