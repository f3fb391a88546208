// The soak catches what it is there for: a page that reads a reply without the lenient readers,
// and one that leaves its progress indicator running after a failed call.
#include "core/async.h"
#include "core/json.h"
#include "services/api_exception.h"
#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/soak.h"
#include "tenvalo_app.h"
#include "ui/spinner.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kHarnessTimeoutMs = 300;
// How long a page meant to be caught is given to settle: it never does, so the suite's limit would
// only make the test slow.
constexpr int kCaughtSettleLimitMs = 1000;

// A page with two faults views must not have: it takes a member of the reply as certain to be
// there (a failure other than ApiException escapes), and on ApiException it returns before
// putting its spinner away.
class CarelessPage : public QWidget {
 public:
  explicit CarelessPage(AuthService& auth) : auth_(auth), spinner_(new Spinner(this)), name_(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(spinner_);
    layout->addWidget(name_);
    startDetached(load());
  }

 private:
  QCoro::Task<void> load() {
    try {
      const Json reply = co_await guarded(this, auth_.client().get(this, QStringLiteral("/auth/me")));
      name_->setText(QString::fromStdString(reply.at("user").at("full_name").get<std::string>()));
    } catch (const ApiException& e) {
      name_->setText(e.message);
      co_return;
    }
    spinner_->hide();
  }

  AuthService& auth_;
  Spinner* spinner_;
  QLabel* name_;
};

}  // namespace

class FaultSoakHarnessTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    TenvaloApp::prepareApplication();
    session_ = std::make_unique<testenv::DemoSession>();
  }
  void cleanupTestCase() { session_.reset(); }

  void carelessPageIsCaught_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("caught");  // empty: the page comes through
    const QString escaped = QStringLiteral("a failure reached startDetached unhandled ([json.exception.");
    const QString spinning = QStringLiteral("opened: not settled after %1 ms: a progress indicator still running")
                                 .arg(kHarnessTimeoutMs + kCaughtSettleLimitMs);
    QTest::newRow("no fault") << "none" << QString();
    QTest::newRow("missing key") << "keys_removed" << escaped;
    QTest::newRow("null member") << "all_null" << escaped;
    QTest::newRow("list for an object") << "objects_to_lists" << escaped;
    QTest::newRow("refusal") << "failure" << spinning;
    QTest::newRow("time-out") << "delay" << spinning;
  }
  void carelessPageIsCaught() {
    QFETCH(QString, mode);
    QFETCH(QString, caught);
    testenv::FaultSoak soak(session_->server, *session_->auth, kHarnessTimeoutMs,
                            caught.isEmpty() ? testenv::waitLimitMs : kCaughtSettleLimitMs);
    const auto modes = testenv::faultModes(kHarnessTimeoutMs);
    const auto found = std::find_if(modes.begin(), modes.end(), [&](const auto& m) { return m.name == mode; });
    QVERIFY(found != modes.end());

    const QString failure = soak.soakView(*found, [&] { return new CarelessPage(*session_->auth); });

    if (caught.isEmpty())
      QVERIFY2(failure.isEmpty(), qPrintable(failure));
    else
      QVERIFY2(failure.contains(caught), qPrintable(failure));
  }

 private:
  std::unique_ptr<testenv::DemoSession> session_;
};

TENVALO_TEST_MAIN(FaultSoakHarnessTest)
#include "fault_soak_harness.moc"
