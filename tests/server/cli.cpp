// tenvalo-server as a program: its options, its start line and its database file.
#include "support/runner/test_main.h"
#include "support/stand_in_server.h"

#include <store/schema.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

using nlohmann::ordered_json;

namespace {

// Signs in to the separate server process over HTTP. A refused sign-in comes back as a normal
// reply whose success is false, so callers compare that field.
StandInReply signIn(const StandInProcess& process, const char* username, const char* password) {
  const ordered_json body = {{"username", username}, {"password", password}};
  return StandInServer::exchange("POST", QUrl(process.baseUrl() + "/auth/login"),
                                 QByteArray::fromStdString(body.dump()));
}

// Copies the environment of the test run and takes the given names out. Without this, demo
// variables set in a developer's shell would replace the default sign-in that the tests expect.
QProcessEnvironment environmentWithout(const QStringList& names) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const QString& name : names) environment.remove(name);
  return environment;
}

const QStringList demoVariables = {QStringLiteral("TENVALO_DEMO_USER"), QStringLiteral("TENVALO_DEMO_PASSWORD")};

}  // namespace

// Runs the real program, so each test creates its own process and there is no shared init. The
// environment has to be set before start, because a running process does not see later changes.
class CliTest : public QObject {
  Q_OBJECT

 private slots:
  void startsOnAFreePortAndPrintsTheDemoSignIn() {
    StandInProcess process;
    process.setEnvironment(environmentWithout(demoVariables));

    // On failure the program's own error output becomes the test's message.
    QVERIFY2(process.start(), qPrintable(process.standardError()));

    // The port is not known in advance, so the start line has to carry the address a user should
    // open.
    QVERIFY(process.startLine().contains(process.baseUrl()));
    QVERIFY(process.startLine().contains("demo / demo12345"));
    QCOMPARE(signIn(process, "demo", "demo12345").dumped("success"), QString("true"));
  }

  void demoSignInComesFromTheEnvironment() {
    QProcessEnvironment environment = environmentWithout(demoVariables);
    environment.insert("TENVALO_DEMO_USER", "ayse");
    environment.insert("TENVALO_DEMO_PASSWORD", "gizli-sifre-42");
    StandInProcess process;
    process.setEnvironment(environment);

    QVERIFY2(process.start(), qPrintable(process.standardError()));

    QVERIFY(process.startLine().contains("ayse / gizli-sifre-42"));
    QCOMPARE(signIn(process, "ayse", "gizli-sifre-42").dumped("success"), QString("true"));
    // The second seeded account keeps its own name but takes its password from the same variable.
    QCOMPARE(signIn(process, "kuzey", "gizli-sifre-42").dumped("success"), QString("true"));
    // The default sign-in must not keep working beside the one from the environment.
    QCOMPARE(signIn(process, "demo", "demo12345").dumped("success"), QString("false"));
  }

  void databaseFileIsCreatedMigratedAndKept() {
    QTemporaryDir dir;
    const QString file = dir.filePath("yeni/klasor/tenvalo.sqlite");  // its folder does not exist yet
    {
      // The inner scope destroys the first process object before the second one opens the same
      // file.
      StandInProcess first({"--db", file, "--seed", "demo"});
      first.setEnvironment(environmentWithout(demoVariables));
      QVERIFY2(first.start(), qPrintable(first.standardError()));
      const QString token = signIn(first, "demo", "demo12345").text("token");
      QVERIFY(!token.isEmpty());
    }
    StandInProcess second({"--db", file});  // no seed: the data must come from the file
    QVERIFY2(second.start(), qPrintable(second.standardError()));
    // Without a seed the program must not print demo credentials, although the accounts in the
    // file still work.
    QVERIFY(!second.startLine().contains("demo12345"));
    QCOMPARE(signIn(second, "demo", "demo12345").dumped("success"), QString("true"));
    // The server is stopped before the test opens its file directly.
    second.stop();

    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "cli-check");
    db.setDatabaseName(file);
    QVERIFY(db.open());
    {
      // The queries live in their own scope because they must be gone before the connection is
      // closed and removed.
      QSqlQuery version("SELECT MAX(version) FROM schema_version", db);
      QVERIFY(version.next());
      // Compared with the last entry of the migration list, so a new migration needs no change
      // here as long as the newest stays at the end.
      QCOMPARE(version.value(0).toInt(), tenvalo::server::migrations().back().version);
      QSqlQuery users("SELECT COUNT(*) FROM users", db);
      QVERIFY(users.next());
      QCOMPARE(users.value(0).toInt(), 3);  // seeded once, not again on the second start
    }
    db.close();
    // Lets go of the last handle to the connection; removeDatabase warns that it is still in use
    // otherwise.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("cli-check");
  }

  void testModeIsOffByDefault() {
    StandInProcess process({"--db", ":memory:", "--seed", "demo"});
    QVERIFY2(process.start(), qPrintable(process.standardError()));

    // The address is put together from the port, because this path does not lie under baseUrl().
    const StandInReply log =
        StandInServer::exchange("GET", QUrl(QStringLiteral("http://127.0.0.1:%1/__test/requests").arg(process.port())));
    const StandInReply reset = StandInServer::exchange("POST", QUrl(process.baseUrl() + "/password-reset/request"),
                                                       R"({"email":"demo@tenvalo.local"})");

    QCOMPARE(log.status, 404);
    // The reset request itself succeeds, but the token that would complete it must not appear in
    // the reply.
    QCOMPARE(reset.dumped("success"), QString("true"));
    QVERIFY(reset.member("test_token").is_null());
  }

  void refusesBadOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("port not a number") << QStringList{"--port", "sekiz"};
    // TCP ports end at 65535.
    QTest::newRow("port too large") << QStringList{"--port", "70000"};
    // Port 0 asks for any free port, so the seed is the only thing wrong in this row.
    QTest::newRow("unknown seed") << QStringList{"--port", "0", "--seed", "tam"};
    QTest::newRow("unknown option") << QStringList{"--port", "0", "--hizli"};
  }

  void refusesBadOptions() {
    QFETCH(QStringList, arguments);
    // The common arguments are appended to the row's own; the in-memory database keeps a run from
    // leaving a file behind.
    StandInProcess process(arguments << "--db"
                                     << ":memory:");

    QVERIFY(!process.start());

    // The exit code is only meaningful once the process has ended, so this wait comes first.
    QVERIFY(process.waitForExit());
    QVERIFY(process.exitCode() != 0);
    QVERIFY(!process.standardError().isEmpty());
  }

  void portInUseEndsWithAnError() {
    // Holds its port until the end of the test, so the program is certain to find it occupied.
    StandInServer taken;
    StandInProcess process({"--port", QString::number(taken.port()), "--db", ":memory:"});

    QVERIFY(!process.start());

    QVERIFY(process.waitForExit());
    QCOMPARE(process.exitCode(), 1);
  }
};

TENVALO_TEST_GUILESS_MAIN(CliTest)
#include "cli.moc"
