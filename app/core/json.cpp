#include "core/json.h"

#include <QByteArray>
#include <QLocale>

#include <cmath>

namespace json {

namespace {
const Json& nullJson() {
  static const Json n;
  return n;
}

QString shortestNumber(double d) {
  if (!std::isfinite(d)) return {};
  if (d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(static_cast<qint64>(d));
  // Shortest round-trip digits, written without an exponent.
  QString s = QString::number(d, 'g', QLocale::FloatingPointShortest);
  if (!s.contains('e')) return s;
  s = QString::number(d, 'f', 17);
  while (s.endsWith('0')) s.chop(1);
  if (s.endsWith('.')) s.chop(1);
  // Trim digits that add nothing to the round trip.
  for (int decimals = 0; decimals <= 17; ++decimals) {
    const QString candidate = QString::number(d, 'f', decimals);
    if (candidate.toDouble() == d) return candidate;
  }
  return s;
}
}  // namespace

const Json& member(const Json& obj, const char* key) {
  if (!obj.is_object()) return nullJson();
  auto it = obj.find(key);
  return it == obj.end() ? nullJson() : *it;
}

bool isPresent(const Json& obj, const char* key) { return !member(obj, key).is_null(); }

std::optional<QString> optionalText(const Json& obj, const char* key) {
  if (!isPresent(obj, key)) return std::nullopt;
  return text(obj, key);
}

QString text(const Json& v) {
  switch (v.type()) {
    case Json::value_t::string: return QString::fromStdString(v.get_ref<const std::string&>());
    case Json::value_t::number_integer: return QString::number(v.get<qint64>());
    case Json::value_t::number_unsigned: return QString::number(v.get<quint64>());
    case Json::value_t::number_float: return shortestNumber(v.get<double>());
    case Json::value_t::boolean: return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::null:
    case Json::value_t::discarded: return {};
    default: return QString::fromStdString(v.dump());
  }
}

QString text(const Json& obj, const char* key) { return text(member(obj, key)); }

std::optional<qint64> integer(const Json& v) {
  bool ok = false;
  const qint64 n = text(v).trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return n;
}
std::optional<qint64> integer(const Json& obj, const char* key) { return integer(member(obj, key)); }
qint64 integerOr(const Json& obj, const char* key, qint64 fallback) { return integer(obj, key).value_or(fallback); }

std::optional<double> decimal(const Json& v) {
  bool ok = false;
  const QString t = text(v).trimmed();
  if (t.isEmpty()) return std::nullopt;
  const double d = t.toDouble(&ok);
  if (!ok || !std::isfinite(d)) return std::nullopt;
  return d;
}
std::optional<double> decimal(const Json& obj, const char* key) { return decimal(member(obj, key)); }
double decimalOr(const Json& obj, const char* key, double fallback) { return decimal(obj, key).value_or(fallback); }

bool flag(const Json& v, bool textOneCounts) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number_integer() || v.is_number_unsigned()) return v.get<qint64>() == 1;
  if (v.is_number_float()) return v.get<double>() == 1.0;
  if (textOneCounts && v.is_string()) return v.get_ref<const std::string&>() == "1";
  return false;
}
bool flag(const Json& obj, const char* key, bool textOneCounts) { return flag(member(obj, key), textOneCounts); }

Json objects(const Json& obj, const char* key) {
  Json out = Json::array();
  const Json& list = member(obj, key);
  if (!list.is_array()) return out;
  for (const auto& entry : list)
    if (entry.is_object()) out.push_back(entry);
  return out;
}

namespace {
// Counts open arrays and objects outside strings; cheap enough to run before every parse.
bool nestsTooDeep(const QByteArray& utf8) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : utf8) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        if (++depth > kMaxDepth) return true;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return false;
}
}  // namespace

std::optional<Json> parse(const QByteArray& utf8) {
  if (nestsTooDeep(utf8)) return std::nullopt;
  Json v = Json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
  if (v.is_discarded()) return std::nullopt;
  return v;
}

QByteArray dump(const Json& v) {
  const std::string s = v.dump(-1, ' ', false, Json::error_handler_t::replace);
  return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace json
