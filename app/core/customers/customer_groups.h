// The customer groups page without widgets: its texts and list page (loaded by the list frame),
// how a row reads its group and the form that adds or edits one group (checked after its dialog has
// closed).
#pragma once

#include "core/json.h"
#include "core/list_page.h"

#include <QString>

#include <optional>

namespace CustomerGroupTexts {
inline const QString dialogNew = QStringLiteral("Müşteri Grubu Ekle");
inline const QString dialogEdit = QStringLiteral("Müşteri Grubu Güncelle");
inline const QString nameLabel = QStringLiteral("Müşteri Grubu Adı");
inline const QString nameHint = QStringLiteral("Grup adı");
inline const QString stateLabel = QStringLiteral("Müşteri Grubu Durumu");
inline const QString activeBox = QStringLiteral("Aktif");
inline const QString nameRequired = QStringLiteral("Grup adı gerekli");
inline const QString cancel = QStringLiteral("İptal");
}  // namespace CustomerGroupTexts

// Title, "Yeni Müşteri Grubu", the path, the reply's "groups", the deletion's question with its
// "İptal" and path; no active filter.
const ListPageSpec& customerGroupsPage();

namespace CustomerGroupRecord {
QString name(const Json& group);          // "" when missing or null
bool isActive(const Json& group);         // true or the number 1; the text "1" is passive
QString subtitle(const Json& group);      // "Aktif" or "Pasif"
// DELETE /customer-groups/<id>: the id's text as a whole number, 0 when it is none.
QString deletePath(const Json& group);
}  // namespace CustomerGroupRecord

// The dialog's name and "Aktif" box, made anew for each opening.
struct CustomerGroupForm {
  QString name;
  bool active = true;

  // A new group starts active and unnamed; an existing one from its name and state.
  static CustomerGroupForm from(const std::optional<Json>& group);
  // {"name": the trimmed name, "is_active": true or false}; absent when the trimmed name is empty
  // (the page then shows CustomerGroupTexts::nameRequired and sends nothing).
  std::optional<Json> body() const;
};

