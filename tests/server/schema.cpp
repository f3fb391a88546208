// The schema's ordered steps and a database file brought up to date by them.
#include "support/runner/test_main.h"

#include <store/database.h>
#include <store/schema.h>

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <stdexcept>

using namespace tenvalo::server;

namespace {

QStringList first() { return {QStringLiteral("CREATE TABLE a (x)"), QStringLiteral("CREATE TABLE b (x)")}; }
QStringList second() { return {QStringLiteral("CREATE TABLE c (x)")}; }

QStringList tableNames(Database& db) {
  QStringList names;
  Rows rows = db.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"
                                     " AND name NOT LIKE 'sqlite_%' ORDER BY name"));
  while (rows.next()) names << rows.value(0).toString();
  return names;
}

// A step's statements, hashed: what a released step must keep.
QByteArray fingerprint(const Migration& step) {
  return QCryptographicHash::hash(step.statements.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256)
      .toHex()
      .left(16);
}

}  // namespace

class SchemaTest : public QObject {
  Q_OBJECT

 private slots:
  void aStepsPiecesAreAppliedInTheOrderNamed() {
    const std::vector<Migration> steps = schemaSteps({{1, {second, first}}, {2, {first}}});

    QCOMPARE(steps.size(), size_t(2));
    QCOMPARE(steps[0].statements.join(';'), QString("CREATE TABLE c (x);CREATE TABLE a (x);CREATE TABLE b (x)"));
    QCOMPARE(steps[1].version, 2);
  }

  void versionsOutOfTurnAreRefused_data() {
    QTest::addColumn<int>("firstVersion");
    QTest::addColumn<int>("secondVersion");
    QTest::newRow("one version twice") << 1 << 1;
    QTest::newRow("a version left out") << 1 << 3;
    QTest::newRow("not from one") << 2 << 3;
    QTest::newRow("backwards") << 2 << 1;
  }

  // Two areas added at once that both take the next version would otherwise leave one of them
  // unapplied on every database that has the other.
  void versionsOutOfTurnAreRefused() {
    QFETCH(int, firstVersion);
    QFETCH(int, secondVersion);
    QVERIFY_THROWS_EXCEPTION(std::logic_error, schemaSteps({{firstVersion, {first}}, {secondVersion, {second}}}));
  }

  // Every database that has a step applied it once: a step edited after its release would leave those
  // databases with other tables than new ones, silently. New columns go in a new step, whose
  // fingerprint joins this list when it is released.
  void releasedStepsKeepTheirSql() {
    const std::vector<QByteArray> released = {
        "9ba6ad3fe3f23a78", "f7b5ee2313d8605e", "c841ee9a68ef3629", "ce1fc3430def788e", "b789387387f58088",
        "1951ea0cffc43881", "60a7b1b8d374e6c1", "4904642dc72a3a79", "b0a432694d9a2fc4", "43bfa4dc50afd41e",
        "4eb14fdfae001e1a",
    };
    const std::vector<Migration>& steps = migrations();
    QVERIFY2(steps.size() >= released.size(), "a released step was removed");
    for (const Migration& step : steps) {
      const QByteArray found = fingerprint(step);
      QVERIFY2(size_t(step.version) <= released.size(),
               qPrintable(QStringLiteral("step %1 has no fingerprint here yet: %2").arg(step.version).arg(found)));
      QVERIFY2(found == released[step.version - 1],
               qPrintable(QStringLiteral("step %1 changed: %2").arg(step.version).arg(found)));
    }
  }

  // A file whose last steps were never applied (made by an earlier build) gets them on open, and
  // keeps its rows.
  void aFileMadeBeforeTheLastStepsIsBroughtUpToDate() {
    QTemporaryDir dir;
    const QString file = dir.filePath("eski.sqlite");
    QStringList everyTable;
    const int last = migrations().back().version;
    {
      Database db(file);
      everyTable = tableNames(db);
      db.exec(QStringLiteral("INSERT INTO firms (name) VALUES ('Eski Salon')"));
      // Undo the last two steps as far as they made tables and columns, as if they had never run.
      for (const Migration& step : migrations()) {
        if (step.version < last - 1) continue;
        for (const QString& statement : step.statements) {
          const QString table = statement.section(QLatin1Char(' '), 2, 2);
          if (statement.startsWith(QStringLiteral("CREATE TABLE ")))
            db.exec(QStringLiteral("DROP TABLE ") + table);
          else if (statement.startsWith(QStringLiteral("ALTER TABLE ")) && statement.section(QLatin1Char(' '), 3, 4) == QStringLiteral("ADD COLUMN"))
            db.exec(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" DROP COLUMN ") + statement.section(QLatin1Char(' '), 5, 5));
        }
        db.exec(QStringLiteral("DELETE FROM schema_version WHERE version = :v"), {{":v", step.version}});
      }
      QCOMPARE(db.schemaVersion(), last - 2);
      QVERIFY(tableNames(db).size() < everyTable.size());
    }

    Database reopened(file);

    QCOMPARE(reopened.schemaVersion(), last);
    QCOMPARE(tableNames(reopened), everyTable);
    QCOMPARE(reopened.first(QStringLiteral("SELECT name FROM firms"))->value(0).toString(), QString("Eski Salon"));
  }
};

TENVALO_TEST_GUILESS_MAIN(SchemaTest)
#include "schema.moc"
