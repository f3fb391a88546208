#include "core/async.h"

namespace {
DetachedFailureHandler& handler() {
  static DetachedFailureHandler instance;
  return instance;
}

int running = 0;  // views and their coroutines live on the UI thread only
}  // namespace

int runningDetached() { return running; }

detail::DetachedRun::DetachedRun() { ++running; }
detail::DetachedRun::~DetachedRun() { --running; }

void setDetachedFailureHandler(DetachedFailureHandler h) { handler() = std::move(h); }

void reportDetachedFailure(std::exception_ptr failure) {
  if (handler()) handler()(std::move(failure));
}
