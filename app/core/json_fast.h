// The reading of a reply whose list a sink takes from the reply's bytes (ListSink::readsBytes).
#pragma once

#include "core/json.h"

#include <optional>
#include <string_view>

namespace json::fast {

// Reads text as json::parse(utf8, key, sink) does, by simdjson: the rest of the reply as a value,
// the list's object entries to sink.entry() with their kept members and their bytes. Absent, and
// the sink given nothing, when simdjson does not take the text whole (it is no JSON to it, nests
// deeper than kMaxDepth, holds a number beyond its range, is no object).
std::optional<Json> parse(const QByteArray& utf8, std::string_view key, ListSink& sink);

}  // namespace json::fast
