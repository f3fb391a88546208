// The request of the save a FormSave began: PUT to its path, or POST to it with the create's key.
#pragma once

#include "core/form_save.h"
#include "core/json.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

inline QCoro::Task<Json> sendFormSave(ApiClient& client, const FormSave& save, const Json& body) {
  const QString& path = save.savePath();
  return save.isEdit() ? client.put(path, body) : client.post(path, body, save.requestKey());
}
