/*
 * Decides what a bulk message may use and how its text reads for one customer, without touching
 * the database. Codes from a request are first matched against fixed lists. For each customer,
 * reachableAddress then turns contact, state and consent into an address or nothing, and
 * renderTags fills the title and the body from that customer's values. The functions share no
 * changing state, so they can be called in any order.
 */
#include "routes/messaging_rules.h"

#include "store/money.h"

#include <array>
#include <utility>

namespace tenvalo::server {

namespace {

// Codes are compared as Latin-1 and must stay ASCII; labels hold Turkish letters and are read as
// UTF-8.
const std::array<std::pair<const char*, const char*>, 7> messageTypes = {{
    {"bulk_sms", "Toplu Sms"},
    {"bulk_whatsapp", "Toplu WhatsApp"},
    {"appointment", "Randevu"},
    {"welcome", "Hoş Geldin"},
    {"reminder", "Hatırlatma"},
    {"debt", "Borç Hatırlatma"},
    {"other", "Diğer"},
}};

// simplified() also turns tabs and repeated spaces into single ones, so no empty words arise.
QStringList wordsOf(const QString& fullName) {
  return fullName.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

}  // namespace

std::optional<Channel> channelFromCode(const QString& code) {
  if (code == QLatin1String("sms")) return Channel::sms;
  if (code == QLatin1String("whatsapp")) return Channel::whatsapp;
  if (code == QLatin1String("email")) return Channel::email;
  return std::nullopt;
}

QString messageTypeLabel(const QString& code) {
  for (const auto& [known, label] : messageTypes) {
    if (code == QLatin1String(known)) return QString::fromUtf8(label);
  }
  return code;
}

bool knownMessageType(const QString& code) {
  for (const auto& entry : messageTypes) {
    if (code == QLatin1String(entry.first)) return true;
  }
  return false;
}

std::optional<QString> reachableAddress(const Recipient& recipient, Channel channel) {
  if (!recipient.known || !recipient.active) return std::nullopt;
  bool consent = false;
  QString address;
  switch (channel) {
    case Channel::sms:
      consent = recipient.notifySms;
      address = recipient.phone.trimmed();
      break;
    case Channel::whatsapp:
      consent = recipient.notifyWhatsapp;
      address = recipient.phone.trimmed();
      break;
    case Channel::email:
      consent = recipient.notifyEmail;
      address = recipient.email.trimmed();
      // Clearing the address sends it through the same empty check as a missing one.
      if (!address.contains(QLatin1Char('@'))) address.clear();
      break;
  }
  if (!consent || address.isEmpty()) return std::nullopt;
  return address;
}

QString givenNames(const QString& fullName) {
  QStringList words = wordsOf(fullName);
  // "a b c" gives "a b"; a single word is kept, so a one-word name still fills the tag.
  if (words.size() > 1) words.removeLast();
  return words.join(QLatin1Char(' '));
}

QString surname(const QString& fullName) {
  const QStringList words = wordsOf(fullName);
  return words.size() > 1 ? words.last() : QString();
}

QString renderTags(const QString& text, const TagValues& values) {
  const std::array<std::pair<QString, QString>, 7> tags = {{
      {QStringLiteral("{Ad}"), givenNames(values.fullName)},
      {QStringLiteral("{Soyad}"), surname(values.fullName)},
      {QStringLiteral("{İşletme Adı}"), values.firmName},
      {QStringLiteral("{firm_name}"), values.firmName},
      {QStringLiteral("{Bakiye}"), liraDisplay(values.balanceKurus)},
      {QStringLiteral("{Konum}"), values.firmAddress.trimmed()},
      {QStringLiteral("{customer_name}"), values.fullName.trimmed()},
  }};
  QString out;
  out.reserve(text.size());
  qsizetype at = 0;
  while (at < text.size()) {
    const qsizetype open = text.indexOf(QLatin1Char('{'), at);
    if (open < 0) break;
    out += QStringView(text).sliced(at, open - at);
    at = open;
    bool replaced = false;
    for (const auto& [tag, value] : tags) {
      if (QStringView(text).sliced(open).startsWith(tag)) {
        out += value;
        // Continues behind the tag in the source text, so the inserted value is not searched.
        at = open + tag.size();
        replaced = true;
        break;
      }
    }
    // Only the brace is copied, so the next one gets its own chance: in "{{Ad}" the first stays
    // and the tag after it is replaced.
    if (!replaced) {
      out += QLatin1Char('{');
      ++at;
    }
  }
  out += QStringView(text).sliced(at);
  return out;
}

}  // namespace tenvalo::server
