/*
 * Builds each call's path, query and body and returns the client's task without awaiting it, so a
 * failure surfaces where the caller awaits.
 */
#include "core/messaging/messaging_api.h"

#include "core/async.h"

#include "core/messaging/bulk_message.h"
#include "core/messaging/message_templates.h"

namespace MessagingApi {

QCoro::Task<Json> templates(ApiClient& client, const QObject* owner, const Query& query) {
  return client.get(owner, kTemplatesPath, query);
}

QCoro::Task<Json> deleteTemplate(ApiClient& client, const Json& record) {
  return client.del(MessageTemplateRecord::recordPath(record));
}

QCoro::Task<std::pair<Json, Json>> bulkLists(ApiClient& client, const QObject* owner) {
  // Neither request waits for the other's reply, because both calls are made before bothOf takes
  // over the tasks.
  QCoro::Task<Json> templates = client.get(owner, kTemplatesPath, Query{{QStringLiteral("active"), QStringLiteral("1")}});
  QCoro::Task<Json> customers =
      client.get(owner, QStringLiteral("/customers"), Query{{QStringLiteral("status"), QStringLiteral("active")}});
  return bothOf(std::move(templates), std::move(customers));
}

QCoro::Task<Json> sendBulk(ApiClient& client, const Json& body, ActionKey* key) {
  // The path and body given to ActionKey::of must stay the ones that are posted.
  return client.post(kBulkMessagesPath, body, ActionKey::of(key, kBulkMessagesPath, body));
}

}  // namespace MessagingApi
