#include "http/router.h"
#include "routes/routes.h"
#include "store/records.h"
#include "store/schema.h"

#include <QHash>

namespace tenvalo::server {

namespace {

// Lists asked for with "active" = "1" hold only active records; any other value lists them all.
bool activeOnly(const Request& req) { return req.queryValue(QStringLiteral("active")) == QStringLiteral("1"); }

Reply staffList(Request& req) {
  Rows rows = req.scope().query(QStringLiteral(
      "SELECT s.id, s.full_name, s.role, s.role AS role_name,"
      " CASE s.role WHEN 'owner' THEN 'İşletme Sahibi' WHEN 'manager' THEN 'Yönetici' ELSE 'Personel' END AS "
      "role_label,"
      " s.phone, s.email, s.identity_no, s.birth_date, s.gender, s.title, s.job_description, s.color,"
      " s.salary_kurus, s.commission_service, s.commission_product, s.commission_package,"
      " s.work_days, s.work_start, s.work_end, s.break_start, s.break_end, s.is_active, s.can_take_appointments,"
      " (SELECT GROUP_CONCAT(service_id) FROM (SELECT ss.service_id FROM staff_services ss"
      "   WHERE ss.staff_id = s.id ORDER BY ss.service_id)) AS service_ids"
      " FROM staff s WHERE s.firm_id = :firm_id ORDER BY s.id"));
  const RowWriter write(rows.record());
  ordered_json list = ordered_json::array();
  while (rows.next()) {
    ordered_json member = write(rows);
    numberListMember(member, "work_days");
    numberListMember(member, "service_ids");
    list.push_back(std::move(member));
  }
  return ok({{"staff", std::move(list)}});
}

Reply serviceList(Request& req) {
  QString sql = QStringLiteral(
      "SELECT s.id, s.category_id, c.name AS category_name, s.name, s.duration_minutes, s.price_kurus,"
      " s.vat_rate, s.vat_included, s.online_bookable, s.color,"
      " (SELECT GROUP_CONCAT(staff_id) FROM (SELECT ss.staff_id FROM staff_services ss"
      "   WHERE ss.service_id = s.id ORDER BY ss.staff_id)) AS staff_ids,"
      " s.remind_customer, s.remind_staff, s.remind_hours_before, s.remind_message_customer,"
      " s.remind_message_staff, s.is_active"
      " FROM services s LEFT JOIN service_categories c ON c.id = s.category_id"
      " WHERE s.firm_id = :firm_id");
  if (activeOnly(req)) sql += QStringLiteral(" AND s.is_active = 1");
  Rows rows = req.scope().query(sql + QStringLiteral(" ORDER BY s.id"));
  const RowWriter write(rows.record());
  ordered_json list = ordered_json::array();
  while (rows.next()) {
    ordered_json service = write(rows);
    numberListMember(service, "staff_ids");
    list.push_back(std::move(service));
  }
  return ok({{"services", std::move(list)}});
}

Reply packageList(Request& req) {
  const FirmScope scope = req.scope();
  // Every item of the business's packages in one pass, grouped by package.
  QHash<qint64, ordered_json> items;
  Rows itemRows = scope.query(QStringLiteral(
      "SELECT i.package_id, i.service_id, s.name AS service_name, c.name AS category_name, i.session_count"
      " FROM package_items i JOIN packages p ON p.id = i.package_id"
      " LEFT JOIN services s ON s.id = i.service_id LEFT JOIN service_categories c ON c.id = s.category_id"
      " WHERE p.firm_id = :firm_id ORDER BY i.package_id, i.sort_order, i.id"));
  const RowWriter writeItem(itemRows.record());
  while (itemRows.next()) {
    ordered_json item = writeItem(itemRows);
    const qint64 packageId = item["package_id"].get<qint64>();
    item.erase("package_id");
    items[packageId].push_back(std::move(item));
  }

  QString sql = QStringLiteral(
      "SELECT id, name, description, price_kurus, session_count, validity_days, is_active"
      " FROM packages WHERE firm_id = :firm_id");
  if (activeOnly(req)) sql += QStringLiteral(" AND is_active = 1");
  Rows rows = scope.query(sql + QStringLiteral(" ORDER BY id"));
  const RowWriter write(rows.record());
  ordered_json list = ordered_json::array();
  while (rows.next()) {
    ordered_json package = write(rows);
    const auto found = items.find(package["id"].get<qint64>());
    ordered_json services = found == items.end() ? ordered_json::array() : std::move(*found);
    ordered_json serviceIds = ordered_json::array();
    for (const auto& item : services) serviceIds.push_back(item["service_id"]);
    package["service_id"] = serviceIds.empty() ? ordered_json() : serviceIds.front();
    package["service_ids"] = std::move(serviceIds);
    package["services"] = std::move(services);
    list.push_back(std::move(package));
  }
  return ok({{"packages", std::move(list)}});
}

}  // namespace

void registerCatalogRoutes(Router& router) {
  router.get(QStringLiteral("/api/staff"), staffList);
  router.get(QStringLiteral("/api/services"), serviceList);
  router.get(QStringLiteral("/api/packages"), packageList);
}

QStringList catalogTables() {
  return {
      // Categories nest one level: a main category (parent_id null) and its sub categories.
      QStringLiteral("CREATE TABLE service_categories ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " parent_id INTEGER REFERENCES service_categories(id) ON DELETE CASCADE,"
                     " name TEXT NOT NULL,"
                     " sort_order INTEGER NOT NULL DEFAULT 0,"
                     " is_active INTEGER NOT NULL DEFAULT 1)"),
      QStringLiteral("CREATE INDEX service_categories_firm ON service_categories(firm_id)"),
      QStringLiteral("CREATE TABLE services ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " category_id INTEGER REFERENCES service_categories(id) ON DELETE SET NULL,"
                     " name TEXT NOT NULL,"
                     " duration_minutes INTEGER NOT NULL DEFAULT 30,"
                     " price_kurus INTEGER NOT NULL DEFAULT 0,"
                     " vat_rate REAL NOT NULL DEFAULT 20,"
                     " vat_included INTEGER NOT NULL DEFAULT 1,"
                     " online_bookable INTEGER NOT NULL DEFAULT 1,"
                     " color TEXT,"
                     " remind_customer INTEGER NOT NULL DEFAULT 0,"
                     " remind_staff INTEGER NOT NULL DEFAULT 0,"
                     " remind_hours_before INTEGER NOT NULL DEFAULT 24,"
                     " remind_message_customer TEXT NOT NULL DEFAULT '',"
                     " remind_message_staff TEXT NOT NULL DEFAULT '',"
                     " is_active INTEGER NOT NULL DEFAULT 1,"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral("CREATE INDEX services_firm ON services(firm_id)"),
      // work_days is the weekday numbers joined by commas ("1,2,3"), 1 = Monday.
      QStringLiteral("CREATE TABLE staff ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,"
                     " full_name TEXT NOT NULL,"
                     " phone TEXT NOT NULL DEFAULT '',"
                     " email TEXT,"
                     " identity_no TEXT,"
                     " birth_date TEXT,"
                     " gender TEXT NOT NULL DEFAULT 'unspecified',"
                     " role TEXT NOT NULL DEFAULT 'staff',"
                     " title TEXT,"
                     " job_description TEXT,"
                     " color TEXT,"
                     " salary_kurus INTEGER NOT NULL DEFAULT 0,"
                     " commission_service REAL NOT NULL DEFAULT 0,"
                     " commission_product REAL NOT NULL DEFAULT 0,"
                     " commission_package REAL NOT NULL DEFAULT 0,"
                     " work_days TEXT NOT NULL DEFAULT '1,2,3,4,5,6',"
                     " work_start TEXT NOT NULL DEFAULT '09:00:00',"
                     " work_end TEXT NOT NULL DEFAULT '19:00:00',"
                     " break_start TEXT,"
                     " break_end TEXT,"
                     " is_active INTEGER NOT NULL DEFAULT 1,"
                     " can_take_appointments INTEGER NOT NULL DEFAULT 1,"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral("CREATE INDEX staff_firm ON staff(firm_id)"),
      // The one link between staff and services: a service's staff_ids and a member's service_ids.
      QStringLiteral("CREATE TABLE staff_services ("
                     " staff_id INTEGER NOT NULL REFERENCES staff(id) ON DELETE CASCADE,"
                     " service_id INTEGER NOT NULL REFERENCES services(id) ON DELETE CASCADE,"
                     " PRIMARY KEY (staff_id, service_id))"),
      QStringLiteral("CREATE INDEX staff_services_service ON staff_services(service_id)"),
      QStringLiteral("CREATE TABLE packages ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " name TEXT NOT NULL,"
                     " description TEXT,"
                     " price_kurus INTEGER NOT NULL DEFAULT 0,"
                     " session_count INTEGER NOT NULL DEFAULT 1,"
                     " validity_days INTEGER,"
                     " is_active INTEGER NOT NULL DEFAULT 1,"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral("CREATE INDEX packages_firm ON packages(firm_id)"),
      QStringLiteral("CREATE TABLE package_items ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " package_id INTEGER NOT NULL REFERENCES packages(id) ON DELETE CASCADE,"
                     " service_id INTEGER NOT NULL REFERENCES services(id) ON DELETE CASCADE,"
                     " session_count INTEGER NOT NULL DEFAULT 1,"
                     " sort_order INTEGER NOT NULL DEFAULT 0)"),
      QStringLiteral("CREATE INDEX package_items_package ON package_items(package_id)"),
  };
}

}  // namespace tenvalo::server
