// The list page frame on its own: reading list replies, the result states in their order, the
// filter's queries, overlapping loads, and deleting.
#include "ui/list_page_frame.h"

#include "support/fake_http_server.h"
#include "support/runner/test_main.h"
#include "support/test_env.h"
#include "support/ui/list_pages.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <memory>

namespace {

const ListPageSpec kSpec{"Raflar", "Yeni Raf Ekle", "/shelves", "shelves", "Rafı sil", "Bu raf silinsin mi?"};

// The name and a delete icon: enough of a row to drive the frame.
RowLayout plainRows() {
  const auto& c = AppTheme::light();
  return {.columns = {{.parts = [&c](const Json& record) {
                         return QList<RowPart>{
                             RowParts::text(ListRecord::name(record), RowParts::nameFont(), c.text, false)};
                       }},
                      {.width = RowSlot::icon, .size = 20, .gap = 4, .parts = [&c](const Json&) {
                         return QList<RowPart>{RowParts::icon("delete_outline", c.danger, "Sil", RowAction::remove)};
                       }}}};
}

QByteArray okBody(const QByteArray& members) { return R"({"success":true)" + members + "}"; }

// A frame against a scripted server whose list reply depends on the "active" query.
struct Frame {
  testenv::Sandbox sandbox;
  FakeHttpServer server;
  std::unique_ptr<AuthService> auth;
  std::unique_ptr<ListPageFrame> frame;
  QMap<QByteArray, FakeReply> byQuery;  // "active=1", "active=0", "" (no key)

  explicit Frame(QByteArray firstReply = okBody(R"(,"shelves":[{"id":3,"name":"A Rafı","is_active":1}])"),
                 int firstDelay = 0)
      : Frame(FakeReply{.body = firstReply, .delayMs = firstDelay}) {}
  explicit Frame(FakeReply firstReply, int timeoutMs = ApiClient::kDefaultTimeoutMs, ListPageSpec spec = kSpec,
                 ListPageParts parts = {}) {
    byQuery["active=1"] = firstReply;
    server.onDynamic("GET", "/api/shelves", [this](const LoggedRequest& r) { return byQuery.value(r.query()); });
    auth = sandbox.auth(server.baseUrl(), timeoutMs);
    frame = std::make_unique<ListPageFrame>(*auth, std::move(spec), [] {}, nullptr, std::move(parts));
    frame->setRows(plainRows());
    testenv::showAt(frame.get());
  }
  void settle() {
    if (!testenv::waitFor([this] { return !frame->state().loading(); })) qFatal("no load ended");
  }
  QStringList names() const {
    QStringList out;
    for (const Json& r : frame->state().records()) out << json::text(r, "name");
    return out;
  }
  QList<QByteArray> queries() const {
    QList<QByteArray> out;
    for (const LoggedRequest& r : testenv::loadsOf(server, "/api/shelves")) out << r.query();
    return out;
  }
};

}  // namespace

class ListPageFrameTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // Missing and null are empty; entries that are no objects are skipped; a list member of another
  // kind cannot be read and says so instead of loading forever.
  void listReplies_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("missing key") << okBody("") << "banner" << QStringList{};
    QTest::newRow("null") << okBody(R"(,"shelves":null)") << "banner" << QStringList{};
    QTest::newRow("empty list") << okBody(R"(,"shelves":[])") << "banner" << QStringList{};
    QTest::newRow("object instead of list") << okBody(R"(,"shelves":{"id":1,"name":"A"})") << "error" << QStringList{};
    QTest::newRow("text instead of list") << okBody(R"(,"shelves":"A")") << "error" << QStringList{};
    QTest::newRow("non-object entries")
        << okBody(R"(,"shelves":[1,{"id":1,"name":"B"},"x",null,[{"name":"no"}],{"id":2,"name":"A"}])") << "records"
        << QStringList{"B", "A"};
    QTest::newRow("other list key only") << okBody(R"(,"brands":[{"id":1,"name":"B"}])") << "banner" << QStringList{};
  }
  void listReplies() {
    QFETCH(QByteArray, reply);
    QFETCH(QString, shown);
    QFETCH(QStringList, names);
    Frame f(reply);
    f.settle();
    QCOMPARE(f.names(), names);
    QWidget* expected = shown == "banner"  ? static_cast<QWidget*>(f.frame->banner())
                        : shown == "error" ? f.frame->errorView()
                                           : f.frame->recordsView();
    QCOMPARE(f.frame->shownResult(), expected);
    if (shown == "error") QCOMPARE(f.frame->errorLabel()->text(), QStringLiteral("Sunucu yanıtı okunamadı"));
    if (shown == "banner") QCOMPARE(f.frame->banner()->text(), QStringLiteral("Gösterilecek Sonuç Bulunamadı!"));
    QCOMPARE(f.frame->list()->model()->rowCount(), names.size());
  }

  // Loading over everything, then an error over records, records, and the banner unless closed;
  // the next successful load brings the banner back.
  void resultStatesInOrder() {
    Frame f(okBody(R"(,"shelves":[{"id":3,"name":"A Rafı","is_active":1}])"), 300);
    QCOMPARE(f.frame->shownResult(), f.frame->progressView());
    f.settle();
    QCOMPARE(f.frame->shownResult(), f.frame->recordsView());

    // A failed load shows only its message; the old records stay, hidden.
    f.byQuery["active=0"] = FakeReply{500, R"({"success":false,"message":"Liste alınamadı"})"};
    f.frame->filter()->choose("Pasif");
    QCOMPARE(f.frame->shownResult(), f.frame->progressView());  // the list hides while a reload runs
    f.settle();
    QCOMPARE(f.frame->shownResult(), f.frame->errorView());
    QCOMPARE(f.frame->errorLabel()->text(), QStringLiteral("Liste alınamadı"));
    QCOMPARE(f.names(), QStringList{"A Rafı"});

    // Changing the filter retries; an empty result shows the banner.
    f.byQuery[""] = FakeReply{.body = okBody(R"(,"shelves":[])")};
    f.frame->filter()->choose("Tümü");
    f.settle();
    QCOMPARE(f.frame->shownResult(), f.frame->banner());
    QTest::mouseClick(f.frame->banner()->closeButton(), Qt::LeftButton);
    QCOMPARE(f.frame->shownResult(), f.frame->nothingView());
    QVERIFY(f.frame->state().bannerClosed());

    f.byQuery["active=0"] = FakeReply{.body = okBody(R"(,"shelves":[])")};
    f.frame->filter()->choose("Pasif");
    f.settle();
    QCOMPARE(f.frame->shownResult(), f.frame->banner());
  }

  void filterQueries_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("query");
    QTest::newRow("Aktif") << "Aktif" << QByteArray("active=1");
    QTest::newRow("Pasif") << "Pasif" << QByteArray("active=0");
    QTest::newRow("Tümü has no key") << "Tümü" << QByteArray("");
  }
  void filterQueries() {
    QFETCH(QString, label);
    QFETCH(QByteArray, query);
    Frame f;
    f.settle();
    QCOMPARE(f.frame->filter()->currentText(), QStringLiteral("Aktif"));
    QCOMPARE(f.queries(), QList<QByteArray>{"active=1"});  // the first load
    f.frame->filter()->choose(label);
    QTRY_COMPARE(f.queries().size(), 2);
    QCOMPARE(f.queries().last(), query);
    QCOMPARE(f.frame->state().filter(), label == "Tümü" ? QString() : query.mid(7));
  }

  // A reply of a superseded load is dropped, and the loading flag follows the newest load.
  void staleReplyDropped_data() {
    QTest::addColumn<int>("olderDelay");
    QTest::addColumn<int>("newerDelay");
    QTest::newRow("older arrives last") << 600 << 0;
    QTest::newRow("older arrives first") << 150 << 500;
  }
  void staleReplyDropped() {
    QFETCH(int, olderDelay);
    QFETCH(int, newerDelay);
    Frame f;
    f.settle();
    int resets = 0;
    connect(f.frame->list()->model(), &QAbstractItemModel::modelReset, this, [&] { ++resets; });
    f.byQuery[""] = FakeReply{.body = okBody(R"(,"shelves":[{"id":1,"name":"Eski yanıt"}])"), .delayMs = olderDelay};
    f.byQuery["active=0"] =
        FakeReply{.body = okBody(R"(,"shelves":[{"id":2,"name":"Yeni yanıt"}])"), .delayMs = newerDelay};
    f.frame->filter()->choose("Tümü");
    f.frame->filter()->choose("Pasif");
    QTRY_COMPARE(f.server.answered(), 3);
    f.settle();  // only the newest load ends the loading
    QCOMPARE(f.names(), QStringList{"Yeni yanıt"});
    QCOMPARE(f.frame->list()->rowTexts(0), QStringList{"Yeni yanıt"});

    // One more load after both replies: by its end the superseded reply has surely been read.
    f.byQuery["active=1"] = FakeReply{.body = okBody(R"(,"shelves":[{"id":5,"name":"Son"}])")};
    f.frame->filter()->choose("Aktif");
    QTRY_COMPARE(f.server.answered(), 4);
    f.settle();
    QCOMPARE(f.names(), QStringList{"Son"});
    QCOMPARE(resets, 2);  // the newer reply and the last load, never the superseded one
  }

  // A frame that goes takes its load with it: the rest of a long reply is not read for nobody.
  void goingDuringALargeLoadAbortsIt() {
    Frame f(FakeReply{.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 40000000\r\n\r\n"
                             "{\"success\":true,\"shelves\":[" +
                             QByteArray(2 * 1024 * 1024, ' '),
                      .keepOpen = true},
            60000);
    QTRY_COMPARE(f.server.answered(), 1);
    QCOMPARE(f.server.closedConnections(), 0);
    f.frame.reset();
    QTRY_COMPARE(f.server.closedConnections(), 1);
  }

  void deletion_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("deletes");
    QTest::addColumn<int>("loads");
    QTest::newRow("Sil") << "yes" << 1 << 2;
    QTest::newRow("Vazgeç") << "no" << 0 << 1;
    QTest::newRow("a click outside") << "outside" << 0 << 1;
  }
  void deletion() {
    QFETCH(QString, answer);
    QFETCH(int, deletes);
    QFETCH(int, loads);
    Frame f;
    f.settle();
    QVERIFY(testenv::clickRowAction(f.frame->list(), 0, RowAction::remove));
    QDialog* question = testenv::confirmation(f.frame.get());
    QVERIFY(question);
    QStringList texts;
    for (QLabel* label : question->findChildren<QLabel*>()) texts << label->text();
    QVERIFY(texts.contains("Rafı sil") && texts.contains("Bu raf silinsin mi?"));
    if (answer == "outside")
      QTest::mouseClick(f.frame->window()->windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    else
      testenv::answerConfirmation(f.frame.get(), answer == "yes");
    QVERIFY(testenv::questionGone(f.frame.get()));
    QTRY_COMPARE(f.queries().size(), loads);
    f.settle();
    int sent = 0;
    for (const LoggedRequest& r : f.server.requests())
      if (r.method == "DELETE") {
        ++sent;
        QCOMPARE(r.target, QByteArray("/api/shelves/3"));
      }
    QCOMPARE(sent, deletes);
  }

  void failedDeleteShowsTheMessage() {
    Frame f;
    f.settle();
    f.server.onJson("DELETE", "/api/shelves/3", R"({"success":false,"message":"Bu raf kullanımda."})", 422);
    QVERIFY(testenv::clickRowAction(f.frame->list(), 0, RowAction::remove));
    testenv::answerConfirmation(f.frame.get(), true);
    QTRY_COMPARE(testenv::lastSnackBar(f.frame.get()), QStringLiteral("Bu raf kullanımda."));
    QCOMPARE(f.queries().size(), 1);  // the shown list is not reloaded
    QCOMPARE(f.frame->shownResult(), f.frame->recordsView());
  }

  // A record whose id is no number is never deleted as id 0: nothing is asked and nothing is sent.
  void unreadableIdDeletesNothing_data() {
    QTest::addColumn<QByteArray>("id");
    QTest::newRow("text") << QByteArray(R"("abc")");
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("fraction") << QByteArray("7.5");
  }
  void unreadableIdDeletesNothing() {
    QFETCH(QByteArray, id);
    const QByteArray record = id.isEmpty() ? R"({"name":"A"})" : R"({"id":)" + id + R"(,"name":"A"})";
    Frame f(okBody(R"(,"shelves":[)" + record + "]"));
    f.settle();
    QVERIFY(testenv::clickRowAction(f.frame->list(), 0, RowAction::remove));
    QVERIFY(!testenv::shownDialog<QDialog>(f.frame.get(), "confirmDialog", 200));
    QCOMPARE(f.server.requests().size(), 1);
  }

  // The page's own widgets and the frame's sit where its ListPageSpec puts them, and Tab reaches
  // them in the order they show, the list last.
  void partsInTheirPlaces_data() {
    QTest::addColumn<bool>("moved");  // the new button in the title row, the filter over the list
    QTest::newRow("new button in the header, filter in the title row") << false;
    QTest::newRow("new button in the title row, filter over the list") << true;
  }
  void partsInTheirPlaces() {
    QFETCH(bool, moved);
    ListPageSpec spec = kSpec;
    if (moved) {
      spec.newButtonAt = ListPageSpec::NewButtonAt::titleRow;
      spec.filterAt = ListPageSpec::FilterAt::overResult;
    }
    auto* notice = new QPushButton("Duyuru");
    auto* counters = new QLabel("Sayaçlar");
    auto* sort = new QPushButton("Sırala");
    Frame f(FakeReply{.body = okBody(R"(,"shelves":[{"id":3,"name":"A Rafı","is_active":1}])")},
            ApiClient::kDefaultTimeoutMs, spec, {.aboveCard = {notice}, .aboveResult = {counters}, .resultTools = {sort}});
    f.settle();
    ListPageFrame* frame = f.frame.get();
    const auto top = [frame](QWidget* w) { return w->mapTo(frame, QPoint(0, 0)).y(); };
    const auto left = [frame](QWidget* w) { return w->mapTo(frame, QPoint(0, 0)).x(); };
    QCOMPARE(top(frame->newButton()) > top(notice), moved);
    QVERIFY(top(frame->backButton()) < top(notice) && top(notice) < top(frame->titleLabel()));
    QVERIFY(top(frame->titleLabel()) < top(counters) && top(counters) < top(sort) && top(sort) < top(frame->list()));
    if (moved) {
      QVERIFY(qAbs(top(frame->newButton()) - top(frame->titleLabel())) < frame->newButton()->height());
      QVERIFY(top(frame->filter()) > top(counters) && top(frame->filter()) < top(frame->list()));
      QVERIFY(left(frame->filter()) < left(sort));
    } else {
      QVERIFY(top(frame->filter()) < top(counters));
    }

    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame));
    frame->backButton()->setFocus();
    QList<QWidget*> order = {frame->backButton()};
    if (!moved) order << frame->newButton();
    order << notice;
    if (moved) order << frame->newButton();
    order << frame->filter() << sort << frame->list();
    for (int i = 1; i < order.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* at = QApplication::focusWidget();
      QVERIFY2(at == order[i] || order[i]->isAncestorOf(at),
               qPrintable(QString("step %1: %2").arg(i).arg(at ? at->metaObject()->className() : "none")));
    }
  }

  // A page's own reading of its reply, its own empty text, and a signal at each change of a load
  // for what the page shows beside the list.
  void pageReadsItsReply() {
    ListPageSpec spec = kSpec;
    spec.emptyResult = "Kayıt yok.";
    spec.readRecords = [](const Json& reply) -> std::optional<Json> {
      const Json& rows = json::member(reply, "rows");
      if (!rows.is_array()) return std::nullopt;
      Json reversed = Json::array();
      for (auto it = rows.rbegin(); it != rows.rend(); ++it) reversed.push_back(*it);
      return reversed;
    };
    Frame f(FakeReply{.body = okBody(R"(,"rows":[{"id":1,"name":"A"},{"id":2,"name":"B"}],"shelves":[])")},
            ApiClient::kDefaultTimeoutMs, spec);
    f.settle();
    QCOMPARE(f.names(), (QStringList{"B", "A"}));
    int changes = 0;
    connect(f.frame.get(), &ListPageFrame::loadChanged, this, [&] { ++changes; });

    f.byQuery["active=0"] = FakeReply{.body = okBody(R"(,"rows":[])")};
    f.frame->filter()->choose("Pasif");
    QCOMPARE(changes, 1);  // the load's start
    f.settle();
    QCOMPARE(changes, 2);
    QCOMPARE(f.frame->shownResult(), f.frame->banner());
    QCOMPARE(f.frame->banner()->text(), QStringLiteral("Kayıt yok."));

    f.byQuery[""] = FakeReply{.body = okBody(R"(,"shelves":[{"id":1,"name":"A"}])")};
    f.frame->filter()->choose("Tümü");
    f.settle();
    QCOMPARE(f.frame->shownResult(), f.frame->errorView());
    QCOMPARE(f.frame->errorLabel()->text(), QStringLiteral("Sunucu yanıtı okunamadı"));
    QCOMPARE(changes, 4);
  }

  // The rows answer the keyboard: Delete asks for the current row.
  void deleteKeyAsksForTheCurrentRow() {
    Frame f;
    f.settle();
    f.frame->list()->setFocus();
    f.frame->list()->setCurrentIndex(f.frame->list()->model()->index(0, 0));
    QTest::keyClick(f.frame->list(), Qt::Key_Delete);
    QVERIFY(testenv::confirmation(f.frame.get()));
    testenv::answerConfirmation(f.frame.get(), false);
  }
};

TENVALO_TEST_MAIN(ListPageFrameTest)
#include "list_page_frame.moc"
