#include "core/messaging/messaging_api.h"

#include "core/messaging/bulk_message.h"
#include "core/messaging/message_templates.h"

namespace {

QCoro::Task<MessagingApi::BulkLists> bothOf(QCoro::Task<Outcome<Json>> templates, QCoro::Task<Outcome<Json>> customers) {
  MessagingApi::BulkLists lists;
  lists.templates = co_await std::move(templates);
  lists.customers = co_await std::move(customers);
  co_return lists;
}

}  // namespace

namespace MessagingApi {

QCoro::Task<Json> templates(ApiClient& client, const QObject* owner, const Query& query) {
  return client.get(owner, kTemplatesPath, query);
}

QCoro::Task<Json> saveTemplate(ApiClient& client, const std::optional<Json>& record, const Json& body, ActionKey* key) {
  const QString path = messageTemplateSavePath(record);
  return record ? client.put(path, body) : client.post(path, body, ActionKey::of(key, path, body));
}

QCoro::Task<Json> deleteTemplate(ApiClient& client, const Json& record) {
  return client.del(MessageTemplateRecord::recordPath(record));
}

QCoro::Task<BulkLists> bulkLists(ApiClient& client, const QObject* owner) {
  // Both requests leave before either reply is awaited.
  return bothOf(outcomeOf(client.get(owner, kTemplatesPath, Query{{QStringLiteral("active"), QStringLiteral("1")}})),
                outcomeOf(client.get(owner, QStringLiteral("/customers"),
                                     Query{{QStringLiteral("status"), QStringLiteral("active")}})));
}

QCoro::Task<Json> sendBulk(ApiClient& client, const Json& body, ActionKey* key) {
  return client.post(kBulkMessagesPath, body, ActionKey::of(key, kBulkMessagesPath, body));
}

}  // namespace MessagingApi
