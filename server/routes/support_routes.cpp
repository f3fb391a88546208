// The business's support requests and the contact channels it is shown.
#include "http/router.h"
#include "routes/routes.h"
#include "store/records.h"
#include "store/schema.h"

namespace tenvalo::server {

namespace {

// What refusals call the members of this area's bodies.
const FieldLabels supportFields = {
    {"subject", "Konu"},
    {"message", "Mesaj"},
    {"status", "Durum"},
};

// Both limits are compared with QString::size() after trimming, so they count UTF-16 units: a
// subject of exactly 200 passes, 201 is refused, and an emoji outside the basic plane uses up two.
constexpr qsizetype longestTicketSubject = 200;
constexpr qsizetype longestTicketMessage = 10000;

const QString ticketMissing = QStringLiteral("Destek talebi bulunamadı.");
const QString ticketClosed = QStringLiteral("closed");
// Where the support team answers by e-mail; the client shows it under the requests.
const char* const supportEmail = "destek@tenvalo.local";

// Any status other than closed or answered, including the 'open' a new request is stored with,
// falls through to the label Açık.
QString ticketStatusLabel(const QString& status) {
  if (status == QLatin1String("closed")) return QStringLiteral("Kapalı");
  if (status == QLatin1String("answered")) return QStringLiteral("Yanıtlandı");
  return QStringLiteral("Açık");
}

// Reads columns by position, so the indexes 0 to 4 must follow the column order in ticketSelect.
// The caller has to move the row onto a record with next() first.
ordered_json ticketJson(const Rows& row) {
  const QString status = row.value(3).toString();
  return {{"id", row.value(0).toLongLong()},
          {"subject", utf8(row.value(1).toString())},
          {"message", utf8(row.value(2).toString())},
          {"status", utf8(status)},
          {"status_label", utf8(ticketStatusLabel(status))},
          {"created_at", utf8(row.value(4).toString())}};
}

// Ends inside its WHERE clause so that callers can append either another AND condition or an ORDER
// BY. They run it through a FirmScope and pass no value for :firm_id themselves.
const QString ticketSelect =
    QStringLiteral("SELECT id, subject, message, status, created_at FROM support_tickets WHERE firm_id = :firm_id");

// Channels in their order, the requests newest first.
Reply supportPage(Request& req) {
  const FirmScope scope = req.scope();
  Rows channels = scope.query(QStringLiteral("SELECT code, title, subtitle, url FROM support_channels"
                                             " WHERE firm_id = :firm_id ORDER BY sort_order, id"));
  // Requests created at the same moment fall back to the higher id first, which keeps the order
  // stable.
  Rows tickets = scope.query(ticketSelect + QStringLiteral(" ORDER BY created_at DESC, id DESC"));
  // Starting from an explicit array makes a firm without requests get [] instead of null.
  ordered_json list = ordered_json::array();
  while (tickets.next()) list.push_back(ticketJson(tickets));
  return ok({{"channels", rowsJson(channels)}, {"tickets", std::move(list)}, {"email", supportEmail}});
}

// Checks the trimmed texts, stores the request as open, then reads the row back so that the reply
// has the same shape as an entry of the list.
Reply createTicket(Request& req) {
  const FirmScope scope = req.scope();
  const Body body = req.body(supportFields);
  const QString subject = body.textOr("subject").trimmed();
  const QString message = body.textOr("message").trimmed();
  if (subject.isEmpty() || message.isEmpty()) throw ApiError(status::invalid, QStringLiteral("Konu ve mesaj gerekli"));
  if (subject.size() > longestTicketSubject)
    throw ApiError(status::invalid, QStringLiteral("Konu en fazla %1 karakter olabilir.").arg(longestTicketSubject));
  if (message.size() > longestTicketMessage)
    throw ApiError(status::invalid, QStringLiteral("Mesaj en fazla %1 karakter olabilir.").arg(longestTicketMessage));
  // Declared outside the lambda because the read and the reply after the transaction need the new
  // id.
  qint64 id = 0;
  req.db().transaction([&] {
    // This insert goes through the database and not the scope, so the firm is bound by hand.
    id = req.db().insert(QStringLiteral("INSERT INTO support_tickets (firm_id, subject, message, status)"
                                        " VALUES (:firm, :subject, :message, 'open')"),
                         {{":firm", scope.firmId()}, {":subject", subject}, {":message", message}});
  });
  // The row is read again because created_at is filled in by the table's default and is not known
  // here.
  Rows row = scope.query(ticketSelect + QStringLiteral(" AND id = :id"), {{":id", id}});
  row.next();
  return ok({{"id", id}, {"ticket", ticketJson(row)}}, QStringLiteral("Destek talebi oluşturuldu"));
}

// A request can only be closed from here; the support team answers it.
Reply updateTicket(Request& req) {
  const FirmScope scope = req.scope();
  const qint64 id = req.id();
  // Ownership is checked before the body is read, so an id the firm does not own is answered as
  // not found whatever status was sent.
  if (!scope.owns(QStringLiteral("support_tickets"), id)) throw ApiError(status::notFound, ticketMissing);
  const QString wanted = req.body(supportFields).textOr("status").trimmed();
  // The comparison is case-sensitive after trimming: " closed " is accepted, "Closed" and
  // "answered" are refused.
  if (wanted != ticketClosed) throw ApiError(status::invalid, QStringLiteral("Talep yalnızca kapatılabilir."));
  req.db().transaction([&] {
    // Zero affected rows means the request went away after the ownership check. Closing one that
    // is already closed still matches its row, so repeating the call succeeds.
    if (scope
            .query(QStringLiteral("UPDATE support_tickets SET status = :status WHERE id = :id AND firm_id = :firm_id"),
                   {{":status", wanted}, {":id", id}})
            .numRowsAffected() == 0)
      throw ApiError(status::notFound, ticketMissing);
  });
  Rows row = scope.query(ticketSelect + QStringLiteral(" AND id = :id"), {{":id", id}});
  row.next();
  return ok({{"ticket", ticketJson(row)}}, QStringLiteral("Destek talebi kapatıldı"));
}

}  // namespace

void registerSupportRoutes(Router& router) {
  router.get(QStringLiteral("/api/support"), supportPage);
  router.post(QStringLiteral("/api/support"), createTicket);
  // The <id> segment is the ticket's id, which updateTicket takes from req.id().
  router.put(QStringLiteral("/api/support/<id>"), updateTicket);
}

// Each statement is a separate entry, and the index must come after the table it covers. It leads
// with firm_id and continues with created_at, matching the filter and main sort of the request
// list. Since created_at is text, newest first holds only while TENVALO_LOCAL_NOW yields a format
// that sorts by time.
QStringList supportTables() {
  return {
      QStringLiteral("CREATE TABLE support_tickets ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " subject TEXT NOT NULL,"
                     " message TEXT NOT NULL,"
                     " status TEXT NOT NULL DEFAULT 'open',"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral("CREATE INDEX support_tickets_firm ON support_tickets(firm_id, created_at)"),
      QStringLiteral("CREATE TABLE support_channels ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " sort_order INTEGER NOT NULL DEFAULT 0,"
                     " code TEXT NOT NULL,"
                     " title TEXT NOT NULL,"
                     " subtitle TEXT NOT NULL DEFAULT '',"
                     " url TEXT NOT NULL DEFAULT '')"),
  };
}

}  // namespace tenvalo::server
