// The bulk messages page without widgets: the channels and whom each reaches, the selection of
// customers, the template choice, the checks and body of the send, and the text of its result.
#pragma once

#include "core/json.h"
#include "core/action_key.h"
#include "core/list_load.h"
#include "core/money.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace BulkMessageTexts {
inline const QString notice = QStringLiteral(
    "Seçimlerinizi yaparak gönder butonuna basınız. SMS / WhatsApp / E-posta kanallarını kullanabilirsiniz. Ticari "
    "elektronik ileti kurallarına uyunuz; kampanya içeriklerinden Tenvalo sorumlu değildir.");
inline const QString messageCard = QStringLiteral("Toplu İleti");
inline const QString templateLabel = QStringLiteral("İleti Şablonları");
inline const QString choose = QStringLiteral("Seçiniz");
inline const QString titleLabel = QStringLiteral("İleti Başlığı");
inline const QString titleHint = QStringLiteral("Başlık");
inline const QString bodyLabel = QStringLiteral("İleti Açıklaması");
inline const QString bodyHint = QStringLiteral("Mesaj metni… {customer_name}, {firm_name} kullanabilirsiniz");
inline const QString customersCard = QStringLiteral("Müşteriler");
inline const QString selectedSuffix = QStringLiteral(" seçili");
inline const QString nameColumn = QStringLiteral("Adı Ve Soyadı");
inline const QString balanceColumn = QStringLiteral("Bakiyesi");
inline const QString send = QStringLiteral("İleti Gönder");
inline const QString sending = QStringLiteral("Gönderiliyor…");
inline const QString noTemplateNorTitle = QStringLiteral("İleti şablonu veya başlık seçin");
inline const QString titleRequired = QStringLiteral("İleti başlığı gerekli");
inline const QString bodyRequired = QStringLiteral("İleti açıklaması gerekli");
inline const QString noCustomer = QStringLiteral("En az bir müşteri seçin");
}  // namespace BulkMessageTexts

inline const QString kBulkMessagesPath = QStringLiteral("/bulk-messages");

// One channel and what depends on it.
struct MessageChannel {
  QString code;           // "sms", "whatsapp", "email"
  QString chip;           // "SMS", "WhatsApp", "E-posta"
  QString word;           // in the result: "SMS", "WhatsApp", "e-posta"
  QString contactColumn;  // "Telefon Numarası" or "E-posta"
  QString emptyList;      // shown when nobody is reachable
  bool queued = false;    // the result counts queued (sms) rather than sent
};
// sms, whatsapp, email, in the order of the chips.
const QList<MessageChannel>& messageChannels();
// The channel of a code; sms for a code that is none of them.
const MessageChannel& messageChannel(const QString& code);
// The e-mail channel's note, naming the address the e-mails go out from.
QString emailChannelNote(const QString& sender);

namespace BulkRecipient {
// A customer's "id" as a whole number; absent when it does not read as one.
std::optional<qint64> id(const Json& customer);
// sms and whatsapp: the trimmed phone is not empty; email: the trimmed e-mail contains "@".
bool reachable(const Json& customer, const QString& channel);
// The row's contact: the e-mail for email, else the phone.
QString contact(const Json& customer, const QString& channel);
}  // namespace BulkRecipient

// A customer's row: id (0 when it does not read), name, contact, balance and its chip.
struct BulkCustomerRow {
  qint64 id = 0;
  QString name;
  QString contact;
  Kurus balance;
  QString balanceText;  // "₺1.250,00"
  bool owes = false;    // balance above 0: the red chip
};

// The result of a send as the snack bar shows it: "5 SMS kuyruğa alındı",
// "3 WhatsApp gönderildi · 1 hata · 2 atlandı". A missing count reads 0; a count that is not the
// number 0 (the text "0" too) is shown.
QString bulkResultText(const QString& channel, const Json& reply);

// What the page's load brings: the active templates and the active customers.
struct BulkMessageLists {
  Json templates = Json::array();
  Json customers = Json::array();
};

class BulkMessageScreenState {
 public:
  // The page's one load; a failure stays for the life of the page.
  ListLoad<BulkMessageLists>& load() { return load_; }
  // The replies of GET /sms-templates and of GET /customers (objects only; a missing or null list
  // is none); none when a list member is no list.
  static std::optional<BulkMessageLists> read(std::pair<Json, Json> templatesAndCustomers);
  bool loading() const { return load_.loading(); }
  const std::optional<QString>& error() const { return load_.error(); }
  bool noticeClosed() const { return noticeClosed_; }
  void closeNotice() { noticeClosed_ = true; }

  const Json& templates() const { return load_.records().templates; }
  // The loaded customers that the channel reaches, in the server's order.
  Json customers() const;
  BulkCustomerRow row(const Json& customer) const;

  const QString& channel() const { return channel_; }
  // Picks the new channel cannot reach are dropped, and stay dropped when the channel comes back.
  void setChannel(const QString& code);

  const std::vector<qint64>& selectedIds() const { return selected_; }
  bool isSelected(qint64 id) const;
  // A row's box.
  void select(qint64 id, bool on);
  // The header box: every reachable customer (true) or none of them (anything else).
  void toggleAll(bool value);
  // The header box is ticked when someone is reachable and every reachable customer is selected.
  bool allSelected() const;
  // "<n> seçili".
  QString selectedText() const;

  const std::optional<qint64>& templateId() const { return templateId_; }
  // A template, or none ("Seçiniz"): a found template fills the title and body; none keeps them.
  // True when the fields changed.
  bool applyTemplate(std::optional<qint64> id);

  QString title;
  QString body;

  bool sending() const { return sending_; }
  // The checks in their order; the first that fails is the snack bar's text and nothing is sent.
  // Otherwise sending is on and the body is {template_id, title, body, channel, customer_ids}.
  // While a send is under way nothing happens (no text, no body).
  struct SendStart {
    std::optional<QString> refusal;
    std::optional<Json> body;
  };
  SendStart beginSend();
  // The send's reply: sending off, the selection cleared (also what was picked during the send);
  // returns the result text.
  QString finishSend(const Json& reply);
  // The send failed: sending off; the selection, fields and channel stay.
  void failSend() { sending_ = false; }
  // The key of the send's POST: a send repeated after a reply that never came is the same one.
  ActionKey sendKey;

 private:
  ListLoad<BulkMessageLists> load_;
  std::vector<qint64> selected_;
  std::optional<qint64> templateId_;
  bool sending_ = false;
  bool noticeClosed_ = false;
  QString channel_ = QStringLiteral("sms");
  LiraFormat lira_;
};
