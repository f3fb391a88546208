// The staff form without widgets: how a stored member fills it, the services checklist with its
// groups, the checks of a save, the body it sends and the login a new member gets.
#pragma once

#include "core/form_save.h"
#include "core/json.h"
#include "core/list_page.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace StaffFormTexts {
inline const QString titleNew = QStringLiteral("Personel Ekle");
inline const QString titleEdit = QStringLiteral("Personel Düzenle");
inline const QString nameRequired = QStringLiteral("Adı soyadı gerekli");
inline const QString phoneRequired = QStringLiteral("Telefon numarası gerekli");
inline const QString loginTitle = QStringLiteral("Personel oluşturuldu");
inline const QString noServices = QStringLiteral("Henüz hizmet tanımlı değil. Önce Ürün/Hizmet → Hizmetler’den ekleyin.");
inline const QString servicesFailed = QStringLiteral("Hizmetler yüklenemedi: ");
inline const QString selectAll = QStringLiteral("Tümünü Seç / Kaldır");
inline const QString chosenSuffix = QStringLiteral(" hizmet seçildi");
inline const QString noDate = QStringLiteral("Seçiniz");
}  // namespace StaffFormTexts

// "Personel Tipi": staff, manager, owner.
const QList<CodeLabel>& staffRoles();
// "Cinsiyet": unspecified, female, male, other.
const QList<CodeLabel>& staffGenders();
// Working days 1 "Pzt" to 7 "Paz".
const QList<CodeLabel>& workDayChips();
// The three rate drop-downs: "0" … "50" shown as "%0" … "%50".
const QList<CodeLabel>& commissionRates();

// One group of the services checklist.
struct ServiceGroup {
  QString title;
  Json services = Json::array();
};
// From GET /services/categories: one group a main category with active (or unmarked) services of
// its own, "Kategori" when unnamed, then "Diğer" for the uncategorized ones.
QList<ServiceGroup> groupsFromTree(const Json& reply);
// The fallback from GET /services: grouped by "category_name" ("Genel" when empty), in the order
// the names first occur.
QList<ServiceGroup> groupsFromServices(const Json& reply);

enum class GroupCheck { none, some, all };

class StaffFormDialogState : public FormSave {
 public:
  // `defaultColor` is the calendar colour a member gets when none is stored or typed: the
  // theme's information blue, as "#rrggbb".
  StaffFormDialogState(std::optional<Json> member, QString defaultColor);

  QString name;
  QString phone;
  QString email;
  QString tc;
  QString color;
  QString salary;
  QString jobDesc;
  QString title;
  QString role = QStringLiteral("staff");
  QString gender = QStringLiteral("unspecified");  // an unknown stored code is kept and sent back
  QString serviceRate = QStringLiteral("0");
  QString productRate = QStringLiteral("0");
  QString packageRate = QStringLiteral("0");
  std::optional<QDate> birthDate;
  QList<int> workDays{1, 2, 3, 4, 5, 6};  // in the order they were chosen
  QTime start{9, 0};
  QTime end{19, 0};
  QList<qint64> chosenServiceIds;  // may hold ids no group shows
  QList<ServiceGroup> groups;
  bool servicesLoading = true;

  void toggleDay(int day);

  // The checklist. A service without a whole-number id cannot be chosen.
  bool isChosen(const Json& service) const;
  void setChosen(const Json& service, bool chosen);
  GroupCheck groupCheck(const ServiceGroup& group) const;
  // Removes the group's ids when all are chosen, else adds the missing ones.
  void toggleGroup(const ServiceGroup& group);
  // Empties the choice when every shown id is chosen, else makes it exactly the shown ids.
  void toggleAll();
  QString counterText() const;
  // The services could not be loaded at all.
  void servicesFailed(const QString& message);
  void setGroups(QList<ServiceGroup> loaded);

  // A save begins: a blank name or telephone, or a salary that does not read ("Geçerli bir sayı
  // girin."), sets the error and gives nothing. Otherwise the saving flag is set, the error
  // cleared and the 20-key body returned. Nothing while a save runs.
  // POST /staff for a new member, PUT /staff/<id> for an edit.
  std::optional<Json> beginSave();

  // The box after a save whose reply carries a temporary password: "Kullanıcı: …\nGeçici şifre: …".
  static std::optional<QString> loginNotice(const Json& reply);
  // What a rate drop-down shows for the held text: its part before the first "." when that is one
  // of the six values, else "0".
  static QString rateShown(const QString& held);
  // The colour field's swatch, AARRGGBB: "FF" and the text without "#" as one hexadecimal number,
  // lowest 32 bits; absent when it does not read (the swatch then shows the default colour).
  static std::optional<quint32> swatchColor(const QString& text);
  // "09:00:00".
  static QString fmtTime(const QTime& time);

 private:
  QString defaultColor_;
};
