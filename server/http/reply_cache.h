#pragma once

#include "http/http_front.h"

#include <QHash>
#include <QString>

#include <mutex>
#include <optional>

namespace tenvalo::server {

struct Auth;

// Replies of the reads whose answer follows only from the stored data and the request, kept until
// the data changes: an entry is good for the change count it was made at (ChangeCounter), and
// every change of any business moves that on. Entries are per business and user, so nobody is
// answered from another's reply; the session is checked before an entry is looked up.
class ReplyCache {
 public:
  // What a reply is kept under, and the change count read before it is made.
  struct Place {
    QString key;
    quint64 changeCount;
  };
  // The business, the user and the path with its query as sent.
  static QString keyOf(const Auth& who, const QString& target);

  // The reply made at this change count, if there is one.
  std::optional<WireReply> find(const Place& place);
  // Kept only while the count has not moved on, and within the size limit.
  void keep(const Place& place, const WireReply& reply);

 private:
  struct Entry {
    int status;
    QByteArray body;
    QByteArray framedKeepAlive;  // made once here, for each connection kept alive that reads it
  };

  std::mutex mutex_;
  quint64 changeCount_ = 0;  // of every entry
  QHash<QString, Entry> entries_;
  qsizetype bytes_ = 0;
};

}  // namespace tenvalo::server
