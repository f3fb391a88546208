// Reading what the stand-in engine logged, and setting up its environment, for the host tests.
#pragma once

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "stand_in_protocol.h"

namespace stand_in {

class Log {
 public:
  static Log Read(const std::wstring& path) {
    Log log;
    std::ifstream file(path.c_str(), std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
      const size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      log.entries_.emplace_back(line.substr(0, equals), Unescape(line.substr(equals + 1)));
    }
    return log;
  }

  std::vector<std::string> Values(const std::string& key) const {
    std::vector<std::string> values;
    for (const auto& [k, v] : entries_)
      if (k == key) values.push_back(v);
    return values;
  }
  bool Has(const std::string& key) const { return Index(key) >= 0; }
  bool Has(const std::string& key, const std::string& value) const {
    return std::find(entries_.begin(), entries_.end(), std::make_pair(key, value)) != entries_.end();
  }
  // The first value, or "(missing)".
  std::string Value(const std::string& key) const {
    const int i = Index(key);
    return i < 0 ? "(missing)" : entries_[i].second;
  }
  // Position of the first entry with the key, -1 when there is none.
  int Index(const std::string& key) const {
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].first == key) return static_cast<int>(i);
    return -1;
  }
  std::vector<int> Indexes(const std::string& key) const {
    std::vector<int> found;
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].first == key) found.push_back(static_cast<int>(i));
    return found;
  }
  std::string Text() const {
    std::string text;
    for (const auto& [k, v] : entries_) text += "    " + k + "=" + v + "\n";
    return text;
  }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

// A fresh log file for one test, named in the environment (children inherit it); the stand-in's
// other switches are cleared.
class Session {
 public:
  Session() {
    wchar_t folder[MAX_PATH], file[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"tvl", 0, file);
    path_ = file;
    SetEnvironmentVariableW(kLogVariable, path_.c_str());
    for (const wchar_t* name : {kFailVariable, kNoFrameVariable, kCloseVariable, kHandleVariable})
      SetEnvironmentVariableW(name, nullptr);
  }
  ~Session() {
    SetEnvironmentVariableW(kLogVariable, nullptr);
    DeleteFileW(path_.c_str());
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void Set(const wchar_t* name, const std::wstring& value) { SetEnvironmentVariableW(name, value.c_str()); }
  Log Read() const { return Log::Read(path_); }

 private:
  std::wstring path_;
};

}  // namespace stand_in
