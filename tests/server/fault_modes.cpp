// The fault modes of the test mode: how a route's answer is broken, which routes a pattern
// reaches, and the shapes a mutation gives the real reply.
#include "support/json_text.h"
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

#include <testing/test_hooks.h>

using nlohmann::ordered_json;
using tenvalo::server::Mutation;

Q_DECLARE_METATYPE(Mutation)

namespace {

// What arrived on a raw connection for one request, until the server closed it.
QByteArray rawExchange(quint16 port, const QByteArray& request) {
  // Reads until the close and not by Content-Length, so a reply that stops early comes back as far
  // as it got, and a connection closed without a byte gives an empty array.
  RawConnection connection(port);
  connection.send(request);
  connection.waitForClose();
  return connection.received();
}
}  // namespace

class FaultModesTest : public QObject, public StandInTest {
  Q_OBJECT

 private slots:
  // Runs before each row, so no fault, remaining count or stopped listener carries over to the
  // next one.
  void init() { startServer(); }
  void cleanup() { stopServer(); }

  // The settings leave out the path, which the test adds, and the body column is compared as exact
  // text.
  void answersAreBroken_data() {
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::newRow("401") << QByteArray(R"({"answer":"refusal","status":401,"message":"Oturum kapandı"})") << 401
                         << R"({"success":false,"message":"Oturum kapandı"})";
    // The HTTP status says success while the envelope refuses, so a client that looks at the
    // status alone would miss it.
    QTest::newRow("success false with 200")
        << QByteArray(R"({"answer":"refusal","status":200,"message":"Kayıt bulunamadı"})") << 200
        << R"({"success":false,"message":"Kayıt bulunamadı"})";
    // Neither status nor message is given, so this row pins the defaults: 500 and the server's own
    // text.
    QTest::newRow("old refuse flag") << QByteArray(R"({"refuse":true})") << 500
                                     << R"({"success":false,"message":"Sunucu şu anda isteği işleyemiyor."})";
    QTest::newRow("not JSON") << QByteArray(R"({"answer":"not_json"})") << 200
                              << "<html><body>502 Bad Gateway</body></html>";
  }
  void answersAreBroken() {
    QFETCH(QByteArray, fault);
    QFETCH(int, status);
    QFETCH(QString, body);
    auto settings = ordered_json::parse(fault.toStdString());
    settings["path"] = "/brands";
    setFault(settings);

    const StandInReply reply = server_->get("/brands", demo_);

    QVERIFY(reply.answered);
    QCOMPARE(reply.status, status);
    QCOMPARE(QString::fromUtf8(reply.body), body);
    // A fault without a count is not used up by the first call.
    QVERIFY(server_->get("/brands", demo_).status == status);  // until cleared
    QCOMPARE(clearFaults().status, 200);
    QCOMPARE(server_->get("/brands", demo_).dumped("success"), QString("true"));
  }

  void cutReplyStopsHalfwayThroughTheRealBody() {
    // Has to be read before the fault is set, since it is the reference the cut reply is measured
    // against.
    const QByteArray whole = rawExchange(server_->port(), StandInServer::rawRequest("GET", "/api/brands", {}, demo_));
    setFault({{"path", "/brands"}, {"answer", "cut"}});

    const QByteArray cut = rawExchange(server_->port(), StandInServer::rawRequest("GET", "/api/brands", {}, demo_));

    QVERIFY2(cut.startsWith("HTTP/1.1 200 OK\r\n"), cut.constData());
    // The head ends with an empty line; the 4 skips the bytes of "\r\n\r\n" so that bodyStart is
    // the first byte of the body.
    const qsizetype bodyStart = whole.indexOf("\r\n\r\n") + 4;
    // Compared byte for byte, so this also needs a head that doesn't vary between two calls.
    QCOMPARE(cut.first(bodyStart), whole.first(bodyStart));  // the same head, Content-Length of the whole body
    const qsizetype wholeBody = whole.size() - bodyStart;
    // Some of the body but not the whole: of 300 bytes, anything from 1 to 299 would pass. The
    // exact middle is not pinned.
    QVERIFY2(cut.size() - bodyStart > 0 && cut.size() - bodyStart < wholeBody,
             qPrintable(QStringLiteral("%1 of %2 bytes").arg(cut.size() - bodyStart).arg(wholeBody)));
    // A prefix of the whole reply, so the bytes that do arrive are unchanged and in order.
    QVERIFY(whole.startsWith(cut));
    // Through the ordinary client the shortened body must not turn into a JSON object.
    QVERIFY(!call("GET", "/brands").json.is_object());
  }

  void resetClosesTheNextRequestsWithoutAByte() {
    setFault({{"path", "/auth/me"}, {"answer", "reset"}, {"count", 2}});
    const QByteArray request = StandInServer::rawRequest("GET", "/api/auth/me", {}, demo_);

    // An empty array means that not even a status line was sent.
    QCOMPARE(rawExchange(server_->port(), request), QByteArray());
    QCOMPARE(rawExchange(server_->port(), request), QByteArray());
    QCOMPARE(server_->get("/auth/me", demo_).status, 200);  // two were counted, the fault is gone
    // Requests that were reset are still recorded: two of them and the good one make three. The
    // setFault call is not among them.
    QCOMPARE(server_->requests().size(), size_t(3));
  }

