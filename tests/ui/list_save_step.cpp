// One save of a form's record and the reload of its list: what each end of a save shows, the key a
// retry sends (the body begun on a form save, or keyed by its action alone), that the saving flag
// holds until the reload after it has ended, a page's own handlers for the ends, and that a
// page gone meanwhile is left alone.
#include "ui/list_save_step.h"

#include "core/action_key.h"
#include "services/api_exception.h"
#include "support/await.h"
#include "support/fake_http_server.h"
#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/test_env.h"
#include "support/ui/list_pages.h"
#include "support/ui/snack_bars.h"
#include "support/ui/widgets.h"
#include "tenvalo_app.h"
#include "ui/form_send.h"

#include <QWidget>

#include <memory>

namespace {

const QString kSaveRefused = QStringLiteral("Ad gerekli");
const QString kSaveDone = QStringLiteral("Kaydedildi");
const QString kSavePath = QStringLiteral("/things");

// The reload a save asks for: counts itself and notes whether the page was still saving.
QCoro::Task<void> noteSaveReload(int* reloads, bool* busySeen, bool busy, QStringList* log) {
  ++*reloads;
  *busySeen = busy;
  log->append(QStringLiteral("reload"));
  co_return;
}

// A reload that reads the list from the server, owned by the page.
QCoro::Task<void> fetchSavedList(AuthService* auth, QWidget* page, int* reloads) {
  ++*reloads;
  co_await auth->client().get(page, kSavePath);
}

struct SavingPage {
  // The body begun on the page's form save, else a POST keyed by the action's key alone, with a
  // flag of the page's own.
  bool onFormSave = true;
  testenv::Sandbox sandbox;
  FakeHttpServer server;
  std::unique_ptr<AuthService> auth;
  std::unique_ptr<QWidget> page = std::make_unique<QWidget>();
  FormSave save;
  ActionKey key;
  bool busy = false;
  int reloads = 0;
  bool busyDuringReload = false;
  QStringList log;  // the page's own handlers and the reload, in the order they ran

  explicit SavingPage(bool onFormSave = true) : onFormSave(onFormSave) {
    auth = sandbox.auth(server.baseUrl());
    testenv::showAt(page.get());
  }
  ListSaveStep step(std::optional<Json> body) {
    if (body && onFormSave) body = save.begin(SaveMethod::post, kSavePath, std::move(*body));
    return {.page = page.get(),
            .body = std::move(body),
            .refused = kSaveRefused,
            .send =
                [this](const Json& sent) {
                  ApiClient& client = auth->client();
                  return onFormSave ? sendFormSave(client, save, sent)
                                    : client.post(kSavePath, sent, key.forRequest(kSavePath, sent));
                },
            .reload = [this] { return noteSaveReload(&reloads, &busyDuringReload, saving(), &log); },
            .key = onFormSave ? nullptr : &key,
            .busy = onFormSave ? nullptr : &busy,
            .save = onFormSave ? &save : nullptr,
            .saved = kSaveDone};
  }
  bool saving() const { return onFormSave ? save.saving() : busy; }
  QString snack() const { return testenv::lastSnackBar(page.get()); }
  QByteArray keySent(int write) const {
    return testenv::writesTo(server).value(write).headers.value("idempotency-key");
  }
};

Json shelfBody() { return Json{{"name", "Raf"}}; }

}  // namespace

class ListSaveStepTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // A form whose check failed sends nothing. A failure keeps the list as it was; when the outcome
  // is unknown (no answer, or the server still at it) the same form saved again sends the same
  // key, after any answer a new one. A taken save reloads while the flag still holds off a
  // further form, then says so.
  void saveEnds_data() {
    QTest::addColumn<bool>("withBody");
    QTest::addColumn<QString>("end");  // "reply", "timeout"
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("snack");
    QTest::addColumn<int>("reloads");
    QTest::addColumn<bool>("sameKeyAgain");
    const QByteArray taken = R"({"success":true})";
    QTest::newRow("check failed") << false << "reply" << FakeReply{} << kSaveRefused << 0 << false;
    QTest::newRow("refused") << true << "reply"
                             << FakeReply{.status = 422, .body = R"({"success":false,"message":"Bu ad zaten var."})"}
                             << "Bu ad zaten var." << 0 << false;
    QTest::newRow("still running") << true << "reply"
                                   << FakeReply{.status = 409,
                                                .body = R"({"success":false,"message":"İşlem sürüyor."})"}
                                   << "İşlem sürüyor." << 0 << true;
    QTest::newRow("dropped") << true << "reply" << FakeReply{.drop = true} << ApiTexts::noConnection << 0 << true;
    QTest::newRow("timed out") << true << "timeout" << FakeReply{} << ApiTexts::timeout << 0 << true;
    QTest::newRow("taken") << true << "reply" << FakeReply{.body = taken} << kSaveDone << 1 << false;
  }
  void saveEnds() {
    QFETCH(bool, withBody);
    QFETCH(QString, end);
    QFETCH(FakeReply, reply);
    QFETCH(QString, snack);
    QFETCH(int, reloads);
    QFETCH(bool, sameKeyAgain);
    for (const bool onFormSave : {true, false}) {
      SavingPage p(onFormSave);
      if (end == "timeout")
        testenv::timeOutNextCall(p.server, *p.auth, "POST", "/api/things");
      else
        p.server.on("POST", "/api/things", reply);
      const std::optional<Json> body = withBody ? std::optional<Json>(shelfBody()) : std::nullopt;
      testenv::await(runListSave(p.step(body)));
      const int posts = withBody ? 1 : 0;
      QCOMPARE(testenv::writesTo(p.server).size(), posts);
      QCOMPARE(p.snack(), snack);
      QCOMPARE(p.reloads, reloads);
      QCOMPARE(p.busyDuringReload, reloads == 1);
      QVERIFY(!p.saving());
      if (!posts) continue;
      QCOMPARE(testenv::writesTo(p.server)[0].body, QByteArray(R"({"name":"Raf"})"));

      p.server.on("POST", "/api/things", FakeReply{});
      testenv::await(runListSave(p.step(shelfBody())));
      QCOMPARE(p.keySent(0).size(), 32);
      QCOMPARE(p.keySent(1) == p.keySent(0), sameKeyAgain);
    }
  }

  // A page with its own handlers: a failure goes to its handler instead of a snack bar; the reply
  // of a taken save reaches it before the reload, what the list opens on after it.
  void ownHandlersTakeTheEnds_data() {
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("snack");
    QTest::newRow("refused") << FakeReply{.status = 422, .body = R"({"success":false,"message":"Bu ad zaten var."})"}
                             << QStringList{"failed Bu ad zaten var."} << "";
    QTest::newRow("taken") << FakeReply{.body = R"({"success":true,"id":7})"}
                           << QStringList{"confirmed 7", "reload", "reloaded"} << kSaveDone;
  }
  void ownHandlersTakeTheEnds() {
    QFETCH(FakeReply, reply);
    QFETCH(QStringList, log);
    QFETCH(QString, snack);
    SavingPage p;
    p.server.on("POST", "/api/things", reply);
    ListSaveStep step = p.step(shelfBody());
    step.failed = [&p](const Outcome<Json>& outcome) { p.log.append("failed " + *outcome.failure); };
    step.confirmed = [&p](const Json& saved) { p.log.append("confirmed " + json::text(saved, "id")); };
    step.reloaded = [&p] { p.log.append(QStringLiteral("reloaded")); };
    testenv::await(runListSave(std::move(step)));
    QCOMPARE(p.log, log);
    QCOMPARE(p.snack(), snack);
  }

  // A page that goes while its save or its reload is under way is not touched afterwards: no
  // reload after the save, nothing shown after the reload.
  void pageGoneMeanwhile_data() {
    QTest::addColumn<bool>("duringReload");
    QTest::newRow("during the save") << false;
    QTest::newRow("during the reload") << true;
  }
  void pageGoneMeanwhile() {
    QFETCH(bool, duringReload);
    SavingPage p;
    p.server.on("POST", "/api/things", FakeReply{.delayMs = duringReload ? 0 : 300});
    p.server.on("GET", "/api/things", FakeReply{.delayMs = 300});
    ListSaveStep step = p.step(shelfBody());
    step.reload = [&p] { return fetchSavedList(p.auth.get(), p.page.get(), &p.reloads); };
    step.reloaded = [&p] { p.log.append(QStringLiteral("reloaded")); };
    testenv::Ended ended = testenv::Ended::notYet;
    testenv::recordEnd(runListSave(std::move(step)), &ended);
    QVERIFY(p.saving());
    QVERIFY(p.server.waitForRequests(duringReload ? 2 : 1));
    p.page.reset();
    QTRY_COMPARE(ended, testenv::Ended::viewGone);
    QCOMPARE(p.reloads, duringReload ? 1 : 0);
    QVERIFY(p.log.isEmpty());
    QVERIFY(p.saving());  // the flag belongs to the page that went
  }

  void cleanup() { testenv::settle(); }
};

TENVALO_TEST_MAIN(ListSaveStepTest)
#include "list_save_step.moc"
