// What the compiler does with the temporaries of a co_await operand, the ground of the rule in
// core/async.h: GCC 12 destroys a temporary made by a conditional, a braced aggregate or a lambda's
// captures inside the operand once too often, and keeps the temporaries of plain call results
// right. The risky forms are written here on purpose (the operand scan leaves this file out); the
// probe holds no memory of its own, so a second destruction is counted, never freed twice. When a
// compiler change alters any row, the rule and the scan that enforces it need a look.
#include "support/await.h"
#include "support/runner/test_main.h"

#include <QSet>
#include <QTimer>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <utility>

namespace {

// Counts its lives by address: a destruction of an address that does not live is a fault.
struct Probe {
  static inline QSet<const void*> living;
  static inline int made = 0;
  static inline int strayEnds = 0;
  int size;
  explicit Probe(int n) : size(n) { born(); }
  Probe(const Probe& other) : size(other.size) { born(); }
  Probe(Probe&& other) noexcept : size(other.size) { born(); }
  ~Probe() {
    if (!living.remove(this)) ++strayEnds;
  }
  void born() {
    ++made;
    living.insert(this);
  }
};

struct Pair {
  Probe probe;
  int extra;
};

QCoro::Task<int> afterATurn(int value) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(1);
  co_await timer;
  co_return value;
}

QCoro::Task<int> byReference(const Probe& probe) { co_return co_await afterATurn(probe.size); }
QCoro::Task<int> byValue(Probe probe) { co_return co_await afterATurn(probe.size); }
QCoro::Task<int> pairByValue(Pair pair) { co_return co_await afterATurn(pair.probe.size + pair.extra); }
template <typename F>
QCoro::Task<int> calling(F f) {
  co_return co_await afterATurn(f());
}
template <typename T>
QCoro::Task<T> passedOn(QCoro::Task<T> task) {
  co_return co_await std::move(task);
}
Probe made(int n) { return Probe(n); }

// One form of operand, awaited inside a coroutine as a view would.
QCoro::Task<int> awaitForm(const QString& form, bool pick) {
  if (form == "conditional") co_return co_await byReference(pick ? Probe(3) : Probe(2));
  if (form == "conditional by value") co_return co_await byValue(pick ? Probe(3) : Probe(2));
  if (form == "braced aggregate") co_return co_await pairByValue(Pair{Probe(3), 0});
  if (form == "lambda with captures") co_return co_await calling([probe = Probe(3)] { return probe.size; });
  if (form == "call result") co_return co_await byReference(made(3));
  if (form == "call result by value") co_return co_await byValue(made(3));
  if (form == "call result passed on") co_return co_await passedOn(byValue(made(3)));
  if (form == "lambda without captures") co_return co_await calling([] { return 3; });
  if (form == "conditional named first") {
    Probe chosen = pick ? Probe(3) : Probe(2);
    co_return co_await byValue(std::move(chosen));
  }
  co_return -1;
}

// Lets the frames of finished tasks go before the probes are counted.
QCoro::Task<void> settle() {
  co_await afterATurn(0);
  co_await afterATurn(0);
}

}  // namespace

class CoawaitOperandsTest : public QObject {
  Q_OBJECT
 private slots:
  void temporariesOfAnOperand_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("faulted");  // as GCC 12 compiles it
    QTest::newRow("conditional") << "conditional" << true;
    QTest::newRow("conditional by value") << "conditional by value" << true;
    QTest::newRow("braced aggregate") << "braced aggregate" << true;
    QTest::newRow("lambda with captures") << "lambda with captures" << true;
    QTest::newRow("call result") << "call result" << false;
    QTest::newRow("call result by value") << "call result by value" << false;
    QTest::newRow("call result passed on") << "call result passed on" << false;
    QTest::newRow("lambda without captures") << "lambda without captures" << false;
    QTest::newRow("conditional named first") << "conditional named first" << false;
  }
  void temporariesOfAnOperand() {
    QFETCH(QString, form);
    QFETCH(bool, faulted);
    Probe::living.clear();
    Probe::made = 0;
    Probe::strayEnds = 0;
    QCOMPARE(testenv::await(awaitForm(form, true)), 3);
    testenv::await(settle());
    QVERIFY2(Probe::living.isEmpty(), "a temporary of the operand was never destroyed");
    QVERIFY2((Probe::strayEnds > 0) == faulted,
             qPrintable(QStringLiteral("%1: %2 made, %3 destroyed once too often; core/async.h's rule needs a look")
                            .arg(form)
                            .arg(Probe::made)
                            .arg(Probe::strayEnds)));
  }
};

TENVALO_TEST_GUILESS_MAIN(CoawaitOperandsTest)
#include "coawait_operands.moc"
