// The persistent key-value store of the user's session: one JSON file, written atomically.
#pragma once

#include <QString>

#include <optional>

class Preferences {
 public:
  // The default file: the app data folder "Quillon/Tenvalo", "preferences.json".
  static QString defaultPath();
  explicit Preferences(QString path = defaultPath());

  std::optional<QString> getString(const QString& key) const;
  bool setString(const QString& key, const QString& value);
  bool remove(const QString& key);
  const QString& path() const { return path_; }

 private:
  QString path_;
};
