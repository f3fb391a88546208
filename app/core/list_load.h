// Loads that may overlap. Each load takes a number; only the newest may change what a page shows,
// so the reply of a superseded load is dropped and the loading flag follows the newest load.
#pragma once

#include <QString>

#include <memory>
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

// Whether a page opens loading, or waits until it is asked (a report before its first run).
enum class LoadStart { loading, asked };

// What a new load does to the error that shows: cleared as it begins, or kept until its outcome
// (a page whose error line stays up while it loads again).
enum class OnReload { clearError, keepError };

// One list's load: the records of the newest load that ended, the loading flag, the error and
// whether the empty result was closed. Records is what a finished load holds (a JSON list, rows
// read from it, a parsed day).
//
// The records are lent to a table as a shared list: a load that ends makes a new list and never
// changes one it lent, so a table reads its old rows until it is handed the new ones.
template <typename Records>
class ListLoad {
 public:
  explicit ListLoad(Records empty = Records{}, OnFailure onFailure = OnFailure::keepRecords,
                    LoadStart start = LoadStart::loading, OnReload onReload = OnReload::clearError)
      : empty_(std::make_shared<const Records>(std::move(empty))),
        records_(empty_),
        onFailure_(onFailure),
        onReload_(onReload),
        loading_(start == LoadStart::loading),
        begun_(start == LoadStart::loading) {}

  const Records& records() const { return *records_; }
  // The records as a table holds them.
  const std::shared_ptr<const Records>& lent() const { return records_; }
  bool loading() const { return loading_; }
  const std::optional<QString>& error() const { return error_; }
  // False while a page that waits to be asked has not begun a load.
  bool begun() const { return begun_; }

  // The empty result's close icon: nothing shows until the next load begins.
  bool emptyClosed() const { return emptyClosed_; }
  void closeEmpty() { emptyClosed_ = true; }
  // For records that can be empty (a list).
  ResultState result() const { return resultState(loading_, error_.has_value(), !records_->empty(), emptyClosed_); }

  // The filter lists a page fetches before anything is asked (a report's metadata): they show as
  // loading until they have answered or a load has begun.
  void beginFilterLists() { filterLists_ = true; }
  // False when a load began meanwhile: its reply brought newer lists, and these are not taken.
  bool endFilterLists() {
    filterLists_ = false;
    return !begun_;
  }
  bool filterListsOut() const { return filterLists_; }
  // The progress shows for them only until a load begins.
  bool filterListsLoading() const { return filterLists_ && !begun_; }

  // A new load starts: the loading flag is set, the error cleared (unless kept until the outcome)
  // and the empty result shown again. Returns its number.
  int begin() {
    loading_ = true;
    begun_ = true;
    emptyClosed_ = false;
    if (onReload_ == OnReload::clearError) error_.reset();
    return generation_.next();
  }
  bool isNewest(int load) const { return generation_.isNewest(load); }

  // The load ended with its records; false, and nothing changes, when a newer load has started.
  bool finish(int load, Records records) {
    if (!isNewest(load)) return false;
    records_ = std::make_shared<const Records>(std::move(records));
    loading_ = false;
    error_.reset();
    return true;
  }
  // The load failed: the message shows instead of the records.
  bool fail(int load, QString message) { return fail(load, std::move(message), onFailure_); }
  // As above, for a load whose failure keeps or empties the records by what they are (a day's
  // list stays behind its own day's failure, not behind another day's).
  bool fail(int load, QString message, OnFailure onFailure) {
    if (!isNewest(load)) return false;
    if (onFailure == OnFailure::emptyRecords) records_ = empty_;
    loading_ = false;
    error_ = std::move(message);
    return true;
  }
  // The failure of something else the page did (a write), shown where a load's failure shows
  // until a load clears it.
  void showFailure(QString message) { error_ = std::move(message); }

 private:
  std::shared_ptr<const Records> empty_;
  std::shared_ptr<const Records> records_;
  OnFailure onFailure_;
  OnReload onReload_;
  bool loading_;
  bool begun_;
  bool emptyClosed_ = false;
  bool filterLists_ = false;
  std::optional<QString> error_;
  Generation generation_;
};
