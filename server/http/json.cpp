/*
 * Turns JSON values into UTF-8 text by one recursive writer that appends to a string the caller
 * owns. Strings and fractional numbers go through the same public functions that callers can use
 * directly, and malformed text becomes U+FFFD instead of raising an error. Text that was written
 * earlier can be wrapped as a tagged binary value, which the writer later copies out unchanged
 * instead of building and walking a tree again.
 */
#include "http/json.h"

#include "store/money.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace tenvalo::server {

namespace {

// Subtype of the binary values that hold written JSON text.
constexpr std::uint64_t writtenText = 0x4A534F4E;  // "JSON"

// Length of the valid UTF-8 sequence at text[at], or 0 when the bytes there are not one.
size_t sequenceLength(std::string_view text, size_t at) {
  // A position past the end reads as 0, which is in none of the ranges below, so a sequence cut
  // off by the end of the text fails without a bounds check of its own.
  const auto byte = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  const auto follows = [&](size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
    return byte(i) >= low && byte(i) <= high;
  };
  const unsigned lead = byte(at);
  // C0 and C1 are left out because they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) return follows(at + 1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // After E0, a second byte below A0 would spell a code point under U+0800, which has a shorter
    // form. F0 has the same kind of bound at 90, for code points under U+10000.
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

// An ASCII character that a JSON string holds as it is.
bool plain(unsigned c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

// An ASCII character that is not plain.
void writeEscaped(std::string& out, unsigned char c) {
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
}

// Takes code points from U+0080 up; ASCII has no branch here and must be written by the caller.
// The branches write all but the last byte, which has the same form in each: U+015F gives C5, then
// 9F.
void writeCodePoint(std::string& out, char32_t point) {
  if (point < 0x800) {
    out += char(0xC0 | (point >> 6));
  } else if (point < 0x10000) {
    out += char(0xE0 | (point >> 12));
    out += char(0x80 | ((point >> 6) & 0x3F));
  } else {
    out += char(0xF0 | (point >> 18));
    out += char(0x80 | ((point >> 12) & 0x3F));
    out += char(0x80 | ((point >> 6) & 0x3F));
  }
  out += char(0x80 | (point & 0x3F));
}

template <typename Integer>
void writeInteger(std::string& out, Integer value) {
  // The longest 64-bit values take 20 characters, sign included, so the conversion cannot run out
  // of room and its error is not looked at.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// Calls itself for members and elements, so the stack grows with the nesting of the value. Members
// come out in the order they were inserted.
void writeValue(std::string& out, const ordered_json& value) {
  switch (value.type()) {
    case ordered_json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out += ',';
        first = false;
        appendJsonString(out, std::string_view(key));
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
    case ordered_json::value_t::string: appendJsonString(out, std::string_view(value.get_ref<const std::string&>())); return;
    case ordered_json::value_t::number_integer: writeInteger(out, value.get<std::int64_t>()); return;
    case ordered_json::value_t::number_unsigned: writeInteger(out, value.get<std::uint64_t>()); return;
    case ordered_json::value_t::number_float: appendJsonNumber(out, value.get<double>()); return;
    case ordered_json::value_t::binary:
      // The subtype tells written text from other binary values, which fall through to the
      // library's own dump.
      if (const auto& bytes = value.get_binary(); bytes.has_subtype() && bytes.subtype() == writtenText) {
        out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return;
      }
      break;
    default: break;
  }
  // Reached by null, booleans and binary values without the tag.
  out += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

QByteArray dumpJson(const ordered_json& value) {
  std::string out;
  writeValue(out, value);
  return QByteArray::fromStdString(out);
}

void appendJson(std::string& out, const ordered_json& value) { writeValue(out, value); }

// The text must be one complete JSON value, since nothing checks it and it lands as it is in the
// output. Only dumpJson and appendJson know the tag; the library's dump would write the bytes as
// an array of numbers.
ordered_json writtenJson(const std::string& text) {
  // Copied as bytes: from char to uint8_t by iterators it went a byte at a time.
  std::vector<std::uint8_t> bytes(text.size());
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!text.empty()) std::memcpy(bytes.data(), text.data(), text.size());
  return ordered_json::binary(std::move(bytes), writtenText);
}

// Copies runs of plain characters whole and stops only at what needs care. A bad byte is replaced
// alone and reading resumes at the next one, so a sequence cut to E2 82 gives two U+FFFD.
void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  size_t i = 0;
  while (i < text.size()) {
    size_t run = i;
    while (run < text.size() && plain(static_cast<unsigned char>(text[run]))) ++run;
    out.append(text.substr(i, run - i));
    if (run == text.size()) break;
    i = run;
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      writeEscaped(out, c);
      ++i;
    } else if (const size_t length = sequenceLength(text, i); length > 0) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out += "\xEF\xBF\xBD";  // U+FFFD
      ++i;
    }
  }
  out += '"';
}

void appendJsonString(std::string& out, QStringView text) {
  // Exact for plain ASCII with its two quotes; escapes and longer sequences make the string grow
  // further.
  out.reserve(out.size() + size_t(text.size()) + 2);
  out += '"';
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A run of plain characters at once: a character at a time, this was a fifth of a day's list.
    qsizetype run = i;
    while (run < text.size() && plain(text[run].unicode())) ++run;
    if (run > i) {
      const size_t at = out.size();
      out.resize(at + size_t(run - i));
      // Leaves i at run, the first character that is not plain, or at the end of the text, where
      // the next line must stop before reading text[i].
      for (char* to = out.data() + at; i < run; ++i) *to++ = char(text[i].unicode());
      if (i == text.size()) break;
    }
    const char16_t c = text[i].unicode();
    if (c < 0x80) {
      writeEscaped(out, static_cast<unsigned char>(c));
    } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
      // The low half is consumed here and the loop steps past it: D83D DE00 becomes the single
      // code point U+1F600, written as four bytes.
      writeCodePoint(out, QChar::surrogateToUcs4(c, text[++i].unicode()));
    } else {
      // Half a surrogate pair has no UTF-8 form, so it is replaced.
      writeCodePoint(out, QChar::isSurrogate(c) ? char32_t(0xFFFD) : char32_t(c));
    }
  }
  out += '"';
}

void appendJsonNumber(std::string& out, double value) {
  // Only amounts with a part below one lira take this path: 1250 kurus does, while 1200 goes to
  // the library's dump, as does a value for which exactKurus gives nothing.
  if (const auto kurus = exactKurus(value); kurus && *kurus % 100 != 0) {
    out += liraText(*kurus);
    return;
  }
  out += ordered_json(value).dump();
}

}  // namespace tenvalo::server
