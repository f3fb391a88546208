// Opening views under the stand-in's fault modes: a view must settle (content, an error text, an
// empty state or a snack bar) within the client's time-out and the suite's wait limit, leave no
// progress indicator running, survive being switched away from while a reply is pending, and let no
// failure reach startDetached.
#pragma once

#include "services/auth_service.h"
#include "support/stand_in_server.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace testenv {

// One way the stand-in breaks every route (none: the routes answer as they are).
struct FaultMode {
  QString name;
  std::optional<tenvalo::server::Fault> fault;
  bool notListening = false;  // the stand-in stops listening: every connection is refused
};
// No fault, then every fault mode of the stand-in's test mode; the delay outlasts timeoutMs, the
// client's time-out in that mode alone.
QList<FaultMode> faultModes(int timeoutMs);

// A new view of the page under test.
using ViewBuilder = std::function<QWidget*()>;
// Presses what opens a dialog on a settled view of the page.
using DialogOpener = std::function<void(QWidget* page)>;

class FaultSoak {
 public:
  // The stand-in the session signed in to, the session, and its client's time-out under the delay:
  // the other modes keep the app's time-out, so a loaded machine cannot make a call time out there.
  // A view settles within that time-out and settleLimitMs; a shorter limit than the suite's only
  // suits a view that is meant to be caught.
  FaultSoak(StandInServer& server, AuthService& auth, int timeoutMs, int settleLimitMs = waitLimitMs);
  ~FaultSoak();
  FaultSoak(const FaultSoak&) = delete;
  FaultSoak& operator=(const FaultSoak&) = delete;

  // Opens a view under the mode and leaves it once while its replies are pending and once after
  // it settled. Empty when it came through; otherwise what went wrong, one line a fault.
  QString soakView(const FaultMode& mode, const ViewBuilder& build);
  // Opens the page without a fault, then its dialog under the mode: once closed after it settled,
  // once left with the page while its calls are under way.
  QString soakDialog(const FaultMode& mode, const ViewBuilder& build, const DialogOpener& open);

 private:
  QWidget* show(const ViewBuilder& build);
  void leave(QPointer<QWidget>& view);
  bool settled(QWidget* view, bool countCalls) const;
  // Waits until view settles; records what is left when it does not.
  void awaitSettled(QWidget* view, bool countCalls, const QString& what);
  void awaitCallsEnded(const QString& what);
  QWidget* shownDialog(QWidget* page) const;
  void setFault(const FaultMode& mode);
  QString outcome();

  StandInServer& server_;
  AuthService& auth_;
  int timeoutMs_;
  int settleLimitMs_;
  QWidget host_;
  QStringList failures_;
};

}  // namespace testenv
