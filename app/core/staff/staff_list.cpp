#include "core/staff/staff_list.h"

#include "core/argb.h"

#include <QStringList>

const ListPageSpec& staffPage() {
  static const ListPageSpec spec{QStringLiteral("Personel"),        QStringLiteral("Yeni Personel Ekle"),
                                 QStringLiteral("/staff"),          "staff",
                                 StaffListTexts::deactivateTitle,   StaffListTexts::deactivateQuestion,
                                 StaffListTexts::deactivate};
  return spec;
}

namespace StaffRow {

std::optional<quint32> avatarColor(const std::optional<QString>& stored) {
  return stored ? argbFromText(*stored) : std::nullopt;
}

std::optional<quint32> avatarColor(const Json& member) { return avatarColor(json::optionalText(member, "color")); }

QString avatarLetter(const Json& member) {
  const QString name = json::text(member, "full_name");
  if (name.isEmpty()) return QStringLiteral("?");
  // A letter outside the basic plane keeps both of its halves.
  const qsizetype length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
  return name.left(length).toUpper();
}

QString subtitle(const Json& member) {
  QStringList parts;
  // Presence decides here, so the role code is read when the record has no label.
  const QString role = json::isPresent(member, "role_label") ? json::text(member, "role_label")
                                                             : json::text(member, "role_name");
  for (const QString& part : {role, json::text(member, "phone"), json::text(member, "email")})
    if (!part.isEmpty()) parts << part;
  // Added without the test for emptiness above, as the last part of the line.
  parts << ListRecord::stateText(member);
  return parts.join(QStringLiteral(" · "));
}

// Unlike detailPath, which passes the id's text on unchanged, deletion works with a number.
qint64 rowId(const Json& member) { return json::id(member).value_or(0); }

QString detailPath(const Json& member) { return QStringLiteral("/staff/") + json::text(member, "id"); }
QString deletePath(qint64 id) { return QStringLiteral("/staff/") + QString::number(id); }

}  // namespace StaffRow
