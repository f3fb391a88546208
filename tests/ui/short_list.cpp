// The short lists' page-side save and deletion on their own: what each end of a save shows, that
// the busy flag holds until the reload after it has ended, and that a page gone meanwhile is left
// alone.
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

// The reload a save or deletion asks for: counts itself and notes whether the flag was still set.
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
  ShortList::Save save(std::optional<Json> body) {
    return {std::move(body), QStringLiteral("Ad gerekli"),
            [this](const Json& sent) { return auth->client().post(QStringLiteral("/things"), sent); },
            [this] { return noteReload(&reloads, &busyDuringReload, &busy); }};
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

  // A form whose check failed sends nothing; a refusal keeps the list as it was; a taken save
  // reloads while the flag still holds off a further form.
  void saveEnds_data() {
    QTest::addColumn<bool>("withBody");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("posts");
    QTest::addColumn<QString>("snack");
    QTest::addColumn<int>("reloads");
    QTest::newRow("check failed") << false << 200 << QByteArray() << 0 << "Ad gerekli" << 0;
    QTest::newRow("refused") << true << 422 << QByteArray(R"({"success":false,"message":"Bu ad zaten var."})") << 1
                             << "Bu ad zaten var." << 0;
    QTest::newRow("taken") << true << 200 << QByteArray(R"({"success":true})") << 1 << "" << 1;
  }
  void saveEnds() {
    QFETCH(bool, withBody);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(int, posts);
    QFETCH(QString, snack);
    QFETCH(int, reloads);
    ShortListPage p;
    if (!reply.isEmpty()) p.server.onJson("POST", "/api/things", reply, status);
    const std::optional<Json> body = withBody ? std::optional<Json>(Json{{"name", "Raf"}}) : std::nullopt;
    testenv::await(ShortList::saveThenReload(p.page.get(), p.busy, p.save(body)));
    QCOMPARE(testenv::writesTo(p.server).size(), posts);
    if (posts) QCOMPARE(testenv::writesTo(p.server)[0].body, QByteArray(R"({"name":"Raf"})"));
    QCOMPARE(p.snack(), snack);
    QCOMPARE(p.reloads, reloads);
    QCOMPARE(p.busyDuringReload, reloads == 1);
    QVERIFY(!p.busy);
  }

  // A page that goes while its save is under way is neither reloaded nor touched afterwards.
  void pageGoneDuringTheSave() {
    ShortListPage p;
    p.server.on("POST", "/api/things", FakeReply{.delayMs = 300});
    testenv::Ended ended = testenv::Ended::notYet;
    testenv::recordEnd(ShortList::saveThenReload(p.page.get(), p.busy, p.save(Json{{"name", "Raf"}})), &ended);
    QVERIFY(p.busy);
    QVERIFY(p.server.waitForRequests(1));
    p.page.reset();
    QTRY_COMPARE(ended, testenv::Ended::viewGone);
    QCOMPARE(p.reloads, 0);
    QVERIFY(p.busy);  // the flag belongs to the page that went
  }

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
