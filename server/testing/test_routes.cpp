/*
 * Serves the control routes of a test-mode server, through which a test reads or empties the
 * request log, reloads the data, and sets or clears faults. The handlers keep no state: each
 * reaches the server through its request, and the log and faults live in the server's TestHooks.
 * Setting a fault is the only step that reads a body; it is checked field by field into a local
 * Fault, and the hooks get it only once all of it has passed.
 */
#include "routes/routes.h"
#include "server.h"

#include <QHttpServerResponder>
#include <QMetaEnum>

namespace tenvalo::server {

namespace {

const FieldLabels faultFields = {{"path", "Adres"}, {"delay_ms", "Gecikme"}, {"answer", "Yanıt"}, {"status", "Durum kodu"},
                                  {"message", "Mesaj"}, {"mutation", "Değişiklik"}, {"count", "İstek sayısı"}};

// Held as qint64, like the integers read from the body, so a huge value is compared whole before
// it is narrowed to int.
constexpr qint64 longestDelayMs = 120000;
constexpr qint64 mostRequests = 1000;
constexpr qsizetype longestMessage = 1000;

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

struct NamedAnswer {
  const char* name;
  Fault::Answer answer;
};
// A new Answer needs a row here to be reachable by name, and its name in the error text of
// answerNamed.
constexpr NamedAnswer answers[] = {
    {"normal", Fault::Answer::normal}, {"refusal", Fault::Answer::refusal}, {"not_json", Fault::Answer::notJson},
    {"cut", Fault::Answer::cut},       {"reset", Fault::Answer::reset},
};

// Matches the exact spelling, case included; an unknown name throws, which ends setFault before
// the hooks are touched.
Fault::Answer answerNamed(const QString& name) {
  for (const NamedAnswer& a : answers)
    if (name == QLatin1String(a.name)) return a.answer;
  throw ApiError(status::invalid, QStringLiteral("\"answer\" normal, refusal, not_json, cut veya reset olmalı."));
}

// Absent fields keep the defaults of Fault, so a body with just a path sets a fault that changes
// nothing. A throw during the checks leaves the faults already set as they were.
Reply setFault(Request& req) {
  const Body body = req.body(faultFields);
  const QString path = body.text("path").trimmed();
  if (path.isEmpty()) throw ApiError(status::invalid, QStringLiteral("\"path\" alanı gerekli."));
  Fault fault;
  const qint64 delay = body.optionalInteger("delay_ms").value_or(0);
  if (delay < 0 || delay > longestDelayMs)
    throw ApiError(status::invalid, QStringLiteral("\"delay_ms\" 0 ile %1 arasında olmalı.").arg(longestDelayMs));
  fault.delayMs = int(delay);
  // Read before "answer", which wins when both are given: refuse with "cut" gives a cut reply.
  if (body.flag("refuse", false)) fault.answer = Fault::Answer::refusal;
  if (const auto answer = body.optionalText("answer")) fault.answer = answerNamed(*answer);
  if (const auto name = body.optionalText("mutation")) {
    const auto mutation = mutationNamed(*name);
    if (!mutation) throw ApiError(status::invalid, QStringLiteral("\"mutation\" bilinen bir değişiklik olmalı."));
    fault.mutation = *mutation;
  }
  const qint64 code = body.optionalInteger("status").value_or(fault.status);
  // The range test comes first, so the cast to int cannot wrap a huge number onto a known code.
  // Being in range is not enough: 599 passes it but has no name in Qt's enum and is refused.
  if (code < 100 || code > 599 || !QMetaEnum::fromType<QHttpServerResponder::StatusCode>().valueToKey(int(code)))
    throw ApiError(status::invalid, QStringLiteral("\"status\" bilinen bir HTTP durum kodu olmalı."));
  fault.status = int(code);
  fault.message = body.optionalText("message").value_or(fault.message);
  if (fault.message.size() > longestMessage)
    throw ApiError(status::invalid, QStringLiteral("\"message\" en fazla %1 karakter olabilir.").arg(longestMessage));
  const qint64 count = body.optionalInteger("count").value_or(0);
  if (count < 0 || count > mostRequests)
    throw ApiError(status::invalid, QStringLiteral("\"count\" 0 ile %1 arasında olmalı.").arg(mostRequests));
  fault.remaining = int(count);
  // The pattern itself is judged by the hooks, so one error text covers each reason for refusal.
  if (!req.server().testHooks().setFault(path, fault))
    throw ApiError(status::invalid, QStringLiteral("\"path\" kabul edilmedi (harfler, rakamlar, / _ . - ve *, en fazla %1 "
                                                   "karakter, en fazla %2 hata).")
                                        .arg(TestHooks::kMaxPatternLength)
                                        .arg(TestHooks::kMaxFaults));
  // Returns the key made from the path, which may differ from the text sent.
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
