// The first set-up card's decisions: which steps the server counts as done, when the finish may be
// sent, and what its loads leave on the card.
#pragma once

#include "core/json.h"
#include "core/list_load.h"
#include "core/shell/panel_page.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// One step of the set-up: its key in "checks", its text and the page that does it.
struct SetupStep {
  const char* key;
  QString text;
  PanelPage page;
};
const QList<SetupStep>& setupSteps();

namespace SetupTexts {
inline const QString loadFailed = QStringLiteral("Kurulum durumu yüklenemedi.");
}

class SetupChecklistState {
 public:
  // The reply of the newest load that answered. Every failure of a load reads as
  // SetupTexts::loadFailed; its error, or the finish's, stays up while the card loads again, until
  // that load's outcome.
  ListLoad<std::optional<Json>>& load() { return load_; }
  // Every reply is taken as it came.
  static std::optional<std::optional<Json>> read(Json reply) {
    return std::optional<std::optional<Json>>(std::in_place, std::move(reply));
  }

  void setBusy(bool busy) { busy_ = busy; }
  void setError(const QString& error) { load_.showFailure(error); }

  // "completed" is the literal true: the card takes no space.
  bool completed() const;
  // The step's member of "checks" is the literal true (1 or "true" do not count).
  bool stepDone(const char* key) const;
  // Not busy, and "checks" holds exactly three members, every one the literal true.
  bool canComplete() const;

  const std::optional<Json>& onboarding() const { return load_.records(); }
  const std::optional<QString>& error() const { return load_.error(); }
  bool busy() const { return busy_; }

 private:
  const Json& checks() const;

  ListLoad<std::optional<Json>> load_{std::nullopt, OnFailure::keepRecords, LoadStart::loading, OnReload::keepError};
  bool busy_ = false;
};
