#include "records.h"
#include "routes.h"
#include "router.h"

#include <algorithm>

namespace tenvalo::server {

namespace {

// Case-insensitive over all of Unicode (SQLite's LIKE folds ASCII only). The mapping is the
// language-independent one, so "I" matches "i" and not "ı"; "İ" lowers to "i" and a combining dot
// after an "i" is dropped, so that "irem" finds "İrem". Into out, which keeps its room from one row
// to the next.
void foldInto(QString& out, QStringView text) {
  out.resize(text.size());  // folding never lengthens the text
  QChar* const begin = out.data();
  QChar* end = begin;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < 0x80) {
      *end++ = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c);
    } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      const char32_t lower = QChar::toLower(QChar::surrogateToUcs4(c, text[++i].unicode()));
      *end++ = QChar(QChar::highSurrogate(lower));
      *end++ = QChar(QChar::lowSurrogate(lower));
    } else if (c == 0x0130) {
      *end++ = QLatin1Char('i');
    } else if (c != 0x0307 || end == begin || end[-1] != QLatin1Char('i')) {
      *end++ = QChar(QChar::toLower(c));
    }
  }
  out.truncate(end - begin);
}

QString folded(QStringView text) {
  QString out;
  foldInto(out, text);
  return out;
}

QString digitsOf(QStringView text) {
  QString digits;
  for (const QChar c : text) {
    if (c.isDigit()) digits += c;
  }
  return digits;
}

// A search text made of a phone number's characters only ("0532 111", "+90 532") matches phones
// whatever their spacing.
bool looksLikePhone(const QString& query) {
  for (const QChar c : query) {
    if (!c.isDigit() && !c.isSpace() && c != QLatin1Char('+') && c != QLatin1Char('-') && c != QLatin1Char('(') &&
        c != QLatin1Char(')'))
      return false;
  }
  return !digitsOf(query).isEmpty();
}

// What a search text finds: the folded text inside the folded name or phone, and a text of phone
// characters also among the phone's digits.
class CustomerSearch {
 public:
  explicit CustomerSearch(const QString& query)
      : folded_(folded(query)), digits_(looksLikePhone(query) ? digitsOf(query) : QString()) {}

  bool matches(const QString& fullName, const QString& phone) {
    foldInto(scratch_, fullName);
    if (scratch_.contains(folded_)) return true;
    foldInto(scratch_, phone);
    if (scratch_.contains(folded_)) return true;
    return !digits_.isEmpty() && digitsOf(phone).contains(digits_);
  }

 private:
  QString folded_;
  QString digits_;
  QString scratch_;
};

// UTF-16 in the order of the characters: units of a surrogate pair go after all other units.
bool beforeInCharacterOrder(QStringView a, QStringView b) {
  const auto rank = [](char16_t unit) { return unit >= 0xE000 ? unit - 0x800 : unit >= 0xD800 ? unit + 0x2000 : unit; };
  const qsizetype common = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < common; ++i) {
    if (a[i] != b[i]) return rank(a[i].unicode()) < rank(b[i].unicode());
  }
  return a.size() < b.size();
}

std::optional<qint64> idParameter(const Request& req, const QString& name) {
  const std::optional<QString> text = req.queryValue(name);
  if (!text || text->trimmed().isEmpty()) return std::nullopt;
  bool ok = false;
  const qint64 id = text->trimmed().toLongLong(&ok);
  if (!ok || id <= 0) throw ApiError(status::invalid, QStringLiteral("\"%1\" geçersiz.").arg(name));
  return id;
}

