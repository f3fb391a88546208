#pragma once

#include "store/database.h"

namespace tenvalo::server {

// The rows one signed-in business may see. Firm-owned data is read and changed through here,
// so the firm id always comes from the session and never from the request.
class FirmScope {
 public:
  FirmScope(Database& db, qint64 firmId);

  qint64 firmId() const { return firmId_; }

  // Binds :firm_id. SQL that does not mention :firm_id is a programming fault and throws
  // std::logic_error, so an unscoped query cannot slip through.
  Rows query(const QString& sql, Params params = {}) const;
  std::optional<QSqlRecord> first(const QString& sql, Params params = {}) const;

  // True when row id of table (a table with a firm_id column) belongs to this business.
  bool owns(const QString& table, qint64 id) const;

 private:
  Database& db_;
  qint64 firmId_;
};

}  // namespace tenvalo::server
