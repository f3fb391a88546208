// The reading of a reply whose list a sink takes from the reply's bytes (ListSink::readsBytes).
#pragma once

#include "core/json.h"

#include <functional>
#include <optional>
#include <string_view>

namespace json::fast {

// Room a reply's buffer keeps after its text (QByteArray capacity beyond its size): the fast reader
// then reads even the values at the text's end where they lie instead of copying them out first.
constexpr qsizetype kPadding = 64;

// Reads text as json::parse(utf8, key, sink) does, by simdjson, value by value where they lie: the
// rest of the reply as a value, the list's object entries to sink.entry() as their bytes where they
// lie in utf8 (which sink.entriesIn() gets first). Absent, and the sink given nothing, when
// simdjson would not take the text whole (it is no JSON to it, nests too deep for it at kMaxDepth,
// holds a number beyond its range, is no object).
std::optional<Json> parse(const QByteArray& utf8, std::string_view key, ListSink& sink);

// The members of an object's bytes that `keeps` names, as the library's parser builds them.
// Absent when simdjson does not take the bytes as an object; an entry that parse() gave a sink
// always reads.
std::optional<Json> members(std::string_view object, const std::function<bool(std::string_view)>& keeps);

// Lets this thread's kept readers go, when the page that read a long list is let go: the next
// long reply fills fresh memory again.
void releaseReaders();

}  // namespace json::fast
