#include "core/json_fast.h"

#include <simdjson.h>

#include <QByteArray>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace json::fast {

namespace {

namespace dom = simdjson::dom;

// A value as the library's parser builds it: a whole number that is not negative is unsigned there,
// and a later member of the same key replaces an earlier one in its place.
Json valueOf(dom::element e) {
  switch (e.type()) {
    case dom::element_type::ARRAY: {
      Json list = Json::array();
      for (dom::element entry : dom::array(e)) list.push_back(valueOf(entry));
      return list;
    }
    case dom::element_type::OBJECT: {
      Json object = Json::object();
      for (dom::key_value_pair member : dom::object(e)) object[std::string(member.key)] = valueOf(member.value);
      return object;
    }
    case dom::element_type::INT64: {
      const int64_t n = int64_t(e);
      return n >= 0 ? Json(uint64_t(n)) : Json(n);
    }
    case dom::element_type::UINT64: return Json(uint64_t(e));
    case dom::element_type::DOUBLE: return Json(double(e));
    case dom::element_type::STRING: return Json(std::string(std::string_view(e)));
    case dom::element_type::BOOL: return Json(bool(e));
    case dom::element_type::NULL_VALUE: break;
  }
  return Json(nullptr);
}

static_assert(std::size_t(kPadding) >= simdjson::SIMDJSON_PADDING);

// The reader of one value at a time, and a padded copy for a value that ends too near the end of a
// reply without room after it. Memory the process has not touched yet costs more to fill than the
// reading itself, so each thread keeps its own between values of up to kKeptBytes; a longer value
// gets a reader of its own, freed with it.
constexpr std::size_t kKeptBytes = 8 * 1024 * 1024;
// The nesting a value may add is what kMaxDepth leaves beneath it: a member of the reply lies
// one level deep, an entry of its list two.
struct Readers {
  dom::parser member;
  dom::parser entry;
  std::string padded;
};
thread_local std::unique_ptr<Readers> keptReaders;

// What the buffer holds beyond the text; only the non-const accessor names it, and reading it
// changes nothing.
qsizetype roomAfter(const QByteArray& text) { return const_cast<QByteArray&>(text).data_ptr().freeSpaceAtEnd(); }

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

constexpr std::size_t kNone = std::string_view::npos;

std::size_t pastSpace(std::string_view t, std::size_t at) {
  while (at < t.size() && isSpace(t[at])) ++at;
  return at;
}

// The first quote or backslash from `at` on, or the end. Eight bytes at a time: most of a reply
// is text, and a call of memchr for every short key cost more than the scan itself. Inline, as
// pastString is: a call for every text of every record cost about a tenth of the whole check.
inline std::size_t quoteOrEscape(std::string_view t, std::size_t at) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    // The top bit of each byte equal to c, exact up to the first such byte.
    const auto equal = [](std::uint64_t word, std::uint64_t c) {
      const std::uint64_t x = word ^ (ones * c);
      return (x - ones) & ~x & highs;
    };
    for (; at + 8 <= t.size(); at += 8) {
      std::uint64_t word;
      std::memcpy(&word, t.data() + at, 8);
      if (const std::uint64_t hits = equal(word, '"') | equal(word, '\\')) return at + std::size_t(std::countr_zero(hits)) / 8;
    }
  }
  while (at < t.size() && t[at] != '"' && t[at] != '\\') ++at;
  return at;
}

// Just past the text whose quote is at `at`.
inline std::size_t pastString(std::string_view t, std::size_t at) {
  for (std::size_t from = at + 1;;) {
    const std::size_t found = quoteOrEscape(t, from);
    if (found >= t.size()) return kNone;
    if (t[found] == '"') return found + 1;
    from = found + 2;  // past the escaped character
  }
}

