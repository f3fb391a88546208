/*
 * Fetches one survey for the editor and sends the edited one back. survey() wraps the client's
 * task in surveyOf(), which unwraps the reply.
 */
#include "core/customers/customers_api.h"

#include "core/customers/customer_groups.h"
#include "core/customers/surveys.h"

#include <stdexcept>

namespace {

// Taking the task by value keeps it alive in the coroutine frame while the reply is awaited.
QCoro::Task<Json> surveyOf(QCoro::Task<Json> detail) {
  const Json reply = co_await std::move(detail);
  std::optional<Json> survey = surveyOfDetail(reply);
  if (!survey) throw std::runtime_error("survey reply without a survey");
  co_return std::move(*survey);
}

}  // namespace

namespace CustomersApi {

QCoro::Task<Json> survey(ApiClient& client, const QObject* owner, const Json& row) {
  return surveyOf(client.get(owner, SurveyRecord::detailPath(row)));
}

QCoro::Task<Json> saveSurvey(ApiClient& client, const SurveyFormDialogState& editor, const Json& body) {
  const QString& path = editor.savePath();
  // Only the POST that creates a survey carries the request key.
  return editor.isEdit() ? client.put(path, body) : client.post(path, body, editor.requestKey());
}

}  // namespace CustomersApi
