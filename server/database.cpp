/*
 * Wraps one SQLite connection so that each failure surfaces as a DatabaseError. Opening it turns
 * on foreign keys and applies pending migrations before the constructor returns. The statement
 * helpers all go through exec, which prepares, binds and runs; transaction groups such calls into
 * one unit, and migrate and clearAll build on it.
 */
#include "database.h"

#include "schema.h"

#include <QSqlError>
#include <QUuid>

namespace tenvalo::server {

namespace {

[[noreturn]] void fail(const QString& what, const QSqlError& error) {
  throw DatabaseError((what + QStringLiteral(": ") + error.text()).toStdString());
}

// Identifiers cannot be bound as parameters, so embedded quotes are doubled instead: a"b becomes
// "a""b".
QString quotedIdentifier(QString name) {
  return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

}  // namespace

// Qt keeps connections in a process-wide registry by name, and reusing a name would replace the
// earlier connection; the UUID keeps instances apart.
Database::Database(const QString& path)
    : connection_(QStringLiteral("tenvalo-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
  db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
  db_.setDatabaseName(path);
  if (!db_.open()) fail(QStringLiteral("cannot open database"), db_.lastError());
  // SQLite holds this setting per connection, so it has to be made on each open.
  exec(QStringLiteral("PRAGMA foreign_keys = ON"));
  migrate();
}

Database::~Database() {
  db_.close();
  // The member's handle must be dropped before removeDatabase, which expects no remaining users of
  // the connection.
  db_ = QSqlDatabase();
  QSqlDatabase::removeDatabase(connection_);
}

QSqlQuery Database::exec(const QString& sql, const Params& params) {
  QSqlQuery query(db_);
  // Must be set before the query runs. Callers can then only step forward through the rows, not
  // back.
  query.setForwardOnly(true);
  if (!query.prepare(sql)) fail(QStringLiteral("cannot prepare statement"), query.lastError());
  for (const auto& [name, value] : params) query.bindValue(name, value);
  if (!query.exec()) fail(QStringLiteral("statement failed"), query.lastError());
  return query;
}

std::optional<QSqlQuery> Database::first(const QString& sql, const Params& params) {
  QSqlQuery query = exec(sql, params);
  if (!query.next()) return std::nullopt;
  return query;
}

qint64 Database::insert(const QString& sql, const Params& params) {
  return exec(sql, params).lastInsertId().toLongLong();
}

int Database::changes(const QString& sql, const Params& params) { return exec(sql, params).numRowsAffected(); }

// Calls cannot be nested: SQLite refuses a BEGIN inside an open transaction, which ends up as a
// DatabaseError.
void Database::transaction(const std::function<void()>& work) {
  if (!db_.transaction()) fail(QStringLiteral("cannot begin transaction"), db_.lastError());
  try {
    work();
  } catch (...) {
    db_.rollback();
    throw;
  }
  if (!db_.commit()) fail(QStringLiteral("cannot commit"), db_.lastError());
}

int Database::schemaVersion() {
  auto row = first(QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM schema_version"));
  return row ? row->value(0).toInt() : 0;
}

void Database::migrate() {
  exec(
      QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version ("
                     " version INTEGER PRIMARY KEY,"
                     " applied_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')))"));
  const int current = schemaVersion();
  for (const Migration& step : migrations()) {
    // With version 3 stored, steps 1 to 3 are skipped and 4 runs. A new step needs a higher number
    // than those already applied, or existing databases will pass it over.
    if (step.version <= current) continue;
    // The statements and the version row commit together, so a failed step leaves the database at
    // the previous version and is tried again on the next open.
    transaction([&] {
      for (const QString& statement : step.statements) exec(statement);
      exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (:v)"), {{":v", step.version}});
    });
  }
}

// Must be called outside a transaction, since SQLite ignores the foreign_keys switch inside one.
// The schema_version rows are kept so that the next open does not run the migrations again.
void Database::clearAll() {
  QStringList tables;
  QSqlQuery list =
      exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"
                          " AND name NOT LIKE 'sqlite_%' AND name <> 'schema_version'"));
  while (list.next()) tables << list.value(0).toString();
  list.finish();

  // Foreign keys are off while emptying so the order of the tables does not matter.
  exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
  try {
    transaction([&] {
      for (const QString& table : tables) exec(QStringLiteral("DELETE FROM ") + quotedIdentifier(table));
      // SQLite creates this table only once some table uses AUTOINCREMENT, so deleting from it
      // unchecked could fail.
      if (first(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'")))
        exec(QStringLiteral("DELETE FROM sqlite_sequence"));
    });
  } catch (...) {
    exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    throw;
  }
  exec(QStringLiteral("PRAGMA foreign_keys = ON"));
}

}  // namespace tenvalo::server
