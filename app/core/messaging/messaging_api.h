// The server calls of the message templates and bulk messages pages. Reads take the page as their
// owner, so they end with it; writes run to their end.
#pragma once

#include "core/json.h"
#include "core/action_key.h"
#include "core/outcome.h"
#include "core/query.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

namespace MessagingApi {

// GET /sms-templates with MessageTemplatesScreenState::query().
QCoro::Task<Json> templates(ApiClient& client, const QObject* owner, const Query& query);
// DELETE /sms-templates/<id>.
QCoro::Task<Json> deleteTemplate(ApiClient& client, const Json& record);

// The bulk page's two lists, both requested at once: the replies of the active templates and of
// the active customers, or the first failure once both have ended.
QCoro::Task<std::pair<Json, Json>> bulkLists(ApiClient& client, const QObject* owner);
// POST /bulk-messages with BulkMessageScreenState::beginSend()'s body.
QCoro::Task<Json> sendBulk(ApiClient& client, const Json& body, ActionKey* key = nullptr);

}  // namespace MessagingApi
