// The online booking and integrations pages against the real stand-in: pictures come from its own
// image route (one broken), reviews are added and deleted, and an integration's secret is saved,
// kept when saved empty, and never sent back.
#include "views/settings/integrations_screen.h"
#include "views/settings/online_booking_screen.h"

#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/list_pages.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"
#include "ui/form_dialog_frame.h"
#include "ui/record_list.h"
#include "ui/url_image.h"

#include <store/database.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Drives the two settings pages as a user would, with clicks and typed text, and then compares
// what the page shows with what the server holds. Each test opens its own session and screen, so
// no test depends on data left by another. Replies arrive asynchronously, so a step that causes a
// request is followed by a wait before its result is read. The server side is checked in three
// ways: by its recorded requests, by the config column in its database and by replies fetched
// directly.
const QByteArray kFreshSecret = "gizli-erisim-9c41de";

// Reads the column straight from the server's database, past the API, so it also shows secrets
// that replies leave out. An unknown code gives an empty string, the same as an empty config.
QString storedConfig(testenv::DemoSession& session, const char* code) {
  const auto row = session.server.server().db().first(
      QStringLiteral("SELECT config FROM integrations WHERE provider_code = :code"), {{":code", QString::fromLatin1(code)}});
  return row ? row->value(0).toString() : QString();
}

}  // namespace

// Qt Test runs each private slot as a test, apart from initTestCase, which runs once at the start,
// and cleanup, which runs after each test. waitIdle stands outside the slots section so that it is
// not taken for a test.
class BookingAndIntegrationsEndToEndTest : public QObject {
  Q_OBJECT