  void connectionsAreRefusedWhileNotListening() {
    server_->server().stopListening();
    QVERIFY(!RawConnection(server_->port(), 2000).isOpen());

    QVERIFY(server_->server().resumeListening());
    // The token from before the pause still works, so sessions outlive a stop of the listener.
    QCOMPARE(server_->get("/auth/me", demo_).status, 200);
    QVERIFY(server_->server().resumeListening());  // listening already: nothing changes
    QCOMPARE(server_->get("/auth/me", demo_).status, 200);
  }

  // The status tells which pattern won. For {"*", "/bra*"} the first is set to answer 401 and the
  // second 422, so 422 for /brands means that "/bra*" was chosen.
  void patternsReachTheirRoutes_data() {
    QTest::addColumn<QStringList>("patterns");  // each refused with its own status, in order 401, 422, ...
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("every route") << QStringList{"*"} << "/auth/me" << 401;
    // A pattern may carry the /api prefix, and the query in the path doesn't keep it from
    // matching.
    QTest::newRow("every route, with prefix") << QStringList{"/api/*"} << "/brands?q=a" << 401;
    QTest::newRow("one area") << QStringList{"/product-*"} << "/product-categories" << 401;
    QTest::newRow("outside the area") << QStringList{"/product-*"} << "/brands" << 200;
    // The path itself beats the star although the star is set after it.
    QTest::newRow("own path before a pattern") << QStringList{"/brands", "*"} << "/brands" << 401;
    QTest::newRow("longest pattern") << QStringList{"*", "/bra*"} << "/brands" << 422;
    // The star stands for "product" here, so it may also sit inside a path.
    QTest::newRow("middle of a path") << QStringList{"/*-categories"} << "/product-categories" << 401;
  }
  void patternsReachTheirRoutes() {
    QFETCH(QStringList, patterns);
    QFETCH(QString, path);
    QFETCH(int, status);
    // Indexed by the position of the pattern, so a row can have two patterns at most; a third
    // needs another status here.
    const int statuses[] = {401, 422};
    for (qsizetype i = 0; i < patterns.size(); ++i)
      setFault({{"path", patterns[i].toStdString()}, {"answer", "refusal"}, {"status", statuses[i]}});

    QCOMPARE(server_->get(path, demo_).status, status);
    // Were "*" to reach the test routes as well, a fault on everything could no longer be cleared
    // through them.
    QCOMPARE(StandInServer::exchange("GET", server_->rootUrl("/__test/requests")).status, 200);  // never faulted
  }

