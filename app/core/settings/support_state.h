// The support panel's state: contact channels (or the built-in ones), the business's requests,
// the support e-mail, and how a channel's address is opened.
#pragma once

#include "core/json.h"
#include "core/action_key.h"
#include "core/list_load.h"
#include "core/text_clipboard.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

namespace SupportTexts {
inline const QString title = QStringLiteral("Destek");
inline const QString requests = QStringLiteral("Mevcut Talepler");
inline const QString createRequest = QStringLiteral("Talep Oluştur");
inline const QString noRequests = QStringLiteral("Henüz destek talebi bulunmuyor.");
inline const QString subjectAndMessageRequired = QStringLiteral("Konu ve mesaj gerekli");
inline const QString requestCreated = QStringLiteral("Destek talebi oluşturuldu");
inline const QString copiedPrefix = QStringLiteral("Bağlantı kopyalandı: ");
// The built-in contact data.
inline const QString builtInEmail = QStringLiteral("destek@tenvalo.com.tr");
inline const QString builtInPhoneShown = QStringLiteral("0850 255 10 10");
inline const QString builtInPhoneDialled = QStringLiteral("08502551010");
inline const QString builtInWhatsAppUrl = QStringLiteral("https://wa.me/908502551010");
inline const QString builtInRemoteToolUrl = QStringLiteral("https://www.alpemix.com/");
}  // namespace SupportTexts

// Hands an address to the system's handler for its scheme, as one argument; false when the system
// cannot open it. The view's opener goes through the desktop services; tests record the calls.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual bool open(const QUrl& url) = 0;
};

// What one load of the panel gives.
struct SupportData {
  Json channels = Json::array();
  Json tickets = Json::array();
  QString email = SupportTexts::builtInEmail;
};

class SupportScreenState {
 public:
  // The key of a new request's POST.
  ActionKey ticketKey;

  const Json& channels() const { return load_.records().channels; }
  const Json& tickets() const { return load_.records().tickets; }
  const QString& email() const { return load_.records().email; }
  bool loading() const { return load_.loading(); }
  const std::optional<QString>& error() const { return load_.error(); }
  // Progress, the failure or the panel; the panel shows even without requests.
  ResultState result() const { return resultState(loading(), error().has_value(), true); }

  // A new load starts; returns its number.
  int beginLoad() { return load_.begin(); }
  // The load's reply: the lists taken (entries that are not objects skipped), the e-mail when the
  // reply has one. False, and nothing changes, when a newer load has started.
  bool finish(int load, const Json& reply) { return load_.finish(load, read(reply)); }
  SupportData read(const Json& reply) const;
  ListLoad<SupportData>& load() { return load_; }
  // What the last load showed stays behind the message.
  bool fail(int load, QString message) { return load_.fail(load, std::move(message)); }

  // One new request at a time, from its dialog to the reload after it; one closing at a time.
  bool creating = false;
  bool closing = false;
  // What "Kapat" on a row sends for: its id; none out of range or for an id that reads as no number.
  std::optional<qint64> closeId(int row) const;

  // The cards to show: the server's channels, or the three built-in ones when it lists none.
  Json shownChannels() const;
  static Json builtInChannels();

  // Only http, https and tel addresses are opened; any other, and one the system cannot open, is
  // put on the clipboard. Gives the snack bar text to show, if any.
  static std::optional<QString> openUrl(const std::optional<QString>& address, UrlOpener& opener,
                                        TextClipboard& clipboard);

  // "Kapat" is offered unless the request is closed.
  static bool canClose(const Json& ticket);
  // status_label (else status), " · ", created_at as "dd.MM.yyyy HH:mm" ("now" when it does not
  // read), a line break, the message.
  static QString ticketSubtitle(const Json& ticket, const QDateTime& now);
  // A moment with "Z" or an offset shows in UTC, one without as written.
  static std::optional<QString> ticketTime(const QString& createdAt);
  // The new request's body, both trimmed; absent when either is empty.
  static std::optional<Json> newTicketBody(const QString& subject, const QString& message);
  static Json closeBody() { return Json{{"status", "closed"}}; }

 private:
  ListLoad<SupportData> load_;
};
