#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tenvalo::server {

// Named values bound to ":name" placeholders; SQL text never carries a value.
using Params = std::vector<std::pair<QString, QVariant>>;

struct DatabaseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

template <typename T>
QVariant nullable(const std::optional<T>& value) {
  return value ? QVariant::fromValue(*value) : QVariant();
}

// One SQLite connection. Schema changes are migrations (schema.cpp), applied in order on open.
class Database {
 public:
  explicit Database(const QString& path);  // ":memory:" gives a private in-memory database
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  QSqlQuery exec(const QString& sql, const Params& params = {});
  // The query positioned on its first row, or nothing when there is none.
  std::optional<QSqlQuery> first(const QString& sql, const Params& params = {});
  qint64 insert(const QString& sql, const Params& params = {});
  int changes(const QString& sql, const Params& params = {});  // rows affected
  // Commits when work returns, rolls back and rethrows when it throws.
  void transaction(const std::function<void()>& work);

  int schemaVersion();
  // Empties every table (ids start again at 1); the schema stays.
  void clearAll();

 private:
  void migrate();

  QString connection_;
  QSqlDatabase db_;
};

}  // namespace tenvalo::server
