#include "core/async.h"

#include "support/runner/test_main.h"

#include <QTimer>

#include <QCoro/QCoroTimer>

#include <memory>
#include <optional>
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


template <typename T>
QCoro::Task<T> after(int ms, T value) {
  co_await valueAfter(ms, 0);
  co_return value;
}

QString shown(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
QString shown(int value) { return QString::number(value); }
QString shown(const std::optional<QString>& value) { return value.value_or(QStringLiteral("none")); }
QString shown(const QString& value) { return value; }

// Stands for a page with a form of its own (a child) whose await the form guards itself. The page
// keeps a flag from before its await until after it.
class Page : public QObject {
 public:
  QObject* form = new QObject(this);
  bool saving = false;
  QString got;

  template <typename T>
  QCoro::Task<void> save(T value) {
    saving = true;
    const T result = co_await guarded(this, guarded(form, after(20, value)));
    got = shown(result);
    saving = false;
  }
  QCoro::Task<void> formWaits() { co_await guarded(form, after(20, 0)); }
  QCoro::Task<void> saveWithoutResult() {
    saving = true;
    co_await guarded(this, formWaits());
    got = QStringLiteral("ended");
    saving = false;
  }
};

// Whose object a coroutine's guard reported gone, if any.
QCoro::Task<void> recordGone(QCoro::Task<void> task, const QObject** gone, bool* ended) {
  try {
    co_await std::move(task);
  } catch (const ObjectGone& g) {
    *gone = g.object;
  }
  *ended = true;
}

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

  // A guard names whose object went. When only the page's form went, the page's own await gives
  // "nothing happened" for a result that has such a value, and the page clears its flag; a result
  // without one ends the page's coroutine, reported as the form's, not the page's.
  void aGoneChildLeavesThePageGoingOn_data() {
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("gone");  // "form", "page" or "" (nothing went)
    QTest::addColumn<QString>("got");
    QTest::addColumn<bool>("savingAfter");
    QTest::addColumn<QString>("reported");  // whose object the page's coroutine reported gone
    QTest::newRow("yes or no, form went") << "bool" << "form" << "false" << false << "";
    QTest::newRow("dialog result, form went") << "int" << "form" << "0" << false << "";
    QTest::newRow("choice, form went") << "optional" << "form" << "none" << false << "";
    QTest::newRow("no result, form went") << "void" << "form" << "ended" << false << "";
    QTest::newRow("text, form went") << "text" << "form" << "" << true << "form";
    QTest::newRow("yes or no, page went") << "bool" << "page" << "" << true << "page";
    QTest::newRow("no result, page went") << "void" << "page" << "" << true << "page";
    QTest::newRow("yes or no, nothing went") << "bool" << "" << "true" << false << "";
    QTest::newRow("choice, nothing went") << "optional" << "" << "Seçilen" << false << "";
  }
  void aGoneChildLeavesThePageGoingOn() {
    QFETCH(QString, result);
    QFETCH(QString, gone);
    QFETCH(QString, got);
    QFETCH(bool, savingAfter);
    QFETCH(QString, reported);
    auto* page = new Page;
    const QObject* const pageAddress = page;
    const QObject* const formAddress = page->form;
    QCoro::Task<void> run = result == "bool"       ? page->save(true)
                            : result == "int"      ? page->save(7)
                            : result == "optional" ? page->save(std::optional<QString>(QStringLiteral("Seçilen")))
                            : result == "text"     ? page->save(QStringLiteral("Ad"))
                                                   : page->saveWithoutResult();
    const QObject* reportedGone = nullptr;
    bool ended = false;
    startDetached(recordGone(std::move(run), &reportedGone, &ended));
    QVERIFY(page->saving);
    if (gone == "form") delete page->form;
    if (gone == "page") delete page;
    QTRY_VERIFY(ended);
    QCOMPARE(reportedGone, reported == "form" ? formAddress : reported == "page" ? pageAddress : nullptr);
    if (gone != "page") {
      QCOMPARE(page->saving, savingAfter);
      QCOMPARE(page->got, got);
      delete page;
    }
    QCOMPARE(failures, 0);
  }

 private:
  int failures = 0;
};

TENVALO_TEST_GUILESS_MAIN(AsyncTest)
#include "async.moc"
