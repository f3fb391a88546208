// The service catalogue page without widgets: the two-level tree read from the categories reply,
// which blocks are open, the staff named in a service row, and what each change sends.
#pragma once

#include "core/json.h"
#include "core/action_key.h"
#include "core/list_load.h"
#include "core/query.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace ServiceTreeTexts {
inline const QString title = QStringLiteral("Şirket Hizmetleri");
inline const QString newMain = QStringLiteral("Yeni Ana Kategori");
inline const QString mainHint = QStringLiteral("Ana kategori adı (örn: Cilt Bakım)");
inline const QString mainAdded = QStringLiteral("Ana kategori eklendi");
inline const QString subAdded = QStringLiteral("Alt kategori eklendi");
inline const QString renamed = QStringLiteral("Kategori adı güncellendi");
inline const QString addSubTitle = QStringLiteral("Alt Kategori Ekle");
inline const QString addSubHint = QStringLiteral("Örn: Yüz bakımı, Lazer…");
inline const QString renameTitle = QStringLiteral("Kategori Adını Düzenle");
inline const QString renameLabel = QStringLiteral("Kategori adı");
inline const QString deactivateCategoryTitle = QStringLiteral("Kategoriyi pasife al");
inline const QString deactivateServiceTitle = QStringLiteral("Hizmeti pasife al");
inline const QString deactivate = QStringLiteral("Pasife Al");
inline const QString emptyMainHint = QStringLiteral("Önce alt kategori ekleyin, sonra hizmet tanımlayın.");
inline const QString directServices = QStringLiteral("Doğrudan hizmetler");
inline const QString uncategorized = QStringLiteral("Kategorisiz hizmetler");
inline const QString addService = QStringLiteral("Hizmet ekle");
inline const QString templatesButton = QStringLiteral("İşletme türüne göre hazır hizmet ekle");
inline const QString noStaff = QStringLiteral("—");
inline const QString help = QStringLiteral(
    "1) Ana kategori  →  2) Alt kategori  →  3) Hizmet (ad, süre, fiyat, personel)  →  4) İşlem’den hatırlatıcı");
inline const QString cancel = QStringLiteral("İptal");
inline const QString add = QStringLiteral("Ekle");
inline const QString save = QStringLiteral("Kaydet");
inline const QString renameMainTip = QStringLiteral("Kategori adını düzenle");
inline const QString renameSubTip = QStringLiteral("Alt kategori adını düzenle");
inline const QString addSubTip = QStringLiteral("Alt kategori ekle");
inline const QString addToMainTip = QStringLiteral("Bu ana kategoriye hizmet ekle");
inline const QString menuRename = QStringLiteral("Adı düzenle");
inline const QString menuSub = QStringLiteral("Alt kategori ekle");
inline const QString menuService = QStringLiteral("Hizmet ekle");
inline const QString menuDeactivate = QStringLiteral("Pasife al");
inline const QString serviceEdit = QStringLiteral("Düzenle (ad / süre / fiyat / personel)");
inline const QString serviceRemind = QStringLiteral("Hatırlatıcı / mesaj ayarları");
inline const QString serviceMenu = QStringLiteral("İşlem");
inline const QStringList tableHeads = {QStringLiteral("Hizmet"), QStringLiteral("Süre"), QStringLiteral("Fiyat"),
                                       QStringLiteral("Personel"), QStringLiteral("İşlem")};
}  // namespace ServiceTreeTexts

// The records of the tree as the page reads them: objects only, each main category's "children"
// and every category's "services" made lists of objects; a sub category's own children are dropped.
struct ServiceTree {
  Json mains = Json::array();
  Json uncategorized = Json::array();
};
// Absent when "categories" or "uncategorized" is neither a list nor null.
std::optional<ServiceTree> readServiceTree(const Json& reply);
// Members whose "is_active" is true or the number 1, in the reply's order; absent as above.
std::optional<Json> readActiveStaff(const Json& staffReply);

