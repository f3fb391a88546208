// Lenient readers for server records: every screen reads values through these, never directly.
#pragma once

#include <QString>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

using Json = nlohmann::ordered_json;

namespace json {

// Text form: text as is, integers as digits, other numbers in shortest form without exponent,
// true/false, and "" for null or missing.
QString text(const Json& v);
QString text(const Json& obj, const char* key);
// The text form of a member that is present and not null; absent otherwise.
std::optional<QString> optionalText(const Json& obj, const char* key);

// Whole number read from the text form (surrounding white space allowed); absent otherwise.
std::optional<qint64> integer(const Json& v);
std::optional<qint64> integer(const Json& obj, const char* key);
qint64 integerOr(const Json& obj, const char* key, qint64 fallback);

// A record's "id" as a whole number; absent when it does not read as one.
inline std::optional<qint64> id(const Json& record) { return integer(record, "id"); }

// Decimal read from the text form; absent otherwise.
std::optional<double> decimal(const Json& v);
std::optional<double> decimal(const Json& obj, const char* key);
double decimalOr(const Json& obj, const char* key, double fallback);

// A flag is set when it is true or the number 1. Texts never count unless textOneCounts.
bool flag(const Json& v, bool textOneCounts = false);
bool flag(const Json& obj, const char* key, bool textOneCounts = false);

// A list member: missing, null or not an array gives an empty list; entries that are not objects
// are skipped.
Json objects(const Json& obj, const char* key);
// The same, moving the entries out of a reply that is no longer needed (a long list is not copied).
Json objects(Json&& obj, const char* key);

// The member when obj is an object that has it, else null.
const Json& member(const Json& obj, const char* key);
bool isPresent(const Json& obj, const char* key);  // present and not null

// How a form sends an optional text: trimmed, or null when nothing is left.
Json trimmedOrNull(const QString& typed);

// Conversions between QString and the UTF-8 std::string the JSON library holds.
inline std::string str(const QString& s) { return s.toStdString(); }
inline QString qstr(const std::string& s) { return QString::fromStdString(s); }

// Arrays and objects nested deeper than this are refused before any value is built: a deep
// nesting would exhaust the stack while the value is built or destroyed.
inline constexpr int kMaxDepth = 128;

// Parses text as a JSON value; absent when it does not parse or nests deeper than kMaxDepth.
std::optional<Json> parse(const QByteArray& utf8);

// Takes the entries of one list of a reply as they are parsed.
class ListSink {
 public:
  virtual ~ListSink() = default;
  // The list's key came (again): what was added before is dropped, as a later member replaces an
  // earlier one of the same key.
  virtual void restart() = 0;
  // One entry of the list, of any type.
  virtual void add(Json&& entry) = 0;

  // A sink may take its object entries member by member instead, so that no entry is built as a
  // value: slot() numbers the members it reads (-1 leaves one out unbuilt), take() gets each of
  // them once it is read (a later member of the same key comes again), entryEnds() follows an
  // entry's last member. Entries that are no objects still come through add().
  virtual bool byMember() const { return false; }
  virtual int slot(std::string_view /*member*/) const { return -1; }
  virtual void take(int /*slot*/, Json&& /*value*/) {}
  // A text member, in the parser's own buffer: copying it out spares building a value.
  virtual void take(int slot, const std::string& text) { take(slot, Json(text)); }
  virtual void entryEnds() {}

  // A sink may read its list from the reply's bytes instead, by a fast reader that builds no entry:
  // each object entry comes to entry() as its own bytes, which that reader has checked whole;
  // entries that are no objects still come through add(). Text that reader cannot take whole comes
  // to add() as values, every member built, as for any other sink.
  virtual bool readsBytes() const { return false; }
  // Before that reader's entries: how many object entries come, and their bytes in all.
  virtual void expect(std::size_t /*entries*/, std::size_t /*bytes*/) {}
  virtual void entry(std::string_view /*bytes*/) {}
  // Before those entries: the text they lie in, which the sink may keep (shared, not copied) and
  // hold its entries as places in instead of copying their bytes.
  virtual void entriesIn(const QByteArray& /*text*/) {}
  // The list's key held a value that is neither a list nor null (the last time it came).
  virtual void notAList() {}
};

// Parses text as parse() does, but hands the entries of the top-level object's list `key` to
// `sink` one by one as they are read, and leaves that member out of the value: a long list is
// never held whole. A `key` that is not a list only restarts the sink. When the text does not
// parse, the sink may hold part of the list.
std::optional<Json> parse(const QByteArray& utf8, std::string_view key, ListSink& sink);
QByteArray dump(const Json& v);

}  // namespace json
