// The message templates page without widgets: the message types, the tags, the filter's query,
// how a tile reads its template, the form (checked after its dialog has closed), the tag insertion
// at the caret and the page's load.
#pragma once

#include "core/json.h"
#include "core/list_load.h"
#include "core/list_page.h"
#include "core/query.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace MessageTemplateTexts {
inline const QString title = QStringLiteral("İleti Şablonları");
inline const QString newTemplate = QStringLiteral("Yeni Şablon");
inline const QString dialogNew = QStringLiteral("İleti Şablonu Oluştur");
inline const QString dialogEdit = QStringLiteral("İleti Şablonu Düzenle");
inline const QString typeLabel = QStringLiteral("İleti Tipi ");
inline const QString titleLabel = QStringLiteral("İleti Şablon Başlığı ");
inline const QString titleHint = QStringLiteral("ileti şablon başlığı...");
inline const QString bodyLabel = QStringLiteral("Şablon Detayı ");
inline const QString bodyHint = QStringLiteral("şablon detayı...");
inline const QString tagsHeading = QStringLiteral("Kullanabileceğiniz Etiketler");
inline const QString tagsNote =
    QStringLiteral("Müşterinize ait bilgileri göstermek için aşağıda yer alan etiketleri kullanabilirsiniz.");
inline const QString activeBox = QStringLiteral("İleti şablon durumu aktif edilsin mi?");
inline const QString required = QStringLiteral("Başlık ve şablon detayı gerekli");
inline const QString confirmTitle = QStringLiteral("Şablonu sil");
inline const QString cancel = QStringLiteral("Vazgeç");
inline const QString nothingFound = QStringLiteral("Gösterilecek Sonuç Bulunamadı!");
}  // namespace MessageTemplateTexts

inline const QString kTemplatesPath = QStringLiteral("/sms-templates");

// The message types in the order of the form's type choice.
struct MessageType {
  QString code;
  QString label;
};
const QList<MessageType>& messageTypeLabels();
// The label of a listed code; absent for any other.
std::optional<QString> messageTypeLabel(const QString& code);
inline const QString kDefaultMessageType = QStringLiteral("bulk_sms");

// "{Ad}", "{Soyad}", "{İşletme Adı}", "{Bakiye}", "{Konum}": the tags the form's buttons insert.
const QStringList& templateTags();

// The filter's entries: "Tümü" (all), "Aktif" (active), "Pasif" (passive), each with its key as value.
const QList<ActiveFilterEntry>& templateFilterEntries();

namespace MessageTemplateRecord {
QString title(const Json& record);  // the text form; "" when missing
QString body(const Json& record);
bool isActive(const Json& record);  // true or the number 1; the text "1" is not
// message_type_label; else the table's label of message_type; else message_type itself; else "".
QString label(const Json& record);
// The tile's second text: the label, a line break, then the body.
QString summary(const Json& record);
// The deletion's question: the title between double quotes, then " silinsin mi?".
QString confirmQuestion(const Json& record);
// PUT and DELETE: "/sms-templates/" and the id's text.
QString recordPath(const Json& record);
}  // namespace MessageTemplateRecord

// The form's values for one opening.
struct MessageTemplateForm {
  QString title;
  QString body;
  QString type = kDefaultMessageType;
  bool active = true;

  // A new template: empty, "bulk_sms", active. An existing one: its texts, its type when the table
  // lists it (else "bulk_sms"), and its state.
  static MessageTemplateForm from(const std::optional<Json>& record);
  // The type choice; one without a value is "bulk_sms".
  void chooseType(const std::optional<QString>& code) { type = code.value_or(kDefaultMessageType); }
  // The type choice's entry, -1 for none.
  int typeIndex() const;
  // {message_type, title, body, is_active 1 or 0}, texts trimmed; absent when the trimmed title or
  // body is empty (the page then shows MessageTemplateTexts::required and sends nothing).
  std::optional<Json> requestBody() const;
};

// A tag put into a text over its selection, and where the caret goes then.
struct TagInsertion {
  QString text;
  int caret = 0;
};
// Replaces start..end (either in any order) by tag; a caret that is negative or beyond the text
// (the field never had one) puts the tag at the end. The caret lands right after the tag.
TagInsertion insertTag(const QString& text, int selectionStart, int selectionEnd, const QString& tag);

// The page: its title, the new button, the drop-down of templateFilterEntries opening on "Tümü",
// the list's path and member, and the deletion's question.
const ListPageSpec& messageTemplatesPage();
// "active" always: "" for all, "1" for "active", "0" for "passive".
Query templateQuery(const QString& filter);
