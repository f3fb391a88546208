#include "store/database.h"

#include "store/schema.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <QUuid>

#include <sqlite3.h>

namespace tenvalo::server {

namespace {

[[noreturn]] void fail(const QString& what, const QSqlError& error) {
  throw DatabaseError((what + QStringLiteral(": ") + error.text()).toStdString());
}

QString quotedIdentifier(QString name) {
  return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

}  // namespace

Rows::Rows(Kept* kept) : kept_(kept) { kept_->inUse = true; }

Rows::Rows(QSqlQuery fresh) : fresh_(std::move(fresh)) {}

Rows::Rows(Rows&& other) noexcept : kept_(std::exchange(other.kept_, nullptr)), fresh_(std::move(other.fresh_)) {
  other.fresh_.reset();
}

Rows::~Rows() {
  if (!kept_) return;
  kept_->query.finish();
  kept_->inUse = false;
}

sqlite3_stmt* Rows::statementOnFirstRow() const {
  const QSqlResult* result = query().result();
  if (!result || !query().isActive() || !query().isSelect()) return nullptr;
  const QVariant handle = result->handle();
  if (qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0) return nullptr;
  sqlite3_stmt* statement = *static_cast<sqlite3_stmt* const*>(handle.constData());
  // Busy: stepped and neither done nor reset, so on a row that next() has not handed out yet.
  return statement && query().at() == QSql::BeforeFirstRow && sqlite3_stmt_busy(statement) ? statement : nullptr;
}

Database::Database(const QString& path, Role role)
    : connection_(QStringLiteral("tenvalo-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
  db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
  db_.setDatabaseName(path);
  // A writer waits for another connection's write to end instead of failing.
  db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
  if (!db_.open()) fail(QStringLiteral("cannot open database"), db_.lastError());
  run(QStringLiteral("PRAGMA foreign_keys = ON"));
  if (role == Role::primary) {
    // Qt reads and binds text as UTF-16: a new database keeps it so, and hands it over without
    // converting (and allocating, under SQLite's one global lock) for every value.
    run(QStringLiteral("PRAGMA encoding = 'UTF-16le'"));
    run(QStringLiteral("PRAGMA journal_mode = WAL"));  // kept in the file; an in-memory database stays as it is
    migrate();
  }
  run(QStringLiteral("PRAGMA synchronous = NORMAL"));  // durable at checkpoints, which is safe with WAL
}

Database::~Database() {
  statements_.clear();
  db_.close();
  db_ = QSqlDatabase();
  QSqlDatabase::removeDatabase(connection_);
}

void Database::run(const QString& statement) {
  QSqlQuery query(db_);
  if (!query.exec(statement)) fail(QStringLiteral("statement failed"), query.lastError());
}

// The statement of sql is prepared once and kept; while its rows are still being read (a nested
// call runs the same SQL) a fresh one is prepared beside it.
Rows Database::exec(const QString& sql, const Params& params) {
  const auto prepared = [&] {
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) fail(QStringLiteral("cannot prepare statement"), query.lastError());
    return query;
  };
  auto& kept = statements_[sql];
  if (!kept) kept = std::make_shared<Rows::Kept>(Rows::Kept{prepared()});
  Rows rows = kept->inUse ? Rows(prepared()) : Rows(kept.get());
  QSqlQuery& query = rows.query();
  for (const auto& [name, value] : params) query.bindValue(name, value);
  if (!query.exec()) fail(QStringLiteral("statement failed"), query.lastError());
  return rows;
}

std::optional<QSqlRecord> Database::first(const QString& sql, const Params& params) {
  Rows rows = exec(sql, params);
  if (!rows.next()) return std::nullopt;
  return rows.record();
}

qint64 Database::insert(const QString& sql, const Params& params) { return exec(sql, params).lastInsertId(); }

int Database::changes(const QString& sql, const Params& params) { return exec(sql, params).numRowsAffected(); }

void Database::transaction(const std::function<void()>& work) {
  if (transactionDepth_ > 0) {
    work();
    return;
  }
  exec(QStringLiteral("BEGIN IMMEDIATE"));
  ++transactionDepth_;
  try {
    work();
  } catch (...) {
    --transactionDepth_;
    try {
      exec(QStringLiteral("ROLLBACK"));
    } catch (const DatabaseError&) {  // SQLite rolled back on its own already
    }
    throw;
  }
  --transactionDepth_;
  exec(QStringLiteral("COMMIT"));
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
    if (step.version <= current) continue;
    transaction([&] {
      for (const QString& statement : step.statements) exec(statement);
      exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (:v)"), {{":v", step.version}});
    });
  }
}

void Database::clearAll() {
  QStringList tables;
  {
    Rows list = exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"
                                    " AND name NOT LIKE 'sqlite_%' AND name <> 'schema_version'"));
    while (list.next()) tables << list.value(0).toString();
  }

  // Foreign keys are off while emptying so the order of the tables does not matter.
  exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
  try {
    transaction([&] {
      for (const QString& table : tables) exec(QStringLiteral("DELETE FROM ") + quotedIdentifier(table));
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
