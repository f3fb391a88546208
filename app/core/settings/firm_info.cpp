/*
 * Holds the firm's record between the reply that fills it and the PUT that sends it back. Edits
 * land in the same texts and hours that the body is later built from. The id taken from the reply
 * gives the path, so nothing can be saved before a reply with an id was applied. The reply does
 * not clear the loading flag: the caller must do so before a save can begin.
 */
#include "core/settings/firm_info.h"

#include <QStringList>

namespace {

// Compares the characters, not the pointers, so a key from any string finds its slot. The logo
// takes the slot after the last text key.
int indexOf(const char* key) {
  for (size_t i = 0; i < kFirmTextKeys.size(); ++i)
    if (qstrcmp(kFirmTextKeys[i], key) == 0) return int(i);
  if (qstrcmp(key, "logo") == 0) return int(kFirmTextKeys.size());
  // Ends the program, so an unknown key never becomes an index into the texts.
  qFatal("not a firm text: %s", key);
}

}  // namespace

QString FirmInfoTexts::exportLabel(int count) {
  return QStringLiteral("Dışa Aktarım Metni (%1/%2)").arg(count).arg(exportTextLimit);
}

QString firmDayName(const QString& dayKey) {
  static const QStringList names{QStringLiteral("Pazartesi"), QStringLiteral("Salı"),  QStringLiteral("Çarşamba"),
                                 QStringLiteral("Perşembe"),  QStringLiteral("Cuma"),  QStringLiteral("Cumartesi"),
                                 QStringLiteral("Pazar")};
  bool ok = false;
  const int n = dayKey.toInt(&ok);
  // Comparing with the number written back refuses other spellings: "01" parses as 1 but is not
  // "1", so it has no name.
  return ok && n >= 1 && n <= 7 && dayKey == QString::number(n) ? names[n - 1] : QString();
}

FirmInfoState::FirmInfoState() {
  for (int d = 1; d <= 7; ++d) hours.push_back({QString::number(d), DayHours{.closed = d == 7}});
}

QString& FirmInfoState::text(const char* key) { return texts_[indexOf(key)]; }
const QString& FirmInfoState::text(const char* key) const { return texts_[indexOf(key)]; }

// Adds an unknown key with default hours. That may move the vector's storage, so a reference
// returned earlier must not be used after a call with a new key.
DayHours& FirmInfoState::day(const QString& key) {
  for (auto& [k, h] : hours)
    if (k == key) return h;
  hours.push_back({key, DayHours{}});
  return hours.back().second;
}

bool FirmInfoState::applyReply(const Json& reply) {
  const Json& member = json::member(reply, "firm");
  // Checked before the first assignment, so a refused reply leaves the record untouched.
  if (!member.is_null() && !member.is_object()) return false;
  const Json firm = member.is_object() ? member : Json::object();
  id = json::id(firm);
  for (const char* key : kFirmTextKeys) text(key) = json::text(firm, key);
  text("logo") = json::text(firm, "logo");
  const Json& week = json::member(firm, "working_hours");
  // Days the reply does not name keep the hours they had.
  if (week.is_object())
    for (const auto& [key, entry] : week.items()) {
      if (!entry.is_object()) continue;
      DayHours& h = day(json::qstr(key));
      // A time that is not present becomes the default, not the value held before.
      h.open = json::isPresent(entry, "open") ? json::text(entry, "open") : QStringLiteral("09:00");
      h.close = json::isPresent(entry, "close") ? json::text(entry, "close") : QStringLiteral("19:00");
      h.closed = json::flag(entry, "closed");
    }
  return true;
}

std::optional<QString> FirmInfoState::firmPath() const {
  if (!id) return std::nullopt;
  return QStringLiteral("/firms/%1").arg(*id);
}

std::optional<Json> FirmInfoState::beginSave() {
  const std::optional<QString> path = firmPath();
  // While loading, the texts may still be blank or old, and the PUT would write them over the
  // firm's record.
  if (!path || loading) return std::nullopt;
  return begin(SaveMethod::put, *path, body());
}

Json FirmInfoState::body() const {
  Json body = Json::object();
  for (const char* key : kFirmTextKeys) body[key] = json::str(text(key).trimmed());
  const QString logo = text("logo").trimmed();
  body["logo"] = logo.isEmpty() ? Json(nullptr) : Json(json::str(logo));
  Json week = Json::object();
  for (const auto& [key, h] : hours)
    week[json::str(key)] = Json{{"open", json::str(h.open)}, {"close", json::str(h.close)}, {"closed", h.closed}};
  body["working_hours"] = std::move(week);
  return body;
}
