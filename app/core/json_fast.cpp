#include "core/json_fast.h"

#include <simdjson.h>

#include <QByteArray>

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

// The readers, and a padded copy for a reply that came without room after it. Memory the process
// has not touched yet costs more to fill than the reading itself, so each thread keeps its own
// between replies of up to kKeptBytes; a longer reply gets readers of its own, freed with it.
constexpr std::size_t kKeptBytes = 8 * 1024 * 1024;
struct Readers {
  dom::parser whole;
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
// is text, and a call of memchr for every short key cost more than the scan itself.
std::size_t quoteOrEscape(std::string_view t, std::size_t at) {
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
std::size_t pastString(std::string_view t, std::size_t at) {
  for (std::size_t from = at + 1;;) {
    const std::size_t found = quoteOrEscape(t, from);
    if (found >= t.size()) return kNone;
    if (t[found] == '"') return found + 1;
    from = found + 2;  // past the escaped character
  }
}

// Just past the value that starts at `at`.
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

// Whether a member's name (its text, quotes included) is `key` once unescaped.
bool named(std::string_view token, std::string_view key) {
  const std::string_view inner = token.substr(1, token.size() - 2);
  if (inner.find('\\') == kNone) return inner == key;
  const std::optional<Json> name = json::parse(QByteArray(token.data(), qsizetype(token.size())));
  return name && name->is_string() && name->get_ref<const std::string&>() == key;
}

// The bytes of each object entry of the list under the top-level key, the last time the key came.
// A scan of text that the DOM has taken whole, so one JSON object: it builds nothing.
bool entryBytes(std::string_view t, std::string_view key, std::vector<std::string_view>& out) {
  std::size_t at = pastSpace(t, 0);
  if (at >= t.size() || t[at] != '{') return false;
  at = pastSpace(t, at + 1);
  if (at < t.size() && t[at] == '}') return true;
  while (at < t.size() && t[at] == '"') {
    const std::size_t nameEnd = pastString(t, at);
    if (nameEnd == kNone) return false;
    const bool listed = named(t.substr(at, nameEnd - at), key);
    at = pastSpace(t, nameEnd);
    if (at >= t.size() || t[at] != ':') return false;
    at = pastSpace(t, at + 1);
    if (listed) out.clear();
    if (listed && at < t.size() && t[at] == '[') {
      at = pastSpace(t, at + 1);
      while (at < t.size() && t[at] != ']') {
        const std::size_t end = pastValue(t, at);
        if (end == kNone || end == at) return false;
        if (t[at] == '{') out.push_back(t.substr(at, end - at));
        at = pastSpace(t, end);
        if (at < t.size() && t[at] == ',') at = pastSpace(t, at + 1);
      }
      if (at >= t.size()) return false;
      ++at;
    } else {
      const std::size_t end = pastValue(t, at);
      if (end == kNone || end == at) return false;
      at = end;
    }
    at = pastSpace(t, at);
    if (at >= t.size()) return false;
    if (t[at] == '}') return true;
    if (t[at] != ',') return false;
    at = pastSpace(t, at + 1);
  }
  return false;
}

}  // namespace

std::optional<Json> parse(const QByteArray& utf8, std::string_view key, ListSink& sink) {
  const std::size_t size = std::size_t(utf8.size());
  std::unique_ptr<Readers> own;
  if (size <= kKeptBytes && !keptReaders) keptReaders = std::make_unique<Readers>();
  Readers& readers = size <= kKeptBytes ? *keptReaders : *(own = std::make_unique<Readers>());
  const char* text = utf8.constData();
  if (roomAfter(utf8) < kPadding) {
    readers.padded.reserve(size + simdjson::SIMDJSON_PADDING);
    readers.padded.assign(text, size);
    readers.padded.append(simdjson::SIMDJSON_PADDING, ' ');
    text = readers.padded.data();
  }
  // The whole text is checked before anything is read from it: what this parser takes, the
  // library's takes too. Its room only grows (parse), its depth is set once.
  dom::parser& parser = readers.whole;
  if (parser.max_depth() != std::size_t(kMaxDepth) && parser.allocate(size, kMaxDepth)) return std::nullopt;
  dom::element root;
  dom::object top;
  if (parser.parse(text, size, false).get(root) || root.get_object().get(top)) return std::nullopt;
  std::vector<std::string_view> bytes;
  if (!entryBytes(std::string_view(utf8.constData(), size), key, bytes)) return std::nullopt;

  Json rest = Json::object();
  std::optional<dom::element> list;
  for (dom::key_value_pair member : top) {
    if (member.key == key)
      list = member.value;
    else
      rest[std::string(member.key)] = valueOf(member.value);
  }
  if (!list) return rest;
  if (list->is_array()) {
    std::size_t objects = 0;
    for (dom::element entry : dom::array(*list)) objects += entry.is_object() ? 1 : 0;
    if (objects != bytes.size()) return std::nullopt;  // cannot happen: both read the same list
  }
  sink.restart();
  if (list->is_null()) return rest;
  if (!list->is_array()) {
    sink.notAList();
    return rest;
  }
  std::size_t total = 0;
  for (const std::string_view entry : bytes) total += entry.size();
  sink.entriesIn(utf8);
  sink.expect(bytes.size(), total);
  std::size_t next = 0;
  for (dom::element entry : dom::array(*list)) {
    if (entry.is_object())
      sink.entry(bytes[next++]);
    else
      sink.add(valueOf(entry));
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
