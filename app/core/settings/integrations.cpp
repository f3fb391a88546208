/*
 * Turns an integration's JSON into what a card and a settings dialog show, and the dialog's edits
 * into the body of a PUT. The dialog keeps the received JSON beside the edited fields, because the
 * body falls back on it for the code and the name. Apply mode is read once when the dialog is
 * built and then decides both its wording and the status it sends. The screen's part keeps the
 * chosen category and derives the load's query from it.
 */
#include "core/settings/integrations.h"

namespace {

// The type is tested first because get<bool>() throws on another type. A number 1 or a text "true"
// therefore counts as false.
bool strictFlag(const Json& obj, const char* key) {
  const Json& v = json::member(obj, key);
  return v.is_boolean() && v.get<bool>();
}

// Compares as numbers, so 1.0 matches too, while JSON true does not.
bool isNumberOne(const Json& v) { return v.is_number() && v == 1; }

QString nameOrCode(const Json& integration) {
  const QString name = json::text(integration, "name");
  return name.isEmpty() ? json::text(integration, "code") : name;
}

}  // namespace

const QList<IntegrationCategory>& integrationCategories() {
  static const QList<IntegrationCategory> list{
      {QStringLiteral("messaging"), QStringLiteral("Mesajlaşma Uygulamaları")},
      {QStringLiteral("sms"), QStringLiteral("SMS")},
      {QStringLiteral("payment"), QStringLiteral("Ödeme Entegrasyonları")},
      {QStringLiteral("accounting"), QStringLiteral("Muhasebe")},
      {QStringLiteral("invoice"), QStringLiteral("Fatura")},
  };
  return list;
}

IntegrationCard IntegrationCard::of(const Json& integration) {
  const QString status = json::text(integration, "status");
  const QString label = json::text(integration, "status_label");
  const bool apply = strictFlag(integration, "apply_mode");
  // An application that is pending or active has already been made, so its button opens the
  // settings. With apply_mode true, status "passive" gives "BAŞVURU YAP" and "pending" gives
  // "AYARLA".
  const bool applying = apply && status != QLatin1String("active") && status != QLatin1String("pending");
  // The values are matched to the members by position. Three of them are neighbouring bools, so a
  // changed order would still compile and mix them up.
  return IntegrationCard{nameOrCode(integration),
                         json::isPresent(integration, "status_label") ? label : IntegrationTexts::passive,
                         status == QLatin1String("active") || isNumberOne(json::member(integration, "is_enabled")),
                         strictFlag(integration, "coming_soon"),
                         apply,
                         applying ? QStringLiteral("BAŞVURU YAP") : QStringLiteral("AYARLA")};
}

// The limits belong to the wider layout: 1200 gives 3 columns, 1199 gives 2, 800 gives 2 and 799
// gives 1.
int integrationColumns(int windowWidth) { return windowWidth >= 1200 ? 3 : windowWidth >= 800 ? 2 : 1; }

IntegrationDialogState::IntegrationDialogState(Json integration, QString category)
    : integration_(std::move(integration)), category_(std::move(category)) {
  // Reads the member, since the parameter has been moved from by now. applyMode_ and enabled have
  // no default value, so this constructor must set both.
  applyMode_ = strictFlag(integration_, "apply_mode");
  const Json& config = json::member(integration_, "config");
  for (const Json& d : json::objects(integration_, "fields")) {
    const QString key = json::text(d, "key");
    // The first descriptor of a key wins. body() writes the config by key, so of two fields with
    // the same key the later one would overwrite the earlier.
    bool seen = false;
    for (const auto& f : fields) seen = seen || f.key == key;
    if (seen) continue;
    const QString label = json::text(d, "label");
    // The text starts as the value stored in config under the same key, which body() writes back
    // to.
    fields.push_back({key, label.isEmpty() ? key : label, strictFlag(d, "secret"),
                      json::text(json::member(config, json::str(key).c_str()))});
  }
  // Either sign turns the switch on, so a record with status "active" opens switched on even if
  // its flag is not set.
  enabled = json::flag(integration_, "is_enabled") || json::text(integration_, "status") == QLatin1String("active");
  name = json::text(integration_, "name");
}

QString IntegrationDialogState::title() const {
  return nameOrCode(integration_) + (applyMode_ ? QStringLiteral(" Başvurusu") : QStringLiteral(" Ayarları"));
}

QString IntegrationDialogState::switchLabel() const {
  return applyMode_ ? QStringLiteral("Başvuru / aktif et") : QStringLiteral("Entegrasyonu aktif et");
}

QString IntegrationDialogState::confirmText() const {
  return applyMode_ ? QStringLiteral("Başvuru Yap") : QStringLiteral("Kaydet");
}

Json IntegrationDialogState::body() const {
  // Outside the accounting category the name is not editable and goes back as received.
  const QString typedName = (showsName() ? name : json::text(integration_, "name")).trimmed();
  QString code = json::text(integration_, "code");
  // A record without a code gets one from its name: "Yeni Entegrasyon" becomes "yeni_entegrasyon".
  // A code that was received is sent unchanged, even when the name was edited.
  if (code.isEmpty()) code = typedName.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
  // A name cleared in the dialog falls back to the received one, and null is sent only when there
  // was none.
  Json providerName = typedName.isEmpty()
                          ? (json::isPresent(integration_, "name") ? Json(json::str(json::text(integration_, "name")))
                                                                   : Json(nullptr))
                          : Json(json::str(typedName));
  Json config = Json::object();
  // The config is built from the fields alone, so a stored key without a descriptor is not sent.
  for (const auto& f : fields) config[json::str(f.key)] = json::str(f.text.trimmed());
  // Switching on in apply mode sends "pending" with is_enabled 1, otherwise "active" with 1.
  // Switching off sends "passive" with 0 in both modes.
  const QString status = enabled ? (applyMode_ ? QStringLiteral("pending") : QStringLiteral("active"))
                                 : QStringLiteral("passive");
  return Json{{"category", json::str(category_)},
              {"provider_code", json::str(code)},
              {"provider_name", std::move(providerName)},
              {"is_enabled", enabled ? 1 : 0},
              {"status", json::str(status)},
              {"config", std::move(config)}};
}

Json IntegrationDialogState::blankAccounting() {
  // The blank code makes body() derive one from the name that is typed.
  return Json{{"code", ""},
              {"name", "Yeni Entegrasyon"},
              {"coming_soon", false},
              {"apply_mode", false},
              {"config", Json::object()},
              {"is_enabled", 0},
              {"status", "passive"},
              {"fields", Json::array({{{"key", "api_url"}, {"label", "API URL"}, {"secret", false}},
                                      {{"key", "api_key"}, {"label", "API Key"}, {"secret", true}},
                                      {{"key", "username"}, {"label", "Kullanıcı"}, {"secret", false}},
                                      {{"key", "password"}, {"label", "Şifre"}, {"secret", true}}})}};
}

Query IntegrationsScreenState::choose(const QString& code) {
  // Set before query() runs, which reads it.
  category = code;
  return query();
}

std::optional<Json> IntegrationsScreenState::read(const Json& reply) { return json::objects(reply, "integrations"); }
