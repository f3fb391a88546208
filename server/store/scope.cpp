/*
 * Runs SQL on behalf of one firm: the text is first checked for the firm placeholder, then the
 * stored id is bound to it and the database executes the query. The ownership test goes through
 * the same path, so its own SQL is checked and bound in the same way.
 */
#include "store/scope.h"

#include <algorithm>
#include <stdexcept>

namespace tenvalo::server {

namespace {

const QString firmPlaceholder = QStringLiteral(":firm_id");

bool identifierCharacter(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// The placeholder must stand as a whole name: in ":firm_id2" the next character continues the
// identifier, so the search moves on.
void requireScoped(const QString& sql) {
  for (qsizetype at = sql.indexOf(firmPlaceholder); at >= 0; at = sql.indexOf(firmPlaceholder, at + 1)) {
    const qsizetype end = at + firmPlaceholder.size();
    if (end == sql.size() || !identifierCharacter(sql[end])) return;
  }
  throw std::logic_error("a firm-scoped query must compare against :firm_id");
}

}  // namespace

FirmScope::FirmScope(Database& db, qint64 firmId) : db_(db), firmId_(firmId) {}

Rows FirmScope::query(const QString& sql, Params params) const {
  requireScoped(sql);
  params.emplace_back(firmPlaceholder, firmId_);
  return db_.exec(sql, params);
}

std::optional<QSqlRecord> FirmScope::first(const QString& sql, Params params) const {
  requireScoped(sql);
  params.emplace_back(firmPlaceholder, firmId_);
  return db_.first(sql, params);
}

bool FirmScope::owns(const QString& table, qint64 id) const {
  const bool identifier = !table.isEmpty() && std::all_of(table.begin(), table.end(), [](QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
  });
  // A table name cannot be a bound value and is joined into the SQL, so it may hold nothing but
  // a-z and underscores.
  if (!identifier) throw std::logic_error("not a table name");
  return first(QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE id = :id AND firm_id = :firm_id"),
               {{":id", id}})
      .has_value();
}

}  // namespace tenvalo::server
