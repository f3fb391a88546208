#include "core/release.h"

#include <QThread>
#include <QThreadPool>

#include <atomic>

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

void giveBackSoon() {
#if defined(__GLIBC__)
  // One trim waiting is enough: it returns whatever has been freed by the time it runs.
  static std::atomic<bool> queued{false};
  if (queued.exchange(true)) return;
  freeing().start([] {
    QThread::msleep(kSettleMs);
    queued = false;
    giveBack();
  });
#endif
}

void holdLittleFreedMemory() {
#if defined(__GLIBC__)
  // Fixing one limit stops glibc adjusting both; these are its initial values. Blocks from 128 KB
  // up come straight from the system and go back to it when freed.
  constexpr int kTrimThreshold = 128 * 1024;
  constexpr int kMmapThreshold = 128 * 1024;
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
#endif
}

void waitForFreed() { freeing().waitForDone(); }

}  // namespace release
