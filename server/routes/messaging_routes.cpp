// Message templates and bulk messages. Nothing is really sent: a bulk message writes one row per
// reachable customer into the outbox, its text rendered for that customer.
#include "http/router.h"
#include "routes/fields.h"
#include "routes/messaging_rules.h"
#include "routes/routes.h"
#include "store/records.h"
#include "store/schema.h"

#include <QHash>
#include <QSet>

#include <limits>
#include <vector>

namespace tenvalo::server {

namespace {

// What refusals call the members of this area's bodies.
const FieldLabels messageFields = {
    {"message_type", "Mesaj türü"},
    {"title", "Başlık"},
    {"body", "Mesaj metni"},
    {"is_active", "Durum"},
    {"channel", "İleti kanalı"},
    {"template_id", "Şablon"},
    {"customer_ids", "Müşteri listesi"},
};

// Used by the read-back, update, delete and bulk paths, so a template of another firm and one that
// does not exist are refused in the same words.
const QString templateMissing = QStringLiteral("İleti şablonu bulunamadı");

// ---- templates

ordered_json templateJson(const Rows& row) {
  // Columns are read by position, so these indexes must follow the column order of templateSelect;
  // a column added in the middle there shifts the ones after it.
  const QString type = row.value(1).toString();
  return {{"id", row.value(0).toLongLong()},
          {"message_type", utf8(type)},
          {"message_type_label", utf8(messageTypeLabel(type))},
          {"title", utf8(row.value(2).toString())},
          {"body", utf8(row.value(3).toString())},
          {"is_active", row.value(4).toLongLong()}};
}

// Ends inside its WHERE clause so that callers can append further conditions and an order. The
// callers do not pass :firm_id among their parameters: the scope fills it in, which keeps each
// read inside one firm.
const QString templateSelect =
    QStringLiteral("SELECT id, message_type, title, body, is_active FROM message_templates WHERE firm_id = :firm_id");

// Create and update call this after their transaction, so the reply shows what the table holds
// rather than what was sent. A template gone by then ends in not found.
ordered_json storedTemplate(const FirmScope& scope, qint64 id) {
  Rows row = scope.query(templateSelect + QStringLiteral(" AND id = :id"), {{":id", id}});
  if (!row.next()) throw ApiError(status::notFound, templateMissing);
  return templateJson(row);
}

// In the order they were made; flags as the page sends them, 1 or 0.
Reply templateList(Request& req) {
  // A copy, so the condition added below does not reach the shared select.
  QString sql = templateSelect;
  Params params;
  // Without a state in the request, the statement and its parameters stay as they are and both
  // active and inactive templates are listed.
  if (const std::optional<bool> active = stateFilter(req)) {
    sql += QStringLiteral(" AND is_active = :active");
    params.emplace_back(QStringLiteral(":active"), *active ? 1 : 0);
  }
  // AUTOINCREMENT does not hand out an id again after a deletion, so id order is creation order.
  Rows rows = req.scope().query(sql + QStringLiteral(" ORDER BY id"), params);
  ordered_json list = ordered_json::array();
  while (rows.next()) list.push_back(templateJson(rows));
  return ok({{"templates", std::move(list)}});
}

// The three texts a template must have, trimmed and checked. The active flag is left out because
// create and update treat a missing one differently: create takes it as active, update keeps the
// stored state.
struct TemplateValues {
  QString type;
  QString title;
  QString body;
};

// Shared by create and update, so an update has to send all three texts again as well. The checks
// run in this order and only the first failure is reported.
TemplateValues readTemplate(const Body& body) {
  // Trimming comes before the empty checks, so a text of spaces alone is refused like an empty
  // one.
  TemplateValues values{body.textOr("message_type").trimmed(), body.textOr("title").trimmed(),
                        body.textOr("body").trimmed()};
  if (values.type.isEmpty()) throw ApiError(status::invalid, QStringLiteral("İleti tipi seçin"));
  // The comparison is exact: "debt" passes, "Debt" is refused. Only codes from the table can
  // therefore be stored through these routes.
  if (!knownMessageType(values.type)) throw ApiError(status::invalid, QStringLiteral("İleti tipi geçersiz."));
  if (values.title.isEmpty()) throw ApiError(status::invalid, QStringLiteral("İleti şablon başlığı gerekli"));
  if (values.body.isEmpty()) throw ApiError(status::invalid, QStringLiteral("Şablon detayı gerekli"));
  return values;
}

Reply createTemplate(Request& req) {
  const FirmScope scope = req.scope();
  const Body body = req.body(messageFields);
  const TemplateValues values = readTemplate(body);
  const bool active = body.flag("is_active", true);
  Database& db = req.db();
  // Declared outside the transaction because the reply needs the new id once the lambda has ended.
  qint64 id = 0;
  db.transaction([&] {
    id = db.insert(QStringLiteral("INSERT INTO message_templates (firm_id, message_type, title, body, is_active)"
                                  " VALUES (:firm, :type, :title, :body, :active)"),
                   {{":firm", scope.firmId()},
                    {":type", values.type},
                    {":title", values.title},
                    {":body", values.body},
                    {":active", active ? 1 : 0}});
  });
  return ok({{"id", id}, {"template", storedTemplate(scope, id)}}, QStringLiteral("İleti şablonu eklendi"));
}

// Type, title and body; the state when it is sent.
Reply updateTemplate(Request& req) {
  const FirmScope scope = req.scope();
  const qint64 id = req.id();
  // Checked before the body is read, so an id the firm does not own gives not found whatever the
  // body holds.
  if (!scope.owns(QStringLiteral("message_templates"), id)) throw ApiError(status::notFound, templateMissing);
  const Body body = req.body(messageFields);
  const TemplateValues values = readTemplate(body);
  // Only fixed text goes into the SET list; the values travel as bound parameters.
  QString sets = QStringLiteral("message_type = :type, title = :title, body = :body");
  Params bound = {{":id", id}, {":type", values.type}, {":title", values.title}, {":body", values.body}};
  // The column and its parameter are added together, since the statement and the bound names have
  // to match. Without the member neither is added and the stored state survives.
  if (body.has("is_active")) {
    sets += QStringLiteral(", is_active = :active");
    bound.emplace_back(QStringLiteral(":active"), body.flag("is_active", true) ? 1 : 0);
  }
  req.db().transaction([&] {
    // No row here means the template went away after the ownership check. SQLite counts matched
    // rows even when the values are equal, so saving an unchanged template does not end in not
    // found.
    if (scope
            .query(QStringLiteral("UPDATE message_templates SET ") + sets +
                       QStringLiteral(" WHERE id = :id AND firm_id = :firm_id"),
                   bound)
            .numRowsAffected() == 0)
      throw ApiError(status::notFound, templateMissing);
  });
  return ok({{"template", storedTemplate(scope, id)}}, QStringLiteral("İleti şablonu güncellendi"));
}

// Bulk messages sent with the template keep their text; they lose only the reference.
Reply deleteTemplate(Request& req) {
  // One statement both checks and deletes: the firm condition lets another firm's id match
  // nothing, and zero affected rows becomes the refusal.
  const qint64 id = req.id();
  if (req.scope()
          .query(QStringLiteral("DELETE FROM message_templates WHERE id = :id AND firm_id = :firm_id"), {{":id", id}})
          .numRowsAffected() == 0)
    throw ApiError(status::notFound, templateMissing);
  return ok({}, QStringLiteral("İleti şablonu silindi"));
}

// ---- bulk messages

// The ids in the order sent, each once.
std::vector<qint64> customerIds(const Body& body) {
  const auto it = body.json().find("customer_ids");
  // A missing member, null and an empty array all mean that nobody was chosen and get their own
  // message; any other value that is not an array gets the type message below.
  if (it == body.json().end() || it->is_null() || (it->is_array() && it->empty()))
    throw ApiError(status::invalid, QStringLiteral("En az bir müşteri seçin"));
  const QString refused = QStringLiteral("Müşteri listesi tam sayılardan oluşan bir liste olmalı.");
  if (!it->is_array()) throw ApiError(status::invalid, refused);
  std::vector<qint64> ids;
  QSet<qint64> seen;
  for (const ordered_json& entry : *it) {
    // The JSON library also counts unsigned numbers as integers, so 9223372036854775808 would pass
    // the first test and turn negative when read as qint64; the second test refuses it. 1.0 is a
    // floating-point number and is refused too.
    if (!entry.is_number_integer() ||
        (entry.is_number_unsigned() && entry.get<quint64>() > quint64(std::numeric_limits<qint64>::max())))
      throw ApiError(status::invalid, refused);
    const qint64 id = entry.get<qint64>();
    // The set decides, the vector keeps the order: [7, 3, 7] gives 7, 3. Without this a customer
    // listed twice would get two outbox rows.
    if (!seen.contains(id)) {
      seen.insert(id);
      ids.push_back(id);
    }
  }
  return ids;
}

// The business's customers among ids; others stay unknown.
QHash<qint64, Recipient> recipientsOf(const FirmScope& scope, const std::vector<qint64>& ids) {
  // The ids travel as one JSON text in a single bound parameter, which json_each turns back into
  // rows, so a long list does not run into SQLite's limit on bound variables.
  ordered_json list = ordered_json::array();
  for (const qint64 id : ids) list.push_back(id);
  Rows rows = scope.query(
      QStringLiteral("SELECT c.id, c.full_name, c.phone, c.email, c.is_active, c.notify_sms, c.notify_whatsapp,"
                     " c.notify_email, c.balance_kurus FROM json_each(:ids) AS chosen JOIN customers c"
                     " ON c.id = chosen.value WHERE c.firm_id = :firm_id"),
      {{":ids", QString::fromUtf8(dumpJson(list))}});
  // Keyed by id because the join promises no row order; the sender walks its own id list and looks
  // each customer up here.
  QHash<qint64, Recipient> found;
  while (rows.next()) {
    // The values follow the member order of Recipient, not the column order: is_active is column 4
    // but comes second. The leading true is "known", which holds for a row that passed the firm
    // condition.
    found.insert(rows.value(0).toLongLong(),
                 {true, rows.value(4).toInt() == 1, rows.value(1).toString(), rows.value(2).toString(),
                  rows.value(3).toString(), rows.value(5).toInt() == 1, rows.value(6).toInt() == 1,
                  rows.value(7).toInt() == 1, rows.value(8).toLongLong()});
  }
  return found;
}

// Skipped: unknown or passive customers, those without a contact on the channel and those who did
// not agree to messages on it. The text always comes from the title and body sent, never from
// the stored template.
Reply sendBulkMessage(Request& req) {
  const FirmScope scope = req.scope();
  const Body body = req.body(messageFields);
  const QString channelCode = body.textOr("channel").trimmed();
  if (channelCode.isEmpty()) throw ApiError(status::invalid, QStringLiteral("İleti kanalı seçin"));
  const std::optional<Channel> channel = channelFromCode(channelCode);
  if (!channel) throw ApiError(status::invalid, QStringLiteral("İleti kanalı geçersiz."));
  const QString title = body.textOr("title").trimmed();
  if (title.isEmpty()) throw ApiError(status::invalid, QStringLiteral("İleti başlığı gerekli"));
  const QString text = body.textOr("body").trimmed();
  if (text.isEmpty()) throw ApiError(status::invalid, QStringLiteral("İleti açıklaması gerekli"));
  const std::vector<qint64> ids = customerIds(body);
  // Optional: a message may be written without any template.
  const std::optional<qint64> templateId = body.optionalInteger("template_id");

  // Read once, because the firm's name and address fill the tags of each customer's text.
  const std::optional<QSqlRecord> firm =
      scope.first(QStringLiteral("SELECT name, address, whatsapp_connected FROM firms WHERE id = :firm_id"));
  if (!firm) throw ApiError(status::notFound, QStringLiteral("İşletme bulunamadı"));
  // Only WhatsApp depends on a connected account; the other two channels pass whatever this column
  // holds.
  if (*channel == Channel::whatsapp && firm->value(2).toInt() != 1)
    throw ApiError(status::invalid,
                   QStringLiteral("WhatsApp hesabınız bağlı değil. Göndermek için önce WhatsApp bağlantısını kurun."));

  // Text messages are recorded as queued, the other channels as sent; the reply at the end makes
  // the same distinction.
  const QString delivered = *channel == Channel::sms ? QStringLiteral("queued") : QStringLiteral("sent");
  qint64 written = 0;
  qint64 skipped = 0;
  Database& db = req.db();
  // Customers are read in the same transaction that writes their rows, so contact, consent and
  // balance belong to the state the message was made from.
  db.transaction([&] {
    // Checked under the write lock, so the template cannot go before the message refers to it.
    if (templateId && !scope.owns(QStringLiteral("message_templates"), *templateId))
      throw ApiError(status::invalid, templateMissing);
    const QHash<qint64, Recipient> recipients = recipientsOf(scope, ids);
    // Keeps title and body with their tags unrendered, and gives the id that the outbox rows refer
    // to. It is written even when every customer turns out to be skipped.
    const qint64 job = db.insert(QStringLiteral("INSERT INTO bulk_messages (firm_id, template_id, channel, title, body)"
                                                " VALUES (:firm, :template, :channel, :title, :body)"),
                                 {{":firm", scope.firmId()},
                                  {":template", nullable(templateId)},
                                  {":channel", channelCode},
                                  {":title", title},
                                  {":body", text}});
    for (const qint64 id : ids) {
      // For an id that was not found, value() returns a default Recipient whose "known" is false,
      // so the address below is empty and the customer counts as skipped.
      const Recipient recipient = recipients.value(id);
      const std::optional<QString> address = reachableAddress(recipient, *channel);
      if (!address) {
        // Each distinct id is counted once, here or as written: for [7, 3, 7] with 3 passive and 7
        // reachable, one is written and one skipped.
        ++skipped;
        continue;
      }
      // Positional: full name, firm name, firm address, balance. The first two texts have the same
      // type, so swapping them would compile and put the wrong name in the message.
      const TagValues values{recipient.fullName, firm->value(0).toString(), firm->value(1).toString(),
                             recipient.balanceKurus};
      // Title and body are rendered now and stored, so later changes to the customer or the firm
      // do not alter the row.
      db.insert(QStringLiteral("INSERT INTO message_outbox (firm_id, bulk_message_id, customer_id, channel, recipient,"
                               " title, body, status) VALUES (:firm, :job, :customer, :channel, :recipient, :title,"
                               " :body, :status)"),
                {{":firm", scope.firmId()},
                 {":job", job},
                 {":customer", id},
                 {":channel", channelCode},
                 {":recipient", *address},
                 {":title", renderTags(title, values)},
                 {":body", renderTags(text, values)},
                 {":status", delivered}});
      ++written;
    }
  });
  if (*channel == Channel::sms)
    return ok({{"queued", written}, {"skipped", skipped}}, QStringLiteral("İletiler kuyruğa alındı"));
  // The failed count is a constant, since no step here attempts a delivery that could fail.
  return ok({{"sent", written}, {"failed", 0}, {"skipped", skipped}}, QStringLiteral("İletiler gönderildi"));
}

}  // namespace

// The path says sms, but the templates behind it carry each known message type, WhatsApp ones
// included.
void registerMessagingRoutes(Router& router) {
  router.get(QStringLiteral("/api/sms-templates"), templateList);
  router.post(QStringLiteral("/api/sms-templates"), createTemplate);
  router.put(QStringLiteral("/api/sms-templates/<id>"), updateTemplate);
  router.remove(QStringLiteral("/api/sms-templates/<id>"), deleteTemplate);
  router.post(QStringLiteral("/api/bulk-messages"), sendBulkMessage);
}

// Deleting a firm removes its rows in all three tables, and deleting a customer or a bulk message
// removes the outbox rows that belong to it; deleting a template only empties template_id. SQLite
// applies these rules only on connections with foreign keys switched on. TENVALO_LOCAL_NOW is
// joined to the neighbouring literals, so it has to be a string literal itself.
QStringList messagingTables() {
  return {
      QStringLiteral("CREATE TABLE message_templates ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " message_type TEXT NOT NULL,"
                     " title TEXT NOT NULL,"
                     " body TEXT NOT NULL,"
                     " is_active INTEGER NOT NULL DEFAULT 1,"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral("CREATE INDEX message_templates_firm ON message_templates(firm_id)"),
      // A bulk message as it was sent, and one outbox row per customer it reached, its text
      // rendered for that customer. Nothing leaves the outbox: the stand-in sends nothing.
      QStringLiteral("CREATE TABLE bulk_messages ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " template_id INTEGER REFERENCES message_templates(id) ON DELETE SET NULL,"
                     " channel TEXT NOT NULL,"
                     " title TEXT NOT NULL,"
                     " body TEXT NOT NULL,"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral("CREATE INDEX bulk_messages_firm ON bulk_messages(firm_id)"),
      QStringLiteral("CREATE TABLE message_outbox ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " bulk_message_id INTEGER NOT NULL REFERENCES bulk_messages(id) ON DELETE CASCADE,"
                     " customer_id INTEGER NOT NULL REFERENCES customers(id) ON DELETE CASCADE,"
                     " channel TEXT NOT NULL,"
                     " recipient TEXT NOT NULL,"
                     " title TEXT NOT NULL,"
                     " body TEXT NOT NULL,"
                     " status TEXT NOT NULL,"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral("CREATE INDEX message_outbox_firm ON message_outbox(firm_id, id)"),
  };
}

}  // namespace tenvalo::server
