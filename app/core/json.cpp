#include "core/json.h"

#include "core/json_fast.h"
#include "json_nesting.h"

#include <QByteArray>
#include <QLocale>

#include <cmath>
#include <type_traits>
#include <utility>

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

Json trimmedOrNull(const QString& typed) {
  const QString t = typed.trimmed();
  return t.isEmpty() ? Json(nullptr) : Json(str(t));
}

Json objects(const Json& obj, const char* key) {
  Json out = Json::array();
  const Json& list = member(obj, key);
  if (!list.is_array()) return out;
  for (const auto& entry : list)
    if (entry.is_object()) out.push_back(entry);
  return out;
}

Json objects(Json&& obj, const char* key) {
  Json out = Json::array();
  if (!obj.is_object()) return out;
  const auto list = obj.find(key);
  if (list == obj.end() || !list->is_array()) return out;
  for (auto& entry : *list)
    if (entry.is_object()) out.push_back(std::move(entry));
  return out;
}

std::optional<Json> parse(const QByteArray& utf8) {
  if (jsonnesting::deeperThan(utf8, kMaxDepth)) return std::nullopt;
  Json v = Json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
  if (v.is_discarded()) return std::nullopt;
  return v;
}

namespace {

// Builds one value from parse events, as the library's own tree builder does (a later member of
// the same key replaces an earlier one in its place).
class TreeBuilder {
 public:
  explicit TreeBuilder(Json& root) : root_(root) {}
  bool building() const { return !open_.empty(); }
  bool atTopOfObject() const { return open_.size() == 1 && root_.is_object(); }

  template <typename V>
  void put(V&& value) {
    place(std::forward<V>(value));
  }
  void open(Json::value_t type) { open_.push_back(place(type)); }
  void key(std::string& name) { slot_ = &(*open_.back())[name]; }
  void close() { open_.pop_back(); }

 private:
  template <typename V>
  Json* place(V&& value) {
    if (open_.empty()) {
      root_ = Json(std::forward<V>(value));
      return &root_;
    }
    Json& top = *open_.back();
    if (top.is_array()) {
      top.emplace_back(std::forward<V>(value));
      return &top.back();
    }
    *slot_ = Json(std::forward<V>(value));
    return slot_;
  }

  Json& root_;
  std::vector<Json*> open_;
  Json* slot_ = nullptr;
};

// Parse events for a reply whose one list goes to a sink entry by entry; the rest is built. The
// events come without recursion, so the nesting is bounded here rather than by a scan before.
class ListReader {
 public:
  ListReader(std::string_view key, ListSink& sink)
      : key_(key), sink_(sink), byMember_(sink.byMember()), valueTree_(value_), entryTree_(entry_) {}

  Json take() { return std::move(value_); }

