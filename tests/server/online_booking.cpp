// The stand-in's online booking set-up: the settings with the booking link, the reviews and the
// picture gallery of each business, and the pictures served without a session.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

#include <store/database.h>

#include <QtEndian>

using nlohmann::ordered_json;

namespace online_booking {

// An address of the stand-in itself, kept out of the macros: the moc reads "//" in their arguments
// as a comment.
QString own(const StandInServer& server, const QString& path) {
  // The port is read from the running server on each call, so an address is good only for the
  // server it was built from. The path has to begin with a slash, as nothing is put between it and
  // the port.
  return QStringLiteral("http:") + QStringLiteral("//127.0.0.1:%1").arg(server.port()) + path;
}

}  // namespace online_booking

// The tests count on the records a fresh server starts with: three reviews and three pictures for
// the salon, one review and no picture for the clinic. Every function and data row restarts the
// server, so renames, switches and deletions do not reach the next one.
class OnlineBookingTest : public QObject, public StandInTest {
  Q_OBJECT

 private slots:
  void init() { startServer(); }
  void cleanup() { stopServer(); }

  // ---- settings

  void theLinkIsMadeOnceAndOnlyTheSwitchesChange() {
    const QString link = online_booking::own(*server_, "/randevu/kuzey-klinik");
    // This first read has to come before the rename below: it fixes the link while the business
    // still has its old name.
    QCOMPARE(server_->get("/online-booking/settings", clinic_).dumped("settings"),
             QString(R"({"online_booking_enabled":1,"require_booking_approval":0,"booking_path":"%1"})").arg(link));

    // A renamed business keeps the link its customers have; a sent link is ignored.
    QCOMPARE(server_->send("PUT", "/firms/2", {{"name", "Kuzey Diş"}}, clinic_).status, 200);
    // Both switches are turned to the opposite of their starting values, so the read afterwards
    // can tell a saved value from a default. The link sent along, "x", must leave no trace.
    const ordered_json body = {{"online_booking_enabled", 0}, {"require_booking_approval", 1}, {"booking_path", "x"}};
    const StandInReply saved = server_->send("PUT", "/online-booking/settings", body, clinic_);
    QCOMPARE(saved.status, 200);
    QCOMPARE(saved.text("message"), QString("Ayarlar kaydedildi"));
    QCOMPARE(server_->get("/online-booking/settings", clinic_).dumped("settings"),
             QString(R"({"online_booking_enabled":0,"require_booking_approval":1,"booking_path":"%1"})").arg(link));
    // The salon is untouched.
    QCOMPARE(server_->get("/online-booking/settings", demo_).dumped("settings"),
             QString(R"({"online_booking_enabled":1,"require_booking_approval":0,"booking_path":"%1"})")
                 .arg(online_booking::own(*server_, "/randevu/demo-guzellik-salonu")));
  }

