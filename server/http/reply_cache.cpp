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
  return WireReply{it->status, it->body};
}

void ReplyCache::keep(const Place& place, const WireReply& reply) {
  const quint64 changeCount = place.changeCount;
  const std::lock_guard lock(mutex_);
  // A reply made before the latest change may already be out of date; one made after it finds
  // the entries of earlier counts out of date.
  if (changeCount < changeCount_) return;
  if (changeCount > changeCount_ || entries_.size() >= mostKeptReplies || bytes_ + reply.body.size() > mostKeptBytes) {
    entries_.clear();
    bytes_ = 0;
    changeCount_ = changeCount;
  }
  if (reply.body.size() > mostKeptBytes) return;
  const auto it = entries_.find(place.key);
  if (it != entries_.end()) bytes_ -= it->body.size();
  entries_.insert(place.key, {reply.status, reply.body});
  bytes_ += reply.body.size();
}

}  // namespace tenvalo::server
