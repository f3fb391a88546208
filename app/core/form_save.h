// The save of a form's state, written once: the saving flag, the error shown, the path (POST to
// the list's path for a new record, PUT to the record's own) and the key that makes a create's
// retry the same request. A form state derives from it and builds its body:
//   std::optional<Json> beginSave() {
//     if (saving()) return std::nullopt;
//     if (name.trimmed().isEmpty()) return refuse(Texts::nameRequired);
//     return begin(Json{...});
//   }
// A form whose address is known only as its save begins (the selected record, a page's form of
// any record) is made without one and begins with it: begin(SaveMethod::put, path, body).
#pragma once

#include "core/action_key.h"
#include "core/json.h"
#include "core/outcome.h"

#include <QByteArray>
#include <QString>

#include <optional>

enum class SaveMethod { post, put, patch };

class FormSave {
 public:
  // `record` is the stored record of an edit, none for a new one.
  FormSave(const QString& basePath, const std::optional<Json>& record);
  // No address until a save begins with one.
  FormSave() = default;

  // Of a form made with its address; after begin(method, path, body), of the save begun.
  bool isEdit() const { return edit_; }
  const QString& savePath() const { return path_; }
  bool saving() const { return saving_; }
  const std::optional<QString>& error() const { return error_; }
  // The Idempotency-Key of the POST just begun; empty for an edit's PUT.
  const QByteArray& requestKey() const { return requestKey_; }

  // The save failed with this message and the form may save again. `status` is the reply's when
  // the server answered; without one the create may have been made, so its key is kept.
  void failSave(QString message, std::optional<int> status = std::nullopt);
  template <typename T>
  void failSave(const Outcome<T>& outcome) {
    failSave(*outcome.failure, outcome.status);
  }

  // A save to the address known only now: none while one runs; else as begin(body), a POST keyed
  // like a create (the key kept while its outcome is unknown), a PUT or PATCH without one.
  std::optional<Json> begin(SaveMethod method, const QString& path, Json body);
  // The request succeeded and the form stays open: the next send is a new action.
  void endSave();

 protected:
  // A check refused the input: the message shows and nothing is sent.
  std::nullopt_t refuse(QString message);
  // The input passed: the saving flag goes up, the error goes, and a create gets its key.
  Json begin(Json body);
  // Another POST of the form (an operation on the stored record), keyed like a create.
  Json beginPost(const QString& path, Json body);

 public:
  // A message of the form's own (a failed load) in the place of the save's.
  void setError(std::optional<QString> message) { error_ = std::move(message); }

 private:
  Json start(Json body);

  QString path_;
  bool edit_ = false;
  bool saving_ = false;
  std::optional<QString> error_;
  ActionKey key_;
  QByteArray requestKey_;
};
