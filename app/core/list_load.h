// Loads that may overlap. Each load takes a number; only the newest may change what a page shows,
// so the reply of a superseded load is dropped and the loading flag follows the newest load.
#pragma once

#include <QString>

#include <optional>
#include <utility>

// What a page shows where its records go, decided in this order: the progress indicator while
// loading, else the failure, else the records, else the empty result until it is closed, then nothing.
enum class ResultState { progress, error, content, empty, nothing };

constexpr ResultState resultState(bool loading, bool failed, bool hasRecords, bool emptyClosed = false) {
  if (loading) return ResultState::progress;
  if (failed) return ResultState::error;
  if (hasRecords) return ResultState::content;
  return emptyClosed ? ResultState::nothing : ResultState::empty;
}

// The numbering alone, for pages whose loads fill more than one list.
class Generation {
 public:
  // A new load starts: its number, which makes every earlier one superseded.
  int next() { return ++newest_; }
  bool isNewest(int load) const { return load == newest_; }

 private:
  int newest_ = 0;
};

// What a failed load does to the records of the last one that ended: kept behind the error, or
// replaced by the empty list.
enum class OnFailure { keepRecords, emptyRecords };

// One list's load: the records of the newest load that ended, the loading flag and the error.
// Records is what a finished load holds (a JSON list, a shared list, a parsed day).
template <typename Records>
class ListLoad {
 public:
  explicit ListLoad(Records empty = Records{}, OnFailure onFailure = OnFailure::keepRecords)
      : empty_(empty), records_(std::move(empty)), onFailure_(onFailure) {}

  const Records& records() const { return records_; }
  bool loading() const { return loading_; }
  const std::optional<QString>& error() const { return error_; }

  // A new load starts: the loading flag is set and the error cleared. Returns its number.
  int begin() {
    loading_ = true;
    error_.reset();
    return generation_.next();
  }
  bool isNewest(int load) const { return generation_.isNewest(load); }

  // The load ended with its records; false, and nothing changes, when a newer load has started.
  bool finish(int load, Records records) {
    if (!isNewest(load)) return false;
    records_ = std::move(records);
    loading_ = false;
    error_.reset();
    return true;
  }
  // The load failed: the message shows instead of the records.
  bool fail(int load, QString message) {
    if (!isNewest(load)) return false;
    if (onFailure_ == OnFailure::emptyRecords) records_ = empty_;
    loading_ = false;
    error_ = std::move(message);
    return true;
  }

 private:
  Records empty_;
  Records records_;
  OnFailure onFailure_;
  bool loading_ = true;
  std::optional<QString> error_;
  Generation generation_;
};
