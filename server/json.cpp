/*
 * Writes an ordered_json as compact JSON text, appending to one string shared by the whole
 * recursion. dumpJson starts writeValue at the root, which calls itself for the members of objects
 * and arrays, while strings and integers have writers of their own. Doubles that are amounts with
 * a kuruş part go through the money helpers, and the remaining values are left to the library's
 * dump.
 */
#include "json.h"

#include "money.h"

#include <charconv>
#include <cmath>

namespace tenvalo::server {

namespace {

// Length of the valid UTF-8 sequence at text[at], or 0 when the bytes there are not one.
size_t sequenceLength(std::string_view text, size_t at) {
  // Past the end this reads as 0, which no continuation range accepts, so a sequence cut short
  // fails without a separate length check.
  const auto byte = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  const auto follows = [&](size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
    return byte(i) >= low && byte(i) <= high;
  };
  const unsigned lead = byte(at);
  // Starts at C2 because C0 and C1 could only begin an overlong form of an ASCII character.
  if (lead >= 0xC2 && lead <= 0xDF) return follows(at + 1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // After E0 a second byte below A0 would be an overlong form; F0 with a second byte below 90 is
    // the same case further down.
    const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    return follows(at + 1, low, high) && follows(at + 2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing beyond U+10FFFF
    return follows(at + 1, low, high) && follows(at + 2) && follows(at + 3) ? 4 : 0;
  }
  return 0;
}

bool plain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

void writeString(std::string& out, std::string_view text) {
  out += '"';
  size_t i = 0;
  while (i < text.size()) {
    size_t run = i;
    while (run < text.size() && plain(static_cast<unsigned char>(text[run]))) ++run;
    out.append(text.substr(i, run - i));
    if (run == text.size()) break;
    i = run;
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const size_t length = sequenceLength(text, i);
      if (length == 0) {
        out += "\xEF\xBF\xBD";  // U+FFFD
        // Only one byte is skipped, so a valid character right after a bad byte survives. A
        // cut-off E2 82 gives two replacement characters.
        ++i;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: {
        static const char hex[] = "0123456789abcdef";
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xF];
      }
    }
    ++i;
  }
  out += '"';
}

template <typename Integer>
void writeInteger(std::string& out, Integer value) {
  // The longest 64-bit integer takes 20 characters, sign included, so to_chars cannot run out of
  // room.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void writeValue(std::string& out, const ordered_json& value) {
  switch (value.type()) {
    case ordered_json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out += ',';
        first = false;
        writeString(out, key);
        out += ':';
        writeValue(out, member);
      }
      out += '}';
      return;
    }
    case ordered_json::value_t::array: {
      out += '[';
      bool first = true;
      for (const ordered_json& element : value) {
        if (!first) out += ',';
        first = false;
        writeValue(out, element);
      }
      out += ']';
      return;
    }
    case ordered_json::value_t::string: writeString(out, value.get_ref<const std::string&>()); return;
    case ordered_json::value_t::number_integer: writeInteger(out, value.get<std::int64_t>()); return;
    case ordered_json::value_t::number_unsigned: writeInteger(out, value.get<std::uint64_t>()); return;
    case ordered_json::value_t::number_float:
      // A count of 1250 leaves 50 and is written by liraText; 1200 leaves 0 and goes to dump,
      // which writes 12.0.
      if (const auto kurus = exactKurus(value.get<double>()); kurus && *kurus % 100 != 0) {
        out += liraText(*kurus);
        return;
      }
      break;
    default: break;
  }
  // Reached by null, booleans and the other doubles.
  out += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

QByteArray dumpJson(const ordered_json& value) {
  std::string out;
  writeValue(out, value);
  return QByteArray::fromStdString(out);
}

}  // namespace tenvalo::server
