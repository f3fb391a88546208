// The server calls of the customer groups and surveys pages (whose list frame loads and deletes
// their records itself) and of the survey editor. Reads take the page as their owner, so they end
// with it; writes run to their end.
#pragma once

#include "core/customers/survey_editor.h"
#include "core/action_key.h"
#include "core/json.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace CustomersApi {

// GET /surveys/<id> of a row: the "survey" the editor edits. A reply without one is a failure
// (outcomeOf shows "Sunucu yanıtı okunamadı").
QCoro::Task<Json> survey(ApiClient& client, const QObject* owner, const Json& row);
// POST or PUT the editor's body (SurveyFormDialogState::beginSave()).
QCoro::Task<Json> saveSurvey(ApiClient& client, const SurveyFormDialogState& editor, const Json& body);

}  // namespace CustomersApi
