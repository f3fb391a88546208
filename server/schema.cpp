/*
 * Supplies the database structure as a fixed list of numbered steps, each holding the SQLite
 * statements that take the schema one stage further. Nothing is executed here: migrations() builds
 * the list and hands it out, and running it is up to the caller. Later steps build on earlier
 * ones, so number order matters. Rows belong to a business through firm_id, or through a parent
 * row that has one. Amounts in the _kurus columns are integers, and record times default to local
 * text through LOCAL_NOW, which is spliced into the SQL as an adjacent string literal.
 */
#include "schema.h"

// Local wall-clock text, the form the client reads record times in.
#define LOCAL_NOW "(strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))"

namespace tenvalo::server {

// The delete rules differ on purpose of use and count where foreign keys are enforced. Deleting a
// firm cascades to its rows. Deleting a service category or a user just empties the link in
// services or staff. Appointments name their customer, staff member and service with no delete
// rule, so SQLite refuses to delete one still in use; a package that was sold is held the same
// way. In step 4 the unique indexes do not look at is_active, so a passive brand still occupies
// its name within the business.
const std::vector<Migration>& migrations() {
  // Built on the first call and kept for the life of the program. Within a step a table comes
  // before its indexes, so statements must run in order. A table is complete only after all steps:
  // firms gets onboarding_completed_at in step 3 by ALTER TABLE, not in its CREATE TABLE in step
  // 1. A further change to an existing table belongs in a new step with the next number. The
  // parentheses around LOCAL_NOW are required, since SQLite takes an expression as a default only
  // inside them; it is evaluated at each insert, not when the table is made.
  static const std::vector<Migration> steps = {
      {1,
       {
           QStringLiteral("CREATE TABLE firms ("
                          " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                          " name TEXT NOT NULL,"
                          " city TEXT NOT NULL DEFAULT '',"
                          " phone TEXT NOT NULL DEFAULT '',"
                          " email TEXT NOT NULL DEFAULT '',"
                          " address TEXT NOT NULL DEFAULT '',"
                          " sms_credit INTEGER NOT NULL DEFAULT 0,"
                          " whatsapp_credit INTEGER,"
                          " whatsapp_connected INTEGER NOT NULL DEFAULT 0,"
                          " created_at TEXT NOT NULL DEFAULT " LOCAL_NOW ")"),
           QStringLiteral("CREATE TABLE users ("
                          " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                          " firm_id INTEGER REFERENCES firms(id) ON DELETE CASCADE,"
                          " username TEXT NOT NULL UNIQUE COLLATE NOCASE,"
                          " password_hash TEXT NOT NULL,"
                          " full_name TEXT NOT NULL DEFAULT '',"
                          " role TEXT NOT NULL DEFAULT 'staff',"
                          " role_label TEXT NOT NULL DEFAULT '',"
                          " email TEXT UNIQUE COLLATE NOCASE,"
                          " phone TEXT NOT NULL DEFAULT '',"
                          " created_at TEXT NOT NULL DEFAULT " LOCAL_NOW ")"),
           QStringLiteral("CREATE INDEX users_firm ON users(firm_id)"),
           // Times of sessions and resets are seconds since the epoch: they are compared, never shown.
           QStringLiteral("CREATE TABLE sessions ("
                          " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                          " token_hash TEXT NOT NULL UNIQUE,"
                          " user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
                          " created_at INTEGER NOT NULL,"
                          " expires_at INTEGER NOT NULL,"
                          " revoked INTEGER NOT NULL DEFAULT 0)"),
           QStringLiteral("CREATE INDEX sessions_user ON sessions(user_id)"),
           QStringLiteral("CREATE TABLE password_resets ("
                          " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                          " token_hash TEXT NOT NULL UNIQUE,"
                          " user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
                          " created_at INTEGER NOT NULL,"
                          " expires_at INTEGER NOT NULL,"
                          " used INTEGER NOT NULL DEFAULT 0)"),
           QStringLiteral("CREATE INDEX password_resets_user ON password_resets(user_id)"),
       }},
      {2,
       {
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
                          " created_at TEXT NOT NULL DEFAULT " LOCAL_NOW ")"),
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
                          " created_at TEXT NOT NULL DEFAULT " LOCAL_NOW ")"),
           QStringLiteral("CREATE INDEX staff_firm ON staff(firm_id)"),
           // The one link between staff and services: a service's staff_ids and a member's service_ids.
           QStringLiteral("CREATE TABLE staff_services ("
                          " staff_id INTEGER NOT NULL REFERENCES staff(id) ON DELETE CASCADE,"
                          " service_id INTEGER NOT NULL REFERENCES services(id) ON DELETE CASCADE,"
                          " PRIMARY KEY (staff_id, service_id))"),
           QStringLiteral("CREATE INDEX staff_services_service ON staff_services(service_id)"),
           QStringLiteral("CREATE TABLE customers ("
                          " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                          " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                          " full_name TEXT NOT NULL,"
                          " phone TEXT NOT NULL DEFAULT '',"
                          " identity_no TEXT NOT NULL DEFAULT '',"
                          " customer_code TEXT NOT NULL DEFAULT '',"
                          " email TEXT NOT NULL DEFAULT '',"
                          " gender TEXT NOT NULL DEFAULT 'unspecified',"
                          " city TEXT,"
                          " district TEXT,"
                          " tax_office TEXT NOT NULL DEFAULT '',"
                          " tax_number TEXT NOT NULL DEFAULT '',"
                          " address TEXT NOT NULL DEFAULT '',"
                          " notes TEXT NOT NULL DEFAULT '',"
                          " private_notes TEXT NOT NULL DEFAULT '',"
                          " notify_sms INTEGER NOT NULL DEFAULT 1,"
                          " notify_whatsapp INTEGER NOT NULL DEFAULT 1,"
                          " notify_email INTEGER NOT NULL DEFAULT 1,"
                          " notify_special_days INTEGER NOT NULL DEFAULT 0,"
                          " is_active INTEGER NOT NULL DEFAULT 1,"
                          " form_schema TEXT NOT NULL DEFAULT '[]',"
                          " balance_kurus INTEGER NOT NULL DEFAULT 0,"
                          " created_at TEXT NOT NULL DEFAULT " LOCAL_NOW ")"),
           QStringLiteral("CREATE INDEX customers_firm ON customers(firm_id)"),
           QStringLiteral("CREATE TABLE packages ("
                          " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                          " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                          " name TEXT NOT NULL,"
                          " description TEXT,"
                          " price_kurus INTEGER NOT NULL DEFAULT 0,"
                          " session_count INTEGER NOT NULL DEFAULT 1,"
                          " validity_days INTEGER,"
                          " is_active INTEGER NOT NULL DEFAULT 1,"
                          " created_at TEXT NOT NULL DEFAULT " LOCAL_NOW ")"),
           QStringLiteral("CREATE INDEX packages_firm ON packages(firm_id)"),
           QStringLiteral("CREATE TABLE package_items ("
                          " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                          " package_id INTEGER NOT NULL REFERENCES packages(id) ON DELETE CASCADE,"
                          " service_id INTEGER NOT NULL REFERENCES services(id) ON DELETE CASCADE,"
                          " session_count INTEGER NOT NULL DEFAULT 1,"
                          " sort_order INTEGER NOT NULL DEFAULT 0)"),
           QStringLiteral("CREATE INDEX package_items_package ON package_items(package_id)"),
           QStringLiteral("CREATE TABLE customer_packages ("
                          " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                          " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                          " customer_id INTEGER NOT NULL REFERENCES customers(id) ON DELETE CASCADE,"
                          " package_id INTEGER NOT NULL REFERENCES packages(id),"
                          " sessions_total INTEGER NOT NULL,"
                          " remaining INTEGER NOT NULL,"
                          " status TEXT NOT NULL DEFAULT 'active',"
                          " price_kurus INTEGER NOT NULL DEFAULT 0,"
                          " sold_at TEXT NOT NULL DEFAULT " LOCAL_NOW ","
                          " expires_at TEXT)"),
           QStringLiteral("CREATE INDEX customer_packages_customer ON customer_packages(customer_id)"),
           // Local wall-clock texts "yyyy-MM-dd HH:mm:ss": they order and compare as written.
           QStringLiteral("CREATE TABLE appointments ("
                          " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                          " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                          " customer_id INTEGER NOT NULL REFERENCES customers(id),"
                          " staff_id INTEGER NOT NULL REFERENCES staff(id),"
                          " service_id INTEGER NOT NULL REFERENCES services(id),"
                          " customer_package_id INTEGER REFERENCES customer_packages(id) ON DELETE SET NULL,"
                          " starts_at TEXT NOT NULL,"
                          " ends_at TEXT NOT NULL,"
                          " status TEXT NOT NULL DEFAULT 'pending',"
                          " price_kurus INTEGER NOT NULL DEFAULT 0,"
                          " notes TEXT,"
                          " source TEXT NOT NULL DEFAULT 'panel',"
                          " billing_type TEXT NOT NULL DEFAULT 'single',"
                          " created_at TEXT NOT NULL DEFAULT " LOCAL_NOW ")"),
           QStringLiteral("CREATE INDEX appointments_firm_start ON appointments(firm_id, starts_at)"),
           QStringLiteral("CREATE INDEX appointments_staff_start ON appointments(staff_id, starts_at)"),
           // staff_id null closes the time of the whole business.
           QStringLiteral("CREATE TABLE calendar_blocks ("
                          " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                          " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                          " staff_id INTEGER REFERENCES staff(id) ON DELETE CASCADE,"
                          " starts_at TEXT NOT NULL,"
                          " ends_at TEXT NOT NULL,"
                          " reason TEXT NOT NULL DEFAULT '',"
                          " created_at TEXT NOT NULL DEFAULT " LOCAL_NOW ")"),
           QStringLiteral("CREATE INDEX calendar_blocks_firm ON calendar_blocks(firm_id, starts_at)"),
       }},
      {3,
       {
           // When the business marked its first set-up as finished; null until then.
           QStringLiteral("ALTER TABLE firms ADD COLUMN onboarding_completed_at TEXT"),
       }},
      {4,
       {
           // The stock's lists. A deletion only makes a record passive, so whatever refers to it
           // keeps the reference; names are unique within a business, case aside.
           QStringLiteral("CREATE TABLE brands ("
                          " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                          " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                          " name TEXT NOT NULL,"
                          " is_active INTEGER NOT NULL DEFAULT 1,"
                          " created_at TEXT NOT NULL DEFAULT " LOCAL_NOW ")"),
           QStringLiteral("CREATE UNIQUE INDEX brands_firm_name ON brands(firm_id, name COLLATE NOCASE)"),
           QStringLiteral("CREATE TABLE product_categories ("
                          " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                          " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                          " name TEXT NOT NULL,"
                          " is_active INTEGER NOT NULL DEFAULT 1,"
                          " created_at TEXT NOT NULL DEFAULT " LOCAL_NOW ")"),
           QStringLiteral(
               "CREATE UNIQUE INDEX product_categories_firm_name ON product_categories(firm_id, name COLLATE NOCASE)"),
           QStringLiteral("CREATE TABLE warehouses ("
                          " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                          " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                          " name TEXT NOT NULL,"
                          " is_active INTEGER NOT NULL DEFAULT 1,"
                          " created_at TEXT NOT NULL DEFAULT " LOCAL_NOW ")"),
           QStringLiteral("CREATE UNIQUE INDEX warehouses_firm_name ON warehouses(firm_id, name COLLATE NOCASE)"),
           QStringLiteral("CREATE TABLE suppliers ("
                          " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                          " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                          " name TEXT NOT NULL,"
                          " email TEXT,"
                          " phone TEXT,"
                          " is_active INTEGER NOT NULL DEFAULT 1,"
                          " created_at TEXT NOT NULL DEFAULT " LOCAL_NOW ")"),
           QStringLiteral("CREATE UNIQUE INDEX suppliers_firm_name ON suppliers(firm_id, name COLLATE NOCASE)"),
       }},
      {5,
       {
           // The notebook of a business; updated_at moves with every save and orders the list.
           QStringLiteral("CREATE TABLE notes ("
                          " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                          " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                          " title TEXT NOT NULL DEFAULT '',"
                          " body TEXT NOT NULL DEFAULT '',"
                          " created_at TEXT NOT NULL DEFAULT " LOCAL_NOW ","
                          " updated_at TEXT NOT NULL DEFAULT " LOCAL_NOW ")"),
           QStringLiteral("CREATE INDEX notes_firm_updated ON notes(firm_id, updated_at)"),
       }},
  };
  // Hands out a reference to the one static list, so callers may keep it without copying, and each
  // call gives the same object. It is const because all callers share it.
  return steps;
}

}  // namespace tenvalo::server

#undef LOCAL_NOW
