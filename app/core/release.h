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

// Returns what has been freed so far to the system, soon and on the freeing thread: after a page
// is left, whose many small blocks are scattered through the allocator's heap.
void giveBackSoon();

// Keeps the allocator's own limits on what it holds back: by default glibc raises them after a large
// block is freed (to twice a window's backing store), and a thread's heap then keeps megabytes of
// freed memory that no trim reaches. Called once at start.
void holdLittleFreedMemory();

// Blocks until every list handed over so far is freed (tests and benchmarks measure after it).
void waitForFreed();

}  // namespace release
