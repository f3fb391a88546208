/*
 * Turns members of a request's query or JSON body into checked values, and refuses bad ones by
 * throwing ApiError with status::invalid. Decimal amounts all take one path: unitsOf reads a
 * number or text into whole units without throwing, optionalFixed adds the range check and the
 * refusal, and vatRate is built on that. Fixed-point units keep amounts exact until fixedJson or
 * vatRate turns them back into a double. The functions share no state, so they can be called in
 * any order.
 */
#include "routes/fields.h"

#include "store/dates.h"

#include <QRegularExpression>

#include <cmath>

namespace tenvalo::server {

namespace {

qint64 scaleOf(int decimals) {
  qint64 scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  return scale;
}

// Whole units of a JSON number or text; nothing when it does not read exactly.
std::optional<qint64> unitsOf(const ordered_json& value, int decimals) {
  const qint64 scale = scaleOf(decimals);
  constexpr qint64 largestWhole = 1'000'000'000'000LL;  // far beyond every limit, and safe to scale
  // Tested before the signed case because is_number_integer is also true for unsigned values; a
  // huge one read as qint64 could turn negative and pass the limit.
  if (value.is_number_unsigned()) {
    if (value.get<quint64>() > quint64(largestWhole)) return std::nullopt;
    return qint64(value.get<quint64>()) * scale;
  }
  if (value.is_number_integer()) {
    const qint64 whole = value.get<qint64>();
    if (whole > largestWhole || whole < -largestWhole) return std::nullopt;
    return whole * scale;
  }
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (!std::isfinite(number) || std::abs(number) > double(largestWhole)) return std::nullopt;
    // Rounding then dividing back tells allowed decimals from excess ones. With two decimals 12.34
    // gives 1234 and returns as 12.34, while 12.345 rounds to a neighbour that differs and is
    // refused.
    const qint64 units = std::llround(number * double(scale));
    // More places than allowed do not come back exactly.
    if (double(units) / double(scale) != number) return std::nullopt;
    return units;
  }
  if (!value.is_string()) return std::nullopt;
  const QString text = fromUtf8(value.get<std::string>()).trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
  // No thousands separators: "1.234,5" becomes "1.234.5" and fails to match.
  const QRegularExpression form(QStringLiteral("^(-?)(\\d{1,12})(?:\\.(\\d{1,%1}))?$").arg(decimals));
  const QRegularExpressionMatch match = form.match(text);
  if (!match.hasMatch()) return std::nullopt;
  // The fraction is padded on the right so its digits count as units: "12,5" with two decimals
  // gives "50", hence 12 * 100 + 50 = 1250. The sign is applied last, so "-0.5" still becomes -50.
  const QString fraction = match.captured(3).leftJustified(decimals, QLatin1Char('0'));
  const qint64 units = match.captured(2).toLongLong() * scale + (decimals > 0 ? fraction.toLongLong() : 0);
  return match.captured(1).isEmpty() ? units : -units;
}

}  // namespace

std::optional<bool> stateFilter(const Request& req, bool absentMeansActive) {
  const std::optional<QString> active = req.queryValue(QStringLiteral("active"));
  // An absent key and an empty value differ: where absentMeansActive is set, a client must send
  // the key empty to get every record.
  if (!active) return absentMeansActive ? std::optional<bool>(true) : std::nullopt;
  if (active->isEmpty()) return std::nullopt;
  if (*active == QLatin1String("1")) return true;
  if (*active == QLatin1String("0")) return false;
  throw ApiError(status::invalid, QStringLiteral("Durum filtresi 1, 0 ya da boş olmalı."));
}

QDate dayQuery(const Request& req, const QString& name, const QString& label) {
  const std::optional<QString> text = req.queryValue(name);
  if (!text || text->trimmed().isEmpty())
    throw ApiError(status::invalid, QStringLiteral("%1 gerekli (yyyy-MM-dd).").arg(label));
  const QDate day = QDate::fromString(text->trimmed(), dateFormat);
  if (!day.isValid())
    throw ApiError(status::invalid, QStringLiteral("%1 geçersiz, yyyy-MM-dd biçiminde olmalı.").arg(label));
  if (!onCalendar(day)) throw ApiError(status::invalid, offCalendarMessage(label));
  return day;
}

