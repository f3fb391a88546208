/*
 * Decides who can receive a bulk message, keeps the selection and builds the request and its
 * result text. The loaded lists are kept whole; the current channel filters the customers anew
 * each time they are asked for, and the selection is a separate list of ids. A send runs from
 * beginSend, which checks the input and sets the sending flag, to finishSend or failSend, which
 * clear it. Without one of those two, each later beginSend returns nothing.
 */
#include "core/messaging/bulk_message.h"

#include "core/customers/customer_list.h"
#include "core/list_page.h"
#include "services/api_exception.h"

#include <algorithm>

const QList<MessageChannel>& messageChannels() {
  static const QString phone = QStringLiteral("Telefon Numarası");
  static const QString noPhone = QStringLiteral("Telefonu olan müşteri bulunamadı");
  // The order matters beyond the chips: messageChannel falls back to the first entry, so sms has
  // to stay in front.
  static const QList<MessageChannel> channels = {
      {QStringLiteral("sms"), QStringLiteral("SMS"), QStringLiteral("SMS"), phone, noPhone, true},
      {QStringLiteral("whatsapp"), QStringLiteral("WhatsApp"), QStringLiteral("WhatsApp"), phone, noPhone, false},
      {QStringLiteral("email"), QStringLiteral("E-posta"), QStringLiteral("e-posta"), QStringLiteral("E-posta"),
       QStringLiteral("E-posta adresi olan müşteri bulunamadı"), false},
  };
  return channels;
}

const MessageChannel& messageChannel(const QString& code) {
  for (const auto& channel : messageChannels())
    if (channel.code == code) return channel;
  return messageChannels().front();
}

QString emailChannelNote(const QString& sender) {
  return QStringLiteral("E-posta kanalında yalnızca e-posta adresi olan müşteriler listelenir. Gönderim ") + sender +
         QStringLiteral(" üzerinden yapılır.");
}

namespace BulkRecipient {

std::optional<qint64> id(const Json& customer) { return json::id(customer); }

// Every code other than "email" is judged by the phone. A phone of spaces counts as none. contact
// picks its member by the same test, so the row shows the field that was checked here.
bool reachable(const Json& customer, const QString& channel) {
  if (channel == QLatin1String("email")) return json::text(customer, "email").trimmed().contains(QLatin1Char('@'));
  return !json::text(customer, "phone").trimmed().isEmpty();
}

QString contact(const Json& customer, const QString& channel) {
  return json::text(customer, channel == QLatin1String("email") ? "email" : "phone");
}

}  // namespace BulkRecipient

namespace {

// A count of the reply: its text ("0" when missing or null), and whether it is the number 0.
struct Count {
  QString text;
  bool zero;
};
Count countOf(const Json& reply, const char* key) {
  const Json& value = json::member(reply, key);
  if (value.is_null()) return {QStringLiteral("0"), true};
  // Only a JSON number can be zero here, so the text "0" still gets its own part in the result.
  return {json::text(value), value.is_number() && value.get<double>() == 0};
}

}  // namespace

QString bulkResultText(const QString& channel, const Json& reply) {
  const MessageChannel& c = messageChannel(channel);
  QString text = c.queued ? countOf(reply, "queued").text + QLatin1Char(' ') + c.word + QStringLiteral(" kuyruğa alındı")
                          : countOf(reply, "sent").text + QLatin1Char(' ') + c.word + QStringLiteral(" gönderildi");
  // Failures are read only for channels that send at once. For email, sent 4, failed 0 and skipped
  // 2 give "4 e-posta gönderildi · 2 atlandı".
  if (!c.queued) {
    const Count failed = countOf(reply, "failed");
    if (!failed.zero) text += QStringLiteral(" · ") + failed.text + QStringLiteral(" hata");
  }
  const Count skipped = countOf(reply, "skipped");
  if (!skipped.zero) text += QStringLiteral(" · ") + skipped.text + QStringLiteral(" atlandı");
  return text;
}

// The pair's order counts: templates first, customers second. A reply without its member reads as
// an empty list, so a swapped pair could pass without a failure.
std::optional<BulkMessageLists> BulkMessageScreenState::read(std::pair<Json, Json> templatesAndCustomers) {
  std::optional<Json> templates = readRecordList(templatesAndCustomers.first, "templates");
  std::optional<Json> customers = readRecordList(templatesAndCustomers.second, "customers");
  // One unreadable list fails the whole load, so the page does not get templates without customers
  // or the reverse.
  if (!templates || !customers) return std::nullopt;
  return BulkMessageLists{std::move(*templates), std::move(*customers)};
}

