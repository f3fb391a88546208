/*
 * Tests the online booking page by putting it in front of a scripted server and checking what the
 * widgets show, which requests go out and the exact bytes of their bodies. Most tests begin with
 * open(), which registers the settings and reviews replies, builds the page, shows it and waits
 * until it is idle. They then click or type, often clearing the request log just before the step
 * under test so that later counts cover only that step. The page and the recording clipboard are
 * members shared by the test functions, so cleanup() drops the page after each one.
 */
#include "views/settings/online_booking_screen.h"

#include "support/json_text.h"
#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/link_handlers.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "ui/buttons.h"
#include "ui/form_dialog_frame.h"
#include "ui/record_list.h"
#include "ui/result_stack.h"
#include "ui/toggle_switch.h"
#include "ui/url_image.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace testenv;

namespace {

// The two flags differ in type on purpose of the checks below: the number 1 turns its switch on,
// while the text "1" leaves the approval switch off. Changing either type changes what
// settingsAreSentAsIntegers() starts from.
const QByteArray kBookingSettings =
    "{\"success\":true,\"settings\":{\"online_booking_enabled\":1,\"require_booking_approval\":\"1\","
    "\"booking_path\":\"http://127.0.0.1:8137/randevu/ece-kuafor\"}}";

// Ratings as a number, as text, missing, beyond five and unreadable.
const QByteArray kBookingReviews = R"({"success":true,"reviews":[
  {"id":1,"customer_name":"Merve","comment":"Harika","rating":4,"is_approved":1},
  {"id":2,"customer_name":"Zeynep","comment":"Güzel","rating":"4","is_approved":true},
  {"id":3,"customer_name":"Elif","rating":null,"is_approved":0},
  {"id":4,"customer_name":"Ayşe","comment":"Süper","rating":9,"is_approved":"1"},
  {"id":5,"customer_name":"Burcu","comment":"İyi","rating":"dört"},
  "bozuk"]})";

// Fixes the dialog type for the review and picture forms alike. Callers check the pointer with
// QVERIFY before they use it.
FormDialogFrame* shownBookingForm(QWidget* parent) { return shownDialog<FormDialogFrame>(parent); }

}  // namespace

// Qt Test runs the slots on one object, so the members live on from one test function to the next.
// The helpers stay above the slots section because a void method without arguments placed in it,
// such as waitIdle(), would be run as a test of its own. A slot whose name ends in _data fills the
// rows for the slot of the same name without that ending.
class OnlineBookingScreenTest : public QObject {
  Q_OBJECT

  std::unique_ptr<OnlineBookingScreen> screen_;
  // The page holds a pointer to this object after open(). It is declared after screen_ and so
  // would be destroyed first, which is harmless only because cleanup() has already reset the page
  // by then.
  RecordingClipboard clipboard_;