  void theLinkIsMadeFromTheName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("slug");
    // Turkish letters become their plain Latin counterparts, capitals become small and blanks
    // become hyphens.
    QTest::newRow("Turkish letters") << "Çiçek Şahin Güzellik Öğüt" << "cicek-sahin-guzellik-ogut";
    // I, ı and İ all end as "i", and the run " & " between two words gives a single hyphen, not
    // three.
    QTest::newRow("dotted and dotless i") << "Işıl & İpek Kuaför 2" << "isil-ipek-kuafor-2";
    // With no letter or digit left, the link falls back to a fixed word and is never empty.
    QTest::newRow("signs only") << "  *** ++ " << "firma";
    // The salon already holds this link, so the second business to ask for it gets "-2" at the
    // end.
    QTest::newRow("taken by the salon") << "Demo Güzellik Salonu" << "demo-guzellik-salonu-2";
  }
  void theLinkIsMadeFromTheName() {
    QFETCH(QString, name);
    QFETCH(QString, slug);
    // This read must come first. A link is made when the settings are read, and without it the
    // "taken by the salon" row would have no earlier link to collide with.
    QCOMPARE(server_->get("/online-booking/settings", demo_).status, 200);  // the salon's link exists
    const ordered_json rename = {{"name", name.toStdString()}};
    // The rename comes before the clinic's first read of its settings. A link already made would
    // keep the old name, as the test above shows.
    QCOMPARE(server_->send("PUT", "/firms/2", rename, clinic_).status, 200);
    const ordered_json settings = server_->get("/online-booking/settings", clinic_).member("settings");
    QCOMPARE(QString::fromStdString(settings["booking_path"].get<std::string>()),
             online_booking::own(*server_, "/randevu/" + slug));
  }

  void badSwitchesAreRefused() {
    // A switch takes the numbers 0 and 1 only: the first body has the right value as a text, the
    // second a number out of range.
    for (const char* body : {R"({"online_booking_enabled":"1"})", R"({"require_booking_approval":2})"}) {
      const StandInReply refused = server_->send("PUT", "/online-booking/settings", ordered_json::parse(body), clinic_);
      verifyRefused(refused, 422);
    }
    // The link is left out of the comparison. Both switches still have their starting values, so
    // neither refused body was saved in part.
    QCOMPARE(jsonText(picked(server_->get("/online-booking/settings", clinic_).member("settings"),
                             {"online_booking_enabled", "require_booking_approval"})),
             QString(R"({"online_booking_enabled":1,"require_booking_approval":0})"));
  }

  // ---- reviews

  void reviewsFollowTheFilterNewestFirst_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("names");
    // Without the key the list is the same as with "all". Elif Demir's review is the newest and
    // the only one waiting for approval, so the other two make up the approved list.
    QTest::newRow("no key") << "" << "Elif Demir|Zeynep Kara|Merve Aksoy";
    QTest::newRow("all") << "?filter=all" << "Elif Demir|Zeynep Kara|Merve Aksoy";
    QTest::newRow("approved") << "?filter=approved" << "Zeynep Kara|Merve Aksoy";
    QTest::newRow("pending") << "?filter=pending" << "Elif Demir";
  }
  void reviewsFollowTheFilterNewestFirst() {
    QFETCH(QString, query);
    QFETCH(QString, names);
    const StandInReply list = server_->get("/online-booking/reviews" + query, demo_);
    QCOMPARE(list.status, 200);
    QCOMPARE(column(list, "reviews", "customer_name"), names);
  }

  void anUnknownFilterIsRefused() {
    // An unknown word is refused, not read as "all", so a mistyped filter cannot pass for a full
    // list.
    const StandInReply refused = server_->get("/online-booking/reviews?filter=hepsi", demo_);
    QCOMPARE(refused.status, 422);
    QCOMPARE(refused.text("message"), QString("Yorum filtresi geçersiz (approved, pending)."));
  }

  void aReviewIsAddedChangedAndDeleted() {
    // Name and comment carry blanks to be trimmed, and the rating is sent as the text "4". It is
    // accepted and comes back as the number 4.
    const ordered_json body = {{"customer_name", " Deniz Ak "}, {"comment", " Çok memnun kaldım. "},
                               {"rating", "4"},                 {"is_approved", 0},
                               {"is_active", 1}};
    const StandInReply made = server_->post("/online-booking/reviews", body, demo_);
    QCOMPARE(made.status, 200);
    const QString id = jsonText(made.member("id"));
    // The new review is unapproved and the newest, so it comes first in the pending list, ahead of
    // the seeded Elif Demir.
    const ordered_json first = server_->get("/online-booking/reviews?filter=pending", demo_).member("reviews").at(0);
    // Only the named keys are compared, so others in the record do not affect the result.
    QCOMPARE(jsonText(picked(first, {"id", "customer_name", "comment", "rating", "is_approved", "is_active"})),
             QString(R"({"id":%1,"customer_name":"Deniz Ak","comment":"Çok memnun kaldım.","rating":4,)"
                     R"("is_approved":0,"is_active":1})")
                 .arg(id));

    const ordered_json change = {{"customer_name", "Deniz Ak"}, {"comment", "Harika"}, {"rating", 5},
                                 {"is_approved", 1},            {"is_active", 1}};
    QCOMPARE(send("PUT", "/online-booking/reviews/" + id, change).status, 200);
    // Once approved, the review moves to this list and leads it. column() joins the values with
    // "|", which is why the first part is the first comment.
    QCOMPARE(column(server_->get("/online-booking/reviews?filter=approved", demo_), "reviews", "comment").split('|').first(),
             QString("Harika"));

    QCOMPARE(send("DELETE", "/online-booking/reviews/" + id, {}).status, 200);
    // The second delete finds nothing and answers 404; deleting is not silently repeatable.
    const StandInReply again = send("DELETE", "/online-booking/reviews/" + id, {});
    QCOMPARE(again.status, 404);
    QCOMPARE(again.text("message"), QString("Yorum bulunamadı."));
    QCOMPARE(column(server_->get("/online-booking/reviews", demo_), "reviews", "customer_name"),
             QString("Elif Demir|Zeynep Kara|Merve Aksoy"));
  }

  void badReviewsAreRefused_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // A body that would pass every check. The update rows use it so that their 404 can only come
    // from the review's id.
    const QString valid = R"({"customer_name":"Ada","comment":"İyi","rating":5,"is_approved":1,"is_active":1})";
    QTest::newRow("blank name") << "POST" << "/online-booking/reviews"
                                << R"({"customer_name":" ","comment":"İyi","rating":5})" << 422 << "Ad ve yorum gerekli";
    QTest::newRow("no comment") << "POST" << "/online-booking/reviews" << R"({"customer_name":"Ada","rating":5})"
                                << 422 << "Ad ve yorum gerekli";
    // The limits are tried just outside the range 1 to 5. A null rating gets the same message as a
    // number out of range.
    for (const char* rating : {"0", "6", "null", "-1"})
      QTest::newRow(qPrintable(QStringLiteral("rating %1").arg(rating)))
          << "POST" << "/online-booking/reviews"
          << QStringLiteral(R"({"customer_name":"Ada","comment":"İyi","rating":%1})").arg(rating) << 422
          << "Puan 1 ile 5 arasında olmalı.";
    // A fraction lies within the range but is not a whole number, so it gets a message of its own.
    QTest::newRow("rating 2.5") << "POST" << "/online-booking/reviews"
                                << R"({"customer_name":"Ada","comment":"İyi","rating":2.5})" << 422
                                << "Puan geçersiz.";
    // Review 4 exists but belongs to the clinic. The salon gets the same answer as for 99, which
    // does not exist, so the reply does not tell the two apart.
    QTest::newRow("another business's") << "PUT" << "/online-booking/reviews/4" << valid << 404 << "Yorum bulunamadı.";
    QTest::newRow("unknown") << "PUT" << "/online-booking/reviews/99" << valid << 404 << "Yorum bulunamadı.";
    QTest::newRow("another business's deleted") << "DELETE" << "/online-booking/reviews/4" << "{}" << 404
                                                << "Yorum bulunamadı.";
  }
  void badReviewsAreRefused() {
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, body);
    QFETCH(int, status);
    QFETCH(QString, message);
    const StandInReply refused = send(method.toLatin1(), path, ordered_json::parse(body.toStdString()));
    verifyRefused(refused, status, message);
    // Both businesses are checked, because some rows aim at the clinic's review: a refused change
    // must leave the sender's list and the owner's list as they were.
    QCOMPARE(column(server_->get("/online-booking/reviews", demo_), "reviews", "customer_name"),
             QString("Elif Demir|Zeynep Kara|Merve Aksoy"));
    QCOMPARE(column(server_->get("/online-booking/reviews", clinic_), "reviews", "customer_name"),
             QString("Burak Yıldız"));
  }

  // ---- gallery

  // The seeded pictures load from the stand-in without a token; the one without a file answers 404.
  void galleryPicturesAreServedWithoutASession() {
    const StandInReply list = server_->get("/online-booking/gallery", demo_);
    QCOMPARE(list.status, 200);
    // A picture without a title is listed with a JSON null, which column() prints as "null".
    QCOMPARE(column(list, "items", "title"), QString("Salon|null|Kırık görsel"));
    const QStringList urls = column(list, "items", "image_url").split('|');
    QCOMPARE(urls, QStringList({online_booking::own(*server_, "/media/gallery/salon.bmp"),
                                online_booking::own(*server_, "/media/gallery/bakim.bmp"),
                                online_booking::own(*server_, "/media/gallery/yok.bmp")}));
    // Only the first two have a file behind them; the third is checked on its own below.
    for (const QString& url : urls.mid(0, 2)) {
      // The static call takes the full address from the list and no token, the way a visitor's
      // page would load the picture.
      const StandInReply picture = StandInServer::exchange("GET", QUrl(url));
      QCOMPARE(picture.status, 200);
      QCOMPARE(picture.header("Content-Type"), QByteArray("image/bmp"));
      // A BMP file starts with the letters "BM", followed at offset 2 by the file size as a 32-bit
      // little-endian number. Comparing that number with the length received catches a body that
      // was cut short or altered.
      QVERIFY(picture.body.startsWith("BM"));
      // The size the header gives is the size sent.
      const auto size = qFromLittleEndian<quint32>(picture.body.constData() + 2);
      QCOMPARE(qsizetype(size), picture.body.size());
    }
    // The record is still listed although its file is missing; the failure shows only when the
    // picture itself is asked for.
    const StandInReply broken = StandInServer::exchange("GET", QUrl(urls.last()));
    verifyRefused(broken, 404);
  }

  void aPictureIsAddedChangedAndDeleted() {
    // A title of blanks is stored as null, not as an empty text, and the blanks around the address
    // are cut off.
    const ordered_json body = {{"title", "  "}, {"image_url", " https://resim.example.com/a.png "}, {"is_active", 1}};
    const StandInReply made = server_->post("/online-booking/gallery", body, clinic_);
    QCOMPARE(made.status, 200);
    const QString id = jsonText(made.member("id"));
    QCOMPARE(jsonText(made.member("item")),
             QString(R"({"id":%1,"title":null,"image_url":"%2","is_active":1})")
                 .arg(id, QStringLiteral("https:") + "//resim.example.com/a.png"));

    // A picture of this server is kept by its path, so it follows the server's port.
    const ordered_json change = {{"title", "Yeni"}, {"image_url", online_booking::own(*server_, "/media/gallery/salon.bmp").toStdString()}};
    QCOMPARE(server_->send("PUT", "/online-booking/gallery/" + id, change, clinic_).status, 200);
    // Looks in the table because the API gives full addresses and would hide the difference. Had
    // the port been stored, the address would stop working once the server listens on another one.
    QCOMPARE(server_->server()
                 .db()
                 .first(QStringLiteral("SELECT image_url FROM online_gallery WHERE id = :id"), {{":id", id.toLongLong()}})
                 ->value(0)
                 .toString(),
             QString("/media/gallery/salon.bmp"));
    QCOMPARE(column(server_->get("/online-booking/gallery", clinic_), "items", "title"), QString("Yeni"));

    QCOMPARE(server_->send("DELETE", "/online-booking/gallery/" + id, {}, clinic_).status, 200);
    // The clinic starts without pictures, so an empty list means that the added one is gone.
    QCOMPARE(server_->get("/online-booking/gallery", clinic_).dumped("items"), QString("[]"));
  }

  void badPicturesAreRefused_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // An address of blanks counts as missing and gets a different message from one with the wrong
    // scheme.
    QTest::newRow("no address") << "POST" << "/online-booking/gallery" << R"({"title":"A","image_url":"  "})" << 422
                                << "Görsel URL gerekli";
    // Each of these is a well-formed address of another scheme: a local file, a script, a Qt
    // resource and inline data. Only http and https are accepted.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "qrc:/logo.png", "data:image/png;base64,AA"})
      QTest::newRow(url) << "POST" << "/online-booking/gallery"
                         << QStringLiteral(R"({"title":"A","image_url":"%1"})").arg(url) << 422
                         << "Görsel adresi http:// veya https:// ile başlamalı.";
    // Picture 1 belongs to the salon, while the test sends every request as the clinic. The body
    // is valid, so the 404 is about ownership.
    QTest::newRow("another business's") << "PUT" << "/online-booking/gallery/1"
                                        << QStringLiteral(R"({"title":"A","image_url":"%1"})").arg("https://x.example.com/a.png") << 404
                                        << "Görsel bulunamadı.";
    QTest::newRow("another business's deleted") << "DELETE" << "/online-booking/gallery/1" << "{}" << 404
                                                << "Görsel bulunamadı.";
  }
  void badPicturesAreRefused() {
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, body);
    QFETCH(int, status);
    QFETCH(QString, message);
    const StandInReply refused =
        server_->send(method.toLatin1(), path, ordered_json::parse(body.toStdString()), clinic_);
    verifyRefused(refused, status, message);
    // The clinic's list must still be empty and the salon's three ids still there, which covers
    // both a refused creation and a refused change to someone else's picture.
    QCOMPARE(server_->get("/online-booking/gallery", clinic_).dumped("items"), QString("[]"));
    QCOMPARE(column(server_->get("/online-booking/gallery", demo_), "items", "id"), QString("1|2|3"));
  }
};

TENVALO_TEST_GUILESS_MAIN(OnlineBookingTest)
#include "online_booking.moc"