// Copies the matching customers into a new array on each call. Keep the result in a variable when
// taking iterators, as allSelected does, because two calls give two different arrays.
Json BulkMessageScreenState::customers() const {
  Json reachable = Json::array();
  for (const Json& customer : load_.records().customers)
    if (BulkRecipient::reachable(customer, channel_)) reachable.push_back(customer);
  return reachable;
}

BulkCustomerRow BulkMessageScreenState::row(const Json& customer) const {
  BulkCustomerRow row;
  row.id = BulkRecipient::id(customer).value_or(0);
  row.name = json::text(customer, "full_name");
  row.contact = BulkRecipient::contact(customer, channel_);
  row.balance = CustomerRecord::balance(customer);
  row.balanceText = lira_(row.balance);
  // A balance of exactly zero or below leaves owes false.
  row.owes = row.balance > Kurus(0);
  return row;
}

void BulkMessageScreenState::setChannel(const QString& code) {
  // Set before customers() is called below, since that filters by channel_. Storing the found
  // entry's code rather than the argument keeps channel_ to a code of the table.
  channel_ = messageChannel(code).code;
  std::vector<qint64> reachable;
  for (const Json& customer : customers())
    if (const auto id = BulkRecipient::id(customer)) reachable.push_back(*id);
  // Keeps only ids that are still reachable: with 4, 7 and 9 selected and 7 and 9 reachable, 4
  // goes and the order of the rest stays.
  std::erase_if(selected_, [&](qint64 id) { return std::find(reachable.begin(), reachable.end(), id) == reachable.end(); });
}

bool BulkMessageScreenState::isSelected(qint64 id) const {
  return std::find(selected_.begin(), selected_.end(), id) != selected_.end();
}

void BulkMessageScreenState::select(qint64 id, bool on) {
  // The check keeps each id in the list once, so the shown count and customer_ids have no repeats.
  if (on && !isSelected(id)) selected_.push_back(id);
  if (!on) std::erase(selected_, id);
}

void BulkMessageScreenState::toggleAll(bool value) {
  // Clearing also goes through the reachable customers one by one. Those whose id does not read
  // are skipped.
  for (const Json& customer : customers())
    if (const auto id = BulkRecipient::id(customer)) select(*id, value);
}

bool BulkMessageScreenState::allSelected() const {
  const Json reachable = customers();
  // all_of is true for an empty range, so without this line the header box would be ticked over an
  // empty list.
  if (reachable.empty()) return false;
  return std::all_of(reachable.begin(), reachable.end(), [this](const Json& customer) {
    const auto id = BulkRecipient::id(customer);
    // A customer whose id does not read counts as not selected.
    return id && isSelected(*id);
  });
}

QString BulkMessageScreenState::selectedText() const {
  return QString::number(selected_.size()) + BulkMessageTexts::selectedSuffix;
}

bool BulkMessageScreenState::applyTemplate(std::optional<qint64> id) {
  // Stored before the search, so the choice is kept, and later sent as template_id, even when the
  // fields stay as they are.
  templateId_ = id;
  if (!id) return false;
  for (const Json& t : templates()) {
    // id holds a value here, so a template whose own id does not read cannot match.
    if (json::id(t) != id) continue;
    title = json::text(t, "title");
    body = json::text(t, "body");
    return true;
  }
  return false;
}

BulkMessageScreenState::SendStart BulkMessageScreenState::beginSend() {
  if (sending_) return {};
  const QString t = title.trimmed();
  const QString b = body.trimmed();
  // A blank title gets this text only when no template is chosen either; with a template the next
  // check answers.
  if (!templateId_ && t.isEmpty()) return {BulkMessageTexts::noTemplateNorTitle, std::nullopt};
  if (t.isEmpty()) return {BulkMessageTexts::titleRequired, std::nullopt};
  if (b.isEmpty()) return {BulkMessageTexts::bodyRequired, std::nullopt};
  if (selected_.empty()) return {BulkMessageTexts::noCustomer, std::nullopt};
  // Set only after all checks have passed, so a refused send leaves the page free to try again.
  sending_ = true;
  Json ids = Json::array();
  for (qint64 id : selected_) ids.push_back(id);
  // Title and body go out trimmed while the fields keep what was typed. Without a template,
  // template_id is sent as null rather than left out.
  return {std::nullopt, Json{{"template_id", templateId_ ? Json(*templateId_) : Json(nullptr)},
                             {"title", json::str(t)},
                             {"body", json::str(b)},
                             {"channel", json::str(channel_)},
                             {"customer_ids", std::move(ids)}}};
}

QString BulkMessageScreenState::finishSend(const Json& reply) {
  sending_ = false;
  // Cleared whatever the counts say, even if the reply reports failures.
  selected_.clear();
  return bulkResultText(channel_, reply);
}
