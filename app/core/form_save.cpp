/*
 * Moves a form's save between idle and running, keeping its address, error and request key in step
 * from begin to failSave or endSave.
 */
#include "core/form_save.h"

#include "core/list_page.h"

FormSave::FormSave(const QString& basePath, const std::optional<Json>& record)
    : path_(record ? ListRecord::updatePath(basePath, *record) : basePath), edit_(record.has_value()) {}

void FormSave::failSave(QString message, std::optional<int> status) {
  saving_ = false;
  error_ = std::move(message);
  key_.failed(status);
}

std::nullopt_t FormSave::refuse(QString message) {
  error_ = std::move(message);
  return std::nullopt;
}

Json FormSave::begin(Json body) {
  // Must come before start, which takes the body away. An edit clears the key left by an earlier
  // POST.
  requestKey_ = edit_ ? QByteArray() : key_.forRequest(path_, body);
  return start(std::move(body));
}

std::optional<Json> FormSave::begin(SaveMethod method, const QString& path, Json body) {
  // Tested before the address changes, so a running save keeps its own.
  if (saving_) return std::nullopt;
  path_ = path;
  edit_ = method != SaveMethod::post;
  return begin(std::move(body));
}

Json FormSave::beginPost(const QString& path, Json body) {
  requestKey_ = key_.forRequest(path, body);
  return start(std::move(body));
}

Json FormSave::start(Json body) {
  saving_ = true;
  error_.reset();
  return body;
}

void FormSave::endSave() {
  saving_ = false;
  key_.succeeded();
}
