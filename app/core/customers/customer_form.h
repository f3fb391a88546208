// What the customer form decides, without widgets: how a stored customer fills the fields, the
// phone in and out, the notes merge, the checks before saving and the body it sends.
#pragma once

#include "core/customers/form_items.h"
#include "core/form_save.h"
#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace CustomerFormTexts {
inline const QString titleNew = QStringLiteral("Yeni Müşteri Ekle");
inline const QString titleEdit = QStringLiteral("Müşteri Bilgilerini Güncelle");
inline const QString saveNew = QStringLiteral("Kaydet");
inline const QString saveEdit = QStringLiteral("Güncelle");
inline const QString nameRequired = QStringLiteral("Ad ve soyad gerekli");
inline const QString phoneRequired = QStringLiteral("Telefon numarası gerekli");
inline const QString saved = QStringLiteral("Müşteri kaydedildi");
inline const QString choose = QStringLiteral("Seçiniz");
inline const QString close = QStringLiteral("Kapat");
inline const QString otherMarker = QStringLiteral("\n\n[Diğer]\n");
inline const QString counter = QStringLiteral("Karakter Sayısı : ");
inline const QString noteLimit = QStringLiteral("Not Maksimum 1000 karakter sınırlıdır.");
}  // namespace CustomerFormTexts

inline constexpr int kCustomerNoteLimit = 1000;
inline constexpr int kPhoneDigits = 10;
inline constexpr int kIdentityDigits = 11;

struct GenderOption {
  QString label;
  QString value;  // empty for "Seçiniz"
  std::optional<QString> sent() const { return value.isEmpty() ? std::nullopt : std::optional<QString>(value); }
};
const QList<GenderOption>& genderOptions();
const QStringList& cityList();
// The districts offered for a city; none for a city without districts or not in the list.
QStringList districtsOf(const std::optional<QString>& city);

// A stored phone as the phone field shows it: blanks removed, then a leading "+90", then "90" when
// more than 10 characters are left, then a leading "0". Other characters stay.
QString stripPhone(const QString& stored);
// "+90" and the field's ASCII digits; empty without a digit.
QString fullPhone(const QString& field);
// A Turkish number: the field that stripPhone gives is ten digits with nothing else but
// brackets, hyphens and dots.
bool isNationalPhone(const QString& stored);
// What an edit of a digits-only field keeps of what the user put in: its ASCII digits, as many as
// fit under `most` beside the digits `around` it. For the phone, a pasted number longer than the
// field loses its country code "90" or its trunk "0" first: "+90 532 123 45 67" puts in 5321234567.
QString digitsOfInput(const QString& input, const QString& around, int most, bool phone);
// The note, trimmed, with the "Ek Bilgi" text after a "[Diğer]" line when both are there.
QString mergedNotes(const QString& note, const QString& extra);

struct CustomerFields {
  QString name;
  QString phone;
  QString identityNo;
  QString customerCode;
  QString email;
  QString note;
  QString privateNote;
  QString taxOffice;
  QString taxNumber;
  QString address;
  QString extra;  // "Ek Bilgi": never filled from the record
  std::optional<QString> gender;
  std::optional<QString> city;
  std::optional<QString> district;
  bool active = true;
  bool notifySms = true;
  bool notifyWhatsapp = true;
  bool notifyEmail = true;
  bool notifySpecialDays = false;
  QList<FormItem> schema;
};

class CustomerFormState : public FormSave {
 public:
  explicit CustomerFormState(std::optional<qint64> customerId = std::nullopt);

  std::optional<qint64> customerId() const { return id_; }
  QString title() const { return isEdit() ? CustomerFormTexts::titleEdit : CustomerFormTexts::titleNew; }
  QString saveLabel() const { return isEdit() ? CustomerFormTexts::saveEdit : CustomerFormTexts::saveNew; }
  const QString& path() const { return savePath(); }  // "/customers" or "/customers/<id>"

  // Fills the fields from the reply of GET /customers/<id>; false (the fields untouched) when its
  // "customer" is no object or its form_schema cannot be read.
  bool load(const Json& reply);
  bool loaded() const { return loaded_; }

  CustomerFields fields;

  // The refusal of a save, checked in this order; none when it may be sent.
  std::optional<QString> refusal() const;
  // The 19 keys in the order the server gets them.
  Json body() const;
  // A save begins: nothing while one runs or for a stored customer that did not load (never
  // written over); a refusal sets the error; else the saving flag goes up and the body is returned.
  std::optional<Json> beginSave();
  void saved() { endSave(); }

 private:
  // What goes out as the phone: a stored number that is no Turkish number and that nobody
  // edited goes back as it was stored.
  QString phoneToSend() const;

  std::optional<qint64> id_;
  bool loaded_ = false;
  std::optional<QString> storedPhone_;
};