// Ordered by name, then id. The search reads names and phones only; the whole rows are read for the
// customers found, in that order, and written out as they come.
Reply customerList(Request& req) {
  const QString query = req.queryValue(QStringLiteral("q")).value_or(QString()).trimmed();
  const FirmScope scope = req.scope();
  std::optional<CustomerSearch> search =
      query.isEmpty() ? std::nullopt : std::optional<CustomerSearch>(std::in_place, query);

  struct Found {
    QString name;
    qint64 id;
  };
  std::vector<Found> found;
  Rows names = scope.query(QStringLiteral("SELECT id, full_name, phone FROM customers WHERE firm_id = :firm_id"));
  while (names.next()) {
    QString name = names.value(1).toString();
    if (!search || search->matches(name, names.value(2).toString()))
      found.push_back({std::move(name), names.value(0).toLongLong()});
  }
  // In SQL the order would follow the stored bytes, and the database keeps text as UTF-16.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.name != b.name) return beforeInCharacterOrder(a.name, b.name);
    return a.id < b.id;
  });
  ordered_json ids = ordered_json::array();
  for (const Found& customer : found) ids.push_back(customer.id);

  Rows rows = scope.query(
      QStringLiteral(
          "SELECT c.id, c.full_name, c.phone, c.identity_no, c.customer_code, c.email, c.gender, c.city, c.district,"
          " c.tax_office, c.tax_number, c.address, c.notes, c.private_notes, c.notify_sms, c.notify_whatsapp,"
          " c.notify_email, c.notify_special_days, c.is_active, c.balance_kurus, c.created_at"
          " FROM json_each(:ids) AS chosen JOIN customers c ON c.id = chosen.value"
          " WHERE c.firm_id = :firm_id ORDER BY chosen.key"),
      {{":ids", QString::fromUtf8(dumpJson(ids))}});
  return ok({{"customers", writtenRows(rows)}});
}

Reply customerPackageList(Request& req) {
  QString sql = QStringLiteral(
      "SELECT cp.id, cp.customer_id, c.full_name AS customer_name, cp.package_id, p.name AS package_name,"
      " (SELECT i.service_id FROM package_items i WHERE i.package_id = cp.package_id ORDER BY i.sort_order, i.id LIMIT "
      "1)"
      "   AS service_id,"
      " (SELECT GROUP_CONCAT(service_id) FROM (SELECT i.service_id FROM package_items i"
      "   WHERE i.package_id = cp.package_id ORDER BY i.sort_order, i.id)) AS service_ids,"
      " cp.sessions_total, cp.remaining, cp.status, cp.price_kurus, cp.sold_at, cp.expires_at"
      " FROM customer_packages cp JOIN packages p ON p.id = cp.package_id JOIN customers c ON c.id = cp.customer_id"
      " WHERE cp.firm_id = :firm_id");
  Params params;
  if (const auto customerId = idParameter(req, QStringLiteral("customer_id"))) {
    sql += QStringLiteral(" AND cp.customer_id = :customer");
    params.emplace_back(QStringLiteral(":customer"), *customerId);
  }
  if (const auto wanted = req.queryValue(QStringLiteral("status")); wanted && !wanted->trimmed().isEmpty()) {
    sql += QStringLiteral(" AND cp.status = :status");
    params.emplace_back(QStringLiteral(":status"), wanted->trimmed());
  }
  // A package without items is good for every service.
  if (const auto serviceId = idParameter(req, QStringLiteral("service_id"))) {
    sql += QStringLiteral(
        " AND (EXISTS (SELECT 1 FROM package_items i WHERE i.package_id = cp.package_id"
        "   AND i.service_id = :service)"
        " OR NOT EXISTS (SELECT 1 FROM package_items i WHERE i.package_id = cp.package_id))");
    params.emplace_back(QStringLiteral(":service"), *serviceId);
  }
  Rows rows = req.scope().query(sql + QStringLiteral(" ORDER BY cp.id"), params);
  const RowWriter write(rows.record());
  ordered_json list = ordered_json::array();
  while (rows.next()) {
    ordered_json row = write(rows);
    numberListMember(row, "service_ids");
    list.push_back(std::move(row));
  }
  return ok({{"customer_packages", std::move(list)}});
}

}  // namespace

void registerCustomerRoutes(Router& router) {
  router.get(QStringLiteral("/api/customers"), customerList);
  router.get(QStringLiteral("/api/customer-packages"), customerPackageList);
}

}  // namespace tenvalo::server
