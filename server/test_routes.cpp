/*
 * Provides routes that read and clear the request log, reload the data, and set or clear faults.
 * The handlers reach the log and the faults through the request's server and take no lock, so they
 * depend on the event loop lane given at registration. Setting a fault checks its fields before
 * anything is stored, so a refused request leaves the earlier faults as they were.
 */
#include "routes.h"
#include "server.h"

#include <QHttpServerResponder>
#include <QMetaEnum>

namespace tenvalo::server {

namespace {

constexpr qint64 longestDelayMs = 120000;

Reply requestLog(Request& req) {
  ordered_json list = ordered_json::array();
  for (const LoggedRequest& logged : req.server().testHooks().requests()) list.push_back(logged.toJson());
  return ok({{"requests", std::move(list)}});
}

Reply clearRequestLog(Request& req) {
  req.server().testHooks().clearRequests();
  return ok({}, QStringLiteral("İstek kaydı temizlendi."));
}

Reply reset(Request& req) {
  req.server().resetData();
  return ok({}, QStringLiteral("Test verileri yeniden yüklendi."));
}

Reply setFault(Request& req) {
  const Body body = req.body();
  const QString path = body.text("path").trimmed();
  if (path.isEmpty()) throw ApiError(status::invalid, QStringLiteral("\"path\" alanı gerekli."));
  Fault fault;
  const qint64 delay = body.optionalInteger("delay_ms").value_or(0);
  // Checked as 64 bits before narrowing, so a huge number is refused instead of being cut to one
  // in range. 120000 still passes, 120001 does not.
  if (delay < 0 || delay > longestDelayMs)
    throw ApiError(status::invalid, QStringLiteral("\"delay_ms\" 0 ile %1 arasında olmalı.").arg(longestDelayMs));
  fault.delayMs = int(delay);
  fault.refuse = body.flag("refuse", false);
  // Without a status the fault keeps its default, 500.
  const qint64 code = body.optionalInteger("status").value_or(fault.status);
  // The range alone is not enough: Qt's enum must also name the code, so 299 is refused. The range
  // check comes first, which keeps the cast to int exact.
  if (code < 100 || code > 599 || !QMetaEnum::fromType<QHttpServerResponder::StatusCode>().valueToKey(int(code)))
    throw ApiError(status::invalid, QStringLiteral("\"status\" bilinen bir HTTP durum kodu olmalı."));
  fault.status = int(code);
  fault.message = body.optionalText("message").value_or(fault.message);
  req.server().testHooks().setFault(path, fault);
  // The reply names the key under which the fault is stored: "firms" comes back as "/api/firms".
  return ok({{"path", utf8(TestHooks::faultKey(path))}}, QStringLiteral("Hata tanımlandı."));
}

Reply clearFaults(Request& req) {
  req.server().testHooks().clearFaults();
  return ok({}, QStringLiteral("Hatalar kaldırıldı."));
}

}  // namespace

void registerTestRoutes(Router& router) {
  // The log and the faults belong to the server's own thread.
  constexpr RouteOptions fixture{.access = Access::open, .lane = Lane::eventLoop};
  router.get(QStringLiteral("/__test/requests"), requestLog, fixture);
  router.remove(QStringLiteral("/__test/requests"), clearRequestLog, fixture);
  router.post(QStringLiteral("/__test/reset"), reset, fixture);
  router.post(QStringLiteral("/__test/fault"), setFault, fixture);
  router.remove(QStringLiteral("/__test/fault"), clearFaults, fixture);
}

}  // namespace tenvalo::server
