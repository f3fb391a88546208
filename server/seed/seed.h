#pragma once

#include "store/security.h"

#include <QString>

namespace tenvalo::server {

class Database;

// The sign-in of the seeded users: TENVALO_DEMO_USER / TENVALO_DEMO_PASSWORD, else "demo" / "demo12345".
// Every seeded user has the demo password; the user name is that of the salon's owner.
struct DemoCredentials {
  QString username = QStringLiteral("demo");
  QString password = QStringLiteral("demo12345");

  static DemoCredentials fromEnvironment();
};

// Demo data: the salon (firm 1) with its owner, a second business with its own owner, and a
// support user without a business. Expects an empty database.
void seedDemo(Database& db, const DemoCredentials& demo, HashCost cost);

// The appointment book of both businesses: staff with their hours, categories, services, packages,
// customers, a customer package, a week of appointments around today and a calendar block.
void seedCalendarDemo(Database& db, qint64 salonId, qint64 clinicId);

// The stock lists of both businesses: brands, product categories, warehouses and suppliers, a
// passive one of each in the salon.
void seedStockDemo(Database& db, qint64 salonId, qint64 clinicId);

// Customer groups, surveys with their questions and options, and message templates of both
// businesses; a passive one of each in the salon.
// The salon's sales: an invoice for each appointment up to today, and cash desk sales that are
// paid, partly paid, put on a customer's balance and refunded. After the calendar and the stock.
void seedSalesDemo(Database& db, qint64 salonId);

void seedCustomerCareDemo(Database& db, qint64 salonId, qint64 clinicId);

// The settings pages of both businesses: the salon's company settings, the rest of its record, its
// support requests, reviews, gallery and integrations; the clinic's support request, contact
// channels and a review.
void seedSettingsDemo(Database& db, qint64 salonId, qint64 clinicId);

}  // namespace tenvalo::server
