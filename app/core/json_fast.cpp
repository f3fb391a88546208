#include "core/json_fast.h"

#include <simdjson.h>

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

namespace json::fast {

namespace {

namespace dom = simdjson::dom;
namespace ondemand = simdjson::ondemand;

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

// The readers and the padded copy of a reply. Memory the process has not touched yet costs more to
// fill than the reading itself, so each thread keeps its own between replies of up to kKeptBytes;
// a longer reply gets readers of its own, freed with it.
constexpr std::size_t kKeptBytes = 8 * 1024 * 1024;
struct Readers {
  dom::parser whole;
  ondemand::parser entries;
  std::string padded;
};

// The bytes of each object entry of the list under the top-level key, the last time the key came.
bool entryBytes(ondemand::parser& parser, const std::string& padded, std::size_t size, std::string_view key,
                std::vector<std::string_view>& out) {
  ondemand::document doc;
  ondemand::object top;
  if (parser.iterate(padded.data(), size, padded.size()).get(doc) || doc.get_object().get(top)) return false;
  for (auto field : top) {
    std::string_view name;
    if (field.unescaped_key().get(name)) return false;
    if (name != key) continue;
    out.clear();
    ondemand::value value = field.value();
    ondemand::json_type type;
    if (value.type().get(type)) return false;
    if (type != ondemand::json_type::array) continue;
    for (auto element : value.get_array()) {
      ondemand::value entry;
      if (element.get(entry) || entry.type().get(type)) return false;
      if (type != ondemand::json_type::object) continue;
      ondemand::object object;
      std::string_view raw;
      if (entry.get_object().get(object) || object.raw_json().get(raw)) return false;
      // The text runs on to the next token: the white space after the object is not the record's.
      while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\n' || raw.back() == '\r' || raw.back() == '\t'))
        raw.remove_suffix(1);
      out.push_back(raw);
    }
  }
  return true;
}

}  // namespace

std::optional<Json> parse(const QByteArray& utf8, std::string_view key, ListSink& sink) {
  const std::size_t size = std::size_t(utf8.size());
  thread_local Readers kept;
  std::optional<Readers> own;
  Readers& readers = size <= kKeptBytes ? kept : own.emplace();
  readers.padded.assign(utf8.constData(), size);
  readers.padded.append(simdjson::SIMDJSON_PADDING, ' ');
  // The whole text is checked before anything is read from it: what this parser takes, the
  // library's takes too. Its room only grows (parse), its depth is set once.
  dom::parser& parser = readers.whole;
  if (parser.max_depth() != std::size_t(kMaxDepth) && parser.allocate(size, kMaxDepth)) return std::nullopt;
  dom::element root;
  dom::object top;
  if (parser.parse(readers.padded.data(), size, false).get(root) || root.get_object().get(top)) return std::nullopt;
  std::vector<std::string_view> bytes;
  if (!entryBytes(readers.entries, readers.padded, size, key, bytes)) return std::nullopt;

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

}  // namespace json::fast