namespace ServiceTreeRecord {
inline Json childrenOf(const Json& category) { return json::objects(category, "children"); }
inline Json servicesOf(const Json& category) { return json::objects(category, "services"); }
inline std::optional<qint64> idOf(const Json& record) { return json::id(record); }
// A sub category as its block hands it on: "parent_id" is the main category it is shown under.
Json asChildOf(const Json& sub, qint64 mainId);
// The confirmation's text: the name in straight double quotes, then " pasife alınsın mı?".
QString deactivateQuestion(const Json& record);
// The category id the editor gets from a service row: the table's, or in the table without one
// the service's own "category_id".
std::optional<qint64> editorCategoryId(std::optional<qint64> tableCategoryId, const Json& service);
// The row's texts as the server sent the values: "45 dk", "250 ₺".
QString durationText(const Json& service);
QString priceText(const Json& service);
// The snack bar after ready-made services were added: "3 hizmet eklendi; 1 mevcut hizmet korundu."
QString templatesAddedText(const Json& reply);
}  // namespace ServiceTreeRecord

// Paths of the page's writes.
namespace ServiceTreePaths {
inline const QString categories = QStringLiteral("/services/categories");
inline const QString staff = QStringLiteral("/staff");
QString category(qint64 id);
QString service(qint64 id);
}  // namespace ServiceTreePaths

class ServicesScreenState {
 public:
  // The tree's query: "with_services" 1 and "active" the filter's value, sent even when empty.
  Query treeQuery() const;
  const QString& filter() const { return filter_; }
  // A choice without a value stores "1".
  void setFilter(const std::optional<QString>& value);

  // One load is both GETs; a superseded one's replies are dropped.
  ListLoad<ServiceTree>& load() { return load_; }
  int beginLoad();
  bool isNewest(int load) const { return load_.isNewest(load); }
  // The newest load's replies, the tree's and the staff's: the tree, with the active staff taken
  // and, for the first load that finds no block open, every main category opened. None, and
  // nothing taken, when either cannot be read.
  std::optional<ServiceTree> read(std::pair<Json, Json> treeAndStaff);
  // Replaces the lists as above. False when superseded; a reply that cannot be read fails the
  // load with "Sunucu yanıtı okunamadı".
  bool finish(int load, const Json& treeReply, const Json& staffReply);
  bool fail(int load, QString message) { return load_.fail(load, std::move(message)); }

  bool loading() const { return load_.loading(); }
  const std::optional<QString>& error() const { return load_.error(); }
  const Json& mains() const { return load_.records().mains; }
  const Json& uncategorized() const { return load_.records().uncategorized; }
  const Json& activeStaff() const { return staff_; }

  bool isExpanded(qint64 id) const { return expanded_.contains(id); }
  void toggle(qint64 id);
  void expand(qint64 id) { expanded_.insert(id); }

  // The field of a new main category shows while asked for, or while there is no main category.
  bool mainInputShown() const { return mainInputOpen_ || mains().empty(); }
  void openMainInput() { mainInputOpen_ = true; }

  // Adding a category. Absent (nothing to send) for a blank name or while another add runs;
  // otherwise the POST body, and the add runs until addEnded.
  std::optional<Json> beginAddMain(const QString& typed);
  std::optional<Json> beginAddSub(qint64 mainId, const QString& typed);
  bool adding() const { return adding_; }
  // The POST answered: the new category's id, when the reply names one. A main category's success
  // also closes its input (the page clears the field).
  std::optional<qint64> mainAdded(const Json& reply);
  std::optional<qint64> subAdded(const Json& reply);
  void addFailed() { adding_ = false; }
  // The key of an add's POST.
  ActionKey addKey;

  // The PUT body of a rename, absent when the new name is blank or the same as the old one:
  // "name" the trimmed name and "parent_id" the record's value (null when missing).
  static std::optional<Json> renameBody(const Json& category, const QString& typed);

  // The staff column: the active members named in "staff_ids", in the staff list's order, joined
  // by ", "; "—" when none is.
  QString staffNames(const Json& service) const;

 private:
  ListLoad<ServiceTree> load_;
  Json staff_ = Json::array();
  QSet<qint64> expanded_;
  QString filter_ = QStringLiteral("1");
  bool mainInputOpen_ = false;
  bool adding_ = false;
};
