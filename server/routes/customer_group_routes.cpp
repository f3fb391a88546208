// Customer groups: named groups of a business, active or passive.
#include "http/router.h"
#include "routes/routes.h"
#include "store/records.h"
#include "store/schema.h"

namespace tenvalo::server {

namespace {

// What refusals call the members of this area's bodies.
const FieldLabels groupFields = {
    {"name", "Grup adı"},
    {"is_active", "Durum"},
};

// Shared by ownedGroup and deleteGroup, so an unknown id gets the same answer on update and on
// deletion.
const QString groupMissing = QStringLiteral("Müşteri grubu bulunamadı");

// Flags go out as true or false, as the groups page sends them.
const QString groupColumns = QStringLiteral("id, name, is_active AS is_active_flag");

// Trims before the test, so a name of spaces alone is refused like a missing one, and the trimmed
// form is what gets stored.
QString requiredName(const Body& body) {
  const QString name = body.textOr("name").trimmed();
  if (name.isEmpty()) throw ApiError(status::invalid, QStringLiteral("Grup adı gerekli"));
  return name;
}

// Turns the id in the path into one the firm is known to own, or stops the request with not found.
// A group of another firm is refused with the same words as one that doesn't exist.
qint64 ownedGroup(Request& req, const FirmScope& scope) {
  const qint64 id = req.id();
  if (!scope.owns(QStringLiteral("customer_groups"), id)) throw ApiError(status::notFound, groupMissing);
  return id;
}

// Reads the group back after a write, so the reply shows what the database holds and not what the
// body said.
ordered_json groupJson(const FirmScope& scope, qint64 id) {
  return rowJson(scope.first(QStringLiteral("SELECT ") + groupColumns +
                                 QStringLiteral(" FROM customer_groups WHERE id = :id AND firm_id = :firm_id"),
                             {{":id", id}}));
}

// In the order they were made.
Reply groupList(Request& req) {
  Rows rows = req.scope().query(QStringLiteral("SELECT ") + groupColumns +
                                QStringLiteral(" FROM customer_groups WHERE firm_id = :firm_id ORDER BY id"));
  return ok({{"groups", rowsJson(rows)}});
}

Reply createGroup(Request& req) {
  const FirmScope scope = req.scope();
  const Body body = req.body(groupFields);
  const QString name = requiredName(body);
  // A body without the key makes an active group, which agrees with the column's default of 1.
  const bool active = body.flag("is_active", true);
  Database& db = req.db();
  qint64 id = 0;
  db.transaction([&] {
    // The insert goes through db and not through the scope, so the firm is bound by hand as :firm.
    // The id is declared outside the lambda because the reply needs it afterwards.
    id = db.insert(
        QStringLiteral("INSERT INTO customer_groups (firm_id, name, is_active) VALUES (:firm, :name, :active)"),
        {{":firm", scope.firmId()}, {":name", name}, {":active", active ? 1 : 0}});
  });
  return ok({{"id", id}, {"group", groupJson(scope, id)}}, QStringLiteral("Müşteri grubu eklendi"));
}

// The name, and the state when it is sent.
Reply updateGroup(Request& req) {
  const FirmScope scope = req.scope();
  // Ownership is settled before the body is read: an unknown group answers not found even when the
  // body is bad too.
  const qint64 id = ownedGroup(req, scope);
  const Body body = req.body(groupFields);
  const QString name = requiredName(body);
  // The name is required on update as well, so the SET list starts with one entry and can't be
  // empty.
  QString sets = QStringLiteral("name = :name");
  Params values = {{":id", id}, {":name", name}};
  if (body.has("is_active")) {
    sets += QStringLiteral(", is_active = :active");
    // Bound only together with the text that names it; the placeholder and its value have to
    // appear or stay out as a pair.
    values.emplace_back(QStringLiteral(":active"), body.flag("is_active", true) ? 1 : 0);
  }
  req.db().transaction([&] {
    scope.query(
        QStringLiteral("UPDATE customer_groups SET ") + sets + QStringLiteral(" WHERE id = :id AND firm_id = :firm_id"),
        values);
  });
  return ok({{"group", groupJson(scope, id)}}, QStringLiteral("Müşteri grubu güncellendi"));
}

// The group is gone: a second deletion finds nothing.
Reply deleteGroup(Request& req) {
  const qint64 id = req.id();
  // One statement both checks and deletes: the count of affected rows tells whether the firm had
  // such a group, with no separate lookup beforehand.
  if (req.scope()
          .query(QStringLiteral("DELETE FROM customer_groups WHERE id = :id AND firm_id = :firm_id"), {{":id", id}})
          .numRowsAffected() == 0)
    throw ApiError(status::notFound, groupMissing);
  return ok({}, QStringLiteral("Müşteri grubu silindi"));
}

}  // namespace

void registerCustomerGroupRoutes(Router& router) {
  router.get(QStringLiteral("/api/customer-groups"), groupList);
  router.post(QStringLiteral("/api/customer-groups"), createGroup);
  router.put(QStringLiteral("/api/customer-groups/<id>"), updateGroup);
  router.remove(QStringLiteral("/api/customer-groups/<id>"), deleteGroup);
}

// The table comes before its index, which needs it to exist. The index serves the list, which
// filters by firm.
QStringList customerGroupTables() {
  return {
      QStringLiteral("CREATE TABLE customer_groups ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " name TEXT NOT NULL,"
                     " is_active INTEGER NOT NULL DEFAULT 1,"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral("CREATE INDEX customer_groups_firm ON customer_groups(firm_id)"),
  };
}

}  // namespace tenvalo::server
