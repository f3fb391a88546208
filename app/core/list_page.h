// The shared state of the list pages: what one page is, how its records read, the active filter,
// which result the page shows after each load, and the load of a long list shown in a table.
#pragma once

#include "core/form_save.h"
#include "core/json.h"
#include "core/list_load.h"
#include "core/query.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace ListPageTexts {
inline const QString back = QStringLiteral("Geri Dön");
inline const QString emptyResult = QStringLiteral("Gösterilecek Sonuç Bulunamadı!");
inline const QString active = QStringLiteral("Aktif");
inline const QString passive = QStringLiteral("Pasif");
inline const QString all = QStringLiteral("Tümü");
inline const QString edit = QStringLiteral("Düzenle");
inline const QString remove = QStringLiteral("Sil");
inline const QString save = QStringLiteral("Kaydet");
inline const QString close = QStringLiteral("Kapat");
inline const QString saving = QStringLiteral("…");
}  // namespace ListPageTexts

// An entry of a fixed drop-down: the code sent, the label shown.
struct CodeLabel {
  QString code;
  QString label;
};

// The entries of the active filter, in their order; "Tümü" has the empty value.
struct ActiveFilterEntry {
  QString label;
  QString value;
};
const QList<ActiveFilterEntry>& activeFilterEntries();
inline const QString kDefaultActiveFilter = QStringLiteral("1");

// The query of a list load: "active" with the filter's value, left out for the empty value.
Query activeQuery(const QString& filter);

// A list page's state drop-down: its entries in their order, the value the page opens on (and
// keeps for a choice without a value), and the query a value sends.
struct ListFilterSpec {
  QList<ActiveFilterEntry> entries;
  QString initial;
  std::function<Query(const QString& value)> query;
};
// "Aktif" / "Pasif" / "Tümü", opening on "Aktif"; "Tümü" sends no "active".
const ListFilterSpec& activeFilterSpec();

// What makes one list page differ from another.
struct ListPageSpec {
  QString title;
  QString newButton;
  QString path;         // "/brands"
  std::string listKey;  // the list's member in the reply
  QString confirmTitle;
  QString confirmQuestion;
  QString confirmVerb = QStringLiteral("Sil");  // the question's yes button
  // Put before the description of a failure that is no refusal of the server (a page that names
  // it); empty: the app's "Sunucu yanıtı okunamadı" alone.
  QString unexpectedFailure = {};
  QString confirmCancel = {};  // the question's button that keeps the record; empty: "Vazgeç"
  // The state drop-down and the query it sends; none for a page without one.
  std::optional<ListFilterSpec> filter = activeFilterSpec();
  // The deletion's question for a record; unset: confirmQuestion.
  std::function<QString(const Json&)> questionOf = {};
  // The path a deletion sends for a record, none to send nothing; unset: path/<id> when the id reads
  // as a whole number (ListRecord::deleteId).
  std::function<std::optional<QString>(const Json&)> deletePath = {};
  // The new button among the header buttons after "Geri Dön", or at the end of the card's title row.
  enum class NewButtonAt { header, titleRow };
  NewButtonAt newButtonAt = NewButtonAt::header;
  // The state drop-down at the end of the title row, or first in a row of tools over the result.
  enum class FilterAt { titleRow, overResult };
  FilterAt filterAt = FilterAt::titleRow;
  // The text of the closable banner of an empty result.
  QString emptyResult = ListPageTexts::emptyResult;
  // The records of the newest load's reply, none when it cannot be read; unset: the listKey member
  // (readRecordList).
  std::function<std::optional<Json>(const Json& reply)> readRecords = {};
};

// How a list row reads its record.
namespace ListRecord {
QString name(const Json& record);  // "" when missing or null
// Set only for the number 1 or true; the text "1" reads as passive.
bool isActive(const Json& record);
QString stateText(const Json& record);  // "Aktif" or "Pasif"
// The id a deletion sends; absent when the id's text form is no whole number, and then nothing is sent.
std::optional<qint64> deleteId(const Json& record);
// The path of an update: base, a slash and the id's text form as it came, kept as one path segment.
QString updatePath(const QString& base, const Json& record);
}  // namespace ListRecord