  void delayAndMutationCombine() {
    // No "answer" is given, so the real reply is kept and is merely late and changed.
    setFault({{"path", "/auth/me"}, {"delay_ms", 200}, {"mutation", "all_null"}});

    // A wait of 50 is shorter than the delay of 200, so this call has to give up without an
    // answer.
    const StandInReply slow = StandInServer::exchange("GET", server_->url("/auth/me"), {}, demo_, 50);
    QVERIFY(!slow.answered);
    const StandInReply reply = server_->get("/auth/me", demo_);

    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.dumped("success"), QString("true"));
    // The success member stays true while the data becomes null: the mutation spares the
    // envelope's own members.
    QCOMPARE(reply.dumped("user"), QString("null"));
  }

  void mutationRunsOverTheRealReplyOfAnyRoute_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("sign-in check") << "/auth/me";
    QTest::newRow("a list") << "/brands";
    QTest::newRow("staff") << "/staff";
    QTest::newRow("dashboard") << "/dashboard";
  }
  void mutationRunsOverTheRealReplyOfAnyRoute() {
    QFETCH(QString, path);
    // Read before the fault is set, because "*" covers this path too.
    const StandInReply real = server_->get(path, demo_);
    setFault({{"path", "*"}, {"mutation", "objects_to_lists"}});

    const StandInReply reply = server_->get(path, demo_);

    QCOMPARE(reply.status, real.status);
    QCOMPARE(reply.dumped("success"), QString("true"));
    QCOMPARE(reply.dumped("message"), real.dumped("message"));
    // The expected reply is worked out here by applying the same mutation to the real one, so no
    // route's content is written into the test. Both calls have to find the same data for this to
    // hold.
    QCOMPARE(jsonText(reply.json), jsonText(mutated(real.json, Mutation::objectsToLists)));
    // Without this, a mutation that changed nothing would pass the comparison above.
    QVERIFY(jsonText(reply.json) != jsonText(real.json));
  }

  void mutationShapes_data() {
    QTest::addColumn<QString>("name");
    // Q_DECLARE_METATYPE at the top of the file makes Mutation known to Qt as a type that a column
    // can hold.
    QTest::addColumn<Mutation>("mutation");
    QTest::addColumn<QString>("expected");
    // A list turns into an object with the positions as keys, at each depth: ["a"] becomes
    // {"0":"a"}.
    QTest::newRow("lists to objects") << "lists_to_objects" << Mutation::listsToObjects
                                      << R"({"success":true,"message":"","items":{"0":{"id":7,"tags":{"0":"a"}}},"total":2.5,"name":"12"})";
    // The keys go and the values keep their order, so {"id":7,"tags":["a"]} becomes [7,["a"]]. The
    // outermost object stays an object.
    QTest::newRow("objects to lists") << "objects_to_lists" << Mutation::objectsToLists
                                      << R"({"success":true,"message":"","items":[[7,["a"]]],"total":2.5,"name":"12"})";
    QTest::newRow("numbers to texts") << "numbers_to_texts" << Mutation::numbersToTexts
                                      << R"({"success":true,"message":"","items":[{"id":"7","tags":["a"]}],"total":"2.5","name":"12"})";
    // "12" becomes 12.0, while "a", which holds no number, becomes 1.
    QTest::newRow("texts to numbers") << "texts_to_numbers" << Mutation::textsToNumbers
                                      << R"({"success":true,"message":"","items":[{"id":7,"tags":[1]}],"total":2.5,"name":12.0})";
    // The list is replaced as a whole and not emptied value by value.
    QTest::newRow("every value null") << "all_null" << Mutation::allNull
                                      << R"({"success":true,"message":"","items":null,"total":null,"name":null})";
    // Keys vanish from the objects further in; total and name at the top remain.
    QTest::newRow("keys removed") << "keys_removed" << Mutation::keysRemoved
                                  << R"({"success":true,"message":"","items":[{}],"total":2.5,"name":"12"})";
  }
  void mutationShapes() {
    QFETCH(QString, name);
    QFETCH(Mutation, mutation);
    QFETCH(QString, expected);
    const ordered_json reply = ordered_json::parse(
        R"({"success":true,"message":"","items":[{"id":7,"tags":["a"]}],"total":2.5,"name":"12"})");

    QCOMPARE(tenvalo::server::mutationNamed(name), std::optional<Mutation>(mutation));
    // In each row success and message come out as they went in, so the reply can still be
    // recognised as an envelope.
    QCOMPARE(jsonText(mutated(reply, mutation)), expected);
  }

  void faultSettingsAreRefused_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("unknown answer") << QByteArray(R"({"path":"/auth/me","answer":"explode"})");
    QTest::newRow("answer as number") << QByteArray(R"({"path":"/auth/me","answer":3})");
    QTest::newRow("unknown mutation") << QByteArray(R"({"path":"/auth/me","mutation":"shuffle"})");
    // The delimiter x is needed because the text itself contains )" after the pattern, which would
    // end a plain raw string.
    QTest::newRow("pattern with odd characters") << QByteArray(R"x({"path":"/auth/(me|.*)","answer":"reset"})x");
    QTest::newRow("pattern with a space") << QByteArray(R"({"path":"/auth/ me","answer":"reset"})");
    QTest::newRow("pattern too long") << bodyOf({{"path", std::string(300, 'a')}, {"answer", "reset"}});
    QTest::newRow("negative count") << QByteArray(R"({"path":"/auth/me","answer":"reset","count":-1})");
    QTest::newRow("endless count") << QByteArray(R"({"path":"/auth/me","answer":"reset","count":100000})");
    QTest::newRow("message too long") << bodyOf({{"path", "/auth/me"}, {"refuse", true}, {"message", std::string(2000, 'x')}});
  }
  void faultSettingsAreRefused() {
    QFETCH(QByteArray, body);

    const StandInReply reply = addFault(body);

    QVERIFY2(reply.refused(), reply.body.constData());
    QCOMPARE(reply.status, 422);
    // A refused setting must leave nothing behind, so the route named in most rows still answers
    // normally.
    QCOMPARE(server_->get("/auth/me", demo_).status, 200);
  }

  void faultsAreBoundedInNumber() {
    // Fills the table up to its limit with different paths that the test never calls.
    for (int i = 0; i < tenvalo::server::TestHooks::kMaxFaults; ++i)
      setFault({{"path", "/yok/" + std::to_string(i)}, {"answer", "reset"}});

    // Uses addFault and not setFault, which would fail the test on the refusal expected here.
    const StandInReply extra = addFault(bodyOf({{"path", "/auth/me"}, {"answer", "reset"}}));

    QVERIFY(extra.refused());
    QCOMPARE(server_->get("/auth/me", demo_).status, 200);
    // The path is already in the full table, so this replaces its entry and has to succeed.
    setFault({{"path", "/yok/1"}, {"answer", "refusal"}});  // replacing one is no new fault
  }

 private:
  // A failed QVERIFY2 returns from this helper and marks the test as failed, but the calling test
  // runs on to its next line.
  void setFault(const ordered_json& settings) {
    const StandInReply reply = addFault(bodyOf(settings));
    QVERIFY2(reply.dumped("success") == "true", reply.body.constData());
  }
};

TENVALO_TEST_GUILESS_MAIN(FaultModesTest)
#include "fault_modes.moc"
