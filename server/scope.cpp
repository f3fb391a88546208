/*
 * Runs SQL on behalf of one firm. A statement without the :firm_id placeholder is refused with a
 * logic_error before it reaches the database; otherwise the scope binds the firm's own id, so
 * callers pass only their other values.
 */
#include "scope.h"

#include <QRegularExpression>

#include <stdexcept>

namespace tenvalo::server {

namespace {

const QString firmPlaceholder = QStringLiteral(":firm_id");

void requireScoped(const QString& sql) {
  static const QRegularExpression placeholder(QStringLiteral(":firm_id\\b"));
  if (!placeholder.match(sql).hasMatch()) throw std::logic_error("a firm-scoped query must compare against :firm_id");
}

}  // namespace

FirmScope::FirmScope(Database& db, qint64 firmId) : db_(db), firmId_(firmId) {}

QSqlQuery FirmScope::query(const QString& sql, Params params) const {
  requireScoped(sql);
  params.emplace_back(firmPlaceholder, firmId_);
  return db_.exec(sql, params);
}

std::optional<QSqlQuery> FirmScope::first(const QString& sql, Params params) const {
  QSqlQuery found = query(sql, std::move(params));
  if (!found.next()) return std::nullopt;
  return found;
}

bool FirmScope::owns(const QString& table, qint64 id) const {
  // The table name is joined into the SQL text, since a placeholder can stand only for a value, so
  // it must match this pattern first: "staff" passes, "staff s" throws.
  static const QRegularExpression identifier(QStringLiteral("^[a-z_]+$"));
  if (!identifier.match(table).hasMatch()) throw std::logic_error("not a table name");
  return first(QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE id = :id AND firm_id = :firm_id"),
               {{":id", id}})
      .has_value();
}

}  // namespace tenvalo::server
