/*
 * Points a UrlImage at a local fake HTTP server and checks the state it settles in, the size it
 * takes and what it draws. The tests that fetch first give the server a canned reply for a path,
 * then hand the widget an address, because a fetch begins as soon as the address is set.
 * settledState then waits until the widget has left the loading state. The good replies carry real
 * PNG bytes from pngBytes, so a picture counts as shown only after a true decode.
 */
#include "ui/url_image.h"

#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/widgets.h"
#include "theme/app_theme.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace testenv;

namespace {

// The default is twice as wide as high, and loadsWithoutTheSessionsToken counts on that: at 64
// high the box must become 128 wide.
QByteArray pngBytes(QSize size = {40, 20}) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

FakeReply picture(QByteArray body = pngBytes()) {
  return FakeReply{.body = std::move(body), .contentType = "image/png"};
}

// Has no trailing slash, so callers append a path that starts with one.
QString rootOf(const FakeHttpServer& server) { return QStringLiteral("http://127.0.0.1:%1").arg(server.port()); }

// Polls the state instead of waiting for a signal, so an address refused inside setUrl is handled
// too. The state is read afresh after the wait: if it were still loading, it would match none of
// the states the tests expect.
UrlImage::State settledState(UrlImage& image) {
  testenv::waitFor([&] { return image.state() != UrlImage::State::loading; });
  return image.state();
}

}  // namespace

class UrlImageTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }
  void cleanup() { settle(); }

  // The picture comes from its own manager: a signed-in session's token never goes with it.
  void loadsWithoutTheSessionsToken() {
    FakeSession session;
    session.server.on("GET", "/media/logo.png", picture());
    // The last argument is the widest shape allowed, as width over height. The 40 by 20 picture
    // needs 2, so the limit of 4 does not cut in here.
    UrlImage image(QSize(64, 64), 10, nullptr, 4.0);
    QSignalSpy settled(&image, &UrlImage::settled);
    // The blanks around the address have to be dropped, both for the request and when the trimmed
    // address given later is compared with this one.
    image.setUrl(QStringLiteral("  %1/media/logo.png ").arg(rootOf(session.server)));
    QCOMPARE(settledState(image), UrlImage::State::shown);
    QCOMPARE(settled.size(), 1);
    const LoggedRequest& request = session.server.requests().last();
    QCOMPARE(request.path(), QByteArray("/media/logo.png"));
    QVERIFY(!request.headers.contains("authorization"));
    QVERIFY(!request.headers.contains("cookie"));
    // Twice as wide as high: the box follows, 64 high.
    QCOMPARE(image.size(), QSize(128, 64));
    // The same address again fetches nothing.
    image.setUrl(QStringLiteral("%1/media/logo.png").arg(rootOf(session.server)));
    // Read without settledState, since waiting would hide a second fetch that had started and
    // finished.
    QCOMPARE(image.state(), UrlImage::State::shown);  // a fetch would have begun at once
    QCOMPARE(session.server.requestsTo("/media/logo.png").size(), 1);
  }

  // Addresses of other kinds are never read, even when what they name exists.
  void onlyWebAddressesAreFetched_data() {
    QTest::addColumn<QString>("address");
    // A real picture is written here, so the "file" row can end as broken only because of its kind
    // of address, not because the file is missing.
    const QString file = QDir::temp().filePath(QStringLiteral("tenvalo_url_image_test.png"));
    QFile out(file);
    if (out.open(QIODevice::WriteOnly)) out.write(pngBytes());
    out.close();
    QTest::newRow("file") << QUrl::fromLocalFile(file).toString();
    QTest::newRow("qrc") << QStringLiteral("qrc:/tenvalo/theme/chevron_down@2x.png");
    QTest::newRow("data") << QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngBytes().toBase64());
    QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/logo.png");
    // The scheme is allowed but the host is empty, so the scheme alone must not be enough.
    QTest::newRow("no host") << QStringLiteral("http:///logo.png");
    QTest::newRow("not an address") << QStringLiteral("logo.png");
  }
  void onlyWebAddressesAreFetched() {
    QFETCH(QString, address);
    UrlImage image(QSize(64, 64), 10);
    image.setUrl(address);
    QCOMPARE(settledState(image), UrlImage::State::broken);
  }

  // A logo not yet given shows nothing; a gallery picture without an address shows the grey box
  // with the broken-image mark.
  void aMissingAddressShowsNothingUnlessAPictureIsExpected_data() {
    QTest::addColumn<bool>("expected");
    QTest::addColumn<int>("state");
    QTest::newRow("logo") << false << int(UrlImage::State::none);
    QTest::newRow("gallery") << true << int(UrlImage::State::broken);
  }
  void aMissingAddressShowsNothingUnlessAPictureIsExpected() {
    QFETCH(bool, expected);
    QFETCH(int, state);
    UrlImage image(QSize(56, 56), 8);
    image.setMissingShowsBroken(expected);
    image.setUrl(QStringLiteral("  "));
    QCOMPARE(int(settledState(image)), state);
    // Beside the mark, the box's grey ground, or nothing drawn.
    const QImage drawn = image.grab().toImage();
    // x 28 is the middle of the 56 wide box and y 4 lies near its top, above the mark. One
    // comparison serves both rows: the gallery pixel must be the grey, the logo pixel must not.
    QCOMPARE(drawn.pixelColor(28, 4) == AppTheme::light().neutralFill, expected);
  }

  void unloadablePicturesShowTheBrokenMark_data() {
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<int>("timeoutMs");
    QTest::newRow("404") << FakeReply{.status = 404, .body = "yok"} << 5000;
    QTest::newRow("not a picture") << picture("<html>hata</html>") << 5000;
    // One byte over the limit, the smallest body that must be refused for its size.
    QTest::newRow("too large") << picture(QByteArray(UrlImage::kMaxBytes + 1, 'x')) << 5000;
    // The body is a good picture, so only the 200 ms limit, which runs out long before the 3000 ms
    // delay, can break this row.
    QTest::newRow("too slow") << FakeReply{.body = pngBytes(), .contentType = "image/png", .delayMs = 3000} << 200;
    QTest::newRow("connection dropped") << FakeReply{.drop = true} << 5000;
  }
  void unloadablePicturesShowTheBrokenMark() {
    QFETCH(FakeReply, reply);
    QFETCH(int, timeoutMs);
    FakeHttpServer server;
    server.on("GET", "/media/p.png", reply);
    UrlImage image(QSize(96, 96), 10);
    image.setTimeoutMs(timeoutMs);
    image.setUrl(rootOf(server) + QStringLiteral("/media/p.png"));
    QCOMPARE(settledState(image), UrlImage::State::broken);
    QCOMPARE(image.size(), QSize(96, 96));
    // Shown and grabbed so that the broken state is really painted. Only the existence of an image
    // is checked, not its look.
    showAt(&image, image.size());
    const QImage shown = image.grab().toImage();
    QVERIFY(!shown.isNull());
  }

  // An address that changes while the first is loading shows the second only.
  void aNewAddressReplacesTheOneUnderWay() {
    FakeHttpServer server;
    // The two pictures differ in shape, so the final size tells which one landed: 10 by 10 would
    // leave the box at 20 by 20, while 30 by 10 widens it to 40 by 20.
    server.on("GET", "/media/slow.png", FakeReply{.body = pngBytes({10, 10}), .contentType = "image/png", .delayMs = 400});
    server.on("GET", "/media/fast.png", picture(pngBytes({30, 10})));
    UrlImage image(QSize(20, 20), 4, nullptr, 2.0);
    image.setUrl(rootOf(server) + QStringLiteral("/media/slow.png"));
    image.setUrl(rootOf(server) + QStringLiteral("/media/fast.png"));
    QCOMPARE(settledState(image), UrlImage::State::shown);
    // Without this wait the checks below would run before the slow reply could do any harm.
    QTRY_COMPARE(server.repliesDue(), 0);  // the slow one's time has come
    QCOMPARE(image.url(), rootOf(server) + QStringLiteral("/media/fast.png"));
    // Three times as wide, held at twice its height.
    QCOMPARE(image.size(), QSize(40, 20));
    image.setUrl(QString());
    QCOMPARE(image.state(), UrlImage::State::none);
  }
};

TENVALO_TEST_MAIN(UrlImageTest)
#include "url_image.moc"