QString DayRange::fromTime() const { return from.toString(dateFormat) + QStringLiteral(" 00:00:00"); }
// The day after the last keeps the whole last day inside the range: to = 31 January gives 1
// February 00:00:00 as the excluded end.
QString DayRange::untilTime() const { return to.addDays(1).toString(dateFormat) + QStringLiteral(" 00:00:00"); }

DayRange dayRangeQuery(const Request& req) {
  // Braced initialisers run left to right, so a bad start day is reported before a bad end day.
  DayRange range{dayQuery(req, QStringLiteral("from"), QStringLiteral("Başlangıç tarihi")),
                 dayQuery(req, QStringLiteral("to"), QStringLiteral("Bitiş tarihi"))};
  if (range.from > range.to)
    throw ApiError(status::invalid, QStringLiteral("Başlangıç tarihi bitiş tarihinden sonra olamaz."));
  return range;
}

QString requiredText(const Body& body, const char* key, const QString& missing, qsizetype longest) {
  const QString text = body.textOr(key).trimmed();
  if (text.isEmpty()) throw ApiError(status::invalid, missing);
  if (text.size() > longest)
    throw ApiError(status::invalid, QStringLiteral("%1 en fazla %2 karakter olabilir.").arg(body.label(key)).arg(longest));
  return text;
}

QVariant optionalText(const Body& body, const char* key, qsizetype longest) {
  const QString text = body.textOr(key).trimmed();
  if (text.size() > longest)
    throw ApiError(status::invalid, QStringLiteral("%1 en fazla %2 karakter olabilir.").arg(body.label(key)).arg(longest));
  // A null QVariant rather than an empty text, so callers can tell blank from given.
  return text.isEmpty() ? QVariant() : QVariant(text);
}

QString choice(const Body& body, const char* key, const QSet<QString>& allowed, const QString& fallback,
               const QString& refused) {
  const QString value = body.textOr(key, fallback).trimmed();
  // The fallback passes this check too, so it must be one of the allowed codes.
  if (!allowed.contains(value)) throw ApiError(status::invalid, refused);
  return value;
}

std::optional<qint64> optionalFixed(const Body& body, const char* key, int decimals, qint64 lowest, qint64 highest,
                                    const QString& invalid) {
  const auto it = body.json().find(key);
  if (it == body.json().end() || it->is_null()) return std::nullopt;
  const std::optional<qint64> units = unitsOf(*it, decimals);
  // The limits are in units, not whole numbers: with two decimals a highest of 10000 means 100.00.
  if (!units || *units < lowest || *units > highest) throw ApiError(status::invalid, invalid);
  return units;
}

ordered_json fixedJson(qint64 units, int decimals) {
  const qint64 scale = scaleOf(decimals);
  // With two decimals 1200 is written as the integer 12 and 1250 as 12.5.
  if (units % scale == 0) return units / scale;
  return double(units) / double(scale);
}

double vatRate(const Body& body) {
  constexpr qint64 largestRate = 100 * 100;  // in hundredths
  const std::optional<qint64> hundredths =
      optionalFixed(body, "vat_rate", 2, 0, largestRate, QStringLiteral("KDV oranı 0 ile 100 arasında olmalı."));
  return double(hundredths.value_or(20 * 100)) / 100.0;
}

Body overlaid(ordered_json stored, const Body& sent) {
  // Only top-level members are merged: a nested object or list that was sent replaces the stored
  // one whole, and a sent null overwrites the stored value.
  for (const auto& member : sent.json().items()) stored[member.key()] = member.value();
  return Body(std::move(stored), sent.labels());
}

std::optional<std::vector<qint64>> optionalIdList(const Body& body, const char* key) {
  const auto it = body.json().find(key);
  if (it == body.json().end() || it->is_null()) return std::nullopt;
  const QString refused = QStringLiteral("%1 geçersiz.").arg(body.label(key));
  if (!it->is_array()) throw ApiError(status::invalid, refused);
  std::vector<qint64> ids;
  ids.reserve(it->size());
  for (const auto& entry : *it) {
    bool ok = entry.is_number_integer();
    qint64 id = ok ? entry.get<qint64>() : 0;
    if (entry.is_string()) id = fromUtf8(entry.get<std::string>()).trimmed().toLongLong(&ok);
    // Zero and negative ids are refused, and one bad entry refuses the whole list. Order and
    // duplicates are kept, and an empty list comes back as an empty vector, distinct from nothing.
    if (!ok || id <= 0) throw ApiError(status::invalid, refused);
    ids.push_back(id);
  }
  return ids;
}

}  // namespace tenvalo::server
