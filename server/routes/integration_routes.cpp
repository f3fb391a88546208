// Integrations with outside services: the providers this server offers per category, merged with
// what the business stored for them. Stored secrets never leave the server.
#include "http/router.h"
#include "routes/routes.h"
#include "store/records.h"
#include "store/schema.h"

#include <vector>

namespace tenvalo::server {

namespace {

// What refusals call the members of this area's bodies.
const FieldLabels integrationFields = {
    {"category", "Kategori"},
    {"provider_code", "Sağlayıcı kodu"},
    {"provider_name", "Sağlayıcı adı"},
    {"is_enabled", "Etkinlik"},
    {"status", "Durum"},
    {"config", "Ayarlar"},
};

// Lengths count QString's UTF-16 units. Code and name are measured after trimming, config values
// as they were sent.
constexpr qsizetype longestProviderCode = 100;
constexpr qsizetype longestProviderName = 200;
constexpr qsizetype longestConfigValue = 2000;

// One input of a provider's form. The key is also the member name in the stored config JSON, so
// renaming it leaves the old value unread, and the next save drops it. The secret mark has two
// effects: integrationJson blanks the value on the way out, and saveIntegration treats a blank one
// as unchanged.
struct ProviderField {
  const char* key;
  const char* label;
  bool secret;
};

// A provider is identified by category and code together. comingSoon makes saveIntegration refuse
// it, while applyMode is only passed on to the client as apply_mode.
struct Provider {
  const char* category;
  const char* code;
  const char* name;
  bool applyMode;
  bool comingSoon;
  std::vector<ProviderField> fields;
};

// Built once on first use and never changed, so the pointers that offered hands out stay valid.
// The order here is the order of the cards within a category. Changing a code detaches the rows
// stored under the old one: they would then be listed as integrations the business added itself.
const std::vector<Provider>& catalogue() {
  static const std::vector<Provider> providers = {
      {"messaging", "whatsapp", "WhatsApp Business", false, false,
       {{"phone_number_id", "Telefon Numarası Kimliği", false}, {"access_token", "Erişim Anahtarı", true}}},
      {"messaging", "telegram", "Telegram", false, true, {{"bot_token", "Bot Anahtarı", true}}},
      {"messaging", "bip", "BiP", true, false,
       {{"business_name", "İşletme Adı", false}, {"contact_phone", "İletişim Telefonu", false}}},
      {"sms", "netileti", "Netİleti SMS", false, false,
       {{"username", "Kullanıcı Adı", false}, {"password", "Şifre", true}, {"sender", "Gönderici Başlığı", false}}},
      {"sms", "smsvadisi", "SMS Vadisi", false, false,
       {{"api_key", "API Anahtarı", true}, {"sender", "Gönderici Başlığı", false}}},
      {"payment", "paytr", "PayTR", false, false,
       {{"merchant_id", "Mağaza No", false}, {"merchant_key", "Mağaza Parolası", true},
        {"merchant_salt", "Mağaza Gizli Anahtarı", true}}},
      {"payment", "pavo", "Pavo", true, false,
       {{"tax_number", "Vergi Numarası", false}, {"contact_email", "İletişim E-postası", false}}},
      {"invoice", "ticari1", "Ticari1 e-Fatura", false, false,
       {{"username", "Kullanıcı Adı", false}, {"password", "Şifre", true}, {"company_code", "Firma Kodu", false}}},
      {"invoice", "edefter", "e-Defter", false, true, {}},
  };
  return providers;
}

// The fields of an integration the business added itself (the accounting ones).
const std::vector<ProviderField>& ownIntegrationFields() {
  // Used for every code the catalogue does not hold, in whichever category. Accounting has no
  // catalogue entry, so all its integrations take these fields.
  static const std::vector<ProviderField> fields = {
      {"api_url", "API URL", false}, {"api_key", "API Key", true}, {"username", "Kullanıcı", false},
      {"password", "Şifre", true}};
  return fields;
}

// A category used in the catalogue must also be named here, or its providers can be neither listed
// nor saved.
bool knownCategory(const QString& category) {
  for (const char* known : {"messaging", "sms", "payment", "accounting", "invoice"}) {
    if (category == QLatin1String(known)) return true;
  }
  return false;
}

// Null means the business's own integration, not an error. The match needs both parts, so a
// catalogue code sent under another category counts as the business's own.
const Provider* offered(const QString& category, const QString& code) {
  for (const Provider& provider : catalogue()) {
    if (category == QLatin1String(provider.category) && code == QLatin1String(provider.code)) return &provider;
  }
  return nullptr;
}

QString integrationStatusLabel(const QString& status) {
  if (status == QLatin1String("active")) return QStringLiteral("Aktif");
  if (status == QLatin1String("pending")) return QStringLiteral("Başvuru Bekleniyor");
  // Also the label for any status other than the two above.
  return QStringLiteral("Pasif");
}

ordered_json parsedConfig(const QVariant& text) {
  if (text.isNull()) return ordered_json::object();
  // With exceptions switched off, unreadable text gives a discarded value, which is not an object,
  // so it falls back to an empty config instead of failing the whole list.
  ordered_json config = ordered_json::parse(text.toString().toStdString(), nullptr, false);
  return config.is_object() ? config : ordered_json::object();
}

// The defaults describe a provider the business has never saved: categoryList passes a
// default-made one to show it as passive, disabled and with empty fields.
struct StoredIntegration {
  QString code;
  QString name;
  qint64 enabled = 0;
  QString status = QStringLiteral("passive");
  ordered_json config = ordered_json::object();
};

// One card: the provider and its stored state; a secret's value is always sent empty.
ordered_json integrationJson(const QString& code, const QString& name, bool applyMode, bool comingSoon,
                             const std::vector<ProviderField>& fields, const StoredIntegration& stored) {
  ordered_json fieldList = ordered_json::array();
  ordered_json config = ordered_json::object();
  for (const ProviderField& field : fields) {
    fieldList.push_back({{"key", field.key}, {"label", field.label}, {"secret", field.secret}});
    // Only keys in the field list are looked up, so anything else in the stored config stays out
    // of the reply. A missing or non-text value is sent as empty text, which gives the client
    // every key of the form.
    const auto value = stored.config.find(field.key);
    config[field.key] = field.secret || value == stored.config.end() || !value->is_string() ? "" : *value;
  }
  return {{"code", utf8(code)},
          {"name", utf8(name)},
          {"status", utf8(stored.status)},
          {"status_label", utf8(integrationStatusLabel(stored.status))},
          {"is_enabled", stored.enabled},
          {"coming_soon", comingSoon},
          {"apply_mode", applyMode},
          {"fields", std::move(fieldList)},
          {"config", std::move(config)}};
}

std::vector<StoredIntegration> storedIntegrations(const FirmScope& scope, const QString& category) {
  Rows rows = scope.query(QStringLiteral("SELECT provider_code, provider_name, is_enabled, status, config"
                                         " FROM integrations WHERE firm_id = :firm_id AND category = :category"
                                         " ORDER BY id"),
                          {{":category", category}});
  std::vector<StoredIntegration> out;
  // The values are read by position, so this order must follow the column order of the SELECT.
  while (rows.next())
    out.push_back({rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toLongLong(),
                   rows.value(3).toString(), parsedConfig(rows.value(4))});
  return out;
}

// Lists the catalogue's providers first, stored or not, then the stored rows that match none of
// them, in id order. saveIntegration uses it as well, so a saved card has the same form as a
// listed one.
ordered_json categoryList(const FirmScope& scope, const QString& category) {
  const std::vector<StoredIntegration> stored = storedIntegrations(scope, category);
  const auto storedFor = [&](const QString& code) -> const StoredIntegration* {
    for (const StoredIntegration& one : stored) {
      // The first match is enough, since the table's UNIQUE rule allows one row per business,
      // category and code.
      if (one.code == code) return &one;
    }
    return nullptr;
  };
  ordered_json list = ordered_json::array();
  for (const Provider& provider : catalogue()) {
    if (category != QLatin1String(provider.category)) continue;
    const QString code = QLatin1String(provider.code);
    const StoredIntegration* own = storedFor(code);
    // The catalogue's name is shown here, not the stored provider_name; only the business's own
    // integrations appear under their stored name.
    list.push_back(integrationJson(code, QString::fromUtf8(provider.name), provider.applyMode, provider.comingSoon,
                                   provider.fields, own ? *own : StoredIntegration{}));
  }
  // What the business added itself, under the name it gave.
  for (const StoredIntegration& one : stored) {
    // Already listed by the loop above; without this test a stored catalogue provider would appear
    // twice.
    if (offered(category, one.code)) continue;
    list.push_back(integrationJson(one.code, one.name.isEmpty() ? one.code : one.name, false, false,
                                   ownIntegrationFields(), one));
  }
  return list;
}

QString requiredCategory(const QString& category) {
  if (!knownCategory(category)) throw ApiError(status::invalid, QStringLiteral("Entegrasyon kategorisi geçersiz."));
  return category;
}

Reply integrationList(Request& req) {
  // A missing category becomes empty text, which is not a known category, so it is refused like a
  // wrong one.
  const QString category = requiredCategory(req.queryValue(QStringLiteral("category")).value_or(QString()).trimmed());
  return ok({{"integrations", categoryList(req.scope(), category)}});
}

// Inserted or updated by category and code. The config keeps the provider's own fields only; a
// secret sent empty keeps the stored one, so a form that never shows it cannot wipe it.
Reply saveIntegration(Request& req) {
  const FirmScope scope = req.scope();
  const Body body = req.body(integrationFields);
  const QString category = requiredCategory(body.textOr("category").trimmed());
  const QString code = body.textOr("provider_code").trimmed();
  if (code.isEmpty()) throw ApiError(status::invalid, QStringLiteral("Entegrasyon kodu gerekli"));
  if (code.size() > longestProviderCode)
    throw ApiError(status::invalid, QStringLiteral("Entegrasyon kodu en fazla %1 karakter olabilir.").arg(longestProviderCode));
  const Provider* provider = offered(category, code);
  if (provider && provider->comingSoon) throw ApiError(status::invalid, QStringLiteral("Bu entegrasyon yakında eklenecek"));
  QString name = body.textOr("provider_name").trimmed();
  // Without a name the catalogue's is stored, or the code itself for an own integration, so
  // provider_name is not left empty.
  if (name.isEmpty()) name = provider ? QString::fromUtf8(provider->name) : code;
  if (name.size() > longestProviderName)
    throw ApiError(status::invalid, QStringLiteral("Entegrasyon adı en fazla %1 karakter olabilir.").arg(longestProviderName));
  const bool enabled = body.flag("is_enabled", false);
  const QString state = body.textOr("status", QStringLiteral("passive")).trimmed();
  if (state != QLatin1String("active") && state != QLatin1String("pending") && state != QLatin1String("passive"))
    throw ApiError(status::invalid, QStringLiteral("Entegrasyon durumu geçersiz."));
  // Without a config nothing counts as sent, so every stored field is kept; a request can change
  // just the status or the switch.
  const ordered_json sent = body.has("config") ? body.object("config").json() : ordered_json::object();
  // Every sent member is checked, even those outside the provider's fields that are dropped later.
  // Null is let through and then read as empty text.
  for (const auto& [key, value] : sent.items()) {
    if (!value.is_string() && !value.is_null())
      throw ApiError(status::invalid, QStringLiteral("Ayarların değerleri metin olmalı."));
    if (value.is_string() && fromUtf8(value.get<std::string>()).size() > longestConfigValue)
      throw ApiError(status::invalid, QStringLiteral("Ayar değerleri en fazla %1 karakter olabilir.").arg(longestConfigValue));
  }

  const std::vector<ProviderField>& fields = provider ? provider->fields : ownIntegrationFields();
  // The stored config is read, merged and written in one transaction, so the merge and the choice
  // between update and insert rest on the same row.
  req.db().transaction([&] {
    const auto row = scope.first(QStringLiteral("SELECT id, config FROM integrations WHERE firm_id = :firm_id"
                                                " AND category = :category AND provider_code = :code"),
                                 {{":category", category}, {":code", code}});
    const ordered_json stored = row ? parsedConfig(row->value(1)) : ordered_json::object();
    ordered_json config = ordered_json::object();
    // The config is rebuilt from the field list rather than edited, which is what drops unknown
    // keys, both sent and stored.
    for (const ProviderField& field : fields) {
      const auto given = sent.find(field.key);
      const auto kept = stored.find(field.key);
      const QString value = given != sent.end() && given->is_string() ? fromUtf8(given->get<std::string>()).trimmed()
                                                                       : QString();
      // A field left out keeps its stored value, and so does a secret sent blank or null; a plain
      // field sent blank is emptied. With a stored username and password, sending both as ""
      // clears the username and keeps the password. A secret can therefore be replaced here but
      // not cleared.
      const bool keep = given == sent.end() || (field.secret && value.isEmpty());
      if (keep && kept != stored.end() && kept->is_string())
        config[field.key] = *kept;
      else
        config[field.key] = utf8(value);
    }
    // Bound by both statements below; each adds only the names its own SQL uses.
    const Params values = {{":name", name},
                           {":enabled", enabled ? 1 : 0},
                           {":status", state},
                           {":config", QString::fromUtf8(dumpJson(config))}};
    if (row) {
      Params bound = values;
      bound.emplace_back(QStringLiteral(":id"), row->value(0));
      scope.query(QStringLiteral("UPDATE integrations SET provider_name = :name, is_enabled = :enabled, status = :status,"
                                 " config = :config, updated_at = " TENVALO_LOCAL_NOW
                                 " WHERE id = :id AND firm_id = :firm_id"),
                  bound);
    } else {
      Params bound = values;
      // This insert runs on the database directly and not through scope, so the business's id has
      // to be bound by hand, under its own name.
      bound.emplace_back(QStringLiteral(":firm"), scope.firmId());
      bound.emplace_back(QStringLiteral(":category"), category);
      bound.emplace_back(QStringLiteral(":code"), code);
      req.db().exec(QStringLiteral("INSERT INTO integrations (firm_id, category, provider_code, provider_name,"
                                   " is_enabled, status, config)"
                                   " VALUES (:firm, :category, :code, :name, :enabled, :status, :config)"),
                    bound);
    }
  });
  ordered_json saved;
  // Read again after the transaction instead of echoing the request, so the reply shows what was
  // stored, with merged fields and blanked secrets.
  for (ordered_json& entry : categoryList(scope, category)) {
    if (entry["code"] == utf8(code)) saved = std::move(entry);
  }
  return ok({{"integration", std::move(saved)}}, QStringLiteral("Entegrasyon kaydedildi"));
}

}  // namespace

void registerIntegrationRoutes(Router& router) {
  router.get(QStringLiteral("/api/integrations"), integrationList);
  router.put(QStringLiteral("/api/integrations"), saveIntegration);
}

// The UNIQUE rule backs the lookup by category and code in saveIntegration. The defaults for
// is_enabled, status and config match those of StoredIntegration, and updated_at is filled by its
// default on insert but set explicitly on update.
QStringList integrationTables() {
  return {QStringLiteral("CREATE TABLE integrations ("
                         " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                         " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                         " category TEXT NOT NULL,"
                         " provider_code TEXT NOT NULL,"
                         " provider_name TEXT NOT NULL,"
                         " is_enabled INTEGER NOT NULL DEFAULT 0,"
                         " status TEXT NOT NULL DEFAULT 'passive',"
                         " config TEXT NOT NULL DEFAULT '{}',"
                         " updated_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ","
                         " UNIQUE (firm_id, category, provider_code))")};
}

}  // namespace tenvalo::server
