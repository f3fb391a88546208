// The business's own settings: its company parameters, kept as the client sends them, and its
// record (name, contact, tax, address, social links, logo, working hours).
#include "http/router.h"
#include "routes/routes.h"
#include "store/records.h"
#include "store/schema.h"

#include <array>

namespace tenvalo::server {

namespace {

// What refusals call the members of this area's bodies.
const FieldLabels firmFields = {
    {"settings", "Ayarlar"},
    {"name", "Firma adı"},
    {"email", "E-posta"},
    {"phone", "Telefon"},
    {"business_field", "İş alanı"},
    {"city", "İl"},
    {"district", "İlçe"},
    {"neighborhood", "Mahalle"},
    {"tax_office", "Vergi dairesi"},
    {"tax_number", "Vergi numarası"},
    {"address", "Adres"},
    {"description", "Açıklama"},
    {"facebook_url", "Facebook adresi"},
    {"instagram_url", "Instagram adresi"},
    {"twitter_url", "Twitter adresi"},
    {"export_text", "Dışa aktarım metni"},
    {"logo", "Logo"},
    {"working_hours", "Çalışma saatleri"},
};

constexpr qsizetype longestFirmText = 10000;
constexpr qsizetype longestExportText = 3000;

// ---- company settings

// The settings are one flat object that only the client interprets: kept as JSON text, so keys this
// server does not know and the order of the currencies come back exactly as they were saved.
ordered_json storedSettings(const FirmScope& scope) {
  const auto row =
      scope.first(QStringLiteral("SELECT settings FROM company_settings WHERE firm_id = :firm_id"));
  if (!row) return ordered_json::object();
  ordered_json settings = ordered_json::parse(row->value(0).toString().toStdString(), nullptr, false);
  return settings.is_object() ? settings : ordered_json::object();
}

// The active message templates as the template drop-downs list them: the id as text, the title.
ordered_json templateChoices(const FirmScope& scope) {
  Rows rows = scope.query(
      QStringLiteral("SELECT id, title FROM message_templates WHERE firm_id = :firm_id AND is_active = 1 ORDER BY id"));
  ordered_json list = ordered_json::array();
  while (rows.next())
    list.push_back({{"code", utf8(QString::number(rows.value(0).toLongLong()))}, {"title", utf8(rows.value(1).toString())}});
  return list;
}

Reply companySettings(Request& req) {
  const FirmScope scope = req.scope();
  return ok({{"settings", storedSettings(scope)}, {"templates", templateChoices(scope)}});
}

Reply saveCompanySettings(Request& req) {
  const FirmScope scope = req.scope();
  const Body body = req.body(firmFields);
  const auto settings = body.json().find("settings");
  if (settings == body.json().end() || !settings->is_object())
    throw ApiError(status::invalid, QStringLiteral("Ayarlar bir nesne olarak gönderilmeli."));
  const QString text = QString::fromUtf8(dumpJson(*settings));
  req.db().transaction([&] {
    req.db().exec(QStringLiteral("INSERT INTO company_settings (firm_id, settings) VALUES (:firm, :settings)"
                                 " ON CONFLICT(firm_id) DO UPDATE SET settings = excluded.settings"),
                  {{":firm", scope.firmId()}, {":settings", text}});
  });
  return ok({{"settings", storedSettings(scope)}}, QStringLiteral("Ayarlar kaydedildi"));
}

// ---- the firm's record

const QString firmMissing = QStringLiteral("Firma bulunamadı.");

// The text columns a save may change, by the key the client sends.
constexpr std::array firmTexts = {"name",      "email",     "phone",       "business_field", "city",
                                  "district",  "neighborhood", "tax_office", "tax_number",   "address",
                                  "description", "facebook_url", "instagram_url", "twitter_url", "export_text"};

Reply firmRecord(Request& req) { return ok({{"firm", firmJson(req.db(), req.firmId())}}); }

// Only the keys sent change; credits and the WhatsApp connection are never the client's to set.
Reply saveFirmRecord(Request& req) {
  const FirmScope scope = req.scope();
  // Another business's id reads as an unknown one.
  if (req.id() != scope.firmId()) throw ApiError(status::notFound, firmMissing);
  const Body body = req.body(firmFields);

  QStringList sets;
  Params bound;
  for (const char* key : firmTexts) {
    if (!body.json().contains(key)) continue;
    const QString value = body.textOr(key).trimmed();
    const QString name = QLatin1String(key);
    if (name == QLatin1String("name") && value.isEmpty())
      throw ApiError(status::invalid, QStringLiteral("Firma adı gerekli"));
    if (name == QLatin1String("export_text") && value.size() > longestExportText)
      throw ApiError(status::invalid,
                     QStringLiteral("Dışa aktarım metni en fazla %1 karakter olabilir.").arg(longestExportText));
    if (value.size() > longestFirmText)
      throw ApiError(status::invalid, QStringLiteral("%1 en fazla %2 karakter olabilir.").arg(body.label(key)).arg(longestFirmText));
    sets << name + QStringLiteral(" = :") + name;
    bound.emplace_back(QLatin1Char(':') + name, value);
  }
  if (body.json().contains("logo")) {
    const QString logo = body.textOr("logo").trimmed();
    if (logo.size() > longestFirmText)
      throw ApiError(status::invalid, QStringLiteral("Logo en fazla %1 karakter olabilir.").arg(longestFirmText));
    sets << QStringLiteral("logo = :logo");
    bound.emplace_back(QStringLiteral(":logo"), logo.isEmpty() ? QVariant() : QVariant(logo));
  }
  if (body.json().contains("working_hours")) {
    const ordered_json& hours = body.json()["working_hours"];
    if (!hours.is_object())
      throw ApiError(status::invalid, QStringLiteral("Çalışma saatleri bir nesne olarak gönderilmeli."));
    sets << QStringLiteral("working_hours = :hours");
    bound.emplace_back(QStringLiteral(":hours"), QString::fromUtf8(dumpJson(hours)));
  }

  if (!sets.isEmpty()) {
    req.db().transaction([&] {
      scope.query(QStringLiteral("UPDATE firms SET ") + sets.join(QStringLiteral(", ")) +
                      QStringLiteral(" WHERE id = :firm_id"),
                  bound);
    });
  }
  return ok({{"firm", firmJson(req.db(), scope.firmId())}}, QStringLiteral("Firma bilgileri kaydedildi"));
}

}  // namespace

void registerSettingsRoutes(Router& router) {
  router.get(QStringLiteral("/api/company-settings"), companySettings);
  router.put(QStringLiteral("/api/company-settings"), saveCompanySettings);
  router.get(QStringLiteral("/api/firms"), firmRecord);
  router.put(QStringLiteral("/api/firms/<id>"), saveFirmRecord);
}

// The firm's record beyond what the sign-in needed; working hours as JSON text, null until saved.
QStringList firmColumns() {
  QStringList statements;
  for (const char* column : {"business_field", "tax_office", "tax_number", "description", "facebook_url",
                             "instagram_url", "twitter_url", "export_text", "district", "neighborhood"})
    statements << QStringLiteral("ALTER TABLE firms ADD COLUMN %1 TEXT NOT NULL DEFAULT ''").arg(QLatin1String(column));
  statements << QStringLiteral("ALTER TABLE firms ADD COLUMN logo TEXT")
             << QStringLiteral("ALTER TABLE firms ADD COLUMN working_hours TEXT");
  return statements;
}

QStringList companySettingsTables() {
  return {QStringLiteral("CREATE TABLE company_settings ("
                         " firm_id INTEGER PRIMARY KEY REFERENCES firms(id) ON DELETE CASCADE,"
                         " settings TEXT NOT NULL)")};
}

}  // namespace tenvalo::server
