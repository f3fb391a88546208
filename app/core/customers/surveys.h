// The surveys page without widgets: its texts, the filter's entries, how a row and the counters read
// their values, the sort with its direction, and what the list frame needs of the page.
#pragma once

#include "core/json.h"
#include "core/list_page.h"
#include "core/query.h"

#include <QList>
#include <QString>

#include <optional>

namespace SurveyTexts {
inline const QString noticeLine = QStringLiteral(
    "Hizmet sonrası müşteri memnuniyet anketi gönderimi şu anda kapalı. Anketlerin otomatik gönderilmesi için şirket "
    "parametrelerinden bu ayarı açmanız gerekir.");
inline const QString noticeHint =
    QStringLiteral("Ayarlar > Şirket Ayarları > Hizmet sonrası müşteri memnuniyet anketi gönderilsin mi?");
inline const QString newSurvey = QStringLiteral("Yeni Anket");
inline const QString totalTile = QStringLiteral("TOPLAM ANKET");
inline const QString activeTile = QStringLiteral("AKTİF ANKET");
inline const QString questionsTile = QStringLiteral("TOPLAM SORU");
inline const QString sort = QStringLiteral("Sırala");
inline const QString nothingFound = QStringLiteral("Kayıt bulunamadı.");
inline const QString confirmTitle = QStringLiteral("Anketi sil");
inline const QString confirmQuestion = QStringLiteral("Bu anket ve soruları silinsin mi?");
inline const QString cancel = QStringLiteral("Vazgeç");
}  // namespace SurveyTexts

// The surveys' list; a survey is this, a slash and its id.
inline const QString kSurveysPath = QStringLiteral("/surveys");

// The state filter's entries in their order: "Hepsi" (empty value), "Aktif" ("1"), "Pasif" ("0").
const QList<ActiveFilterEntry>& surveyFilterEntries();

namespace SurveyRecord {
QString title(const Json& survey);  // "" when missing or null
// The sort key: the "sort_order" text as a whole number, 0 when missing or not one.
qint64 sortKey(const Json& survey);
bool isActive(const Json& survey);  // true or the number 1
// "Sıra: <sort_order's text> · <question_count, 0 when missing> soru · Aktif|Pasif".
QString subtitle(const Json& survey);
// GET /surveys/<the id's text>, before the editor opens.
QString detailPath(const Json& survey);
// DELETE /surveys/<the id's text as a whole number, 0 when it is none>.
QString deletePath(const Json& survey);
}  // namespace SurveyRecord

namespace SurveyStats {
// A counter's text as received; "0" when the key is missing or null.
QString tile(const Json& stats, const char* key);
// "Toplam <active as a whole number, else 0> aktif kayıtlı anketinizi buradan yönetebilirsiniz".
QString summary(const Json& stats);
}  // namespace SurveyStats

// The editor's survey out of the reply of GET /surveys/<id>: its "survey" object, absent when it
// is none (the editor then does not open, and "Sunucu yanıtı okunamadı" shows).
std::optional<Json> surveyOfDetail(const Json& reply);

// What the surveys page keeps beside its list: the sort direction, the counters of the last load
// and the notice.
class SurveysScreenState {
 public:
  bool ascending() const { return ascending_; }
  // "Sırala": the direction turns; the page then loads again.
  void toggleDirection() { ascending_ = !ascending_; }

  // A reply of the newest load: its "surveys" (objects only; missing or null: none) sorted by the
  // direction in force now, and its "stats" kept (an empty object unless it is one). None, and the
  // counters unchanged, when "surveys" is no list.
  std::optional<Json> read(const Json& reply);
  const Json& stats() const { return stats_; }

  // The notice about automatic sending: closed for the life of the page, loads do not bring it back.
  bool noticeClosed() const { return noticeClosed_; }
  void closeNotice() { noticeClosed_ = true; }

  // Sorts surveys by SurveyRecord::sortKey, lowest first when ascending.
  static void sort(Json& surveys, bool ascending);

 private:
  bool ascending_ = true;
  Json stats_ = Json::object();
  bool noticeClosed_ = false;
};

// The page on the list frame: the summary where the title goes, "Yeni Anket" in the title row, the
// drop-down of surveyFilterEntries opening on "Hepsi" over the list, the strip "Kayıt bulunamadı."
// for an empty list, the list read through `state`, and the deletion's question.
ListPageSpec surveysPage(SurveysScreenState& state);
