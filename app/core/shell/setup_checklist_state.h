// The first set-up card's decisions: which steps the server counts as done, when the finish may be
// sent, and which load's reply is shown.
#pragma once

#include "core/json.h"
#include "core/list_load.h"
#include "core/shell/panel_page.h"

#include <QList>
#include <QString>

#include <optional>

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
  // A load starts; its number. Only the newest load's answer is shown.
  int beginLoad() { return loads_.next(); }
  void applyLoad(int load, const Json& reply);
  void applyLoadFailure(int load);

  void setBusy(bool busy) { busy_ = busy; }
  void setError(const QString& error) { error_ = error; }

  // "completed" is the literal true: the card takes no space.
  bool completed() const;
  // The step's member of "checks" is the literal true (1 or "true" do not count).
  bool stepDone(const char* key) const;
  // Not busy, and "checks" holds exactly three members, every one the literal true.
  bool canComplete() const;

  const std::optional<Json>& onboarding() const { return onboarding_; }
  const std::optional<QString>& error() const { return error_; }
  bool busy() const { return busy_; }

 private:
  const Json& checks() const;

  std::optional<Json> onboarding_;
  std::optional<QString> error_;
  bool busy_ = false;
  Generation loads_;
};
