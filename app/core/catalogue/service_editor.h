// The service editor without widgets: the fields a new or stored service starts with, the ticked
// staff in the order they were ticked, and the checked body of a save.
#pragma once

#include "core/form_save.h"
#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace ServiceEditorTexts {
inline const QString titleNew = QStringLiteral("Yeni Hizmet");
inline const QString titleEdit = QStringLiteral("Hizmeti Düzenle");
inline const QString serviceTab = QStringLiteral("Hizmet");
inline const QString remindTab = QStringLiteral("Hatırlatıcı / Mesaj");
inline const QString nameRequired = QStringLiteral("Hizmet adı gerekli");
inline const QString defaultCustomerMessage =
    QStringLiteral("Sayın {customer_name}, {date} saat {time} randevunuz vardır.");
inline const QString defaultStaffMessage =
    QStringLiteral("Randevu hatırlatma: {customer_name} — {date} {time} / {service_name}");
inline const QString placeholders = QStringLiteral("{customer_name} {date} {time} {service_name} {firm_name}");
inline const QString nameLabel = QStringLiteral("Hizmet adı");
inline const QString durationLabel = QStringLiteral("Süre (dk)");
inline const QString priceLabel = QStringLiteral("Fiyat (₺)");
inline const QString vatLabel = QStringLiteral("KDV %");
inline const QString vatIncluded = QStringLiteral("KDV dahil");
inline const QString online = QStringLiteral("Online randevuya açık");
inline const QString staffQuestion = QStringLiteral("Bu işlemi hangi personeller yapar?");
inline const QString remindCustomer = QStringLiteral("Müşteriye hatırlatıcı mesaj gönder");
inline const QString remindStaff = QStringLiteral("Personele hatırlatıcı mesaj gönder");
inline const QString hoursLabel = QStringLiteral("Kaç saat önce hatırlatılsın?");
// The number fields as a refusal names them.
inline const QString durationName = QStringLiteral("Süre");
inline const QString priceName = QStringLiteral("Fiyat");
inline const QString vatName = QStringLiteral("KDV oranı");
inline const QString hoursName = QStringLiteral("Hatırlatma süresi");
inline const QString customerMessageLabel = QStringLiteral("Müşteri mesaj şablonu");
inline const QString staffMessageLabel = QStringLiteral("Personel mesaj şablonu");
}  // namespace ServiceEditorTexts

class ServiceEditorDialogState : public FormSave {
 public:
  // The active staff offered as performers, the category the service goes to, the stored service.
  ServiceEditorDialogState(Json staff, std::optional<qint64> categoryId, std::optional<Json> existing);

  QString name;
  QString duration;
  QString price;
  QString vat;
  QString remindHours;
  QString msgCustomer;
  QString msgStaff;
  bool vatIncluded = true;
  bool online = true;
  bool remindCustomer = true;
  bool remindStaff = true;
  int tab = 0;

  // The members that get a check box: those whose id reads as a whole number, in order.
  const Json& offeredStaff() const { return offered_; }
  bool isTicked(qint64 staffId) const { return staffIds_.contains(staffId); }
  // Ticking appends the id; unticking removes it. Ids of members no longer offered stay.
  void setTicked(qint64 staffId, bool ticked);
  const QList<qint64>& staffIds() const { return staffIds_; }

  // A save begins: a blank name ("Hizmet adı gerekli") or a number that does not read ("Geçerli
  // bir sayı girin."; durations and hours must be whole) sets the error and gives nothing to send.
  // Otherwise the saving flag is set, the error cleared, and the body returned with its 14 keys in
  // order. Empty numbers send their defaults (30, 0, 0, 24). Nothing while a save runs.
  // POST /services for a new service, PUT /services/<id> for an edit.
  std::optional<Json> beginSave();

 private:
  Json offered_ = Json::array();
  std::optional<qint64> categoryId_;
  std::optional<Json> existing_;
  QList<qint64> staffIds_;
};
