// A customer's own question form: its headings and questions, how they are read from a record
// and written back, and what the two add dialogs append.
#pragma once

#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace FormItemTexts {
inline const QString addQuestion = QStringLiteral("Yeni Soru Ekle");
inline const QString addHeading = QStringLiteral("Yeni Başlık Ekle");
inline const QString emptyTitle = QStringLiteral("Henüz soru eklenmemiş");
inline const QString emptyHint =
    QStringLiteral("İlk sorunuzu eklemek için yukarıdaki 'Yeni Soru Ekle' butonunu kullanın.");
inline const QString headingKind = QStringLiteral("Başlık");
inline const QString required = QStringLiteral(" · Zorunlu");
inline const QString headingLabel = QStringLiteral("Başlık");
inline const QString headingHint = QStringLiteral("Başlığı giriniz...");
inline const QString questionLabel = QStringLiteral("Soru");
inline const QString questionHint = QStringLiteral("Sorunuzu giriniz...");
inline const QString answerTypeLabel = QStringLiteral("Cevap Tipi");
inline const QString chooseHeading = QStringLiteral("Başlık Seçiniz");
inline const QString requiredBox = QStringLiteral("Zorunlu");
inline const QString cancel = QStringLiteral("İptal");
inline const QString save = QStringLiteral("Kaydet");
}  // namespace FormItemTexts

// The answer types in their order; the first is the default.
const QStringList& formAnswerTypes();

struct FormItem {
  bool isHeading = false;
  QString title;
  std::optional<QString> answerType;
  std::optional<QString> heading;
  bool required = false;

  // "is_heading", "title", "answer_type" and "heading" only when set, "required".
  Json toJson() const;
  // Strict: only the boolean true sets a flag; missing or null texts are absent (the title empty).
  static FormItem fromJson(const Json& object);
  // "Başlık" for a heading; a question's answer type, then " · Zorunlu" when required.
  QString subtitle() const;

  bool operator==(const FormItem&) const = default;
};

// form_schema as stored: a list of objects, or a non-empty text holding one. Other values give an
// empty schema; absent when an entry is no object or the text is no JSON (the load fails).
std::optional<QList<FormItem>> readFormSchema(const Json& value);
// Always a list, in order.
Json writeFormSchema(const QList<FormItem>& schema);

// The titles of the headings, in list order: what the question dialog offers.
QStringList headingChoices(const QList<FormItem>& schema);

// What the heading dialog appends: only after "Kaydet" and with a text that is not blank.
std::optional<FormItem> headingFromDialog(bool saved, const QString& text);

// The question dialog's values, from its opening to its close.
struct QuestionDraft {
  QString text;
  QString answerType = formAnswerTypes().first();
  std::optional<QString> heading;
  bool required = false;
};
std::optional<FormItem> questionFromDialog(bool saved, const QuestionDraft& draft);
