/*
 * Fills an empty database with two demo firms, an owner for each and a support user, then hands
 * the firm ids to the area seeders for the rest. The ids returned by the inserts tie the rows
 * together, so a firm goes in before its users and its records. All of it runs inside one
 * transaction call.
 */
#include "seed/seed.h"

#include "store/database.h"

#include <QtGlobal>

#include <optional>

namespace tenvalo::server {

namespace {

struct FirmSeed {
  QString name;
  QString city;
  qint64 smsCredit;
  // Empty means there is no WhatsApp credit figure at all, which is kept apart from a credit of 0.
  std::optional<qint64> whatsappCredit;
  bool whatsappConnected;
};

struct UserSeed {
  // Empty for a user who belongs to no firm, such as the support user.
  std::optional<qint64> firmId;
  QString username;
  QString fullName;
  QString role;
  QString roleLabel;
  QString email;
  QString phone;
};

qint64 addFirm(Database& db, const FirmSeed& firm) {
  return db.insert(QStringLiteral("INSERT INTO firms (name, city, sms_credit, whatsapp_credit, whatsapp_connected)"
                                  " VALUES (:name, :city, :sms, :whatsapp, :connected)"),
                   {{":name", firm.name},
                    {":city", firm.city},
                    {":sms", firm.smsCredit},
                    {":whatsapp", nullable(firm.whatsappCredit)},
                    {":connected", firm.whatsappConnected ? 1 : 0}});
}

qint64 addUser(Database& db, const UserSeed& user, const QString& passwordHash) {
  return db.insert(
      QStringLiteral("INSERT INTO users (firm_id, username, password_hash, full_name, role, role_label, email, phone)"
                     " VALUES (:firm, :username, :hash, :name, :role, :label, :email, :phone)"),
      {{":firm", nullable(user.firmId)},
       {":username", user.username},
       {":hash", passwordHash},
       {":name", user.fullName},
       {":role", user.role},
       {":label", user.roleLabel},
       {":email", user.email},
       {":phone", user.phone}});
}

// A variable that is set but empty counts as unset, so it cannot blank out the user name or the
// password.
QString envOr(const char* name, const QString& fallback) {
  const QString value = qEnvironmentVariable(name);
  return value.isEmpty() ? fallback : value;
}

}  // namespace

DemoCredentials DemoCredentials::fromEnvironment() {
  DemoCredentials demo;
  demo.username = envOr("TENVALO_DEMO_USER", demo.username);
  demo.password = envOr("TENVALO_DEMO_PASSWORD", demo.password);
  return demo;
}

void seedDemo(Database& db, const DemoCredentials& demo, HashCost cost) {
  // Hashes the password anew for each user, so the cost is paid three times in a run.
  const auto seedUser = [&](const UserSeed& user) { return addUser(db, user, hashPassword(demo.password, cost)); };
  const QString owner = QStringLiteral("owner");
  const QString ownerLabel = QStringLiteral("İşletme Sahibi");

  db.transaction([&] {
    const qint64 salon =
        addFirm(db, {QStringLiteral("Demo Güzellik Salonu"), QStringLiteral("İstanbul"), 250, 1200, true});
    seedUser({salon, demo.username, QStringLiteral("Ayşe Yılmaz"), owner, ownerLabel,
              QStringLiteral("demo@tenvalo.local"), QStringLiteral("0532 000 00 01")});

    const qint64 clinic =
        addFirm(db, {QStringLiteral("Kuzey Klinik"), QStringLiteral("Ankara"), 40, std::nullopt, false});
    seedUser({clinic, QStringLiteral("kuzey"), QStringLiteral("Mehmet Kaya"), owner, ownerLabel,
              QStringLiteral("kuzey@tenvalo.local"), QStringLiteral("0532 000 00 02")});

    seedUser({std::nullopt, QStringLiteral("destek"), QStringLiteral("Destek Kullanıcısı"), QStringLiteral("support"),
              QStringLiteral("Destek"), QStringLiteral("destek@tenvalo.local"), QStringLiteral("0850 222 00 00")});

    // Each area adds the salon's records here as it arrives.
    seedCalendarDemo(db, salon, clinic);
    seedStockDemo(db, salon, clinic);
    // Finds staff, customers, services and products by name and turns appointments into invoices,
    // so the calendar and the stock must already be written.
    seedSalesDemo(db, salon);
    seedCustomerCareDemo(db, salon, clinic);
    seedSettingsDemo(db, salon, clinic);
  });
}

}  // namespace tenvalo::server
