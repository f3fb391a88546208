// A server call's outcome as a view shows it, so that views handle failures one way.
#pragma once

#include "core/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

struct CallOutcome {
  Json reply;                      // the decoded reply, when the call succeeded
  std::optional<QString> failure;  // what a failure shows
  explicit operator bool() const { return !failure; }
};

// Awaits the call. An ApiException gives its message; any other failure "Sunucu yanıtı okunamadı",
// so a view never stays on its progress indicator.
QCoro::Task<CallOutcome> outcomeOf(QCoro::Task<Json> call);