// The records of a list reply: a missing or null member is an empty list, entries that are no
// objects are skipped. Absent when the member holds something else (the reply cannot be read).
std::optional<Json> readRecordList(const Json& reply, const std::string& key);
// The same, taking the list out of the reply instead of copying it (a long list).
std::optional<Json> takeRecordList(Json reply, const std::string& key);

// The load of a long list that a table shows (customers, products): one list that the table shares
// and reads a row at a time as it shows it, so a finished load hands its list over instead of
// copying it. The empty result is the banner that cannot be closed. A page's state derives from it
// and reads its own reply into the list: the records as a JSON list, or the rows read from the
// reply without its tree (TableRows).
template <typename Records>
class TableListLoadOf {
 public:
  // A new load starts: the loading flag is set and the error cleared. Returns its number.
  int beginLoad() { return load_.begin(); }
  // False, and nothing changes, when a newer load has started.
  bool fail(int load, QString message) { return load_.fail(load, std::move(message)); }

  bool loading() const { return load_.loading(); }
  const std::optional<QString>& error() const { return load_.error(); }
  const std::shared_ptr<const Records>& records() const { return load_.lent(); }
  ResultState result() const { return load_.result(); }
  ListLoad<Records>& load() { return load_; }

 protected:
  explicit TableListLoadOf(OnFailure onFailure = OnFailure::keepRecords) : load_(noRecords(), onFailure) {}
  bool isNewest(int load) const { return load_.isNewest(load); }
  // The load ended with this list; false, and nothing changes, when a newer load has started.
  bool finishWith(int load, Records list) { return load_.finish(load, std::move(list)); }

 private:
  static Records noRecords() {
    if constexpr (std::is_same_v<Records, Json>)
      return Json::array();
    else
      return Records{};
  }
  ListLoad<Records> load_;
};
using TableListLoad = TableListLoadOf<Json>;

// A list page's load (records, loading flag, error; a superseded reply is dropped), banner flag,
// filter and the page-side save of its form.
class ListPageState {
 public:
  explicit ListPageState(std::optional<ListFilterSpec> filter = activeFilterSpec());

  // The page-side save of a form that closed with "Kaydet", from its send until the reload after
  // it: a new record's POST keeps its key while its outcome is unknown, so the same form saved
  // again after a time-out makes the record once.
  FormSave save;
  bool saving() const { return save.saving(); }
  // The form's body begun on it: a stored record's PUT to its own path under `listPath`, a new
  // one's POST to `listPath`. None when the form refused its input or a save runs.
  std::optional<Json> beginSave(const QString& listPath, const std::optional<Json>& record, std::optional<Json> body);

  const Json& records() const { return load_.records(); }
  bool loading() const { return load_.loading(); }
  const std::optional<QString>& error() const { return load_.error(); }
  bool bannerClosed() const { return load_.emptyClosed(); }
  const QString& filter() const { return filter_; }
  // None for a page without the drop-down.
  std::optional<Query> query() const;
  // The empty result is the closable banner.
  ResultState result() const { return load_.result(); }
  ListLoad<Json>& load() { return load_; }

  // A new load starts: the loading flag is set and the error cleared. Returns its number.
  int beginLoad() { return load_.begin(); }
  bool isNewest(int load) const { return load_.isNewest(load); }
  // The load's end; false (and nothing changes) when a newer load has started meanwhile.
  bool finish(int load, Json records) { return load_.finish(load, std::move(records)); }
  // The records stay, hidden behind the error.
  bool fail(int load, QString message) { return load_.fail(load, std::move(message)); }

  void closeBanner() { load_.closeEmpty(); }
  // A choice without a value keeps the page on the filter it opens on.
  void setFilter(const std::optional<QString>& value);

 private:
  ListLoad<Json> load_{Json::array()};
  std::optional<ListFilterSpec> filterSpec_;
  QString filter_;
};
