#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace tenvalo::server {

// The channels of a bulk message.
enum class Channel { sms, whatsapp, email };
std::optional<Channel> channelFromCode(const QString& code);

// The label a message type is shown with; the code itself for a type outside the table.
QString messageTypeLabel(const QString& code);
bool knownMessageType(const QString& code);

// What one customer is, for a bulk message.
struct Recipient {
  bool known = false;  // of the sending business
  bool active = false;
  QString fullName;
  QString phone;
  QString email;
  bool notifySms = false;
  bool notifyWhatsapp = false;
  bool notifyEmail = false;
  qint64 balanceKurus = 0;
};

// The address a message goes to on the channel: the trimmed phone, or the trimmed e-mail when it
// holds "@"; nothing when the customer cannot be written to there (unknown, passive, no contact,
// or no consent for the channel).
std::optional<QString> reachableAddress(const Recipient& recipient, Channel channel);

// What the tags of a message stand for.
struct TagValues {
  QString fullName;
  QString firmName;
  QString firmAddress;
  qint64 balanceKurus = 0;
};

// "{Ad}": the name but its last word (a name of one word is itself); "{Soyad}": the last word of a
// name of two words or more, else empty.
QString givenNames(const QString& fullName);
QString surname(const QString& fullName);

// Every tag of both vocabularies replaced in one pass, left to right: a value that itself holds a
// tag ("{Ad}" in a customer's name) stays as it is. Other braces stay as typed.
QString renderTags(const QString& text, const TagValues& values);

}  // namespace tenvalo::server
