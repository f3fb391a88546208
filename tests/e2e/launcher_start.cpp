// The real launcher with the real app module, started as a user would start it.
#include "support/runner/test_main.h"
#include "support/stand_in_server.h"
#include "support/test_env.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

class LauncherStart : public QObject {
  Q_OBJECT
 private slots:
  void reachesItsFirstFrame() {
    StandInProcess server;
    QVERIFY(server.start());
    // A temporary home directory, removed at the end of the case, is handed to the launcher's
    // environment.
    QTemporaryDir home;
    QProcess launcher;
    launcher.setProcessEnvironment(testenv::launcherEnvironment(home.path()));
    launcher.start(qEnvironmentVariable("TENVALO_BUILD_DIR") + "/engine/tenvalo", {"--bir", "ş"});
    // The launcher has to end by itself within the limit; nothing here closes it.
    QVERIFY(launcher.waitForFinished(testenv::waitLimitMs));
    // Checked first, because the exit code means something only after a normal exit.
    QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
    QCOMPARE(launcher.exitCode(), 0);
    const QString out = QString::fromUtf8(launcher.readAllStandardOutput());
    // Only the form of the line is matched, since the time and memory figures differ from run to
    // run.
    QVERIFY2(QRegularExpression("first-frame-ms [0-9.]+ rss-mb [0-9.]+").match(out).hasMatch(), qPrintable(out));
  }

  void missingAppModuleFailsWithExitCodeOne() {
    QProcess launcher;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // No module exists at this path, so loading fails before a server would be needed, and none is
    // started.
    env.insert("TENVALO_APP_MODULE", "/nonexistent/app.so");
    launcher.setProcessEnvironment(env);
    launcher.start(qEnvironmentVariable("TENVALO_BUILD_DIR") + "/engine/tenvalo");
    QVERIFY(launcher.waitForFinished(testenv::waitLimitMs));
    QCOMPARE(launcher.exitCode(), 1);
    QVERIFY(launcher.readAllStandardError().contains("Failed to create view controller."));
  }
};

TENVALO_TEST_GUILESS_MAIN(LauncherStart)
#include "launcher_start.moc"
