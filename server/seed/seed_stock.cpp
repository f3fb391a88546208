#include "seed/seed.h"

#include "store/database.h"

#include <optional>
#include <vector>

namespace tenvalo::server {

namespace {

struct NamedSeed {
  QString name;
  bool active = true;
};

struct SupplierSeed {
  QString name;
  std::optional<QString> email;
  std::optional<QString> phone;
  bool active = true;
};

void addNamed(Database& db, const QString& table, qint64 firmId, const std::vector<NamedSeed>& rows) {
  for (const NamedSeed& row : rows)
    db.insert(QStringLiteral("INSERT INTO ") + table +
                  QStringLiteral(" (firm_id, name, is_active) VALUES (:firm, :name, :active)"),
              {{":firm", firmId}, {":name", row.name}, {":active", row.active ? 1 : 0}});
}

void addSuppliers(Database& db, qint64 firmId, const std::vector<SupplierSeed>& rows) {
  for (const SupplierSeed& row : rows)
    db.insert(QStringLiteral("INSERT INTO suppliers (firm_id, name, email, phone, is_active)"
                             " VALUES (:firm, :name, :email, :phone, :active)"),
              {{":firm", firmId},
               {":name", row.name},
               {":email", nullable(row.email)},
               {":phone", nullable(row.phone)},
               {":active", row.active ? 1 : 0}});
}

}  // namespace

void seedStockDemo(Database& db, qint64 salonId, qint64 clinicId) {
  addNamed(db, QStringLiteral("brands"), salonId,
           {{QStringLiteral("Lavanta Kozmetik")},
            {QStringLiteral("Nova Saç Bakım")},
            {QStringLiteral("Derma Plus")},
            {QStringLiteral("Eski Seri"), false}});
  addNamed(db, QStringLiteral("product_categories"), salonId,
           {{QStringLiteral("Saç Bakımı")},
            {QStringLiteral("Cilt Bakımı")},
            {QStringLiteral("Manikür ve Pedikür")},
            {QStringLiteral("Kampanya Ürünleri"), false}});
  addNamed(db, QStringLiteral("warehouses"), salonId,
           {{QStringLiteral("Ana Depo")}, {QStringLiteral("Şube Deposu")}, {QStringLiteral("Eski Depo"), false}});
  addSuppliers(db, salonId,
               {{QStringLiteral("Yıldız Kozmetik Dağıtım"), QStringLiteral("satis@yildizkozmetik.example"),
                 QStringLiteral("+90 212 555 10 20")},
                {QStringLiteral("Anadolu Tedarik"), std::nullopt, QStringLiteral("+90 312 444 55 66")},
                {QStringLiteral("Ege Ambalaj"), QStringLiteral("info@egeambalaj.example"), std::nullopt},
                {QStringLiteral("Marmara Toptan"), std::nullopt, std::nullopt, false}});

  addNamed(db, QStringLiteral("brands"), clinicId, {{QStringLiteral("Kuzey Medikal")}});
  addNamed(db, QStringLiteral("product_categories"), clinicId, {{QStringLiteral("Sarf Malzemesi")}});
  addNamed(db, QStringLiteral("warehouses"), clinicId, {{QStringLiteral("Klinik Deposu")}});
  addSuppliers(db, clinicId, {{QStringLiteral("Başkent Medikal"), std::nullopt, QStringLiteral("+90 312 000 11 22")}});
}

}  // namespace tenvalo::server
