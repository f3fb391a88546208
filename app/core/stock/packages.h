// Packages without widgets: a row's summary, the services the form offers, its entries and the
// checked body of a save.
#pragma once

#include "core/form_save.h"
#include "core/json.h"
#include "core/list_page.h"

#include <QList>
#include <QString>

#include <optional>

namespace PackageTexts {
inline const QString titleNew = QStringLiteral("Paket Ekle");
inline const QString titleEdit = QStringLiteral("Paket Düzenle");
inline const QString nameRequired = QStringLiteral("Paket adı gerekli");
inline const QString serviceRequired = QStringLiteral("En az bir hizmet seçin");
inline const QString noServicesOffered = QStringLiteral("Önce Hizmetler menüsünden en az bir hizmet ekleyin");
inline const QString servicesFailed = QStringLiteral("Hizmetler yüklenemedi: ");
inline const QString loadFailed = QStringLiteral("Paketler yüklenemedi: ");
inline const QString saveFailed = QStringLiteral("Kayıt başarısız: ");
inline const QString retry = QStringLiteral("Yeniden Dene");
inline const QString empty =
    QStringLiteral("Henüz paket yok. “Yeni Paket Ekle” ile 5+1 gibi seans paketleri tanımlayın.");
inline const QString chooseService = QStringLiteral("Hizmet seçin...");
inline const QString noEntries = QStringLiteral("Henüz hizmet eklenmedi");
}  // namespace PackageTexts

// "Paketler", "Yeni Paket Ekle", /packages, "packages"; "Paketi sil", "Bu paket silinsin mi?".
const ListPageSpec& packagesPage();

// "₺1.500,00 · 6 seans · 2 hizmet".
QString packageSummary(const Json& package);

// The offered services from GET /services; empty when it holds none.
Json offeredFromServices(const Json& reply);
// The fallback from the tree: the services directly under each main category, "category_name"
// filled with the category's name where missing. Absent when a list holds something other than
// objects (the read failed).
std::optional<Json> offeredFromTree(const Json& reply);
// The picker's label: "Kategori · Hizmet", or the name alone.
QString offeredLabel(const Json& service);

class PackageFormDialogState : public FormSave {
 public:
  explicit PackageFormDialogState(std::optional<Json> package = std::nullopt);

  QString name;
  QString desc;
  QString price = QStringLiteral("0");
  QString sessions = QStringLiteral("1");
  QString validity;
  bool active = true;
  Json offered = Json::array();
  Json entries = Json::array();
  bool servicesLoading = true;

  // The offered services arrived (possibly none: the error says so).
  void setOffered(Json services);
  void servicesFailed(QString message);
  // Appends an entry with the session count "Seans" holds now; nothing for a service without a
  // whole-number id or one already chosen.
  void addService(const Json& service);
  void removeEntry(int index);

  // A blank name, no entry, or a price that does not read ("Geçerli bir sayı girin.") sets the
  // error and gives nothing; otherwise the saving flag is set and the body returned.
  // POST /packages, or PUT /packages/<id> for an edit.
  std::optional<Json> beginSave();
};
