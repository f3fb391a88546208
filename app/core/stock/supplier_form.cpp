/*
 * Describes the suppliers page, sums a supplier up for its row, and carries one through the form.
 * The constructor fills the text fields from a stored record, with the telephone cut for editing;
 * beginSave checks them and builds the body, where the country code is put back.
 */
#include "core/stock/supplier_form.h"

#include <QStringList>

const ListPageSpec& suppliersPage() {
  static const ListPageSpec spec{QStringLiteral("Tedarikçiler"),    QStringLiteral("Yeni Tedarikçi Ekle"),
                                 QStringLiteral("/suppliers"),      "suppliers",
                                 QStringLiteral("Tedarikçiyi sil"), QStringLiteral("Bu tedarikçi silinsin mi?")};
  return spec;
}

QString supplierSummary(const Json& supplier) {
  QStringList parts;
  for (const char* key : {"email", "phone"}) {
    const QString value = json::text(supplier, key);
    if (!value.isEmpty()) parts << value;
  }
  // Added without an emptiness test, so a supplier with neither contact shows its state alone.
  parts << ListRecord::stateText(supplier);
  return parts.join(QStringLiteral(" · "));
}

QString phoneForField(const QString& stored) {
  QString phone = stored;
  if (phone.startsWith(QStringLiteral("+90"))) phone = phone.mid(3).trimmed();
  // The length test spares a ten-digit number that itself starts with 90: "905551234567" becomes
  // "5551234567", while "9012345678" stays whole.
  if (phone.startsWith(QStringLiteral("90")) && phone.size() > 10) phone = phone.mid(2).trimmed();
  return phone;
}

Json phoneForBody(const QString& typed) {
  const QString phone = typed.simplified();
  if (phone.isEmpty()) return nullptr;
  return json::str(phone.startsWith(QLatin1Char('+')) ? phone : QStringLiteral("+90 ") + phone);
}

SupplierFormDialogState::SupplierFormDialogState(std::optional<Json> supplier)
    : FormSave(suppliersPage().path, supplier) {
  if (!supplier) return;
  name = json::text(*supplier, "name");
  email = json::text(*supplier, "email");
  phone = phoneForField(json::text(*supplier, "phone"));
}

std::optional<Json> SupplierFormDialogState::beginSave() {
  // Tested before the name, so a second call during a save leaves the error as it is.
  if (saving()) return std::nullopt;
  const QString trimmedName = name.trimmed();
  if (trimmedName.isEmpty()) return refuse(SupplierTexts::nameRequired);
  const QString trimmedEmail = email.trimmed();
  return begin(Json{{"name", json::str(trimmedName)},
              {"email", trimmedEmail.isEmpty() ? Json() : Json(json::str(trimmedEmail))},
              {"phone", phoneForBody(phone)},
              // The dialog has no state control: a save makes the supplier active.
              {"is_active", 1}});
}
