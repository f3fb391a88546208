// Integrations: the categories, what a provider card shows, the settings dialog's fields and the
// body it sends, and the list of the category chosen last.
#pragma once

#include "core/json.h"
#include "core/list_load.h"
#include "core/query.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace IntegrationTexts {
inline const QString comingSoon = QStringLiteral("Bu entegrasyon yakında eklenecek");
inline const QString saved = QStringLiteral("Entegrasyon kaydedildi");
inline const QString passive = QStringLiteral("Pasif");
}  // namespace IntegrationTexts

struct IntegrationCategory {
  QString code;
  QString label;
};
// The chips in their order; the page starts on the first.
const QList<IntegrationCategory>& integrationCategories();

// How a card shows an integration.
struct IntegrationCard {
  QString title;        // the name, else the code
  QString badge;        // status_label, else "Pasif"
  bool badgeActive;     // status "active" or is_enabled the number 1
  bool comingSoon;      // only JSON true
  bool applyMode;       // only JSON true: the send icon
  QString buttonText;   // "BAŞVURU YAP" or "AYARLA"
  static IntegrationCard of(const Json& integration);
};

// The columns of the grid for the window's width.
int integrationColumns(int windowWidth);

class IntegrationDialogState {
 public:
  explicit IntegrationDialogState(Json integration, QString category);

  struct Field {
    QString key;
    QString label;
    bool secret;
    QString text;
  };
  // One field per distinct key, in the order of the descriptors.
  std::vector<Field> fields;
  bool enabled;           // the switch
  QString name;           // "Entegrasyon Adı", shown in the accounting category only
  bool showsName() const { return category_ == QLatin1String("accounting"); }
  bool applyMode() const { return applyMode_; }
  QString title() const;  // name (else code) and " Başvurusu" or " Ayarları"
  QString switchLabel() const;
  QString confirmText() const;

  // PUT /integrations: category, provider_code, provider_name, is_enabled, status, config.
  Json body() const;

  // The blank integration "Yeni Entegrasyon Ekle" opens.
  static Json blankAccounting();

 private:
  Json integration_;
  QString category_;
  bool applyMode_;
};

class IntegrationsScreenState {
 public:
  QString category = QStringLiteral("messaging");

  // A chip was tapped: the query of the load it starts.
  Query choose(const QString& code);
  Query query() const { return {{QStringLiteral("category"), category}}; }

  // The cards of the chosen category's newest load; a late reply for a category chosen before is
  // dropped by the load.
  ListLoad<Json>& load() { return load_; }
  const Json& integrations() const { return load_.records(); }
  bool loading() const { return load_.loading(); }
  const std::optional<QString>& error() const { return load_.error(); }
  // The reply's "integrations" objects (missing or no list: none).
  static std::optional<Json> read(const Json& reply);

 private:
  ListLoad<Json> load_{Json::array()};
};
