// The staff page without widgets: its list texts and what one member row shows.
#pragma once

#include "core/json.h"
#include "core/list_page.h"

#include <QString>

namespace StaffListTexts {
inline const QString deactivateTitle = QStringLiteral("Personeli pasife al");
inline const QString deactivateQuestion = QStringLiteral("Bu personel pasife alınsın mı?");
inline const QString deactivate = QStringLiteral("Pasife Al");
}  // namespace StaffListTexts

// Title "Personel", "Yeni Personel Ekle", /staff, list key "staff". Its query is activeQuery: no
// query at all for "Tümü".
const ListPageSpec& staffPage();

namespace StaffRow {
// The stored colour as AARRGGBB (argbFromText). Absent for a missing, empty or unreadable
// colour: the avatar then takes the theme's primary blue.
std::optional<quint32> avatarColor(const Json& member);
std::optional<quint32> avatarColor(const std::optional<QString>& stored);
// The first character of the full name, upper-cased without the Turkish rule; "?" without one.
QString avatarLetter(const Json& member);
// Role label (or role code), phone, e-mail and "Aktif"/"Pasif", the empty ones left out, by " · ".
QString subtitle(const Json& member);
// The id DELETE /staff/<id> sends; 0 when it is no whole number.
qint64 rowId(const Json& member);
// GET /staff/<id> before the form opens: the id's text as it came.
QString detailPath(const Json& member);
QString deletePath(qint64 id);
}  // namespace StaffRow
