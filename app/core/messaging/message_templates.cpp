/*
 * Supplies the message templates page with its record texts, form, tag insertion and page spec.
 * The type table is shared: labels, the form's type index and the check of a stored code all look
 * codes up in it. A record becomes a form through from, and the form becomes a request body
 * through requestBody. The page spec ties the filter, the deletion question and the deletion path
 * to the functions above it.
 */
#include "core/messaging/message_templates.h"

#include "services/api_exception.h"

#include <algorithm>

const QList<MessageType>& messageTypeLabels() {
  static const QList<MessageType> types = {
      {QStringLiteral("bulk_sms"), QStringLiteral("Toplu Sms")},
      {QStringLiteral("bulk_whatsapp"), QStringLiteral("Toplu WhatsApp")},
      {QStringLiteral("appointment"), QStringLiteral("Randevu")},
      {QStringLiteral("welcome"), QStringLiteral("Hoş Geldin")},
      {QStringLiteral("reminder"), QStringLiteral("Hatırlatma")},
      {QStringLiteral("debt"), QStringLiteral("Borç Hatırlatma")},
      {QStringLiteral("other"), QStringLiteral("Diğer")},
  };
  return types;
}

namespace {

// The position in messageTypeLabels(), or -1 for an unknown code. Callers must test for -1 before
// using it as an index.
int typeIndexOf(const QString& code) {
  const auto& types = messageTypeLabels();
  for (int i = 0; i < types.size(); ++i)
    if (types[i].code == code) return i;
  return -1;
}

}  // namespace

std::optional<QString> messageTypeLabel(const QString& code) {
  const int index = typeIndexOf(code);
  if (index < 0) return std::nullopt;
  return messageTypeLabels()[index].label;
}

const QStringList& templateTags() {
  static const QStringList tags = {QStringLiteral("{Ad}"), QStringLiteral("{Soyad}"), QStringLiteral("{İşletme Adı}"),
                                   QStringLiteral("{Bakiye}"), QStringLiteral("{Konum}")};
  return tags;
}

const QList<ActiveFilterEntry>& templateFilterEntries() {
  // These values are words, not what is sent; templateQuery translates them, so a value changed
  // here must change there too.
  static const QList<ActiveFilterEntry> entries = {
      {ListPageTexts::all, QStringLiteral("all")},
      {ListPageTexts::active, QStringLiteral("active")},
      {ListPageTexts::passive, QStringLiteral("passive")},
  };
  return entries;
}

namespace MessageTemplateRecord {

QString title(const Json& record) { return json::text(record, "title"); }
QString body(const Json& record) { return json::text(record, "body"); }
bool isActive(const Json& record) { return json::flag(record, "is_active"); }

QString label(const Json& record) {
  // A label in the record wins over the table. Without one, "debt" reads "Borç Hatırlatma", and a
  // code the table lacks is shown as it is.
  if (const auto label = json::optionalText(record, "message_type_label")) return *label;
  const QString code = json::text(record, "message_type");
  return messageTypeLabel(code).value_or(code);
}

QString summary(const Json& record) { return label(record) + QLatin1Char('\n') + body(record); }

QString confirmQuestion(const Json& record) {
  return QLatin1Char('"') + title(record) + QStringLiteral("\" silinsin mi?");
}

QString recordPath(const Json& record) { return ListRecord::updatePath(kTemplatesPath, record); }

}  // namespace MessageTemplateRecord

MessageTemplateForm MessageTemplateForm::from(const std::optional<Json>& record) {
  if (!record) return {};
  MessageTemplateForm form;
  form.title = MessageTemplateRecord::title(*record);
  form.body = MessageTemplateRecord::body(*record);
  const QString code = json::text(*record, "message_type");
  // A stored code outside the table gives way to the default type, so saving the form sends the
  // default unless another type is picked.
  form.type = typeIndexOf(code) >= 0 ? code : kDefaultMessageType;
  form.active = MessageTemplateRecord::isActive(*record);
  return form;
}

int MessageTemplateForm::typeIndex() const { return typeIndexOf(type); }

std::optional<Json> MessageTemplateForm::requestBody() const {
  const QString t = title.trimmed();
  const QString b = body.trimmed();
  // One blank field is enough to refuse. ListPageState::beginSave takes an absent body as nothing
  // to send.
  if (t.isEmpty() || b.isEmpty()) return std::nullopt;
  return Json{{"message_type", json::str(type)},
              {"title", json::str(t)},
              {"body", json::str(b)},
              {"is_active", active ? 1 : 0}};
}

// Replaces the selection with the tag and returns the new text with the cursor right behind the
// tag. The ends may come in either order: "abcdef" with 5 and 2 and the tag "{Ad}" gives "ab{Ad}f"
// and cursor 6.
TagInsertion insertTag(const QString& text, int selectionStart, int selectionEnd, const QString& tag) {
  const int length = int(text.size());
  int start = std::min(selectionStart, selectionEnd);
  int end = std::max(selectionStart, selectionEnd);
  // If either end lies outside the text, for example -1 and -1, nothing is replaced and the tag is
  // appended. This also keeps replace within its range.
  if (start < 0 || end < 0 || end > length) start = end = length;
  QString out = text;
  out.replace(start, end - start, tag);
  return {out, start + int(tag.size())};
}

Query templateQuery(const QString& filter) {
  QString value;
  if (filter == QLatin1String("active")) value = QStringLiteral("1");
  else if (filter == QLatin1String("passive")) value = QStringLiteral("0");
  // Unlike activeQuery, the entry is present for every filter; "all" gives it an empty value.
  return {{QStringLiteral("active"), value}};
}

const ListPageSpec& messageTemplatesPage() {
  // Fields not named here keep the defaults of ListPageSpec, and the named ones must follow its
  // declaration order. confirmQuestion can stay empty because questionOf builds the text per
  // record. deletePath replaces the default rule, so a record whose id is no whole number also
  // gets a path.
  static const ListPageSpec spec{
      .title = MessageTemplateTexts::title,
      .newButton = MessageTemplateTexts::newTemplate,
      .path = kTemplatesPath,
      .listKey = "templates",
      .confirmTitle = MessageTemplateTexts::confirmTitle,
      .confirmQuestion = {},
      .filter = ListFilterSpec{templateFilterEntries(), QStringLiteral("all"), templateQuery},
      .questionOf = MessageTemplateRecord::confirmQuestion,
      // The id's text as it came, kept as one path segment.
      .deletePath = [](const Json& record) -> std::optional<QString> { return MessageTemplateRecord::recordPath(record); }};
  return spec;
}