  // Brings the page up with the given replies and returns once it has stopped loading. The gallery
  // address gets no reply here, so a test that opens the gallery tab registers one before calling
  // this.
  void open(FakeSession& session, const QByteArray& settings = kBookingSettings, const QByteArray& reviews = kBookingReviews) {
    // The replies are registered before the page exists, so they are in place whichever of the
    // steps below starts the loading.
    session.server.onJson("GET", "/api/online-booking/settings", settings);
    session.server.onJson("GET", "/api/online-booking/reviews", reviews);
    // Empties the texts left by an earlier test function. The assignment keeps the object itself,
    // so the address handed to the page below stays valid.
    clipboard_ = {};
    screen_ = std::make_unique<OnlineBookingScreen>(PageContext{PanelPage::onlineBooking, *session.auth, [] {}});
    screen_->setClipboard(&clipboard_);
    showAt(screen_.get());
    waitIdle();
  }
  // QTRY_VERIFY polls while the event loop runs, which lets replies arrive. A timeout records a
  // failure and, unless Qt Test is set to throw, leaves only this helper, so the calling test goes
  // on with its next line.
  void waitIdle() { QTRY_VERIFY(!screen_->isLoading() && !screen_->isBusy()); }
  // The length of the result carries meaning: an approved review has a third text, "Onaylı", and
  // one that is not approved has just two.
  QStringList reviewRow(int row) const { return screen_->reviewList()->rowTexts(row); }

 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }
  // Runs after each test function and after each data row, also when a check in it has failed. The
  // page goes first and the settling follows.
  void cleanup() {
    screen_.reset();
    settle();
  }

  // The switches go out as 1 or 0, the link never; nothing is loaded again.
  void settingsAreSentAsIntegers() {
    FakeSession session;
    open(session);
    QVERIFY(screen_->bookingSwitch()->isChecked());
    QVERIFY(!screen_->approvalSwitch()->isChecked());  // the text "1" is off
    QCOMPARE(screen_->linkLabel()->text(), QString("http://127.0.0.1:8137/randevu/ece-kuafor"));
    shot(screen_.get(), "online_booking");
    screen_->bookingSwitch()->click();
    screen_->approvalSwitch()->click();
    // Drops the first loads from the log. The single request counted below is then the save
    // itself, and a reload after it would make the count 2.
    session.server.clearLog();
    screen_->saveButton()->click();
    QTRY_COMPARE(testenv::lastSnackBar(screen_.get()), QString("Ayarlar kaydedildi"));
    waitIdle();
    QCOMPARE(session.server.requests().size(), 1);
    QCOMPARE(session.server.requests()[0].method, QByteArray("PUT"));
    // One click flips each switch from its loaded state: on becomes 0, and off becomes 1. The
    // comparison is by bytes, so it also fixes the order of the keys and fails if the link is
    // added.
    QCOMPARE(session.server.requests()[0].body,
             QByteArray(R"({"online_booking_enabled":0,"require_booking_approval":1})"));
    // The scripted settings still say 1, so a reload would have turned this switch on again.
    QVERIFY(!screen_->bookingSwitch()->isChecked());
  }

  void linkIsCopiedAsShown() {
    FakeSession session;
    open(session);
    QTest::mouseClick(screen_->copyButton(), Qt::LeftButton);
    // Comparing the whole list, not just its last text, also shows that one click copies exactly
    // once.
    QCOMPARE(clipboard_.texts, QStringList{"http://127.0.0.1:8137/randevu/ece-kuafor"});
    QCOMPARE(testenv::lastSnackBar(screen_.get()), QString("Randevu linki kopyalandı"));
  }

  // An empty booking_path hides the whole row. The approval key is missing from this reply too,
  // and the page still has to load.
  void withoutALinkThereIsNoLinkRow() {
    FakeSession session;
    open(session, R"({"success":true,"settings":{"online_booking_enabled":0,"booking_path":""}})");
    QVERIFY(!screen_->linkRow()->isVisible());
    QVERIFY(!screen_->bookingSwitch()->isChecked());
  }

  void ratingsAreReadLeniently() {
    FakeSession session;
    open(session);
    // The reply has six entries. The last is a bare text instead of an object and is left out,
    // which gives 5 rows.
    QCOMPARE(screen_->reviewList()->model()->rowCount(), 5);
    // The number 4 and the text "4" both give four stars, and both is_approved 1 and true give
    // "Onaylı".
    QCOMPARE(reviewRow(0), (QStringList{"Merve", "★★★★  Harika", "Onaylı"}));
    QCOMPARE(reviewRow(1), (QStringList{"Zeynep", "★★★★  Güzel", "Onaylı"}));
    // With a null rating and no comment, all that remains of the middle text is the two spaces
    // that separate stars from comment.
    QCOMPARE(reviewRow(2), (QStringList{"Elif", "  "}));
    // A rating of 9 is cut to five stars.
    QCOMPARE(reviewRow(3).value(1), QString("★★★★★  Süper"));
    QCOMPARE(reviewRow(3).size(), 2);  // the text "1" is not approved
    // The word "dört" is not read as a number, so no stars stand before the two spaces.
    QCOMPARE(reviewRow(4).value(1), QString("  İyi"));
    // The dialog starts from the rating read the same way, 5 when there is none.
    for (const auto& [row, rating] : {std::pair{1, "4"}, std::pair{2, "5"}}) {
      // Row 1 holds the text "4" and opens with 4; row 2 holds null and opens with 5, although the
      // list shows no stars for it.
      QVERIFY(clickRowAction(screen_->reviewList(), row, RowAction::edit));
      FormDialogFrame* dialog = shownBookingForm(screen_.get());
      QVERIFY(dialog);
      QCOMPARE(dialog->title(), QString("Yorum Düzenle"));
      QCOMPARE(dialog->findChild<QComboBox*>("ratingChoice")->currentText(), QString(rating));
      dialog->reject();
      // The old dialog has to be gone before the next pass, or the search for a shown dialog could
      // find it again.
      QTRY_VERIFY(!screen_->openDialog());
    }
  }

  // Each row pairs a filter label with the query it must send. An empty query stands for the
  // unfiltered list.
  void reviewFilterSendsItsQuery_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("query");
    QTest::newRow("Onaylı") << "Onaylı" << QByteArray("filter=approved");
    QTest::newRow("Bekleyen") << "Bekleyen" << QByteArray("filter=pending");
    QTest::newRow("Tümü") << "Tümü" << QByteArray();
  }
  void reviewFilterSendsItsQuery() {
    QFETCH(QString, label);
    QFETCH(QByteArray, query);
    FakeSession session;
    open(session);
    // The whole target is compared, so the first load must carry no query at all.
    QCOMPARE(loadsOf(session.server, "/api/online-booking/reviews").first().target,
             QByteArray("/api/online-booking/reviews"));
    // The page opens unfiltered, so this row first moves to index 2 and loads, and only then does
    // going back to "Tümü" count as a change.
    if (label == "Tümü") {  // from another filter back to all
      QComboBox* filter = screen_->filterChoice();
      filter->setCurrentIndex(2);
      emit filter->activated(2);
      waitIdle();
    }
    QComboBox* filter = screen_->filterChoice();
    const int index = filter->findText(label);
    filter->setCurrentIndex(index);
    // Setting the index from code does not emit activated(), which QComboBox keeps for choices
    // made by the user. The test emits it itself to stand for such a choice.
    emit filter->activated(index);
    waitIdle();
    // The log was not cleared, so it also holds the load from opening, and for "Tümü" the one of
    // the detour. The last entry is the one under test.
    QCOMPARE(loadsOf(session.server, "/api/online-booking/reviews").last().query(), query);
  }

  // A tap on delete sends at once, asks nothing, and loads the tab again.
  void deletionIsSentWithoutAQuestion() {
    FakeSession session;
    open(session);
    session.server.clearLog();
    QVERIFY(clickRowAction(screen_->reviewList(), 1, RowAction::remove));
    // Looks for a dialog of any type, so a question in some other frame would be noticed as well.
    QVERIFY(!shownDialog<QDialog>(screen_.get(), {}, 100));
    waitIdle();
    QCOMPARE(writesTo(session.server).size(), 1);
    QCOMPARE(writesTo(session.server)[0].method, QByteArray("DELETE"));
    // Row 1 shows the review with id 2, so the path proves that the id is sent and not the row
    // number.
    QCOMPARE(writesTo(session.server)[0].path(), QByteArray("/api/online-booking/reviews/2"));
    QCOMPARE(loadsOf(session.server, "/api/online-booking/reviews").size(), 1);
  }

  // Follows a new review from the form's starting values to the request and the reload after it.
  // The body shows the name and the comment trimmed, while is_active goes out as 1 without a field
  // being touched for it here.
  void newReviewStartsApprovedWithFiveStars() {
    FakeSession session;
    open(session);
    QTest::mouseClick(screen_->addButton(), Qt::LeftButton);
    FormDialogFrame* dialog = shownBookingForm(screen_.get());
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QString("Yorum Ekle"));
    QCOMPARE(dialog->width(), 420);
    QCOMPARE(dialog->findChild<QComboBox*>("ratingChoice")->currentText(), QString("5"));
    QVERIFY(dialog->findChild<QCheckBox*>("approvedBox")->isChecked());
    typeInto(dialog->findChild<QLineEdit*>("nameField"), "  Seda  ");
    QTest::keyClick(dialog->findChild<QLineEdit*>("nameField"), Qt::Key_Return);  // Enter saves nothing
    QVERIFY(dialog->isVisible());
    typeInto(dialog->findChild<QPlainTextEdit*>("commentBox"), " Çok iyi ");
    session.server.clearLog();
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(writesTo(session.server).size(), 1);
    // The write is logged before the page has finished with it. Waiting here lets the reload take
    // place before the loads are counted.
    waitIdle();
    const LoggedRequest post = writesTo(session.server)[0];
    QCOMPARE(post.method, QByteArray("POST"));
    QCOMPARE(post.path(), QByteArray("/api/online-booking/reviews"));
    QCOMPARE(post.body, QByteArray(R"({"customer_name":"Seda","comment":"Çok iyi","rating":5,"is_approved":1,"is_active":1})"));
    QCOMPARE(loadsOf(session.server, "/api/online-booking/reviews").size(), 1);
  }

  void editedReviewIsPut() {
    FakeSession session;
    open(session);
    QVERIFY(clickRowAction(screen_->reviewList(), 0, RowAction::edit));
    FormDialogFrame* dialog = shownBookingForm(screen_.get());
    QVERIFY(dialog);
    QComboBox* rating = dialog->findChild<QComboBox*>("ratingChoice");
    // Index 1 is the rating 2, as the body below shows. The signal is emitted by hand because
    // setting the index from code does not send activated().
    rating->setCurrentIndex(1);
    emit rating->activated(1);
    // The review was loaded with is_approved 1, so a single click turns the box off and the body
    // says 0.
    dialog->findChild<QCheckBox*>("approvedBox")->click();
    session.server.clearLog();
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(writesTo(session.server).size(), 1);
    QCOMPARE(writesTo(session.server)[0].method, QByteArray("PUT"));
    QCOMPARE(writesTo(session.server)[0].path(), QByteArray("/api/online-booking/reviews/1"));
    QCOMPARE(writesTo(session.server)[0].body,
             QByteArray(R"({"customer_name":"Merve","comment":"Harika","rating":2,"is_approved":0,"is_active":1})"));
  }

  // Only the name is filled in. The message is awaited first, so the page has already decided on
  // the save when the log is checked for writes.
  void reviewWithoutCommentIsNotSent() {
    FakeSession session;
    open(session);
    QTest::mouseClick(screen_->addButton(), Qt::LeftButton);
    FormDialogFrame* dialog = shownBookingForm(screen_.get());
    QVERIFY(dialog);
    typeInto(dialog->findChild<QLineEdit*>("nameField"), "Seda");
    session.server.clearLog();
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(testenv::lastSnackBar(screen_.get()), QString("Ad ve yorum gerekli"));
    QVERIFY(writesTo(session.server).isEmpty());
  }

  // A picture without a title is sent with a null title; one without an address is not sent.
  void pictureSaveSendsANullTitle() {
    FakeSession session;
    // Has to be registered before the tab is opened, since that click loads the gallery. An empty
    // list is a success and leads to the empty state, not to an error.
    session.server.onJson("GET", "/api/online-booking/gallery", R"({"success":true,"items":[]})");
    open(session);
    QTest::mouseClick(screen_->galleryTabButton(), Qt::LeftButton);
    waitIdle();
    // Both tabs share one add button whose text follows the tab, while the filter belongs to the
    // reviews and is hidden here.
    QCOMPARE(screen_->addButton()->text(), QString("Galeri Ekle"));
    QVERIFY(!screen_->filterChoice()->isVisible());
    QCOMPARE(screen_->galleryResult()->state(), ResultState::empty);
    for (const char* address : {"   ", " https://ornek.com/a.png "}) {
      QTest::mouseClick(screen_->addButton(), Qt::LeftButton);
      FormDialogFrame* dialog = shownBookingForm(screen_.get());
      QVERIFY(dialog);
      QCOMPARE(dialog->title(), QString("Galeri Ekle"));
      typeInto(dialog->findChild<QLineEdit*>("titleField"), "  ");
      typeInto(dialog->findChild<QLineEdit*>("addressField"), address);
      session.server.clearLog();
      QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
      // The dialog closes in both passes, also for the address made of spaces. Waiting for it
      // keeps the next pass from picking up the old form.
      QTRY_VERIFY(!screen_->openDialog());
      waitIdle();
    }
    QCOMPARE(writesTo(session.server).size(), 1);
    // The title of two spaces becomes null instead of an empty text, and the address loses the
    // spaces around it.
    QCOMPARE(writesTo(session.server)[0].body, QByteArray("{\"title\":null,\"image_url\":\"https://ornek.com/a.png\",\"is_active\":1}"));
  }

  // The closed strip comes back after a tab change while the list is still empty.
  // At 1280 x 720 the cards scroll as one column and each list is about as high as the page; a
  // picture without an address shows the broken-image box.
  void listsGetThePagesHeight() {
    // Both replies are left open at the end and get "]}" when they are registered. The reviews
    // need a comma from the second entry on; the pictures begin with one entry already, so each
    // added one starts with a comma.
    QByteArray reviews = R"({"success":true,"reviews":[)";
    QByteArray pictures = R"({"success":true,"items":[{"id":1,"title":"Boş"})";
    for (int i = 0; i < 12; ++i) {
      reviews += QByteArray(i ? "," : "") + R"({"id":)" + QByteArray::number(i + 1) + R"(,"customer_name":"Müşteri","rating":5})";
      pictures += R"(,{"id":)" + QByteArray::number(i + 2) + R"(,"image_url":"http://127.0.0.1:1/yok.bmp"})";
    }
    FakeSession session;
    session.server.onJson("GET", "/api/online-booking/gallery", pictures + "]}");
    open(session, kBookingSettings, reviews + "]}");
    // Climbs through the parents and overwrites its result at each scroll area, so the outermost
    // one wins and an inner one is not mistaken for the page.
    auto pageScroll = [&](QWidget* inside) {
      QScrollArea* outer = nullptr;
      for (QWidget* w = inside; w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) outer = scroll;
      return outer;
    };
    QScrollArea* page = pageScroll(screen_->reviewList());
    QVERIFY(page);
    // Delivers waiting layout requests now; the heights read next could otherwise be those from
    // before the layout.
    QCoreApplication::sendPostedEvents();
    const int pageHeight = page->viewport()->height();
    // Sixty percent written in whole numbers: for a viewport 600 high the list must be at least
    // 360, since 360 * 10 equals 600 * 6.
    QVERIFY2(screen_->reviewList()->height() * 10 >= pageHeight * 6,
             qPrintable(QString("%1 of %2").arg(screen_->reviewList()->height()).arg(pageHeight)));
    QVERIFY(page->verticalScrollBar()->maximum() > 0);
    shot(screen_.get(), "online_booking_reviews");

    QTest::mouseClick(screen_->galleryTabButton(), Qt::LeftButton);
    waitIdle();
    // One picture without an address plus the twelve added in the loop.
    QTRY_COMPARE(screen_->galleryRows().size(), 13);
    // The area whose height matters sits two parents above a row, so a change in how the rows are
    // nested has to be followed here.
    QWidget* galleryArea = screen_->galleryRows()[0]->parentWidget()->parentWidget();
    QVERIFY(galleryArea->height() * 10 >= pageHeight * 6);
    // Row 0 is the picture without an address. Its state is polled, as it need not be broken at
    // once.
    auto* missing = screen_->galleryRows()[0]->findChild<UrlImage*>("thumbnail");
    QTRY_COMPARE(missing->state(), UrlImage::State::broken);
    shot(screen_.get(), "online_booking_gallery");
  }

  void closedEmptyStripReturnsOnATabChange() {
    FakeSession session;
    session.server.onJson("GET", "/api/online-booking/gallery", R"({"success":true,"items":[]})");
    open(session, kBookingSettings, R"({"success":true,"reviews":[]})");
    QCOMPARE(screen_->reviewResult()->state(), ResultState::empty);
    QCOMPARE(screen_->reviewResult()->banner()->text(), QString("Gösterilecek Sonuç Bulunamadı!"));
    QTest::mouseClick(screen_->reviewResult()->banner()->closeButton(), Qt::LeftButton);
    // Closing the strip leaves neither rows nor strip, a state of its own that differs from empty.
    QCOMPARE(screen_->reviewResult()->state(), ResultState::nothing);
    QTest::mouseClick(screen_->galleryTabButton(), Qt::LeftButton);
    waitIdle();
    QTest::mouseClick(screen_->reviewsTabButton(), Qt::LeftButton);
    // Checked right after the click with no wait, so the strip must return with the tab change
    // itself and not with a later reply.
    QCOMPARE(screen_->reviewResult()->state(), ResultState::empty);
  }

  // The settings decide whether the page appears. When just the reviews fail, the page is shown,
  // the server's message comes as a snack bar and the list takes its empty state.
  void failedReviewsLoadStillShowsThePage() {
    FakeSession session;
    open(session, kBookingSettings, R"({"success":false,"message":"Yorumlar alınamadı"})");
    QCOMPARE(screen_->body()->state(), ResultState::content);
    QCOMPARE(testenv::lastSnackBar(screen_.get()), QString("Yorumlar alınamadı"));
    QCOMPARE(screen_->reviewResult()->state(), ResultState::empty);
  }

  void failedSettingsLoadShowsItsMessage() {
    FakeSession session;
    open(session, R"({"success":false,"message":"Ayarlar alınamadı"})");
    QCOMPARE(screen_->body()->state(), ResultState::error);
    QCOMPARE(screen_->body()->errorLabel()->text(), QString("Ayarlar alınamadı"));
    // A failed settings load ends there: the reviews are not even asked for.
    QVERIFY(loadsOf(session.server, "/api/online-booking/reviews").isEmpty());
  }

  // Quick filter changes: the reply of the newest load decides what shows.
  void lateReplyOfAnEarlierFilterIsDropped() {
    FakeSession session;
    // Answers by query: "pending" takes 500 ms and "approved" has no delay, so the reply to the
    // earlier choice arrives last.
    session.server.onDynamic("GET", "/api/online-booking/reviews", [](const LoggedRequest& r) {
      if (r.query() == "filter=pending")
        return FakeReply{.body = R"({"success":true,"reviews":[{"id":9,"customer_name":"Bekleyen"}]})", .delayMs = 500};
      if (r.query() == "filter=approved")
        return FakeReply{.body = R"({"success":true,"reviews":[{"id":8,"customer_name":"Onaylı"}]})"};
      return FakeReply{.body = kBookingReviews};
    });
    session.server.onJson("GET", "/api/online-booking/settings", kBookingSettings);
    // Built by hand, because open() would register its own fixed reply for the reviews address.
    screen_ = std::make_unique<OnlineBookingScreen>(PageContext{PanelPage::onlineBooking, *session.auth, [] {}});
    showAt(screen_.get());
    waitIdle();
    // There is no wait between the two choices, so the second load starts while the first is still
    // under way.
    screen_->chooseFilter("pending");
    screen_->chooseFilter("approved");
    waitIdle();
    // Either filter gives one row, so the count only rules out the unfiltered five. The name on
    // the next line tells which reply was kept.
    QCOMPARE(screen_->reviewList()->model()->rowCount(), 1);
    QCOMPARE(reviewRow(0).value(0), QString("Onaylı"));
  }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included here,
// after the class.
TENVALO_TEST_MAIN(OnlineBookingScreenTest)
#include "online_booking_screen.moc"
