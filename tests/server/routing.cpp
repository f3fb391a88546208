// Which route answers a method and path: the first one added that matches, fixed segments and
// "<name>" ones alike, whatever the spelling of the path's slashes; 405 for a path known only
// with other methods, 404 for one not known.
#include "support/runner/test_main.h"

#include <http/router.h>

#include <QTest>

using namespace tenvalo::server;

namespace routing {

using Method = Router::Method;

// Each route answers with its own number, so a match names the route it found.
Router fixture() {
  Router router;
  int number = 0;
  const auto add = [&](Method method, const char* pattern) {
    const int mine = ++number;
    router.add(method, QString::fromLatin1(pattern), [mine](Request&) { return ok({{"route", mine}}); });
  };
  add(Method::Get, "/a/<id>");      // 1: before the fixed path of the same shape
  add(Method::Get, "/a/new");       // 2: never reached by GET, route 1 comes first
  add(Method::Post, "/a/new");      // 3
  add(Method::Get, "/b/list");      // 4
  add(Method::Put, "/b/<id>");      // 5: added after the fixed path it also matches
  add(Method::Get, "/c/<x>/d");     // 6
  add(Method::Delete, "/c/<x>/d");  // 7
  add(Method::Get, "/");            // 8
  return router;
}

}  // namespace routing

class RoutingTest : public QObject {
  Q_OBJECT

 private slots:
  void theFirstMatchingRouteAnswers_data() {
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("route");  // 0 for a refusal
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("id");  // the <id> or <x> captured
    const auto row = [](const char* name, Router::Method method, const char* path, int route, int status,
                        const char* id = "") {
      QTest::newRow(name) << int(method) << QString::fromUtf8(path) << route << status << QString::fromUtf8(id);
    };
    using M = Router::Method;
    row("fixed path", M::Get, "/b/list", 4, 200);
    row("fixed path, doubled and trailing slashes", M::Get, "//b//list/", 4, 200);
    row("fixed path, pattern added after it", M::Put, "/b/list", 5, 200, "list");
    row("fixed path, pattern added after it, slashes", M::Put, "/b/list/", 5, 200, "list");
    row("fixed path, another method", M::Delete, "/b/list", 0, 405);
    row("pattern added before a fixed path", M::Get, "/a/new", 1, 200, "new");
    row("fixed path after a pattern, its method", M::Post, "/a/new", 3, 200);
    row("pattern", M::Get, "/a/7", 1, 200, "7");
    row("pattern, another method", M::Post, "/a/7", 0, 405);
    row("pattern in the middle", M::Delete, "/c/9/d", 7, 200, "9");
    row("HEAD finds GET", M::Head, "/c/9/d", 6, 200, "9");
    row("HEAD finds GET of a fixed path", M::Head, "/b/list", 4, 200);
    row("segment missing", M::Get, "/c/9", 0, 404);
    row("segment more", M::Get, "/b/list/more", 0, 404);
    row("unknown", M::Get, "/zz", 0, 404);
    row("fixed path in other letters", M::Get, "/B/list", 0, 404);
    row("root", M::Get, "/", 8, 200);
    row("root, empty", M::Get, "", 8, 200);
    row("root, slashes", M::Get, "//", 8, 200);
  }

  void theFirstMatchingRouteAnswers() {
    QFETCH(int, method);
    QFETCH(QString, path);
    QFETCH(int, route);
    QFETCH(int, status);
    QFETCH(QString, id);
    const Router router = routing::fixture();
    const Router::Match found = router.match(Router::Method(method), path);
    if (route == 0) {
      QVERIFY(!found.route);
      QCOMPARE(found.refusal.status, status);
      QCOMPARE(found.refusal.body.value("success", true), false);
      return;
    }
    QVERIFY(found.route);
    QCOMPARE(found.route.get(), router.routes()[size_t(route - 1)].get());
    const QString captured = found.params.value(QStringLiteral("id"), found.params.value(QStringLiteral("x")));
    QCOMPARE(captured, id);
  }
};

TENVALO_TEST_GUILESS_MAIN(RoutingTest)
#include "routing.moc"
