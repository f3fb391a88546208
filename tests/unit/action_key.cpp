// The key of an action that creates or pays: its form, and when a send repeats the key of the
// send before it (only while that one's outcome is unknown and the request is the same).
#include "core/action_key.h"

#include "support/runner/test_main.h"

#include <QRegularExpression>
#include <QSet>

namespace {

const QString kPath = QStringLiteral("/invoices");
const Json kBody = Json{{"notes", "Perakende ürün satışı"}, {"items", Json::array({{{"ref_id", 3}, {"qty", 1}}})}};

}  // namespace

Q_DECLARE_METATYPE(std::optional<int>)

class ActionKeyTest : public QObject {
  Q_OBJECT
 private slots:
  // 128 random bits: 32 lowercase hex digits, never the same twice.
  void aKeyIsThirtyTwoHexDigits() {
    const QRegularExpression form(QStringLiteral("^[0-9a-f]{32}$"));
    QSet<QByteArray> seen;
    for (int i = 0; i < 200; ++i) {
      const QByteArray key = ActionKey::fresh();
      QVERIFY2(form.match(QString::fromLatin1(key)).hasMatch(), key.constData());
      seen.insert(key);
    }
    QCOMPARE(seen.size(), 200);
  }

  // After the first send ended as `outcome`, a second send of `path` and `body`.
  void theNextSendKeepsOrRenewsTheKey_data() {
    QTest::addColumn<QString>("outcome");  // "running" (none yet), "ok", or the failure's status
    QTest::addColumn<std::optional<int>>("status");
    QTest::addColumn<bool>("sameRequest");
    QTest::addColumn<bool>("sameKey");
    QTest::newRow("tapped again while unanswered") << "running" << std::optional<int>() << true << true;
    QTest::newRow("time-out or dropped, same request") << "failed" << std::optional<int>() << true << true;
    QTest::newRow("still running on the server") << "failed" << std::optional<int>(409) << true << true;
    QTest::newRow("time-out, changed body") << "failed" << std::optional<int>() << false << false;
    QTest::newRow("refused: the action is over") << "failed" << std::optional<int>(422) << true << false;
    QTest::newRow("server error answered") << "failed" << std::optional<int>(500) << true << false;
    QTest::newRow("succeeded: a new action") << "ok" << std::optional<int>() << true << false;
  }
  void theNextSendKeepsOrRenewsTheKey() {
    QFETCH(QString, outcome);
    QFETCH(std::optional<int>, status);
    QFETCH(bool, sameRequest);
    QFETCH(bool, sameKey);
    ActionKey key;
    const QByteArray first = key.forRequest(kPath, kBody);
    if (outcome == QLatin1String("ok")) key.succeeded();
    if (outcome == QLatin1String("failed")) key.failed(status);
    Json changed = kBody;
    changed["items"][0]["qty"] = 2;
    const QByteArray second = key.forRequest(kPath, sameRequest ? kBody : changed);
    QCOMPARE(second == first, sameKey);
    QCOMPARE(key.current(), second);
  }

  // The same body to another path is another request.
  void anotherPathIsAnotherRequest() {
    ActionKey key;
    const QByteArray invoice = key.forRequest(kPath, kBody);
    key.failed(std::nullopt);
    QVERIFY(key.forRequest(QStringLiteral("/customers"), kBody) != invoice);
  }

  // ended() reads the outcome as succeeded() and failed() do.
  void anOutcomeEndsTheSend() {
    ActionKey key;
    const QByteArray first = key.forRequest(kPath, kBody);
    Outcome<Json> lost;
    lost.failure = QStringLiteral("Bağlantı kurulamadı.");
    key.ended(lost);
    QCOMPARE(key.forRequest(kPath, kBody), first);
    Outcome<Json> done;
    done.value = Json::object();
    key.ended(done);
    QVERIFY(key.forRequest(kPath, kBody) != first);
  }
};

TENVALO_TEST_APPLESS_MAIN(ActionKeyTest)
#include "action_key.moc"
