#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_file;
struct sqlite3_stmt;

namespace tenvalo::server {

class Database;

// Named values bound to ":name" placeholders; SQL text never carries a value.
using Params = std::vector<std::pair<QString, QVariant>>;

struct DatabaseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

template <typename T>
QVariant nullable(const std::optional<T>& value) {
  return value ? QVariant::fromValue(*value) : QVariant();
}

// The result of one statement: the rows of a SELECT, or what a change did. It reads through the
// statement its connection keeps prepared; the statement is reset when this goes, so no read
// outlives it.
class Rows {
 public:
  Rows(Rows&& other) noexcept;
  Rows& operator=(Rows&&) = delete;
  ~Rows();

  bool next() { return query().next(); }
  QVariant value(int column) const { return query().value(column); }
  // The columns, with the values of the current row when there is one.
  QSqlRecord record() const { return query().record(); }
  qint64 lastInsertId() const { return query().lastInsertId().toLongLong(); }
  int numRowsAffected() const { return query().numRowsAffected(); }
  // SQLite's statement, on the first row, for a reader that steps through the rest itself without
  // Qt's copy of every value; null when it is not on a row (then next() reads the rows). Qt has
  // read that row ahead and steps no further, so next() is not called once this is taken.
  sqlite3_stmt* statementOnFirstRow() const;

 private:
  friend class Database;
  struct Kept {
    QSqlQuery query;
    bool inUse = false;
  };
  Rows(Database* owner, Kept* kept);
  Rows(Database* owner, QSqlQuery fresh);
  QSqlQuery& query() { return kept_ ? kept_->query : *fresh_; }
  const QSqlQuery& query() const { return kept_ ? kept_->query : *fresh_; }

  Database* owner_ = nullptr;
  Kept* kept_ = nullptr;
  std::optional<QSqlQuery> fresh_;
};

// Moves on after every change committed through a connection that shares it, and when one of them
// sees a change committed from outside: what was read before it moved may be out of date.
class ChangeCounter {
 public:
  quint64 value() const { return value_.load(std::memory_order_acquire); }
  void moveOn() { value_.fetch_add(1, std::memory_order_acq_rel); }

 private:
  std::atomic<quint64> value_{0};
};

// One SQLite connection, used by one thread only. A file database runs in WAL mode, so readers on
// other connections never wait for a writer.
class Database {
 public:
  enum class Role {
    primary,  // applies the schema's steps (migrations(), listed in routes/routes.cpp) in order on open
    worker,   // a further connection, for a request thread
  };

  // ":memory:" gives a private in-memory database (primary only). Every change this connection
  // commits moves changes on, when given.
  explicit Database(const QString& path, Role role = Role::primary, ChangeCounter* changes = nullptr);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Prepares sql once for this connection and runs it with params.
  Rows exec(const QString& sql, const Params& params = {});
  // The first row, its statement already done with; nothing when there is none.
  std::optional<QSqlRecord> first(const QString& sql, const Params& params = {});
  qint64 insert(const QString& sql, const Params& params = {});
  int changes(const QString& sql, const Params& params = {});  // rows affected
  // Commits when work returns, rolls back and rethrows when it throws. The write lock is taken at
  // the start, so what work checks still holds when it writes, whatever other connections do.
  // A transaction inside another one joins it.
  void transaction(const std::function<void()>& work);

  // The shared counter's value once a change committed by another connection since this one last
  // looked (another process's too) has moved it on; 0 without a counter.
  quint64 changeCount();

  int schemaVersion();
  // Empties every table (ids start again at 1); the schema stays.
  void clearAll();

 private:
  friend class Rows;
  void migrate();
  void run(const QString& statement);
  // After a statement ends: moves the counter on when a change of this connection is committed.
  void noteEnd();
  // Whether another connection may have committed since the last look.
  bool changedElsewhere();
  bool dataVersionMoved();
  // The header of the WAL index in the memory SQLite shares between connections, when it is there.
  void mapWalIndex();
  void readWalHeader(std::array<unsigned char, 48>& header);

  QString connection_;
  QSqlDatabase db_;
  int transactionDepth_ = 0;
  sqlite3* handle_ = nullptr;
  ChangeCounter* changes_ = nullptr;
  bool changed_ = false;  // by a statement whose transaction has not ended yet
  sqlite3_stmt* dataVersion_ = nullptr;
  qint64 dataVersionSeen_ = -1;
  bool walIndexLooked_ = false;
  sqlite3_file* walFile_ = nullptr;
  const volatile unsigned char* walIndex_ = nullptr;
  std::array<unsigned char, 48> walHeaderSeen_{};
  QHash<QString, std::shared_ptr<Rows::Kept>> statements_;
};

}  // namespace tenvalo::server
