// The suppliers: the page's texts, a row's summary line, and the dialog that checks and sends a
// supplier itself, with the telephone's country code taken off for the field and put back to send.
#pragma once

#include "core/form_save.h"
#include "core/json.h"
#include "core/list_page.h"

#include <QString>

#include <optional>

namespace SupplierTexts {
inline const QString dialogNew = QStringLiteral("Tedarikçi Oluştur");
inline const QString dialogEdit = QStringLiteral("Tedarikçi Düzenle");
inline const QString nameLabel = QStringLiteral("Tedarikçi Adı");
inline const QString emailLabel = QStringLiteral("E-Posta Adresi");
inline const QString phoneLabel = QStringLiteral("Telefon Numarası");
inline const QString emailHint = QStringLiteral("ornek@tedarikci.com");
inline const QString phoneHint = QStringLiteral("555 123 45 67");
inline const QString countryCode = QStringLiteral("+90");
inline const QString nameRequired = QStringLiteral("Tedarikçi adı gerekli");
}  // namespace SupplierTexts

const ListPageSpec& suppliersPage();

// The row's second line: e-mail, telephone (each when not empty) and the state, joined by " · ".
QString supplierSummary(const Json& supplier);

// The stored telephone as the field shows it: a leading "+90" taken off, then a leading "90" of a
// text longer than 10.
QString phoneForField(const QString& stored);
// The typed telephone as it is sent: trimmed, white space runs made single spaces, "+90 " in front
// unless it begins with "+"; null when empty.
Json phoneForBody(const QString& typed);

class SupplierFormDialogState : public FormSave {
 public:
  explicit SupplierFormDialogState(std::optional<Json> supplier = std::nullopt);

  QString name;
  QString email;
  QString phone;

  // A save begins (nothing while one runs): with a blank name the error is set and nothing is to be sent; otherwise the
  // saving flag is set, the error cleared, and the body returned ({name, email, phone, is_active}).
  // POST /suppliers for a new supplier, PUT /suppliers/<id> for an edit.
  std::optional<Json> beginSave();
};
