// A long list replaced or left is freed off the UI thread, after the new rows are shown, and the
// memory it held goes back to the system instead of staying with the allocator.
#pragma once

#include <cstddef>
#include <memory>

namespace release {

// Below this many entries freeing in place costs less than handing the list over.
constexpr std::size_t kLargeList = 1000;

// Takes one reference to a list of `entries` records. When it is the last one and the list is
// large, the list is destroyed on a worker thread and the freed memory is returned; otherwise the
// reference is simply dropped here. Only for records that hold no QObject and that nothing else
// changes: Qt's value types (QString, QByteArray) count their sharing atomically.
void later(std::shared_ptr<const void> list, std::size_t entries);

// Blocks until every list handed over so far is freed (tests and benchmarks measure after it).
void waitForFreed();

}  // namespace release
