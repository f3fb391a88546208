/*
 * Checks on which thread release::later destroys what a shared pointer holds: another thread for
 * the last reference to a list of kLargeList entries, the calling thread for a shorter one, and
 * not at all while a second owner remains. The destructor of Tracked records the thread, and the
 * test reads it after waitForFreed.
 */
#include "core/release.h"

#include "support/runner/test_main.h"

#include <QThread>

#include <atomic>
#include <memory>

namespace {

// Stands for a list: records on which thread it was destroyed.
struct Tracked {
  explicit Tracked(std::atomic<QThread*>* on) : destroyedOn(on) {}
  std::atomic<QThread*>* destroyedOn;
  ~Tracked() { destroyedOn->store(QThread::currentThread()); }
};

}  // namespace

class ReleaseTest : public QObject {
  Q_OBJECT

 private slots:
  void freesWhereItShould_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("heldElsewhere");
    QTest::addColumn<QString>("expected");  // "worker", "here" or "alive"
    QTest::newRow("a long list, its last reference") << int(release::kLargeList) << false << "worker";
    QTest::newRow("a long list still shown elsewhere") << int(release::kLargeList) << true << "alive";
    QTest::newRow("a short list") << int(release::kLargeList) - 1 << false << "here";
    QTest::newRow("an empty list") << 0 << false << "here";
  }
  void freesWhereItShould() {
    QFETCH(int, entries);
    QFETCH(bool, heldElsewhere);
    QFETCH(QString, expected);
    std::atomic<QThread*> destroyedOn{nullptr};
    auto list = std::make_shared<const Tracked>(&destroyedOn);
    std::shared_ptr<const Tracked> other = heldElsewhere ? list : nullptr;
    // The length is passed beside the pointer, so one Tracked can stand for a list of whatever
    // size the row names.
    release::later(std::move(list), size_t(entries));
    // Without this wait the checks could run before the worker's destructor, which writes to
    // destroyedOn, a local of this test.
    release::waitForFreed();
    if (expected == QLatin1String("alive")) {
      QCOMPARE(destroyedOn.load(), nullptr);
      other.reset();
      QCOMPARE(destroyedOn.load(), QThread::currentThread());
    } else if (expected == QLatin1String("here")) {
      QCOMPARE(destroyedOn.load(), QThread::currentThread());
    } else {
      QVERIFY(destroyedOn.load() != nullptr);
      QVERIFY(destroyedOn.load() != QThread::currentThread());
    }
  }

  void nothingToReleaseIsHarmless() {
    release::later(nullptr, release::kLargeList);
    release::waitForFreed();
  }
};

TENVALO_TEST_GUILESS_MAIN(ReleaseTest)
#include "release.moc"
