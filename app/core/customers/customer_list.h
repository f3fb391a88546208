// What the customer list decides, without widgets: the query of each load, how a row reads its
// customer, which result shows, and when the new-customer form opens by itself.
#pragma once

#include "core/json.h"
#include "core/list_page.h"
#include "core/money.h"
#include "core/query.h"
#include "core/table_rows.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace CustomerListTexts {
inline const QString title = QStringLiteral("Müşteriler");
inline const QString newCustomer = QStringLiteral("Yeni Müşteri Ekle");
inline const QString searchHint = QStringLiteral("Ara...");
inline const QString withBalance = QStringLiteral("Bakiyesi Olanlar");
inline const QString nothingFound = QStringLiteral("Müşteri bulunamadı");
inline const QString loadFailed = QStringLiteral("Müşteriler yüklenemedi: ");
inline const QString active = QStringLiteral("Aktif");
inline const QString passive = QStringLiteral("Pasif");
inline const QString edit = QStringLiteral("Düzenle");
}  // namespace CustomerListTexts

// The status choice's entries in their order, with the value each sends.
struct CustomerStatusEntry {
  QString label;
  QString value;
};
const QList<CustomerStatusEntry>& customerStatusEntries();
inline const QString kDefaultCustomerStatus = QStringLiteral("active");

// The table's column headings, in order.
const QStringList& customerColumnTitles();

// A list entry as its row shows it.
struct CustomerRow {
  std::optional<qint64> id;  // absent when the id does not read as a whole number
  QString name;
  QString identityNo;
  QString phone;
  QString email;
  Kurus balance;
  QString balanceText;  // in lira
  bool active = false;
};

namespace CustomerRecord {
// A number, or a text read with a point before the decimals, in kuruş; anything else is 0.
Kurus balance(const Json& customer);
// true, the number 1 or the text "1"; anything else, a missing key included, is passive.
bool isActive(const Json& customer);
CustomerRow row(const Json& customer);
}  // namespace CustomerRecord

// The page's filters and its load (list, loading flag, error; a superseded reply is dropped). A
// failed load empties the list.
class CustomersScreenState : public TableListLoadOf<TableRows> {
 public:
  CustomersScreenState() : TableListLoadOf(OnFailure::emptyRecords) {}
  const QString& status() const { return status_; }
  const QString& search() const { return search_; }
  bool withBalance() const { return withBalance_; }
  // A choice that comes back without a value keeps "active".
  void setStatus(const std::optional<QString>& value);
  void setSearch(const QString& text) { search_ = text; }
  void setWithBalance(bool on) { withBalance_ = on; }

  // "status" always; "q" trimmed, only when not blank; "with_balance" "1" only when on.
  Query query() const;

  // The reply's "customers" when it is a list (objects only), else nothing; false when superseded.
  // The empty result is "Müşteri bulunamadı", which cannot be closed.
  static std::optional<Json> read(Json reply);
  bool finish(int load, Json reply) { return finishWith(load, TableRows::fromList(rowShape_, *read(std::move(reply)))); }

  // How a customer reads into a row of the table (a list member of another kind reads as no
  // rows); rows without cells until it is set.
  const std::shared_ptr<const TableRows::Shape>& rowShape() const { return rowShape_; }
  void setRowShape(std::shared_ptr<const TableRows::Shape> shape) { rowShape_ = std::move(shape); }
  // "(n)" beside the title; empty while loading.
  QString countText() const;

  // After a load has ended: true once for a page built to open the new-customer form.
  bool takeOpenNew(bool openNewOnStart);

 private:
  QString status_ = kDefaultCustomerStatus;
  QString search_;
  bool withBalance_ = false;
  bool openedNew_ = false;
  std::shared_ptr<const TableRows::Shape> rowShape_;
};
