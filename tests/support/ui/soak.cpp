#include "support/ui/soak.h"

#include "core/async.h"
#include "services/api_exception.h"
#include "support/test_env.h"
#include "support/ui/widgets.h"
#include "ui/buttons.h"
#include "ui/spinner.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QVBoxLayout>

namespace testenv {

namespace {

using tenvalo::server::Fault;
using tenvalo::server::Mutation;

// Failures that reached startDetached while a soak runs, instead of ending the test.
QStringList detachedFailures;

// Rethrowing is how the type behind the pointer is found, so failure must not be null.
// ApiException is caught first so that its own message is the one reported.
QString describe(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException& e) {
    return QStringLiteral("ApiException: ") + e.message;
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return QStringLiteral("an unknown error");
}

// An empty message leaves the text that Fault starts with.
Fault answered(Fault::Answer answer, int status = 500, const QString& message = {}) {
  Fault fault;
  fault.answer = answer;
  fault.status = status;
  if (!message.isEmpty()) fault.message = message;
  return fault;
}

Fault mutatedBy(Mutation mutation) {
  Fault fault;
  fault.mutation = mutation;
  return fault;
}

}  // namespace

QList<FaultMode> faultModes(int timeoutMs) {
  Fault slow;
  // With a time-out of 1000 ms the reply comes after 1500 ms, so the client gives up first.
  slow.delayMs = timeoutMs + 500;
  return {
      {QStringLiteral("none"), std::nullopt},
      {QStringLiteral("delay"), slow},
      {QStringLiteral("cut"), answered(Fault::Answer::cut)},
      {QStringLiteral("reset"), answered(Fault::Answer::reset)},
      {QStringLiteral("refused"), std::nullopt, true},
      {QStringLiteral("not_json"), answered(Fault::Answer::notJson)},
      {QStringLiteral("failure"), answered(Fault::Answer::refusal, 200, QStringLiteral("İşlem yapılamadı."))},
      {QStringLiteral("401"),
       answered(Fault::Answer::refusal, 401, QStringLiteral("Oturumunuz geçersiz veya süresi dolmuş."))},
      {QStringLiteral("lists_to_objects"), mutatedBy(Mutation::listsToObjects)},
      {QStringLiteral("objects_to_lists"), mutatedBy(Mutation::objectsToLists)},
      {QStringLiteral("numbers_to_texts"), mutatedBy(Mutation::numbersToTexts)},
      {QStringLiteral("texts_to_numbers"), mutatedBy(Mutation::textsToNumbers)},
      {QStringLiteral("all_null"), mutatedBy(Mutation::allNull)},
      {QStringLiteral("keys_removed"), mutatedBy(Mutation::keysRemoved)},
  };
}

FaultSoak::FaultSoak(StandInServer& server, AuthService& auth, int timeoutMs, int settleLimitMs)
    : server_(server), auth_(auth), timeoutMs_(timeoutMs), settleLimitMs_(settleLimitMs) {
  // The handler captures nothing of this object and turns the exception into text at once.
  setDetachedFailureHandler([](std::exception_ptr failure) {
    detachedFailures << QStringLiteral("a failure reached startDetached unhandled (%1)").arg(describe(failure));
  });
  auto* layout = new QVBoxLayout(&host_);
  layout->setContentsMargins(0, 0, 0, 0);
  // The host has to be on screen: a child counts as visible only while its window is shown, and
  // the checks for dialogs and progress go by visibility.
  showAt(&host_);
}

FaultSoak::~FaultSoak() {
  // The fault is lifted and listening resumed first, so the calls still to be settled meet a
  // server that answers.
  setFault({});
  settle();
  failOnSwallowedErrors();
}

QString FaultSoak::soakView(const FaultMode& mode, const ViewBuilder& build) {
  failures_.clear();
  setFault(mode);
  // Left before the event loop ran once: its calls are still under way.
  QPointer<QWidget> early = show(build);
  delete early.data();
  QPointer<QWidget> view = show(build);
  // The count of running calls is not kept per view, so those of the view just deleted have to end
  // as well.
  awaitSettled(view, true, QStringLiteral("opened"));
  leave(view);
  awaitCallsEnded(QStringLiteral("left"));
  return outcome();
}

QString FaultSoak::soakDialog(const FaultMode& mode, const ViewBuilder& build, const DialogOpener& open) {
  failures_.clear();
  // The page needs its normal data before its dialog can be opened, so the fault comes only after
  // it has settled.
  setFault({});
  QPointer<QWidget> view = show(build);
  awaitSettled(view, true, QStringLiteral("the page without a fault"));
  if (!failures_.isEmpty() || !view) return outcome();
  setFault(mode);
  // The closing pass goes first because the leaving pass destroys the page that both need.
  for (const bool leavePage : {false, true}) {
    open(view);
    QPointer<QWidget> dialog = shownDialog(view);
    if (!dialog) {
      failures_ << QStringLiteral("no dialog opened");
      break;
    }
    if (leavePage) {
      delete view.data();  // the page goes with its dialog while the dialog's calls are under way
      awaitCallsEnded(QStringLiteral("page left with its dialog"));
    } else {
      // Only the dialog's progress indicators decide here; the calls are checked once it is
      // closed.
      awaitSettled(dialog, false, QStringLiteral("dialog opened"));
      if (auto* d = qobject_cast<QDialog*>(dialog.data())) d->reject();
      awaitCallsEnded(QStringLiteral("dialog closed"));
    }
  }
  // Already null after the leaving pass, where this does nothing; it removes the page when the
  // loop broke off early.
  delete view.data();
  return outcome();
}

QWidget* FaultSoak::show(const ViewBuilder& build) {
  QWidget* view = build();
  // The layout makes host_ the view's parent and so its owner. Callers keep a QPointer, since the
  // view may be deleted under them.
  host_.layout()->addWidget(view);
  view->show();
  return view;
}

// As the shell switches pages: hidden at once, deleted once the event loop comes back.
void FaultSoak::leave(QPointer<QWidget>& view) {
  if (!view) {
    failures_ << QStringLiteral("the view went away by itself");
    return;
  }
  view->hide();
  view->deleteLater();
  if (!QTest::qWaitFor([&] { return view.isNull(); }, waitLimitMs))
    failures_ << QStringLiteral("the view was not deleted");
}

bool FaultSoak::settled(QWidget* view, bool countCalls) const {
  // A page that opened a dialog by itself waits on the user, not on a call.
  const bool waitsOnUser = [&] {
    for (const QDialog* d : view->findChildren<QDialog*>())
      if (d->isVisible()) return true;
    return false;
  }();
  // A visible dialog excuses running calls, but nothing excuses a visible progress indicator.
  return (!countCalls || runningDetached() == 0 || waitsOnUser) && !progressShown(view);
}

// The limit is the sum of both times: 1000 ms and 30000 ms give 31000 ms. A view deleted during
// the wait ends it with no failure noted here; in soakView, leave() then reports it.
void FaultSoak::awaitSettled(QWidget* view, bool countCalls, const QString& what) {
  const QPointer<QWidget> alive(view);
  const int limitMs = timeoutMs_ + settleLimitMs_;
  if (QTest::qWaitFor([&] { return !alive || settled(alive, countCalls); }, limitMs) && alive) return;
  if (!alive) return;
  QStringList left;
  if (countCalls && runningDetached() > 0) left << QStringLiteral("%1 calls still running").arg(runningDetached());
  if (progressShown(alive)) left << QStringLiteral("a progress indicator still running");
  failures_ << QStringLiteral("%1: not settled after %2 ms: %3").arg(what).arg(limitMs).arg(left.join(QStringLiteral(", ")));
}

void FaultSoak::awaitCallsEnded(const QString& what) {
  const int limitMs = timeoutMs_ + settleLimitMs_;
  if (!QTest::qWaitFor([] { return runningDetached() == 0; }, limitMs))
    failures_ << QStringLiteral("%1: %2 calls still running after %3 ms").arg(what).arg(runningDetached()).arg(limitMs);
}

// With several visible dialogs the last one found is returned; null when none appears within
// waitLimitMs.
QWidget* FaultSoak::shownDialog(QWidget* page) const {
  QDialog* found = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        if (!page) return true;
        for (QDialog* d : page->findChildren<QDialog*>())
          if (d->isVisible()) found = d;
        return found != nullptr;
      },
      waitLimitMs);
  return found;
}

// Old faults are cleared first so that modes do not add up; an empty mode therefore restores
// normal service. resumeListening() is also called when nothing had stopped the server, and must
// report success then too.
void FaultSoak::setFault(const FaultMode& mode) {
  auto& hooks = server_.server().testHooks();
  hooks.clearFaults();
  if (mode.fault) hooks.setFault(QStringLiteral("*"), *mode.fault);
  const bool delayed = mode.fault && mode.fault->delayMs > 0;
  auth_.client().setTimeoutMs(delayed ? timeoutMs_ : ApiClient::kDefaultTimeoutMs);
  if (mode.notListening)
    server_.server().stopListening();
  else if (!server_.server().resumeListening())
    qFatal("the stand-in cannot listen again on its port");
}

// The shared list is emptied so the next run does not report these again; a detached failure that
// arrives later counts towards that next run.
QString FaultSoak::outcome() {
  setFault({});
  failures_ << detachedFailures;
  detachedFailures.clear();
  return failures_.join(QStringLiteral("; "));
}

}  // namespace testenv
