// The firm's own record as its page edits it: the texts, the logo and the weekly working hours,
// and the one body that sends it back.
#pragma once

#include "core/form_save.h"
#include "core/json.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace FirmInfoTexts {
inline const QString saved = QStringLiteral("Firma bilgileri kaydedildi");
inline constexpr int exportTextLimit = 3000;
// "Dışa Aktarım Metni (" count "/3000)"
QString exportLabel(int count);
}  // namespace FirmInfoTexts

// The edited texts in the order the body sends them; the logo goes after them, null when empty.
inline constexpr std::array<const char*, 15> kFirmTextKeys = {
    "name",        "email",     "phone",      "business_field", "city",         "district",      "neighborhood",
    "tax_office",  "tax_number", "address",   "description",    "facebook_url", "instagram_url", "twitter_url",
    "export_text"};

struct DayHours {
  QString open = QStringLiteral("09:00");
  QString close = QStringLiteral("19:00");
  bool closed = false;
};

// "Pazartesi" .. "Pazar" for the day keys "1" .. "7"; empty for any other key.
QString firmDayName(const QString& dayKey);

// The save is the shared one, to the firm's own path, known once the firm has loaded.
class FirmInfoState : public FormSave {
 public:
  FirmInfoState();  // days "1" to "7" open 09:00 to 19:00, "7" closed

  bool loading = true;

  // Takes the reply of GET /firms. A missing or null "firm" reads as an empty record; false, and
  // nothing changed, when "firm" is of another kind.
  bool applyReply(const Json& reply);

  std::optional<qint64> id;
  // The field of one of the text keys or "logo".
  QString& text(const char* key);
  const QString& text(const char* key) const;

  // Days "1" to "7" first, then the reply's other keys in its order: kept and sent back, not shown.
  std::vector<std::pair<QString, DayHours>> hours;
  DayHours& day(const QString& key);

  // /firms/<id>; absent without an id, when a save does nothing.
  std::optional<QString> firmPath() const;
  // Each text trimmed, logo null when blank, every day as {open, close, closed}.
  Json body() const;

  // A save begins: nothing without an id, while loading or while one runs; else the saving flag
  // goes up and the body is to be sent, a PUT to firmPath().
  std::optional<Json> beginSave();
  void saved() { endSave(); }

 private:
  std::array<QString, kFirmTextKeys.size() + 1> texts_;  // the text keys, then the logo
};