  void waitIdle(OnlineBookingScreen& screen) { QTRY_VERIFY(!screen.isLoading() && !screen.isBusy()); }

 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }
  // By now the test function has returned, so its screen and session are already destroyed.
  void cleanup() { testenv::settle(); }

  void galleryThumbnailsComeFromTheServersImageRoute() {
    testenv::DemoSession session;
    OnlineBookingScreen screen(PageContext{PanelPage::onlineBooking, *session.auth, [] {}});
    testenv::showAt(&screen);
    waitIdle(screen);
    // The port differs with the server started, so the expected path is built from the session's
    // own.
    QVERIFY(screen.settings().bookingPath.startsWith(QStringLiteral("http://127.0.0.1:%1/randevu/").arg(session.server.port())));
    QTest::mouseClick(screen.galleryTabButton(), Qt::LeftButton);
    waitIdle(screen);
    QStringList states;
    for (QWidget* row : screen.galleryRows()) {
      auto* image = row->findChild<UrlImage*>("thumbnail");
      // The rows exist before their pictures have arrived. Without this wait a picture still
      // loading would be noted as broken below, since whatever is not shown counts as that.
      QTRY_VERIFY(image->state() != UrlImage::State::loading);
      states << row->findChild<QLabel*>("galleryTitle")->text() + QLatin1Char('=') +
                    (image->state() == UrlImage::State::shown ? "shown" : "broken");
      // Checked for shown and broken pictures alike: a failed one must keep its place in the row.
      QCOMPARE(image->size(), QSize(56, 56));
    }
    QVERIFY2(states.contains(QStringLiteral("Salon=shown")), qPrintable(states.join(", ")));
    // Exactly one, so a second failing picture fails the test just as a missing broken one does.
    QVERIFY2(states.filter(QStringLiteral("=broken")).size() == 1, qPrintable(states.join(", ")));
    // The pictures went out without the session's token.
    int pictures = 0;
    for (const auto& request : session.server.requests()) {
      if (!request.target.startsWith(QStringLiteral("/media/"))) continue;
      ++pictures;
      // Header names are case-insensitive, hence the lower-casing before the comparison.
      for (const auto& header : request.headers) QVERIFY(header.first.toLower() != "authorization");
    }
    // Keeps the loop from passing merely because no picture was requested.
    QVERIFY(pictures >= 2);
  }

  void reviewIsAddedAndDeleted() {
    testenv::DemoSession session;
    OnlineBookingScreen screen(PageContext{PanelPage::onlineBooking, *session.auth, [] {}});
    testenv::showAt(&screen);
    waitIdle(screen);
    // Counts are compared with this one, so the test does not depend on how many reviews the demo
    // data has.
    const int before = screen.reviewList()->model()->rowCount();
    QTest::mouseClick(screen.addButton(), Qt::LeftButton);
    auto* dialog = testenv::shownDialog<FormDialogFrame>(&screen);
    QVERIFY(dialog);
    testenv::typeInto(dialog->findChild<QLineEdit*>("nameField"), "Seda Koç");
    testenv::typeInto(dialog->findChild<QPlainTextEdit*>("commentBox"), "Çok memnun kaldım");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(screen.reviewList()->model()->rowCount(), before + 1);
    waitIdle(screen);
    // The new review is expected at the top. No rating or approval was chosen above, so the five
    // stars and "Onaylı" are what the dialog gives by default.
    QCOMPARE(screen.reviewList()->rowTexts(0).mid(0, 3),
             (QStringList{"Seda Koç", "★★★★★  Çok memnun kaldım", "Onaylı"}));
    // Row 0 is the review just checked, so the demo data's own reviews stay.
    QVERIFY(testenv::clickRowAction(screen.reviewList(), 0, RowAction::remove));
    QTRY_COMPARE(screen.reviewList()->model()->rowCount(), before);
    waitIdle(screen);
    // The removal went through without an answer to any dialog, and none may be open afterwards.
    QVERIFY(!testenv::shownDialog<QDialog>(&screen, {}, 50));
  }

  // Saved through the dialog, the secret is stored; the page shows it empty and a save that leaves
  // it so keeps it; no reply of the server ever carries it.
  void secretIsKeptAndNeverSentBack() {
    testenv::DemoSession session;
    IntegrationsScreen screen(PageContext{PanelPage::integrations, *session.auth, [] {}});
    testenv::showAt(&screen);
    QTRY_VERIFY(!screen.state().loading());
    QCOMPARE(screen.cards().size(), 3);
    // Round 0 types a secret and 1001; round 1 leaves the secret empty and types 1002, so the
    // second save carries a real change without the secret.
    for (int round = 0; round < 2; ++round) {
      QTest::mouseClick(screen.cardButton(0), Qt::LeftButton);
      auto* dialog = testenv::shownDialog<FormDialogFrame>(&screen);
      QVERIFY(dialog);
      QLineEdit* secret = dialog->findChild<QLineEdit*>("field_access_token");
      QCOMPARE(secret->echoMode(), QLineEdit::Password);
      // In round 1 this also shows that the stored secret is not put back into the form.
      QCOMPARE(secret->text(), QString());
      if (round == 0) testenv::typeInto(secret, QString::fromLatin1(kFreshSecret));
      testenv::typeInto(dialog->findChild<QLineEdit*>("field_phone_number_id"), round == 0 ? "1001" : "1002");
      QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
      // One message is expected after round 0 and two after round 1, so the first save's message
      // cannot end the second wait.
      QTRY_COMPARE(testenv::snackBarsShown(&screen), QStringList(round + 1, QString("Entegrasyon kaydedildi")));
      QTRY_VERIFY(!screen.state().loading());
    }
    QVERIFY(storedConfig(session, "whatsapp").contains(QString::fromLatin1(kFreshSecret)));
    // Proves that the second save was stored; without it, the kept secret could just mean that
    // nothing had been written.
    QVERIFY(storedConfig(session, "whatsapp").contains(QStringLiteral("1002")));
    const QString token = session.server.tokenFor("demo");
    for (const char* category : {"messaging", "sms", "payment", "accounting", "invoice"}) {
      const StandInReply reply = session.server.get(QStringLiteral("/integrations?category=") + category, token);
      // A request without an answer would have no secret in its body either, so the answer is
      // checked first.
      QVERIFY(reply.answered);
      QVERIFY2(!reply.body.contains(kFreshSecret), category);
    }
  }

  void accountingListsTheBusinessesOwnIntegration() {
    testenv::DemoSession session;
    IntegrationsScreen screen(PageContext{PanelPage::integrations, *session.auth, [] {}});
    testenv::showAt(&screen);
    QTRY_VERIFY(!screen.state().loading());
    // The index counts from zero: this is the fourth chip.
    QTest::mouseClick(screen.chips()[3], Qt::LeftButton);
    QTRY_VERIFY(!screen.state().loading());
    QVERIFY(!screen.cards().isEmpty());
    QVERIFY(!screen.accountingEmpty()->isVisible());
    QTest::mouseClick(screen.cardButton(0), Qt::LeftButton);
    auto* dialog = testenv::shownDialog<FormDialogFrame>(&screen);
    QVERIFY(dialog);
    // The stored one comes back with the four fields, its secrets empty, its other values kept.
    for (const char* key : {"field_api_url", "field_api_key", "field_username", "field_password"})
      QVERIFY2(dialog->findChild<QLineEdit*>(key), key);
    QVERIFY(!dialog->findChild<QLineEdit*>("field_api_url")->text().isEmpty());
    QCOMPARE(dialog->findChild<QLineEdit*>("field_api_key")->text(), QString());
    // Taken before the save. The code comes from the first integration in the page's state, whose
    // card was opened above.
    const QString before = storedConfig(session, json::text(screen.state().integrations()[0], "code").toLatin1().constData());
    // Nothing was typed, so the empty secret fields go out as they are and must not wipe what is
    // stored.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(testenv::lastSnackBar(&screen), QString("Entegrasyon kaydedildi"));
    // Compares the whole text, so a lost secret or any other altered value fails. The message
    // awaited above means that the save has finished.
    QCOMPARE(storedConfig(session, json::text(screen.state().integrations()[0], "code").toLatin1().constData()), before);
  }
};

// The class is declared in a .cpp file, so its moc output has to be included here after it.
TENVALO_TEST_MAIN(BookingAndIntegrationsEndToEndTest)
#include "booking_integrations.moc"
