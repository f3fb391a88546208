#pragma once
// What a GET /appointments reply reads to, written out as text so two ways of reading it can be
// compared: the reply parsed whole and its list read from the tree, or the list read entry by entry
// while the reply is parsed. A refusal reads to its message and status.
#include "core/calendar/day_appointments.h"
#include "services/api_client.h"
#include "support/json_text.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace dayreading {

inline QString clock(const std::optional<WallClock>& at) {
  return at ? at->date.toString(Qt::ISODate) + QLatin1Char('+') + QString::number(at->second) : QStringLiteral("-");
}

inline QString described(const DayAppointment& a) {
  const auto number = [](const std::optional<qint64>& n) { return n ? QString::number(*n) : QStringLiteral("-"); };
  return QStringList{number(a.id),
                     number(a.staffId),
                     clock(a.starts),
                     clock(a.ends),
                     a.status,
                     QString::number(int(a.look.tone)),
                     a.look.own ? QString::number(*a.look.own, 16) : "-",
                     a.look.struck ? "struck" : "",
                     a.customer,
                     a.service,
                     a.staffName,
                     a.phone,
                     a.notes,
                     a.price ? *a.price : "-",
                     QString::number(a.sent)}
      .join(QLatin1Char('|'));
}

inline QString outcome(const Json& rest, const DayAppointments& day) {
  QStringList lines{dumped(rest)};
  for (const DayAppointment& a : *day) lines << described(a);
  return lines.join(QLatin1Char('\n'));
}

inline QString refusal(const ApiException& e) {
  return QStringLiteral("refused: %1 (%2)").arg(e.message).arg(e.statusCode.value_or(0));
}

inline QString byTree(const QByteArray& body, const QByteArray& contentType = "application/json") {
  try {
    Json reply = ApiClient::parse(200, contentType, body);
    const DayAppointments day = DayList::fromReply(reply);
    reply.erase("appointments");
    return outcome(reply, day);
  } catch (const ApiException& e) {
    return refusal(e);
  }
}

inline QString streamed(const QByteArray& body, const QByteArray& contentType = "application/json") {
  try {
    DayList::Reader reader;
    const Json rest = ApiClient::parse(200, contentType, body, "appointments", reader);
    return outcome(rest, reader.day());
  } catch (const ApiException& e) {
    return refusal(e);
  }
}

}  // namespace dayreading
