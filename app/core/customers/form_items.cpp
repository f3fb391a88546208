/*
 * Converts a customer's form schema between JSON and FormItem and builds new items from the
 * dialogs. Reading accepts a list or a text that holds JSON; writing gives a list.
 * readFormSchema() returns nothing for unreadable input, which makes CustomerFormState::load()
 * fail, so it must stay distinct from an empty schema.
 */
#include "core/customers/form_items.h"

const QStringList& formAnswerTypes() {
  static const QStringList types = {QStringLiteral("Metin"), QStringLiteral("Çoktan Seçmeli"),
                                    QStringLiteral("Evet/Hayır"), QStringLiteral("Sayı")};
  return types;
}

namespace {
bool strictFlag(const Json& object, const char* key) {
  const Json& value = json::member(object, key);
  // Only a JSON true counts; 1 and "1" read as false here, unlike the customer's own flags.
  return value.is_boolean() && value.get<bool>();
}
}  // namespace

Json FormItem::toJson() const {
  Json out = Json::object();
  out["is_heading"] = isHeading;
  out["title"] = json::str(title);
  // An absent value leaves its key out instead of writing null, so an item from
  // headingFromDialog() has no "answer_type".
  if (answerType) out["answer_type"] = json::str(*answerType);
  if (heading) out["heading"] = json::str(*heading);
  out["required"] = required;
  return out;
}

FormItem FormItem::fromJson(const Json& object) {
  FormItem item;
  item.isHeading = strictFlag(object, "is_heading");
  item.title = json::text(object, "title");
  item.answerType = json::optionalText(object, "answer_type");
  item.heading = json::optionalText(object, "heading");
  item.required = strictFlag(object, "required");
  return item;
}

QString FormItem::subtitle() const {
  if (isHeading) return FormItemTexts::headingKind;
  return answerType.value_or(QString()) + (required ? FormItemTexts::required : QString());
}

std::optional<QList<FormItem>> readFormSchema(const Json& value) {
  const Json* list = &value;
  // Declared outside the branch because `list` may point into it until the loop ends.
  std::optional<Json> decoded;
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (text.empty()) return QList<FormItem>{};
    decoded = json::parse(QByteArray::fromStdString(text));
    if (!decoded) return std::nullopt;
    list = &*decoded;
  }
  QList<FormItem> schema;
  // Null, or a text holding an object, counts as an empty schema and not as a failure.
  if (!list->is_array()) return schema;
  for (const Json& entry : *list) {
    // One bad entry rejects the whole schema. Skipping it would lose it at the next save, since
    // the customer's body writes the full list back.
    if (!entry.is_object()) return std::nullopt;
    schema.append(FormItem::fromJson(entry));
  }
  return schema;
}

Json writeFormSchema(const QList<FormItem>& schema) {
  Json out = Json::array();
  for (const FormItem& item : schema) out.push_back(item.toJson());
  return out;
}

QStringList headingChoices(const QList<FormItem>& schema) {
  QStringList titles;
  // Titles keep the schema's order, and equal titles appear once per heading.
  for (const FormItem& item : schema)
    if (item.isHeading) titles << item.title;
  return titles;
}

std::optional<FormItem> headingFromDialog(bool saved, const QString& text) {
  const QString title = text.trimmed();
  // A cancelled dialog and a blank title have the same result: no item to add.
  if (!saved || title.isEmpty()) return std::nullopt;
  FormItem item;
  item.isHeading = true;
  item.title = title;
  return item;
}

std::optional<FormItem> questionFromDialog(bool saved, const QuestionDraft& draft) {
  const QString title = draft.text.trimmed();
  if (!saved || title.isEmpty()) return std::nullopt;
  FormItem item;
  item.title = title;
  // Only the title is trimmed; the answer type and heading are taken as the draft has them.
  item.answerType = draft.answerType;
  item.heading = draft.heading;
  item.required = draft.required;
  return item;
}
