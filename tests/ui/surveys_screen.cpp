// The surveys page against a scripted server: the query of each filter, the sort in both
// directions, the counters' fallbacks, a stale reply, the fetch before editing and the deletion.
#include "views/customers/surveys_screen.h"

#include "support/fake_http_server.h"
#include "support/runner/test_main.h"
#include "support/test_env.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"
#include "ui/result_stack.h"
#include "views/customers/survey_form_dialog.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <memory>

namespace {

// Shows the surveys page on a fake HTTP server and checks the requests it makes and what its rows,
// counters and messages display. Each test builds a Surveys, which scripts the list reply before
// creating the page, because the page loads as soon as it is up, and then waits for that load to
// end. Tests pick filters, click and compare. The request lists keep growing from that first load
// on, so expected counts include it.
QByteArray surveysReply(const Json& surveys, const Json& stats) {
  Json reply{{"success", true}, {"surveys", surveys}};
  // A discarded value leaves "stats" out of the reply, while a null one is written as
  // "stats":null, so both cases can be tested.
  if (!stats.is_discarded()) reply["stats"] = stats;
  return QByteArray::fromStdString(reply.dump());
}

// The order may be a number, null or kNoKey: the first two are written as they are, the last
// leaves "sort_order" out.
Json survey(qint64 id, const char* title, Json order, int active = 1, int questions = 2) {
  Json s{{"id", id}, {"title", title}};
  if (!order.is_discarded()) s["sort_order"] = std::move(order);
  s["question_count"] = questions;
  s["is_active"] = active;
  return s;
}

// Stands for "leave this key out". Null cannot do that job, since a null value is a case of its
// own in these tests.
const Json kNoKey = Json(Json::value_t::discarded);

// Members are destroyed in reverse order, so the page goes before the AuthService it refers to and
// before the server.
struct Surveys {
  testenv::Sandbox sandbox;
  FakeHttpServer server;
  std::unique_ptr<AuthService> auth;
  std::unique_ptr<SurveysScreen> screen;
  int backs = 0;

  explicit Surveys(const Json& surveys, const Json& stats = Json{{"total", 0}, {"active", 0}, {"questions", 0}}) {
    // Has to come before the page is created, or its first load would find no reply.
    serve(surveys, stats);
    auth = sandbox.auth(server.baseUrl());
    // The callback keeps a pointer to this fixture, so the object has to stay where it was built.
    screen = std::make_unique<SurveysScreen>(PageContext{PanelPage::surveys, *auth, [this] { ++backs; }});
    testenv::showAt(screen.get());
    settle();
  }
  void serve(const Json& surveys, const Json& stats = Json::object()) {
    server.onJson("GET", "/api/surveys", surveysReply(surveys, stats));
  }
  // Waits for the running load to end, whether it succeeded or failed. It relies on the page
  // counting as loading by the time the click or choice returns; otherwise it would end at once on
  // the old list.
  void settle() {
    if (!testenv::waitFor([this] { return !screen->frame()->state().loading(); })) qFatal("no list");
  }
  // Covers the list route with and without a query, but not the fetch of a single survey such as
  // /api/surveys/7.
  QList<LoggedRequest> loads() const { return testenv::loadsOf(server, "/api/surveys"); }
  QList<LoggedRequest> writes() const { return testenv::writesTo(server); }
  // Takes the first text of each row in the order shown, so comparing the result checks the
  // sorting too.
  QStringList titles() const {
    QStringList out;
    for (int row = 0; row < screen->list()->model()->rowCount(); ++row) out << screen->list()->rowTexts(row).value(0);
    return out;
  }
  // The tiles are, in order, the total, the active surveys and the questions.
  QStringList tiles() const {
    return {screen->tileValue(0)->text(), screen->tileValue(1)->text(), screen->tileValue(2)->text()};
  }
  // Sets the entry and emits activated() by hand, since setCurrentIndex() does not, then waits for
  // the load. A test that needs the load still open has to do the first two steps itself.
  void choose(const QString& label) {
    QComboBox* filter = screen->filter();
    const int index = filter->findText(label);
    filter->setCurrentIndex(index);
    emit filter->activated(index);
    settle();
  }
  QString snack() const { return testenv::lastSnackBar(screen.get()); }
};

}  // namespace

class SurveysScreenTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // The summary line shows whole beside "Yeni Anket", also in a narrow window.
  void summaryStaysWholeBesideTheNewButton_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("1280") << 1280;
    QTest::newRow("560") << 560;
  }
  void summaryStaysWholeBesideTheNewButton() {
    QFETCH(int, width);
    Surveys page(Json::array({survey(4, "Hizmet Sonrası", 2, 1, 5)}), Json{{"total", 1}, {"active", 1}, {"questions", 5}});
    page.screen->resize(width, 720);
    // Resizing posts layout events; delivering them here makes the positions read below the final
    // ones.
    QCoreApplication::sendPostedEvents();
    QLabel* summary = page.screen->summaryLabel();
    QVERIFY(testenv::showsAllLines(summary));
    const QWidget* card = summary->parentWidget();
    // Both edges are mapped into the same card, so they can be compared. This x is the first one
    // past the label, so being equal to the button's left edge means they touch without
    // overlapping.
    const int summaryRight = summary->mapTo(card, QPoint(summary->width(), 0)).x();
    const int buttonLeft = page.screen->newButton()->mapTo(card, QPoint(0, 0)).x();
    QVERIFY2(summaryRight <= buttonLeft, qPrintable(QString("%1 > %2").arg(summaryRight).arg(buttonLeft)));
    // Both within the window, which nothing forces wider.
    QCOMPARE(page.screen->width(), width);
    // The card test above does not show whether the button itself is cut off, so its right edge is
    // checked against the page.
    const QPushButton* button = page.screen->newButton();
    QVERIFY(button->mapTo(page.screen.get(), QPoint(button->width(), 0)).x() <= page.screen->width());
    // Every word shows: the label is at least as wide as its longest word.
    QVERIFY(summary->width() >= summary->fontMetrics().horizontalAdvance(QStringLiteral("yönetebilirsiniz")));
    testenv::shot(page.screen.get(), QStringLiteral("surveys_%1").arg(width));
  }

  void pageShowsTheNoticeCountersAndTiles() {
    // The survey with a null order is sent second but has to be shown first.
    Surveys page(Json::array({survey(4, "Hizmet Sonrası", 2, 1, 5), survey(5, "Eski Anket", nullptr, 0, 0)}),
                 Json{{"total", 2}, {"active", 1}, {"questions", 5}});
    QVERIFY(page.screen->notice()->isVisible());
    // Labels without text are skipped, so the comparison covers just the wording of the notice.
    const QStringList noticeTexts = [&] {
      QStringList out;
      for (QLabel* l : page.screen->notice()->findChildren<QLabel*>())
        if (!l->text().isEmpty()) out << l->text();
      return out;
    }();
    QCOMPARE(noticeTexts,
             (QStringList{"Hizmet sonrası müşteri memnuniyet anketi gönderimi şu anda kapalı. Anketlerin otomatik "
                          "gönderilmesi için şirket parametrelerinden bu ayarı açmanız gerekir.",
                          "Ayarlar > Şirket Ayarları > Hizmet sonrası müşteri memnuniyet anketi gönderilsin mi?"}));
    // Uses the active count, 1, not the total of 2.
    QCOMPARE(page.screen->summaryLabel()->text(),
             QStringLiteral("Toplam 1 aktif kayıtlı anketinizi buradan yönetebilirsiniz"));
    QCOMPARE(page.tiles(), (QStringList{"2", "1", "5"}));
    QCOMPARE(page.screen->newButton()->text(), QStringLiteral("Yeni Anket"));
    QCOMPARE(page.screen->sortButton()->text(), QStringLiteral("Sırala"));
    QCOMPARE(page.screen->filter()->currentText(), QStringLiteral("Hepsi"));
    // A survey without an order sorts as 0 and shows its order as empty text.
    QCOMPARE(page.screen->list()->rowTexts(0), (QStringList{"Eski Anket", "Sıra:  · 0 soru · Pasif"}));
    QCOMPARE(page.screen->list()->rowTexts(1), (QStringList{"Hizmet Sonrası", "Sıra: 2 · 5 soru · Aktif"}));
    testenv::shot(page.screen.get(), "surveys");

    // Closed, the notice stays away through later loads.
    QTest::mouseClick(page.screen->noticeClose(), Qt::LeftButton);
    QVERIFY(!page.screen->notice()->isVisible());
    // Choosing a filter loads the list again, which must not bring the notice back.
    page.choose("Aktif");
    QVERIFY(!page.screen->notice()->isVisible());
    QTest::mouseClick(page.screen->backButton(), Qt::LeftButton);
    QCOMPARE(page.backs, 1);
  }

  // "Hepsi" sends no parameter at all.
  void eachFilterSendsItsQuery() {
    Surveys page(Json::array());
    // value() gives an empty request when there is none, so a load that never happened fails the
    // comparison instead of indexing past the end.
    QCOMPARE(page.loads().value(0).target, QByteArray("/api/surveys"));
    page.choose("Aktif");
    QCOMPARE(page.loads().value(1).target, QByteArray("/api/surveys?active=1"));
    page.choose("Pasif");
    QCOMPARE(page.loads().value(2).target, QByteArray("/api/surveys?active=0"));
    // Going back to the first entry has to drop the earlier parameter, not keep the last one.
    page.choose("Hepsi");
    QCOMPARE(page.loads().value(3).target, QByteArray("/api/surveys"));
  }

  // Orders 3, none and 1: none (0), 1, 3 ascending; "Sırala" loads again and turns it round.
  void sortFollowsTheDirection() {
    // The server sends 3, none, 1, which fits neither direction, and repeats it for each load, so
    // the expected orders can come only from the page.
    Surveys page(Json::array({survey(1, "Üç", 3), survey(2, "Yok", kNoKey), survey(3, "Bir", 1)}));
    QVERIFY(page.screen->state().ascending());
    QCOMPARE(page.titles(), (QStringList{"Yok", "Bir", "Üç"}));
    QTest::mouseClick(page.screen->sortButton(), Qt::LeftButton);
    // The direction flips within the click, before the new list is in.
    QVERIFY(!page.screen->state().ascending());
    page.settle();
    // The first load plus one for the click.
    QCOMPARE(page.loads().size(), 2);
    QCOMPARE(page.titles(), (QStringList{"Üç", "Bir", "Yok"}));
    QTest::mouseClick(page.screen->sortButton(), Qt::LeftButton);
    page.settle();
    QCOMPARE(page.loads().size(), 3);
    QCOMPARE(page.titles(), (QStringList{"Yok", "Bir", "Üç"}));
  }

  // A missing key is "0"; the summary counts "active" only when it reads as a whole number.
  void countersFallBack_data() {
    QTest::addColumn<QByteArray>("stats");  // empty: no "stats" in the reply
    QTest::addColumn<QStringList>("tiles");
    QTest::addColumn<QString>("summaryCount");
    QTest::newRow("no stats") << QByteArray() << QStringList{"0", "0", "0"} << "0";
    QTest::newRow("null stats") << QByteArray("null") << QStringList{"0", "0", "0"} << "0";
    QTest::newRow("missing keys") << QByteArray(R"({"total":4})") << QStringList{"4", "0", "0"} << "0";
    // Numbers sent as text count as well: "3" is shown in the tile and used in the summary, while
    // the null count becomes "0".
    QTest::newRow("text count") << QByteArray(R"({"total":"5","active":"3","questions":null})")
                                << QStringList{"5", "3", "0"} << "3";
    // The tile shows 2.5 as it came, but the summary needs a whole number and falls back to 0
    // rather than rounding.
    QTest::newRow("fraction") << QByteArray(R"({"total":3,"active":2.5,"questions":7})") << QStringList{"3", "2.5", "7"}
                              << "0";
  }
  void countersFallBack() {
    QFETCH(QByteArray, stats);
    QFETCH(QStringList, tiles);
    QFETCH(QString, summaryCount);
    // An empty column has to be caught here, because Json::parse() throws on empty text.
    Surveys page(Json::array({survey(1, "Anket", 1)}), stats.isEmpty() ? kNoKey : Json::parse(stats.toStdString()));
    QCOMPARE(page.tiles(), tiles);
    QCOMPARE(page.screen->summaryLabel()->text(),
             QStringLiteral("Toplam %1 aktif kayıtlı anketinizi buradan yönetebilirsiniz").arg(summaryCount));
  }

  // A reply that a newer load has overtaken changes nothing, even when it arrives last.
  void staleReplyIsDropped() {
    Surveys page(Json::array());
    // Answers by query: "active=1" is held back for 600 ms with a total of 1, everything else is
    // answered at once with a total of 2. The totals and titles differ, so the page shows which
    // reply it used.
    page.server.onDynamic("GET", "/api/surveys", [](const LoggedRequest& r) {
      const bool active = r.query() == "active=1";
      return FakeReply{.body = surveysReply(Json::array({survey(1, active ? "Aktif Liste" : "Pasif Liste", 1)}),
                                            Json{{"total", active ? 1 : 2}}),
                       .delayMs = active ? 600 : 0};
    });
    // Done by hand because choose() would wait for the slow reply, and the next choice has to be
    // made while it is pending.
    QComboBox* filter = page.screen->filter();
    filter->setCurrentIndex(1);
    emit filter->activated(1);
    // The first load is request 1 and this one is request 2. Waiting for it makes sure the slow
    // load has reached the server before a newer one overtakes it.
    QVERIFY(page.server.waitForRequests(2));
    page.choose("Pasif");
    // The newer reply is already shown while the older one is still held back.
    QCOMPARE(page.titles(), QStringList{"Pasif Liste"});
    // The first load, "Pasif" and finally the late "Aktif" reply; only now can the late one do any
    // harm.
    QTRY_COMPARE(page.server.answered(), 3);
    testenv::requestsAnswered();
    QCOMPARE(page.titles(), QStringList{"Pasif Liste"});
    QCOMPARE(page.tiles().value(0), QStringLiteral("2"));
    // Dropping the old reply must not leave the page loading either.
    QVERIFY(!page.screen->frame()->state().loading());
  }

  // Editing always fetches the survey; the editor gets the fetched one, never the row.
  void editFetchesTheSurveyFirst() {
    // The row and the fetched survey differ in title and order, so the editor's fields tell which
    // of the two it was given.
    Surveys page(Json::array({survey(7, "Listedeki Ad", 1)}));
    page.server.onJson("GET", "/api/surveys/7",
                       R"({"success":true,"survey":{"id":7,"title":"Sunucudaki Ad","sort_order":3,"is_active":1,)"
                       R"("questions":[]}})");
    testenv::clickRow(page.screen->list(), 0);  // the tile's own tap edits too
    auto* editor = testenv::shownDialog<SurveyFormDialog>(page.screen.get());
    QVERIFY(editor);
    QCOMPARE(editor->title(), QStringLiteral("Anket Düzenle"));
    QCOMPARE(editor->titleField()->text(), QStringLiteral("Sunucudaki Ad"));
    QCOMPARE(editor->orderField()->text(), QStringLiteral("3"));
    QCOMPARE(testenv::loadsOf(page.server, "/api/surveys/7").size(), 1);
    // Closes without saving, which is why the list is expected to have been loaded just once
    // below.
    QTest::mouseClick(editor->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!testenv::shownDialog<SurveyFormDialog>(page.screen.get(), {}, 50));
    testenv::requestsAnswered();
    QCOMPARE(page.loads().size(), 1);  // closed without a save: no reload
  }

  void failedFetchOpensNoEditor() {
    Surveys page(Json::array({survey(7, "Anket", 1)}));
    page.server.onJson("GET", "/api/surveys/7", R"({"success":false,"message":"Anket bulunamadı"})", 404);
    QVERIFY(testenv::clickRowAction(page.screen->list(), 0, RowAction::edit));
    // The message marks the end of the fetch, so looking for an editor afterwards cannot simply be
    // too early.
    QTRY_COMPARE(page.snack(), QStringLiteral("Anket bulunamadı"));
    QVERIFY(!testenv::shownDialog<SurveyFormDialog>(page.screen.get(), {}, 100));
  }

  // The question names the survey's questions; "Vazgeç" keeps it, "Sil" deletes it by the parsed id.
  void deletionAsksFirst() {
    // Written out by hand because survey() takes a number and this id is the text "9", which has
    // to end up in the path as /api/surveys/9.
    Surveys page(Json::array({Json{{"id", "9"}, {"title", "Anket"}, {"sort_order", 1}}}));
    // "No" goes first, since it has to leave the row in place for the second round.
    for (const bool yes : {false, true}) {
      QVERIFY(testenv::clickRowAction(page.screen->list(), 0, RowAction::remove));
      QDialog* question = testenv::confirmation(page.screen.get());
      QVERIFY(question);
      QCOMPARE(question->windowTitle(), QStringLiteral("Anketi sil"));
      QStringList texts;
      for (QLabel* l : question->findChildren<QLabel*>()) texts << l->text();
      QVERIFY(texts.contains(QStringLiteral("Bu anket ve soruları silinsin mi?")));
      QVERIFY(testenv::buttonWithText(question, yes ? "Sil" : "Vazgeç"));
      testenv::answerConfirmation(page.screen.get(), yes);
      if (yes) {
        // A deletion can be waited for. For "no" there is nothing to wait for, so that branch lets
        // outstanding requests finish before it checks that none was a write.
        QTRY_COMPARE(page.writes().size(), 1);
      } else {
        testenv::requestsAnswered();
        QVERIFY(page.writes().isEmpty());
      }
    }
    // The first load and the one that follows the deletion.
    QTRY_COMPARE(page.loads().size(), 2);
    page.settle();
    QCOMPARE(page.writes()[0].method, QByteArray("DELETE"));
    QCOMPARE(page.writes()[0].target, QByteArray("/api/surveys/9"));
  }

  void refusedDeletionShowsTheMessage() {
    Surveys page(Json::array({survey(9, "Anket", 1)}));
    page.server.onJson("DELETE", "/api/surveys/9", R"({"success":false,"message":"Silinemedi."})", 422);
    QVERIFY(testenv::clickRowAction(page.screen->list(), 0, RowAction::remove));
    testenv::answerConfirmation(page.screen.get(), true);
    QTRY_COMPARE(page.snack(), QStringLiteral("Silinemedi."));
    // A refused deletion changed nothing on the server, so the list is not loaded again.
    QCOMPARE(page.loads().size(), 1);
  }

  // A failed load shows its message instead of the list; the counters keep what they showed.
  void failedLoadKeepsTheCounters() {
    Surveys page(Json::array({survey(1, "Anket", 1)}), Json{{"total", 1}, {"active", 1}, {"questions", 4}});
    // Scripted after the first load has succeeded, so the counters have values that the failure
    // could wipe out.
    page.server.onJson("GET", "/api/surveys", R"({"success":false,"message":"Sunucu meşgul."})", 503);
    page.choose("Pasif");
    QCOMPARE(page.screen->content()->shown(), page.screen->content()->errorView());
    QCOMPARE(page.screen->content()->errorLabel()->text(), QStringLiteral("Sunucu meşgul."));
    QCOMPARE(page.tiles(), (QStringList{"1", "1", "4"}));
    // The filter and the sort button both load again, so leaving them enabled gives the user a way
    // to retry.
    QVERIFY(page.screen->filter()->isEnabled());
    QVERIFY(page.screen->sortButton()->isEnabled());
  }

  // The empty strip "Kayıt bulunamadı." closes until the next load.
  void emptyStripClosesUntilTheNextLoad() {
    Surveys page(Json::array());
    EmptyResultBanner* banner = page.screen->content()->banner();
    QCOMPARE(page.screen->content()->shown(), banner);
    QCOMPARE(banner->text(), QStringLiteral("Kayıt bulunamadı."));
    QTest::mouseClick(banner->closeButton(), Qt::LeftButton);
    // Closing the strip leads to the blank view, not back to an empty list.
    QCOMPARE(page.screen->content()->shown(), page.screen->content()->nothingView());
    page.choose("Aktif");
    // The new load is empty too, so the strip returns: closing it is not remembered the way
    // closing the notice is.
    QCOMPARE(page.screen->content()->shown(), banner);
  }
};

TENVALO_TEST_MAIN(SurveysScreenTest)
#include "surveys_screen.moc"
