// The ready-made services dialog without widgets: the catalogue's sectors in the server's order,
// the business's sector chosen when the catalogue has it, each row's ticks and typed values (kept
// across sectors), the checks of a save and its body.
#pragma once

#include "core/form_save.h"
#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ServiceTemplateTexts {
inline const QString title = QStringLiteral("İşletmenize uygun hazır hizmetler");
inline const QString intro = QStringLiteral(
    "Sadece sunduğunuz hizmetleri seçin. Ad ve örnek süreleri düzenleyip kendi fiyatınızı girin. Aynı adlı mevcut "
    "hizmetler değiştirilmez.");
inline const QString note = QStringLiteral(
    "Eklenen hizmetler online randevuya kapalıdır. Hizmet ayarlarında personel ve süreyi kontrol edip online "
    "randevuyu açabilirsiniz.");
inline const QString sectorLabel = QStringLiteral("İşletme türü");
inline const QString nameLabel = QStringLiteral("Hizmet adı");
inline const QString durationLabel = QStringLiteral("Süre (dakika)");
inline const QString priceLabel = QStringLiteral("Fiyat (işletme para birimi)");
inline const QString priceHint = QStringLiteral("Ücretsizse 0 girin.");
inline const QString retry = QStringLiteral("Tekrar dene");
inline const QString cancel = QStringLiteral("Vazgeç");
inline const QString add = QStringLiteral("Seçilen hizmetleri ekle");
inline const QString adding = QStringLiteral("Ekleniyor…");
inline const QString chooseSector = QStringLiteral("İşletme türü seçin.");
inline const QString nameLength = QStringLiteral("1–150 karakter girin.");
inline const QString durationRange = QStringLiteral("5–1440 dakika girin.");
inline const QString priceInvalid = QStringLiteral("Geçerli fiyat girin.");
inline const QString chooseOne = QStringLiteral("En az bir hizmet seçin.");
inline const QString loadFailed = QStringLiteral("Hazır hizmetler yüklenemedi. Bağlantınızı kontrol edin.");
inline const QString saveFailed =
    QStringLiteral("Hizmetler kaydedilemedi. Bağlantınızı kontrol edip tekrar deneyin.");
}  // namespace ServiceTemplateTexts

inline const QString kServiceTemplatesPath = QStringLiteral("/services/templates");

struct TemplateRow {
  QString key;
  QString category;
  QString name;
  QString duration;
  QString price;
  bool selected = false;
};

// The checks of one row; each text shows under its field.
struct TemplateRowErrors {
  std::optional<QString> name;
  std::optional<QString> duration;
  std::optional<QString> price;
  bool any() const { return name || duration || price; }
};
TemplateRowErrors checkTemplateRow(const TemplateRow& row);

class ServiceTemplateDialogState : public FormSave {
 public:
  ServiceTemplateDialogState() : FormSave(kServiceTemplatesPath, std::nullopt) {}

  // GET /services/templates answered. Items without a "key" cannot be sent back and are left out.
  // False when "catalog" is no object (the load failed: loadFailed shows).
  bool load(const Json& reply);

  const QStringList& sectors() const { return sectors_; }
  bool isEmpty() const { return sectors_.isEmpty(); }
  const std::optional<QString>& chosenSector() const { return chosen_; }
  void chooseSector(const QString& sector);
  // The rows of a sector (of the chosen one by default); empty for an unknown one.
  QList<TemplateRow>& rows(const QString& sector);
  QList<TemplateRow>& rows() { return rows(chosen_.value_or(QString())); }

  // The checks a save runs: the sector's, then one entry per row of the chosen sector (empty
  // errors for an unticked row).
  std::optional<QString> sectorError() const;
  QList<TemplateRowErrors> rowErrors() const;

  // POST /services/templates: {"sector", "items": [{key, name, duration_minutes, price}]} from the
  // ticked rows of the chosen sector, in order. Absent when a check fails or nothing is ticked
  // ("En az bir hizmet seçin." becomes the error text), and while a save runs; otherwise the save
  // runs until failSave or the dialog closes with the reply.
  std::optional<Json> saveBody();

 private:
  QStringList sectors_;
  QList<QList<TemplateRow>> rows_;  // in the order of sectors_
  QList<TemplateRow> none_;
  std::optional<QString> chosen_;
};
