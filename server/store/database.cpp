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

// SQLite's own handle behind a Qt one: "sqlite3*" or "sqlite3_stmt*" in a QVariant.
template <typename T>
T* sqliteHandle(const QVariant& handle, const char* type) {
  return qstrcmp(handle.typeName(), type) == 0 ? *static_cast<T* const*>(handle.constData()) : nullptr;
}

QString quotedIdentifier(QString name) {
  return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

}  // namespace

Rows::Rows(Database* owner, Kept* kept) : owner_(owner), kept_(kept) { kept_->inUse = true; }

Rows::Rows(Database* owner, QSqlQuery fresh) : owner_(owner), fresh_(std::move(fresh)) {}

Rows::Rows(Rows&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)),
      kept_(std::exchange(other.kept_, nullptr)),
      fresh_(std::move(other.fresh_)) {
  other.fresh_.reset();
}

Rows::~Rows() {
  if (kept_) {
    kept_->query.finish();
    kept_->inUse = false;
  } else if (fresh_) {
    fresh_->finish();
  }
  // A change made while this was being read is committed only now.
  if (owner_) owner_->noteEnd();
}

sqlite3_stmt* Rows::statementOnFirstRow() const {
  const QSqlResult* result = query().result();
  if (!result || !query().isActive() || !query().isSelect()) return nullptr;
  sqlite3_stmt* statement = sqliteHandle<sqlite3_stmt>(result->handle(), "sqlite3_stmt*");
  // Busy: stepped and neither done nor reset, so on a row that next() has not handed out yet.
  return statement && query().at() == QSql::BeforeFirstRow && sqlite3_stmt_busy(statement) ? statement : nullptr;
}

Database::Database(const QString& path, Role role, ChangeCounter* changes)
    : connection_(QStringLiteral("tenvalo-") + QUuid::createUuid().toString(QUuid::WithoutBraces)), changes_(changes) {
  db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
  db_.setDatabaseName(path);
  // A writer waits for another connection's write to end instead of failing.
  db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
  if (!db_.open()) fail(QStringLiteral("cannot open database"), db_.lastError());
  handle_ = sqliteHandle<sqlite3>(db_.driver()->handle(), "sqlite3*");
  if (!handle_) throw DatabaseError("not an SQLite connection");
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
  sqlite3_finalize(dataVersion_);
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
  Rows rows = kept->inUse ? Rows(this, prepared()) : Rows(this, kept.get());
  QSqlQuery& query = rows.query();
  for (const auto& [name, value] : params) query.bindValue(name, value);
  if (!query.exec()) {
    noteEnd();  // a failed statement may have ended its transaction
    fail(QStringLiteral("statement failed"), query.lastError());
  }
  const QSqlResult* result = query.result();
  sqlite3_stmt* statement = result ? sqliteHandle<sqlite3_stmt>(result->handle(), "sqlite3_stmt*") : nullptr;
  // Without SQLite's statement nothing says it only read, so it counts as a change.
  if (!statement || !sqlite3_stmt_readonly(statement)) changed_ = true;
  noteEnd();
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

// Moves the counter on once the changes are committed, so whoever reads the new value also reads
// them. Outside BEGIN, SQLite commits when the connection's last statement ends: while one is still
// being read the counter moves now and again when it ends.
void Database::noteEnd() {
  if (!changed_ || !sqlite3_get_autocommit(handle_)) return;
  bool reading = false;
  for (sqlite3_stmt* s = sqlite3_next_stmt(handle_, nullptr); s && !reading; s = sqlite3_next_stmt(handle_, s))
    reading = sqlite3_stmt_busy(s) != 0;
  changed_ = reading;
  if (changes_) changes_->moveOn();
}

quint64 Database::changeCount() {
  if (!changes_) return 0;
  // Also moved by this server's other connections, which moved it already: only a needless miss.
  if (changedElsewhere()) changes_->moveOn();
  return changes_->value();
}

// Every commit in WAL mode, of any connection in any process, rewrites the WAL index's header
// (its change counter among it) in the memory shared through the "-shm" file. Comparing that
// header needs no lock; PRAGMA data_version took and released one with two system calls for every
// read. A header caught while being written reads as changed, which is only a needless miss.
bool Database::changedElsewhere() {
  if (walIndex_) {
    std::array<unsigned char, 48> now;
    readWalHeader(now);
    if (now == walHeaderSeen_) return false;
    walHeaderSeen_ = now;
    return true;
  }
  // Once a first read has opened the WAL. The header is taken before data_version is read, so a
  // commit in between is seen by the one and a later one by the other.
  if (!walIndexLooked_ && dataVersionSeen_ >= 0) {
    walIndexLooked_ = true;
    mapWalIndex();
  }
  return dataVersionMoved();
}

bool Database::dataVersionMoved() {
  if (!dataVersion_ && sqlite3_prepare_v2(handle_, "PRAGMA data_version", -1, &dataVersion_, nullptr) != SQLITE_OK)
    throw DatabaseError("cannot read the data version");
  const int step = sqlite3_step(dataVersion_);
  const qint64 version = step == SQLITE_ROW ? sqlite3_column_int64(dataVersion_, 0) : -1;
  sqlite3_reset(dataVersion_);
  if (step != SQLITE_ROW) throw DatabaseError("cannot read the data version");
  // The first look moves it too: what happened before it is unknown.
  const bool moved = version != dataVersionSeen_;
  dataVersionSeen_ = version;
  return moved;
}

// Without WAL or shared memory (another journal mode, a VFS without it) data_version stays.
void Database::mapWalIndex() {
  sqlite3_stmt* mode = nullptr;
  bool wal = false;
  if (sqlite3_prepare_v2(handle_, "PRAGMA journal_mode", -1, &mode, nullptr) == SQLITE_OK &&
      sqlite3_step(mode) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mode, 0));
    wal = text && qstricmp(text, "wal") == 0;
  }
  sqlite3_finalize(mode);
  sqlite3_file* file = nullptr;
  if (!wal || sqlite3_file_control(handle_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods || file->pMethods->iVersion < 2)
    return;
  // The first region as SQLite maps it (32 KB); not extended, so nothing is made that is not there.
  void volatile* region = nullptr;
  if (file->pMethods->xShmMap(file, 0, 32 * 1024, 0, &region) != SQLITE_OK || !region) return;
  walFile_ = file;
  walIndex_ = static_cast<const volatile unsigned char*>(region);
  readWalHeader(walHeaderSeen_);
}

void Database::readWalHeader(std::array<unsigned char, 48>& header) {
  walFile_->pMethods->xShmBarrier(walFile_);
  for (size_t i = 0; i < header.size(); ++i) header[i] = walIndex_[i];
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
