/*
 * Runs a keyed write once and answers its repeats from a database row. The key is read and checked
 * first; then, under one lock, its slot is looked for among the running requests and its row in
 * the table, and the slot is marked as running when neither is there. The handler runs outside the
 * lock, its answer is stored, and the slot is freed last. The running set lives in memory and is
 * shared by the threads through the mutex, while the kept answers are in the database.
 */
#include "http/idempotency.h"

#include "http/router.h"
#include "server.h"

#include <QCryptographicHash>

#include <algorithm>
#include <optional>

namespace tenvalo::server {

namespace {

constexpr qsizetype longestKey = 128;

const QString keyRefused = QStringLiteral(
    "İşlem anahtarı geçersiz: en fazla %1 harf, rakam ya da - _ . : karakterinden oluşmalı.");

// ASCII only, so decoding an accepted key as Latin-1 gives the same characters.
bool tokenCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == ':';
}

// The request's key; nothing without the header. One header with a bounded token, or refused.
std::optional<QString> requestKey(const Request& request) {
  std::optional<QByteArray> found;
  for (const auto& [name, value] : request.headers) {
    if (name.compare("Idempotency-Key", Qt::CaseInsensitive) != 0) continue;
    // A second header is refused even when its value equals the first, so no order of headers
    // decides which key counts.
    if (found) throw ApiError(status::badRequest, keyRefused.arg(longestKey));
    found = value.trimmed();
  }
  if (!found) return std::nullopt;
  // A header with nothing but spaces is refused here rather than treated as absent: the client
  // meant to send a key, and running without one would lose the protection.
  if (found->isEmpty() || found->size() > longestKey || !std::all_of(found->begin(), found->end(), tokenCharacter))
    throw ApiError(status::badRequest, keyRefused.arg(longestKey));
  return QString::fromLatin1(*found);
}

// Taken over the raw bytes, so the same JSON with other spacing or member order counts as another
// request.
QString bodyHash(const QByteArray& body) {
  return QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
}

}  // namespace

bool IdempotencyKeys::applies(Request& request) {
  using Method = QHttpServerRequest::Method;
  const bool write = request.method == Method::Post || request.method == Method::Put ||
                     request.method == Method::Patch || request.method == Method::Delete;
  return write && request.auth().firmId.has_value();
}

Reply IdempotencyKeys::run(Request& request, const RouteOptions& options, const std::function<Reply()>& handle) {
  const std::optional<QString> key = requestKey(request);
  if (!key) return handle();
  // Read without a check, so applies must have returned true for this request before run is
  // called.
  const qint64 firm = *request.auth().firmId;
  // The firm is digits only, so the first colon ends it even though keys may hold colons: firm 7
  // with key a:b gives 7:a:b.
  const QString slot = QString::number(firm) + QLatin1Char(':') + *key;
  const QString hash = bodyHash(request.rawBody);
  Database& db = request.db();
  const qint64 now = request.server().now();
  const Params which = {{":firm", firm}, {":key", *key}, {":since", now - keptAnswerSeconds}};

  std::optional<QSqlRecord> kept;
  {
    // The lookup and the insertion into running_ share one lock; apart, two repeats arriving
    // together could both find nothing and both run the handler.
    const std::lock_guard lock(mutex_);
    if (running_.contains(slot))
      throw ApiError(status::conflict, QStringLiteral("Bu işlem hâlâ sürüyor; bitmesini bekleyip yeniden deneyin."));
    kept = db.first(QStringLiteral("SELECT method, target, body_hash, status, answer FROM idempotent_requests"
                                   " WHERE firm_id = :firm AND request_key = :key AND kept_at > :since"),
                    which);
    if (!kept) running_.insert(slot);
  }

  if (kept) {
    if (kept->value(0).toString() != request.methodName || kept->value(1).toString() != request.target ||
        kept->value(2).toString() != hash)
      throw ApiError(status::invalid, QStringLiteral("Bu işlem anahtarı başka bir istek için kullanılmış."));
    Reply again{kept->value(3).toInt(), ordered_json::parse(kept->value(4).toString().toStdString())};
    if (options.secretMember && again.body.contains(options.secretMember))
      again.body[options.secretMember] = utf8(options.reissueSecret(request, again.body));
    return again;
  }

  // Frees the slot on return and also when the handler or the database throws. Without it a failed
  // request would leave its key answering with a conflict for as long as this object lives.
  struct Release {
    IdempotencyKeys* keys;
    QString slot;
    ~Release() {
      const std::lock_guard lock(keys->mutex_);
      keys->running_.remove(slot);
    }
  } release{this, slot};

  Reply reply = handle();
  // A refusal changed nothing, so its key is free for the next try; a success is kept, without
  // its secret.
  if (reply.status == 200 && reply.contentType.isEmpty()) {
    // A copy, so the first caller still gets the secret in reply. The member stays in the stored
    // answer, emptied, because a repeat looks for it to know where the fresh secret goes.
    ordered_json answer = reply.body;
    if (options.secretMember && answer.contains(options.secretMember)) answer[options.secretMember] = "";
    // Clears the expired rows of every firm, the exact complement of the lookup's kept_at >
    // :since. The cutoff is taken from which by position, so :since must stay its third entry.
    db.exec(QStringLiteral("DELETE FROM idempotent_requests WHERE kept_at <= :since"), {{":since", which[2].second}});
    db.exec(QStringLiteral("INSERT OR REPLACE INTO idempotent_requests"
                           " (firm_id, request_key, method, target, body_hash, status, answer, kept_at)"
                           " VALUES (:firm, :key, :method, :target, :hash, :status, :answer, :now)"),
            {{":firm", firm},
             {":key", *key},
             {":method", request.methodName},
             {":target", request.target},
             {":hash", hash},
             {":status", reply.status},
             {":answer", QString::fromStdString(answer.dump(-1, ' ', false, ordered_json::error_handler_t::replace))},
             {":now", now}});
  }
  return reply;
}

// The table comes before its index, which serves the clearing by kept_at; the primary key serves
// the lookup.
QStringList idempotencyTables() {
  return {
      // The first successful answer of a write sent with an Idempotency-Key, for a day (kept_at in
      // seconds since the epoch).
      QStringLiteral("CREATE TABLE idempotent_requests ("
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " request_key TEXT NOT NULL,"
                     " method TEXT NOT NULL,"
                     " target TEXT NOT NULL,"
                     " body_hash TEXT NOT NULL,"
                     " status INTEGER NOT NULL,"
                     " answer TEXT NOT NULL,"
                     " kept_at INTEGER NOT NULL,"
                     " PRIMARY KEY (firm_id, request_key))"),
      QStringLiteral("CREATE INDEX idempotent_requests_kept ON idempotent_requests(kept_at)"),
  };
}

}  // namespace tenvalo::server