// Just past the value that starts at `at`. Exact for a value that is JSON; one that is not,
// simdjson refuses.
std::size_t pastValue(std::string_view t, std::size_t at) {
  if (at >= t.size()) return kNone;
  if (t[at] == '"') return pastString(t, at);
  if (t[at] == '{' || t[at] == '[') {
    int depth = 0;
    for (std::size_t i = at; i < t.size(); ++i) {
      const char c = t[i];
      if (c == '"') {
        i = pastString(t, i);
        if (i == kNone) return kNone;
        --i;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if ((c == '}' || c == ']') && --depth == 0) {
        return i + 1;
      }
    }
    return kNone;
  }
  while (at < t.size() && !isSpace(t[at]) && t[at] != ',' && t[at] != '}' && t[at] != ']') ++at;
  return at;
}

// The reply checked as simdjson's DOM parser checks a whole text, without building its tape for
// the whole: this scan checks the one object and its list between their values (structure and
// white space only), and each value (a member's name, a member, an entry of the list) is parsed by
// itself, where it lies in the reply, by a parser that leaves it the nesting its place leaves.
class Pieces {
 public:
  Pieces(const QByteArray& utf8, Readers& readers)
      : text_(utf8.constData(), std::size_t(utf8.size())),
        readable_(text_.size() + std::size_t(std::max<qsizetype>(0, roomAfter(utf8)))),
        readers_(readers) {}

  std::string_view text() const { return text_; }

  // The value at `at` (its first byte), nested in `outer` (1 or 2) arrays and objects, checked by
  // simdjson and given to `use` while its reader holds it; its end, or kNone when it is refused.
  template <typename Use>
  std::size_t value(std::size_t at, int outer, Use&& use) {
    const std::size_t end = pastValue(text_, at);
    if (end == kNone || end == at) return kNone;
    return read(at, end - at, outer, use) ? end : kNone;
  }

  // A member's name, its quotes from `at` to `end`, unescaped into `name`.
  bool name(std::size_t at, std::size_t end, std::string& name) {
    const std::string_view inner = text_.substr(at + 1, end - at - 2);
    // Plain ASCII, as names mostly are, needs no check of its escapes or UTF-8.
    if (std::all_of(inner.begin(), inner.end(), [](char c) { return c >= 0x20 && c < 0x7f && c != '\\'; })) {
      name.assign(inner);
      return true;
    }
    // A valid token from quote to quote is one text.
    return read(at, end - at, 1, [&](dom::element e) { name.assign(e.get_string().value_unsafe()); });
  }

 private:
  template <typename Use>
  bool read(std::size_t at, std::size_t length, int outer, Use&& use) {
    const bool kept = length <= kKeptBytes;
    const char* from = text_.data() + at;
    // simdjson reads up to its padding past the value: what follows it in the reply's buffer
    // serves, unless the value ends too near the buffer's end.
    std::string ownPadded;
    if (at + length + simdjson::SIMDJSON_PADDING > readable_) {
      std::string& padded = kept ? readers_.padded : ownPadded;
      padded.reserve(length + simdjson::SIMDJSON_PADDING);
      padded.assign(from, length);
      padded.append(simdjson::SIMDJSON_PADDING, ' ');
      from = padded.data();
    }
    // simdjson refuses an array or object that is not empty at its parser's depth or deeper.
    const std::size_t depth = std::size_t(kMaxDepth - outer);
    std::unique_ptr<dom::parser> own;
    dom::parser& parser = !kept ? *(own = std::make_unique<dom::parser>()) : outer == 1 ? readers_.member : readers_.entry;
    if (parser.max_depth() != depth && parser.allocate(length, depth)) return false;
    dom::element e;
    if (parser.parse(from, length, false).get(e)) return false;
    use(e);
    return true;
  }

  const std::string_view text_;
  const std::size_t readable_;
  Readers& readers_;
};

// An entry of the list: an object's bytes in the reply, or another value built.
struct Entry {
  std::string_view object;
  bool isObject;
};

}  // namespace

