#include "core/async.h"

namespace {
DetachedFailureHandler& handler() {
  static DetachedFailureHandler instance;
  return instance;
}
}  // namespace

void setDetachedFailureHandler(DetachedFailureHandler h) { handler() = std::move(h); }

void reportDetachedFailure(std::exception_ptr failure) {
  if (handler()) handler()(std::move(failure));
}
