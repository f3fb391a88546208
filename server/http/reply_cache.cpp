#include "http/reply_cache.h"

#include "http/router.h"

#include <QStringBuilder>

namespace tenvalo::server {

namespace {

// Beyond this the whole store is emptied: many different requests only cost their misses.
constexpr qsizetype mostKeptBytes = 32 * 1024 * 1024;
constexpr qsizetype mostKeptReplies = 4096;

}  // namespace

QString ReplyCache::keyOf(const Auth& who, const QString& target) {
  // Built in one piece: added up a part at a time, each part made a string of its own.
  return QString::number(who.firmId.value_or(0)) % QLatin1Char('/') % QString::number(who.userId) %
         QLatin1Char(' ') % target;
}

std::optional<WireReply> ReplyCache::find(const Place& place) {
  const std::lock_guard lock(mutex_);
  if (place.changeCount != changeCount_) return std::nullopt;
  const auto it = entries_.constFind(place.key);
  if (it == entries_.constEnd()) return std::nullopt;
  WireReply kept;
  kept.status = it->status;
  kept.body = it->body;
  kept.framedKeepAlive = it->framedKeepAlive;
  return kept;
}

void ReplyCache::keep(const Place& place, const WireReply& reply) {
  const quint64 changeCount = place.changeCount;
  if (reply.body.size() > mostKeptBytes / 2) return;
  // Framed before the lock, on the thread that made the reply.
  Entry entry{reply.status, reply.body, framedReply(reply.status, reply.body, true, reply.contentType)};
  const qsizetype size = entry.body.size() + entry.framedKeepAlive.size();
  const std::lock_guard lock(mutex_);
  // A reply made before the latest change may already be out of date; one made after it finds
  // the entries of earlier counts out of date.
  if (changeCount < changeCount_) return;
  if (changeCount > changeCount_ || entries_.size() >= mostKeptReplies || bytes_ + size > mostKeptBytes) {
    entries_.clear();
    bytes_ = 0;
    changeCount_ = changeCount;
  }
  const auto it = entries_.find(place.key);
  if (it != entries_.end()) bytes_ -= it->body.size() + it->framedKeepAlive.size();
  entries_.insert(place.key, std::move(entry));
  bytes_ += size;
}

}  // namespace tenvalo::server
