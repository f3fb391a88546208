/*
 * Keeps string values as members of one JSON object on disk. Nothing is cached: a lookup or change
 * reads the file afresh, and a change writes the whole object back, so members under other keys
 * are kept. A file that cannot be opened, or does not hold an object, reads as an empty one.
 */
#include "services/preferences.h"

#include "core/json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
// Our own prefix before every key in the file.
const std::string kKeyPrefix = "tenvalo.";

Json readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return Json::object();
  auto value = json::parse(file.readAll());
  return value && value->is_object() ? *value : Json::object();
}

bool writeAll(const QString& path, const Json& values) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return false;
  out.write(json::dump(values));
  // QSaveFile replaces the old file only here; an earlier write error makes commit() fail and
  // leaves the old file whole, so write() needs no check of its own.
  if (!out.commit()) return false;
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return true;
}
}  // namespace

QString Preferences::defaultPath() {
  // Named after the host's maker and product, not after whatever the process was called.
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#ifdef _WIN32
  const QString roaming = qEnvironmentVariable("APPDATA");
  return (roaming.isEmpty() ? base : roaming) + QStringLiteral("/Quillon/Tenvalo/preferences.json");
#else
  return base + QStringLiteral("/Quillon/Tenvalo/preferences.json");
#endif
}

Preferences::Preferences(QString path) : path_(std::move(path)) {}

std::optional<QString> Preferences::getString(const QString& key) const {
  const Json values = readAll(path_);
  const Json& v = json::member(values, (kKeyPrefix + key.toStdString()).c_str());
  // A member of another type reads as absent.
  if (!v.is_string()) return std::nullopt;
  return json::text(v);
}

bool Preferences::setString(const QString& key, const QString& value) {
  Json values = readAll(path_);
  values[kKeyPrefix + key.toStdString()] = value.toStdString();
  return writeAll(path_, values);
}

bool Preferences::remove(const QString& key) {
  Json values = readAll(path_);
  // Removing an absent key counts as success and leaves the file untouched.
  if (values.erase(kKeyPrefix + key.toStdString()) == 0) return true;
  return writeAll(path_, values);
}