std::optional<Json> parse(const QByteArray& utf8, std::string_view key, ListSink& sink) {
  if (!keptReaders) keptReaders = std::make_unique<Readers>();
  Pieces pieces(utf8, *keptReaders);
  const std::string_view t = pieces.text();

  // The list as the key last held it: nothing given to the sink before the whole text is checked.
  enum class List { absent, null, other, list } list = List::absent;
  std::vector<Entry> entries;
  std::vector<Json> others;
  const auto readList = [&](std::size_t at) -> std::size_t {
    at = pastSpace(t, at + 1);
    if (at < t.size() && t[at] == ']') return at + 1;
    for (;;) {
      if (at >= t.size()) return kNone;
      const bool isObject = t[at] == '{';
      const std::size_t end = pieces.value(at, 2, [&](dom::element e) {
        if (!isObject) others.push_back(valueOf(e));
      });
      if (end == kNone) return kNone;
      entries.push_back({isObject ? t.substr(at, end - at) : std::string_view(), isObject});
      at = pastSpace(t, end);
      if (at >= t.size()) return kNone;
      if (t[at] == ']') return at + 1;
      if (t[at] != ',') return kNone;
      at = pastSpace(t, at + 1);
    }
  };

  Json rest = Json::object();
  std::string name;
  std::size_t at = pastSpace(t, 0);
  if (at >= t.size() || t[at] != '{') return std::nullopt;
  at = pastSpace(t, at + 1);
  if (at < t.size() && t[at] == '}') {
    ++at;
  } else {
    for (;;) {
      if (at >= t.size() || t[at] != '"') return std::nullopt;
      const std::size_t nameEnd = pastString(t, at);
      if (nameEnd == kNone || !pieces.name(at, nameEnd, name)) return std::nullopt;
      at = pastSpace(t, nameEnd);
      if (at >= t.size() || t[at] != ':') return std::nullopt;
      at = pastSpace(t, at + 1);
      if (name != key) {
        at = pieces.value(at, 1, [&](dom::element e) { rest[name] = valueOf(e); });
      } else {
        entries.clear();
        others.clear();
        if (at < t.size() && t[at] == '[') {
          list = List::list;
          at = readList(at);
        } else {
          at = pieces.value(at, 1, [&](dom::element e) { list = e.is_null() ? List::null : List::other; });
        }
      }
      if (at == kNone) return std::nullopt;
      at = pastSpace(t, at);
      if (at >= t.size()) return std::nullopt;
      if (t[at] == '}') {
        ++at;
        break;
      }
      if (t[at] != ',') return std::nullopt;
      at = pastSpace(t, at + 1);
    }
  }
  if (pastSpace(t, at) != t.size()) return std::nullopt;

  if (list == List::absent) return rest;
  sink.restart();
  if (list == List::null) return rest;
  if (list == List::other) {
    sink.notAList();
    return rest;
  }
  std::size_t objects = 0, total = 0;
  for (const Entry& entry : entries) {
    objects += entry.isObject ? 1 : 0;
    total += entry.object.size();
  }
  sink.entriesIn(utf8);
  sink.expect(objects, total);
  std::size_t next = 0;
  for (const Entry& entry : entries) {
    if (entry.isObject)
      sink.entry(entry.object);
    else
      sink.add(std::move(others[next++]));
  }
  return rest;
}

std::optional<Json> members(std::string_view object, const std::function<bool(std::string_view)>& keeps) {
  // One parser and one padded copy a thread: their room grows once, not for every record.
  thread_local dom::parser parser;
  thread_local std::string padded;
  padded.assign(object);
  padded.append(simdjson::SIMDJSON_PADDING, ' ');
  dom::element root;
  dom::object read;
  if (parser.parse(padded.data(), object.size(), false).get(root) || root.get_object().get(read)) return std::nullopt;
  Json kept = Json::object();
  for (dom::key_value_pair member : read)
    if (keeps(member.key)) kept[std::string(member.key)] = valueOf(member.value);
  return kept;
}

void releaseReaders() { keptReaders.reset(); }

}  // namespace json::fast
