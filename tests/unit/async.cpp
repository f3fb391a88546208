#include "core/async.h"

#include "support/runner/test_main.h"

#include <QTimer>

#include <QCoro/QCoroTimer>

#include <memory>
#include <stdexcept>

namespace {

int callsEnded = 0;

QCoro::Task<int> valueAfter(int ms, int value) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(ms);
  co_await timer;
  ++callsEnded;
  co_return value;
}

QCoro::Task<int> failureAfter(int ms) {
  co_await valueAfter(ms, 0);
  throw std::runtime_error("late failure");
}

// Stands for a view: records what its coroutine did after the await.
class Owner : public QObject {
 public:
  int touched = 0;
  int handled = 0;

  QCoro::Task<void> load(QCoro::Task<int> call) {
    try {
      touched += co_await guarded(this, std::move(call));
    } catch (const std::exception&) {
      ++handled;
    }
  }
};

}  // namespace

class AsyncTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    failures = 0;
    setDetachedFailureHandler([this](std::exception_ptr) { ++failures; });
  }

  void resumesWhileTheOwnerLives_data() {
    QTest::addColumn<bool>("fails");
    QTest::newRow("value") << false;
    QTest::newRow("failure") << true;
  }
  void resumesWhileTheOwnerLives() {
    QFETCH(bool, fails);
    Owner owner;
    startDetached(owner.load(fails ? failureAfter(5) : valueAfter(5, 7)));
    QTRY_VERIFY(owner.touched + owner.handled > 0);
    QCOMPARE(owner.touched, fails ? 0 : 7);
    QCOMPARE(owner.handled, fails ? 1 : 0);
    QCOMPARE(failures, 0);
  }

  // The owner goes while its call runs: neither the value nor the failure reaches it, and nothing
  // counts as an unhandled failure. Under the sanitizer build this also shows no use after free.
  void endsQuietlyWhenTheOwnerIsGone_data() { resumesWhileTheOwnerLives_data(); }
  void endsQuietlyWhenTheOwnerIsGone() {
    QFETCH(bool, fails);
    auto owner = std::make_unique<Owner>();
    const int before = callsEnded;
    startDetached(owner->load(fails ? failureAfter(5) : valueAfter(5, 7)));
    owner.reset();
    QTRY_COMPARE(callsEnded, before + 1);
    QCoreApplication::processEvents();
    QCOMPARE(failures, 0);
  }

  // Counted from start to end, however they end: a value, a failure, an owner that went.
  void detachedCoroutinesAreCountedWhileTheyRun() {
    const int before = runningDetached();
    auto gone = std::make_unique<Owner>();
    Owner stays;
    startDetached(stays.load(valueAfter(5, 1)));
    startDetached(stays.load(failureAfter(10)));
    startDetached(gone->load(valueAfter(5, 1)));
    QCOMPARE(runningDetached(), before + 3);
    gone.reset();
    QTRY_COMPARE(runningDetached(), before);
    QCOMPARE(stays.touched + stays.handled, 2);
  }

  void anUnhandledFailureReachesTheHandler() {
    startDetached([]() -> QCoro::Task<void> {
      co_await valueAfter(1, 0);
      throw std::runtime_error("not handled");
    }());
    QTRY_COMPARE(failures, 1);
  }

 private:
  int failures = 0;
};

TENVALO_TEST_GUILESS_MAIN(AsyncTest)
#include "async.moc"
