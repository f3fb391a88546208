#pragma once

// Readers of request members that several areas share: the state filter of the lists, trimmed
// texts with a length limit, decimal amounts kept as whole hundredths or thousandths, id lists.
// Each refuses what it cannot take with a Turkish message (422), never with a fault.

#include "http/router.h"

#include <QDate>
#include <QSet>
#include <QVariant>

#include <optional>
#include <vector>

namespace tenvalo::server {

// The "active" query of a list: "1" active records, "0" passive ones, the empty value every
// record. Without the key: every record, or the active ones only when absentMeansActive.
// Nothing means no filter; any other value is refused.
std::optional<bool> stateFilter(const Request& req, bool absentMeansActive = false);

// A day of the query ("yyyy-MM-dd") within the calendar's years; refused, by its label ("Başlangıç
// tarihi"), when missing or unreadable.
QDate dayQuery(const Request& req, const QString& name, const QString& label);
// The days from and to (both required), from not after to: the stored times from the first
// day's midnight up to, not including, the midnight after the last, for "x >= :from AND x < :until".
struct DayRange {
  QDate from;
  QDate to;
  QString fromTime() const;
  QString untilTime() const;
};
DayRange dayRangeQuery(const Request& req);

// A trimmed text that must not be blank (missing, null or all space gives `missing`).
QString requiredText(const Body& body, const char* key, const QString& missing, qsizetype longest);
// A trimmed text, null when blank.
QVariant optionalText(const Body& body, const char* key, qsizetype longest);
// One of the allowed codes, trimmed; fallback when missing or null, `refused` for any other.
QString choice(const Body& body, const char* key, const QSet<QString>& allowed, const QString& fallback,
               const QString& refused);

// A decimal number (JSON number, or a text with "." or ",") with at most `decimals` places, as a
// whole count of its smallest unit (hundredths for 2, thousandths for 3). Nothing when the member
// is missing or null; `invalid` when it does not read or lies outside [lowest, highest] (in units).
std::optional<qint64> optionalFixed(const Body& body, const char* key, int decimals, qint64 lowest, qint64 highest,
                                    const QString& invalid);
// The same number written back: a whole number as an integer, otherwise the nearest double.
ordered_json fixedJson(qint64 units, int decimals);

// "vat_rate" in percent, from 0 to 100 with at most two decimals; 20 when missing or null.
double vatRate(const Body& body);

// The stored record with the members a request sent put over it: what a save that changes only
// the keys it sends reads and checks.
Body overlaid(ordered_json stored, const Body& sent);

// A list of whole numbers (also their texts); nothing when missing or null.
std::optional<std::vector<qint64>> optionalIdList(const Body& body, const char* key);

}  // namespace tenvalo::server
