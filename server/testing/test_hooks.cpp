/*
 * Distorts replies and hands out injected faults. A mutation is found by name and applied to the
 * members of a reply object, going down through lists and objects. Faults are stored under
 * normalised paths that may hold wildcards; taking one tries the exact key, then the longest
 * matching pattern, and uses up a counted fault.
 */
#include "testing/test_hooks.h"

#include <QRegularExpression>

#include <array>

namespace tenvalo::server {

namespace {

struct NamedMutation {
  const char* name;
  Mutation mutation;
};
constexpr std::array kMutations{
    NamedMutation{"lists_to_objects", Mutation::listsToObjects},
    NamedMutation{"objects_to_lists", Mutation::objectsToLists},
    NamedMutation{"numbers_to_texts", Mutation::numbersToTexts},
    NamedMutation{"texts_to_numbers", Mutation::textsToNumbers},
    NamedMutation{"all_null", Mutation::allNull},
    NamedMutation{"keys_removed", Mutation::keysRemoved},
};

// Returns a changed copy. A case that fits the value returns at once; the others break out to the
// walk below, which rebuilds lists and objects from changed members and passes plain values
// through.
ordered_json mutatedValue(const ordered_json& value, Mutation mutation) {
  switch (mutation) {
    case Mutation::none: return value;
    case Mutation::allNull: return nullptr;
    case Mutation::numbersToTexts:
      if (value.is_number()) return dumpJson(value).toStdString();
      break;
    case Mutation::textsToNumbers:
      if (value.is_string()) {
        bool ok = false;
        const double number = fromUtf8(value.get<std::string>()).toDouble(&ok);
        if (ok) return number;
        // Text that is not a number becomes its length in UTF-8 bytes: "12.5" gives 12.5, "abc"
        // gives 3 and empty text gives 0.
        return value.get<std::string>().size();
      }
      break;
    case Mutation::keysRemoved:
      // Ends the descent for an object; a list goes on to the walk, which empties the objects
      // inside it.
      if (value.is_object()) return ordered_json::object();
      break;
    case Mutation::listsToObjects:
      if (value.is_array()) {
        ordered_json object = ordered_json::object();
        // Positions become names, so ["a","b"] turns into {"0":"a","1":"b"}, and lists nested
        // inside change too.
        for (size_t i = 0; i < value.size(); ++i) object[std::to_string(i)] = mutatedValue(value[i], mutation);
        return object;
      }
      break;
    case Mutation::objectsToLists:
      if (value.is_object()) {
        ordered_json list = ordered_json::array();
        // Iterating yields the values alone: names are lost, and the order of members becomes the
        // order of the list.
        for (const auto& member : value) list.push_back(mutatedValue(member, mutation));
        return list;
      }
      break;
  }
  if (value.is_array()) {
    ordered_json list = ordered_json::array();
    for (const auto& entry : value) list.push_back(mutatedValue(entry, mutation));
    return list;
  }
  if (value.is_object()) {
    ordered_json object = ordered_json::object();
    for (const auto& [key, member] : value.items()) object[key] = mutatedValue(member, mutation);
    return object;
  }
  return value;
}

// Tested for top-level members only; a "message" deeper in the reply is mutated like any other.
bool isEnvelopeKey(const std::string& key) { return key == "success" || key == "message"; }

bool hasWildcard(const QString& key) { return key.contains(QLatin1Char('*')); }

bool matches(const QString& pattern, const QString& path) {
  QString expression;
  const QStringList pieces = pattern.split(QLatin1Char('*'));
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    if (i > 0) expression += QStringLiteral(".*");
    expression += QRegularExpression::escape(pieces[i]);
  }
  return QRegularExpression(QRegularExpression::anchoredPattern(expression)).match(path).hasMatch();
}

}  // namespace

std::optional<Mutation> mutationNamed(const QString& name) {
  for (const NamedMutation& m : kMutations)
    if (name == QLatin1String(m.name)) return m.mutation;
  return std::nullopt;
}

ordered_json mutated(const ordered_json& reply, Mutation mutation) {
  // A reply that is not an object comes back unchanged, even under allNull.
  if (mutation == Mutation::none || !reply.is_object()) return reply;
  // Values written ahead as JSON text are read back, so the mutation reaches into them too.
  const ordered_json plain = ordered_json::parse(dumpJson(reply).toStdString());
  ordered_json out = ordered_json::object();
  for (const auto& [key, member] : plain.items())
    out[key] = isEnvelopeKey(key) ? member : mutatedValue(member, mutation);
  return out;
}

ordered_json LoggedRequest::toJson() const {
  ordered_json headerObject = ordered_json::object();
  for (const auto& [name, value] : headers) headerObject[name.toStdString()] = value.toStdString();
  return {{"method", utf8(method)},
          {"path", utf8(target)},
          {"headers", std::move(headerObject)},
          {"body", body.toStdString()}};
}

bool TestHooks::setFault(const QString& pattern, const Fault& fault) {
  const QString key = faultKey(pattern);
  if (!patternAccepted(key)) return false;
  // At the limit a new key is refused, but a stored one can still be replaced.
  if (!faults_.contains(key) && faults_.size() >= kMaxFaults) return false;
  faults_.insert(key, fault);
  return true;
}

std::optional<Fault> TestHooks::takeFault(const QString& path) {
  const QString key = faultKey(path);
  auto found = faults_.find(key);
  if (found == faults_.end()) {
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
      // Plain keys are skipped, since one equal to the path would have been found above.
      if (!hasWildcard(it.key()) || !matches(it.key(), key)) continue;
      if (found == faults_.end() || it.key().size() > found.key().size()) found = it;
    }
  }
  if (found == faults_.end()) return std::nullopt;
  // Copied before the erase below, which destroys the stored entry.
  const Fault fault = *found;
  // With a count of 2, the second call still gets the fault and the third does not. A count that
  // is not positive is left alone, so that fault stays in place.
  if (found->remaining > 0 && --found->remaining == 0) faults_.erase(found);
  return fault;
}

QString TestHooks::faultKey(QString path) {
  path = path.section(QLatin1Char('?'), 0, 0).trimmed();
  if (!path.startsWith(QLatin1Char('/'))) path.prepend(QLatin1Char('/'));
  if (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  if (path != QLatin1String("/api") && !path.startsWith(QLatin1String("/api/"))) path.prepend(QLatin1String("/api"));
  return path;
}

bool TestHooks::patternAccepted(const QString& key) {
  // The length is that of the finished key, so an added "/api" counts towards it.
  if (key.size() > kMaxPatternLength) return false;
  static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9/_.*-]+$"));
  return allowed.match(key).hasMatch();
}

}  // namespace tenvalo::server
