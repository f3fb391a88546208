// The company parameters: one row description per setting, the read and write rule of each kind of
// row, and the page's state between the load and the one save that sends the whole map back.
#pragma once

#include "core/json.h"
#include "core/list_load.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace CompanySettingsTexts {
inline const QString title = QStringLiteral("Şirket Parametreleri");
inline const QString save = QStringLiteral("Kaydet");
inline const QString saved = QStringLiteral("Ayarlar kaydedildi");
inline const QString noTemplate = QStringLiteral("Seçiniz");
inline const QString refreshRateTip = QStringLiteral("Kur yenile (manuel)");
// The typed numbers as a refusal names them.
inline const QString discountName = QStringLiteral("Doğum günü indirimi");
inline const QString rateSuffix = QStringLiteral(" kuru");
}  // namespace CompanySettingsTexts

enum class SettingKind { Switch, Number, TextChoice, IntChoice, TemplateChoice, CurrencyList };

struct SettingChoice {
  QString value;
  QString text;
  friend bool operator==(const SettingChoice&, const SettingChoice&) = default;
};

struct SettingRow {
  const char* key;
  QString label;
  int tab;  // index into companySettingsTabs()
  SettingKind kind;
  QList<SettingChoice> options;  // the fixed items of a text or integer drop-down
};

// The seven tab titles in their order.
const QStringList& companySettingsTabs();
// Every row of every tab, tab by tab, each tab's rows in order.
const std::vector<SettingRow>& companySettingsRows();
// The items "0" .. count - 1, value and text the same digits.
QList<SettingChoice> dayItems(int count);

// One entry of "currencies" as its row shows it.
struct CurrencyRow {
  QString code;
  QString label;  // name (or the code), " (", symbol (or the code), ")"
  bool enabled = false;
};

class CompanySettingsState {
 public:
  // Takes the reply of GET /company-settings. False, and nothing changed, when "settings" is not an
  // object: the page shows that the reply could not be read.
  bool applyReply(const Json& reply);

  // The page's load: progress while it runs, then its failure or the form. A reply whose settings
  // are no object fails it with "Sunucu yanıtı okunamadı".
  ListLoad<bool>& load() { return load_; }
  // A reply of the newest load taken into the form; none when it cannot be read.
  std::optional<bool> read(const Json& reply) { return applyReply(reply) ? std::optional<bool>(true) : std::nullopt; }
  int beginLoad() { return load_.begin(); }
  // False, and nothing changes, when a newer load has started.
  bool finishLoad(int load, const Json& reply);
  bool failLoad(int load, QString message) { return load_.fail(load, std::move(message)); }
  bool loading() const { return load_.loading(); }
  const std::optional<QString>& error() const { return load_.error(); }
  ResultState result() const { return resultState(loading(), error().has_value(), true); }
  // A save runs from its PUT to the load after it; none starts while the settings load.
  bool saving = false;
  bool maySave() const { return !saving && !loading(); }

  const Json& settings() const { return settings_; }
  // "Seçiniz" (the empty value), then one item per template choice in the server's order.
  const QList<SettingChoice>& templateItems() const { return templateItems_; }
  // A drop-down's items: the row's own, or the template items.
  const QList<SettingChoice>& items(const SettingRow& row) const;

  // On only for JSON true or the number 1.
  bool isOn(const char* key) const;
  // Toggled by the user: stored as true or false.
  void setOn(const char* key, bool on);

  // The value a drop-down shows: the key's text form ("0" for a missing integer key), or the first
  // item's value when no item has it. The empty text means no selection. Never writes the map.
  QString shownChoice(const SettingRow& row) const;
  // An item chosen by the user: text as text, an integer drop-down as a whole number (0 when the
  // value does not read as one).
  void choose(const SettingRow& row, const QString& value);

  // The two number fields, as loaded and as typed.
  QString birthdayDiscount;
  QString bookingLimit;
  // The field of a number row's key: the discount's or the booking limit's.
  QString& numberText(const char* key);
  // The name a refusal gives a number row, and whether a text of it reads; a row whose text
  // falls back to its default (the booking limit, a count) is never refused and has none.
  static std::optional<QString> refusedNumberName(const char* key);
  static bool numberReads(const char* key, const QString& text);
  // The name a refusal gives a currency's rate ("Euro (€) kuru"); its text reads as an amount.
  static QString rateName(const QString& currencyLabel);

  // The currency rows in the order the server sent them.
  std::vector<CurrencyRow> currencies() const;
  void setCurrencyEnabled(const QString& code, bool on);
  // A currency's rate field; made from the entry's rate ("0" when missing) on first use.
  QString& rateText(const QString& code);
  // The notice of a currency's manual refresh button, which sends nothing.
  static QString rateRefreshNotice(const QString& code);

  // The tab shown, kept while the page lives.
  int tab = 0;

  // A save begins: the number fields and rates go into the map and the PUT body is returned
  // ({"settings": the whole map, keys the page does not know included}); or, when the discount or a
  // rate is typed but does not read, the refusal to show, nothing sent and the map left as it was.
  struct Save {
    std::optional<Json> body;
    QString refusal;
  };
  Save beginSave();

 private:
  Json settings_ = Json::object();
  QList<SettingChoice> templateItems_{{QString(), CompanySettingsTexts::noTemplate}};
  QList<std::pair<QString, QString>> rates_;  // code, typed text
  ListLoad<bool> load_{false};  // the record: a load has filled the form
};
