// The short lists' deletion on its own: one at a time, and a refusal keeps the list.
#include "ui/short_list.h"

#include "support/await.h"
#include "support/fake_http_server.h"
#include "support/runner/test_main.h"
#include "support/test_env.h"
#include "support/ui/list_pages.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"

#include <QWidget>

#include <memory>

namespace {

// The reload a deletion asks for: counts itself and notes whether the flag was still set.
QCoro::Task<void> noteReload(int* reloads, bool* busySeen, const bool* busy) {
  ++*reloads;
  *busySeen = *busy;
  co_return;
}

struct ShortListPage {
  testenv::Sandbox sandbox;
  FakeHttpServer server;
  std::unique_ptr<AuthService> auth;
  std::unique_ptr<QWidget> page = std::make_unique<QWidget>();
  bool busy = false;
  int reloads = 0;
  bool busyDuringReload = false;

  ShortListPage() {
    auth = sandbox.auth(server.baseUrl());
    testenv::showAt(page.get());
  }
  QCoro::Task<void> remove() {
    return ShortList::deleteThenReload(
        page.get(), busy, {QStringLiteral("Kaydı sil"), QStringLiteral("Bu kayıt silinsin mi?")},
        [this] { return auth->client().del(QStringLiteral("/things/4")); },
        [this] { return noteReload(&reloads, &busyDuringReload, &busy); });
  }
  QString snack() const { return testenv::lastSnackBar(page.get()); }
};

}  // namespace

class ShortListTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // While a deletion is under way a second one asks nothing; a refused one keeps the list.
  void oneDeletionAtATime() {
    ShortListPage p;
    p.server.onJson("DELETE", "/api/things/4", R"({"success":false,"message":"Kayıt kullanımda."})", 422);
    testenv::Ended first = testenv::Ended::notYet;
    testenv::recordEnd(p.remove(), &first);
    QVERIFY(testenv::confirmation(p.page.get()));
    testenv::Ended second = testenv::Ended::notYet;
    testenv::recordEnd(p.remove(), &second);
    QCOMPARE(second, testenv::Ended::finished);
    testenv::answerConfirmation(p.page.get(), true);
    QTRY_COMPARE(first, testenv::Ended::finished);
    QCOMPARE(testenv::writesTo(p.server).size(), 1);
    QCOMPARE(p.snack(), QStringLiteral("Kayıt kullanımda."));
    QCOMPARE(p.reloads, 0);
    QVERIFY(!p.busy);
  }

  void cleanup() { testenv::settle(); }
};

TENVALO_TEST_MAIN(ShortListTest)
#include "short_list.moc"