  bool null() { return scalar(nullptr); }
  bool boolean(bool v) { return scalar(v); }
  bool number_integer(Json::number_integer_t v) { return scalar(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return scalar(v); }
  bool number_float(Json::number_float_t v, const std::string&) { return scalar(v); }
  bool string(std::string& v) {
    if (place_ != Place::memberNext) return scalar(std::move(v));
    // Not moved: the parser's buffer keeps its room for the next text.
    sink_.take(slot_, std::as_const(v));
    place_ = Place::members;
    return true;
  }
  bool binary(Json::binary_t& v) { return scalar(std::move(v)); }
  bool start_object(std::size_t) { return open(Json::value_t::object); }
  bool start_array(std::size_t) { return open(Json::value_t::array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(std::string& name) {
    switch (place_) {
      case Place::value:
        if (valueTree_.atTopOfObject() && name == key_) {
          place_ = Place::listNext;
          sink_.restart();
        } else {
          valueTree_.key(name);
        }
        break;
      case Place::entry: entryTree_.key(name); break;
      case Place::members:
        slot_ = sink_.slot(name);
        place_ = slot_ < 0 ? Place::skipNext : Place::memberNext;
        resume_ = Place::members;
        break;
      case Place::memberValue: entryTree_.key(name); break;
      case Place::skipNext:
      case Place::skipped:
      case Place::list:
      case Place::listNext:
      case Place::memberNext: break;
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  // Where the next event goes: the value built, the list's own level, one entry of it built whole,
  // one taken member by member (members between them, memberNext before a member's value,
  // memberValue inside one that nests), or a value that is dropped (a member under the list's key
  // that is no list, a member no entry needs): skipNext before it starts, skipped inside it.
  enum class Place { value, listNext, list, entry, members, memberNext, memberValue, skipNext, skipped };

  template <typename V>
  bool scalar(V&& v) {
    switch (place_) {
      case Place::value: valueTree_.put(std::forward<V>(v)); break;
      case Place::listNext:
        if constexpr (!std::is_same_v<std::decay_t<V>, std::nullptr_t>) sink_.notAList();
        place_ = Place::value;
        break;
      case Place::list: sink_.add(Json(std::forward<V>(v))); break;
      case Place::entry:
      case Place::memberValue: entryTree_.put(std::forward<V>(v)); break;
      case Place::memberNext:
        sink_.take(slot_, Json(std::forward<V>(v)));
        place_ = Place::members;
        break;
      case Place::skipNext: place_ = resume_; break;
      case Place::members:  // cannot happen: a key comes first
      case Place::skipped: break;
    }
    return true;
  }

  bool open(Json::value_t type) {
    if (++depth_ > kMaxDepth) return false;
    switch (place_) {
      case Place::value: valueTree_.open(type); break;
      case Place::listNext:
        if (type == Json::value_t::array) {
          place_ = Place::list;
        } else {
          sink_.notAList();
          place_ = Place::skipped;
          resume_ = Place::value;
          skippedDepth_ = 1;
        }
        break;
      case Place::list:
        if (byMember_ && type == Json::value_t::object) {
          place_ = Place::members;
        } else {
          place_ = Place::entry;
          entryTree_.open(type);
        }
        break;
      case Place::memberNext:
        place_ = Place::memberValue;
        entryTree_.open(type);
        break;
      case Place::entry:
      case Place::memberValue: entryTree_.open(type); break;
      case Place::skipNext:
        place_ = Place::skipped;
        skippedDepth_ = 1;
        break;
      case Place::skipped: ++skippedDepth_; break;
      case Place::members: break;  // cannot happen: a key comes first
    }
    return true;
  }

  bool close() {
    --depth_;
    switch (place_) {
      case Place::value: valueTree_.close(); break;
      case Place::list: place_ = Place::value; break;
      case Place::entry:
        entryTree_.close();
        if (!entryTree_.building()) {
          sink_.add(std::move(entry_));
          entry_ = Json();
          place_ = Place::list;
        }
        break;
      case Place::members:
        sink_.entryEnds();
        place_ = Place::list;
        break;
      case Place::memberValue:
        entryTree_.close();
        if (!entryTree_.building()) {
          sink_.take(slot_, std::move(entry_));
          entry_ = Json();
          place_ = Place::members;
        }
        break;
      case Place::skipped:
        if (--skippedDepth_ == 0) place_ = resume_;
        break;
      case Place::listNext:
      case Place::memberNext:
      case Place::skipNext: break;  // cannot happen: a value follows a key
    }
    return true;
  }

  std::string_view key_;
  ListSink& sink_;
  const bool byMember_;
  Json value_;
  Json entry_;
  TreeBuilder valueTree_;
  TreeBuilder entryTree_;
  Place place_ = Place::value;
  Place resume_ = Place::value;  // after a dropped value
  int skippedDepth_ = 0;
  int slot_ = -1;  // of the member whose value comes next
  int depth_ = 0;
};

// A sink that reads bytes, given its entries as values: every member is built, so that the entry's
// bytes can be written from it.
class WholeEntries : public ListSink {
 public:
  explicit WholeEntries(ListSink& to) : to_(to) {}
  void restart() override { to_.restart(); }
  void add(Json&& entry) override { to_.add(std::move(entry)); }
  void notAList() override { to_.notAList(); }

 private:
  ListSink& to_;
};

std::optional<Json> parseByEvents(const QByteArray& utf8, std::string_view key, ListSink& sink) {
  ListReader reader(key, sink);
  if (!Json::sax_parse(utf8.constBegin(), utf8.constEnd(), &reader)) return std::nullopt;
  return reader.take();
}

}  // namespace

std::optional<Json> parse(const QByteArray& utf8, std::string_view key, ListSink& sink) {
  if (!sink.readsBytes()) return parseByEvents(utf8, key, sink);
  if (std::optional<Json> read = fast::parse(utf8, key, sink)) return read;
  // What the fast reader declines (text that is no JSON to it, a number out of its range) is
  // decided by the library's own parser.
  WholeEntries whole(sink);
  return parseByEvents(utf8, key, whole);
}

QByteArray dump(const Json& v) {
  const std::string s = v.dump(-1, ' ', false, Json::error_handler_t::replace);
  return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace json
