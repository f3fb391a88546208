#include "core/release.h"

#include <QThread>
#include <QThreadPool>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace release {
namespace {

constexpr unsigned long kSettleMs = 100;

// One thread, so that lists are freed in the order they were left and trims do not overlap.
QThreadPool& freeing() {
  static QThreadPool* const pool = [] {
    auto* made = new QThreadPool;  // left to the end: a list may be handed over while the app exits
    made->setMaxThreadCount(1);
    return made;
  }();
  return *pool;
}

void giveBack() {
#if defined(__GLIBC__)
  // glibc keeps freed chunks of a large list in its arenas; trimming returns the whole pages.
  malloc_trim(0);
#endif
}

}  // namespace

void later(std::shared_ptr<const void> list, std::size_t entries) {
  if (!list || entries < kLargeList || list.use_count() > 1) return;
  freeing().start([list = std::move(list)]() mutable {
    // Freeing takes the allocator's locks that the UI thread needs to paint the new rows: let a
    // few frames go first.
    QThread::msleep(kSettleMs);
    list.reset();
    giveBack();
  });
}

void waitForFreed() { freeing().waitForDone(); }

}  // namespace release
