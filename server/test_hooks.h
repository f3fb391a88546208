#pragma once

#include "json.h"

#include <QHash>
#include <QList>
#include <QPair>

#include <optional>
#include <vector>

namespace tenvalo::server {

// A request as it reached the server (test mode only; kept in memory, never printed).
struct LoggedRequest {
  QString method;
  QString target;  // path with query, as sent
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;

  ordered_json toJson() const;
};

// What the server does to requests of one path instead of, or before, answering them.
struct Fault {
  int delayMs = 0;
  bool refuse = false;
  int status = 500;
  QString message = QStringLiteral("Sunucu şu anda isteği işleyemiyor.");
};

// The request log and the injected faults of a test-mode server.
class TestHooks {
 public:
  void record(LoggedRequest request) { requests_.push_back(std::move(request)); }
  const std::vector<LoggedRequest>& requests() const { return requests_; }
  void clearRequests() { requests_.clear(); }

  // path may be given with or without the /api prefix and with a query; both mean the same path.
  void setFault(const QString& path, const Fault& fault) { faults_.insert(faultKey(path), fault); }
  std::optional<Fault> faultFor(const QString& path) const;
  void clearFaults() { faults_.clear(); }

  static QString faultKey(QString path);

 private:
  std::vector<LoggedRequest> requests_;
  QHash<QString, Fault> faults_;
};

}  // namespace tenvalo::server
