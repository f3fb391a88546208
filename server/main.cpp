// tenvalo-server: the stand-in server on 127.0.0.1 (see server.h).
#include "server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

using namespace tenvalo::server;

// Returns 2 for a bad argument, 1 when start-up fails, and otherwise the exit code of the event
// loop.
int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("tenvalo-server"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Tenvalo stand-in server (JSON over HTTP under /api)."));
  parser.addHelpOption();
  const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1; 0 picks a free one."),
                                      QStringLiteral("port"), QStringLiteral("8137"));
  const QCommandLineOption dbOption(
      QStringLiteral("db"), QStringLiteral("SQLite database file, created and migrated on start (:memory: for none)."),
      QStringLiteral("path"), QStringLiteral("tenvalo.sqlite"));
  const QCommandLineOption seedOption(
      QStringLiteral("seed"),
      QStringLiteral("Load demo data into an empty database; the only set is \"demo\". "
                     "Sign-in from TENVALO_DEMO_USER / TENVALO_DEMO_PASSWORD, else demo / demo12345."),
      QStringLiteral("set"));
  const QCommandLineOption testOption(QStringLiteral("test-mode"),
                                      QStringLiteral("Enable the /__test/ routes and reset tokens in replies."));
  parser.addOptions({portOption, dbOption, seedOption, testOption});
  // process() ends the program itself on --help or an unknown option, so the code below sees only
  // a command line that parsed.
  parser.process(app);

  bool portOk = false;
  const uint port = parser.value(portOption).toUInt(&portOk);
  // This has to come before the cast to quint16 below: 65536 would wrap to 0 there and quietly
  // mean "pick a free port".
  if (!portOk || port > 65535) {
    std::fprintf(stderr, "tenvalo-server: --port must be a number from 0 to 65535\n");
    return 2;
  }
  if (parser.isSet(seedOption) && parser.value(seedOption) != QLatin1String("demo")) {
    std::fprintf(stderr, "tenvalo-server: unknown seed set (only \"demo\")\n");
    return 2;
  }

  const QString databasePath = parser.value(dbOption);
  // For "data/t.sqlite" this creates "data" and any missing parents, and succeeds if the folder is
  // already there. ":memory:" is not a path, so it is left out.
  if (databasePath != QLatin1String(":memory:") && !QFileInfo(databasePath).absoluteDir().mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "tenvalo-server: cannot create the folder of the database file\n");
    return 1;
  }

  ServerOptions options;
  options.port = quint16(port);
  options.databasePath = databasePath;
  options.seedDemo = parser.isSet(seedOption);
  options.testMode = parser.isSet(testOption);
  options.hashCost = options.testMode ? HashCost::Minimal : HashCost::Interactive;

  try {
    Server server(options);
    // A result of 0 means that listening failed, even when --port 0 was asked for.
    if (server.listen() == 0) {
      std::fprintf(stderr, "tenvalo-server: cannot listen on 127.0.0.1:%u\n", port);
      return 1;
    }
    QString line = QStringLiteral("tenvalo-server listening on %1").arg(server.apiBaseUrl());
    if (options.testMode) line += QStringLiteral(" (test mode)");
    if (options.seedDemo)
      line += QStringLiteral("; demo sign-in: %1 / %2").arg(options.demo.username, options.demo.password);
    std::printf("%s\n", line.toUtf8().constData());
    // Stdout is usually fully buffered when it goes to a pipe, and exec() blocks. Without the
    // flush, a program waiting for this line to learn the port picked might not see it until the
    // server ends.
    std::fflush(stdout);
    return app.exec();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tenvalo-server: %s\n", error.what());
    return 1;
  }
}
