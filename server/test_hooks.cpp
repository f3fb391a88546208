/*
 * Turns logged requests into JSON and finds the fault set for a path. Storing and finding use the
 * same key function, so different spellings of a path meet in one entry.
 */
#include "test_hooks.h"

namespace tenvalo::server {

ordered_json LoggedRequest::toJson() const {
  ordered_json headerObject = ordered_json::object();
  // A header name that occurs twice keeps only its last value.
  for (const auto& [name, value] : headers) headerObject[name.toStdString()] = value.toStdString();
  return {{"method", utf8(method)},
          {"path", utf8(target)},
          {"headers", std::move(headerObject)},
          {"body", body.toStdString()}};
}

std::optional<Fault> TestHooks::faultFor(const QString& path) const {
  const auto it = faults_.constFind(faultKey(path));
  if (it == faults_.constEnd()) return std::nullopt;
  return *it;
}

QString TestHooks::faultKey(QString path) {
  // For example, "firms/?page=2" becomes "/firms/", then "/firms", then "/api/firms".
  path = path.section(QLatin1Char('?'), 0, 0).trimmed();
  if (!path.startsWith(QLatin1Char('/'))) path.prepend(QLatin1Char('/'));
  if (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  if (path != QLatin1String("/api") && !path.startsWith(QLatin1String("/api/"))) path.prepend(QLatin1String("/api"));
  return path;
}

}  // namespace tenvalo::server
