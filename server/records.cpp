/*
 * Turns query rows into the JSON records of replies. rowJson goes by column name and value type,
 * so the aliases in a SELECT decide the member names; money columns go through moneyJson and the
 * rest through valueJson. userJson and firmJson build on it with fixed columns, while
 * numberListMember reworks one member of a row that is already built.
 */
#include "records.h"

#include "database.h"
#include "money.h"

#include <QSqlRecord>

namespace tenvalo::server {

namespace {

const QString kurusSuffix = QStringLiteral("_kurus");

ordered_json valueJson(const QVariant& value) {
  // Tested before the type, because a null QVariant can still carry one and would come out as 0 or
  // "".
  if (value.isNull()) return nullptr;
  switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble();
    default: return utf8(value.toString());
  }
}

}  // namespace

ordered_json rowJson(const QSqlQuery& row) {
  ordered_json out = ordered_json::object();
  const QSqlRecord record = row.record();
  for (int i = 0; i < record.count(); ++i) {
    const QString name = record.fieldName(i);
    const QVariant value = row.value(i);
    if (name.endsWith(kurusSuffix) && name.size() > kurusSuffix.size())
      out[utf8(name.chopped(kurusSuffix.size()))] = value.isNull() ? ordered_json() : moneyJson(value.toLongLong());
    else
      out[utf8(name)] = valueJson(value);
  }
  return out;
}

void numberListMember(ordered_json& row, const char* key) {
  ordered_json list = ordered_json::array();
  // The non-const [] adds a missing key as null, so an absent member also ends as an empty list.
  const ordered_json& value = row[key];
  // A list of one may have arrived as a number: 7 becomes "7" and then [7]. Parts that are not
  // whole numbers are dropped, so "1,x,3" gives [1,3].
  const QString text = value.is_string()           ? fromUtf8(value.get<std::string>())
                       : value.is_number_integer() ? QString::number(value.get<qint64>())
                                                   : QString();
  for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const qint64 number = part.trimmed().toLongLong(&ok);
    if (ok) list.push_back(number);
  }
  row[key] = std::move(list);
}

ordered_json userJson(Database& db, qint64 userId) {
  auto row = db.first(QStringLiteral("SELECT id, username, full_name, role, role_label, firm_id, email, phone"
                                     " FROM users WHERE id = :id"),
                      {{":id", userId}});
  return row ? rowJson(*row) : ordered_json();
}

ordered_json firmJson(Database& db, std::optional<qint64> firmId) {
  if (!firmId) return nullptr;
  auto row = db.first(QStringLiteral("SELECT id, name, city, sms_credit, whatsapp_credit, whatsapp_connected"
                                     " FROM firms WHERE id = :id"),
                      {{":id", *firmId}});
  return row ? rowJson(*row) : ordered_json();
}

}  // namespace tenvalo::server
