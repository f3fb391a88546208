/*
 * Prepares what the support page shows and sends: contact channels, tickets with their times, and
 * the body of a new ticket. A reply is read into fresh data that takes over the current e-mail
 * when it brings none. Channels come from the reply or, when that list is empty, from a built-in
 * set with the same keys. Addresses that cannot be opened end on the clipboard, with a text for
 * the user.
 */
#include "core/settings/support_state.h"

#include <QRegularExpression>

SupportData SupportScreenState::read(const Json& reply) const {
  SupportData data{json::objects(reply, "channels"), json::objects(reply, "tickets"), email()};
  if (json::isPresent(reply, "email")) data.email = json::text(reply, "email");
  return data;
}

std::optional<qint64> SupportScreenState::closeId(int row) const {
  // Without the range check, a row that no longer exists after a reload would read past the list.
  if (row < 0 || row >= int(tickets().size())) return std::nullopt;
  return json::id(tickets()[size_t(row)]);
}

Json SupportScreenState::builtInChannels() {
  using namespace SupportTexts;
  return Json::array({
      {{"code", "whatsapp"}, {"title", "WhatsApp"}, {"subtitle", "Destek hattımıza anında yazın"},
       {"url", json::str(builtInWhatsAppUrl)}},
      {{"code", "alpemix"}, {"title", "Alpemix"}, {"subtitle", "Uzak bağlantı için hızlı destek"},
       {"url", json::str(builtInRemoteToolUrl)}},
      {{"code", "phone"}, {"title", json::str(builtInPhoneShown)}, {"subtitle", "Telefon ile doğrudan destek alın"},
       {"url", json::str(QStringLiteral("tel:") + builtInPhoneDialled)}},
  });
}

// The built-in channels are never mixed with received ones: a single received channel replaces all
// three.
Json SupportScreenState::shownChannels() const { return channels().empty() ? builtInChannels() : channels(); }

// No value means there is nothing to tell the user, either because the address was opened or
// because there was none. A text means the address was copied instead.
std::optional<QString> SupportScreenState::openUrl(const std::optional<QString>& address, UrlOpener& opener,
                                                   TextClipboard& clipboard) {
  if (!address || address->isEmpty()) return std::nullopt;
  // Strict parsing makes a malformed address invalid instead of repairing it, so it is copied as
  // written.
  const QUrl url(*address, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  const bool openable = url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                                          scheme == QLatin1String("tel"));
  // The opener is asked only for the schemes above. A "file:" address goes to the clipboard, and
  // so does one the opener fails on.
  if (openable && opener.open(url)) return std::nullopt;
  clipboard.setText(*address);
  return SupportTexts::copiedPrefix + *address;
}

bool SupportScreenState::canClose(const Json& ticket) { return json::text(ticket, "status") != QLatin1String("closed"); }

std::optional<QString> SupportScreenState::ticketTime(const QString& createdAt) {
  // Captures the date, an optional time and an optional zone. The pattern only checks for digits,
  // so a date such as 2024-02-30 passes here and is refused by the validity test below.
  static const QRegularExpression form(QStringLiteral(
      R"(^\s*(\d{4}-\d{2}-\d{2})(?:[T ](\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?)(Z|[+-]\d{2}(?::?\d{2})?)?)?\s*$)"));
  const auto m = form.match(createdAt);
  if (!m.hasMatch()) return std::nullopt;
  const QDate date = QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd"));
  QTime time(0, 0);
  // The first five characters are hours and minutes; seconds and fractions are dropped. A date
  // alone stands for midnight.
  if (m.hasCaptured(2)) time = QTime::fromString(m.captured(2).left(5), QStringLiteral("HH:mm"));
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  // A time without a zone is taken as UTC.
  QDateTime at(date, time, Qt::UTC);
  const QString zone = m.captured(3);
  if (!zone.isEmpty() && zone != QLatin1String("Z")) {
    // Without the colon "+03:00" and "+0300" read alike; "+03" has no minute digits and counts as
    // 0 minutes.
    const QString digits = QString(zone).remove(QLatin1Char(':'));
    const int sign = digits.startsWith(QLatin1Char('-')) ? -1 : 1;
    const int minutes = digits.mid(1, 2).toInt() * 60 + (digits.size() > 3 ? digits.mid(3, 2).toInt() : 0);
    // The offset is subtracted to reach UTC: 12:30+03:00 gives 180 minutes and becomes 09:30. The
    // result is shown in UTC, not in local time.
    at = at.addSecs(-sign * qint64(minutes) * 60);
  }
  return at.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString SupportScreenState::ticketSubtitle(const Json& ticket, const QDateTime& now) {
  QString status = json::text(ticket, "status_label");
  if (!json::isPresent(ticket, "status_label")) status = json::text(ticket, "status");
  // A creation time that cannot be read is shown as the given current time.
  const QString when =
      ticketTime(json::text(ticket, "created_at")).value_or(now.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
  return status + QStringLiteral(" · ") + when + QLatin1Char('\n') + json::text(ticket, "message");
}

std::optional<Json> SupportScreenState::newTicketBody(const QString& subject, const QString& message) {
  const QString s = subject.trimmed();
  const QString m = message.trimmed();
  if (s.isEmpty() || m.isEmpty()) return std::nullopt;
  return Json{{"subject", json::str(s)}, {"message", json::str(m)}};
}
