// Online booking: the switches' body, the review filter, the stars, the dialogs' bodies and the page's loads.
#include "core/settings/online_booking.h"

#include "support/json_text.h"
#include "support/runner/test_main.h"

// The page state holds the settings, one list for each of the two tabs and a form save shared by
// reviews and pictures. ReviewForm and GalleryForm turn a record, or none, into a body and a path;
// an empty body means that a required field is blank. Opening goes through takeSettings() and then
// opened(), while a tab's list goes through openList(), begin() and finish() or fail().
class OnlineBookingTest : public QObject {
  Q_OBJECT
 private slots:
  void settings_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("link");
    // The body holds just the two switches, as 1 or 0. The booking path is read for display and
    // not sent back.
    QTest::newRow("flags as numbers") << R"({"settings": {"online_booking_enabled": 1, "require_booking_approval": 0, "booking_path": "x/ege"}})"
                                      << true << R"({"online_booking_enabled":1,"require_booking_approval":0})" << "x/ege";
    // JSON booleans are accepted too, but still go out as numbers. A missing path reads as empty
    // text.
    QTest::newRow("flags as json") << R"({"settings": {"online_booking_enabled": false, "require_booking_approval": true}})"
                                   << true << R"({"online_booking_enabled":0,"require_booking_approval":1})" << "";
    // The text "1" does not switch a flag on, although ids and ratings in this file may come as
    // text.
    QTest::newRow("text 1 is off") << R"({"settings": {"online_booking_enabled": "1", "require_booking_approval": "1"}})"
                                   << true << R"({"online_booking_enabled":0,"require_booking_approval":0})" << "";
    QTest::newRow("settings a list") << R"({"settings": []})" << false << "" << "";
    QTest::newRow("no settings") << R"({})" << false << "" << "";
  }
  void settings() {
    QFETCH(QString, reply);
    QFETCH(bool, read);
    QFETCH(QString, body);
    QFETCH(QString, link);
    const auto settings = OnlineBookingSettings::fromReply(parsed(reply.toUtf8().constData()));
    QCOMPARE(settings.has_value(), read);
    // The rows that cannot be read have no settings to compare, and dereferencing the empty
    // optional would be undefined.
    if (!settings) return;
    QCOMPARE(dumped(settings->body()), body);
    QCOMPARE(settings->bookingPath, link);
  }

  void reviewsQuery_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<Query>("query");
    // "all" means leaving the parameter out, not sending filter=all.
    QTest::newRow("all") << "all" << Query{};
    QTest::newRow("approved") << "approved" << Query{{"filter", "approved"}};
    QTest::newRow("pending") << "pending" << Query{{"filter", "pending"}};
  }
  void reviewsQuery() {
    QFETCH(QString, filter);
    QFETCH(Query, query);
    // The leading :: is needed because this slot has the same name and would hide the free
    // function.
    QCOMPARE(::reviewsQuery(filter), query);
  }

  void ratingRead_data() {
    QTest::addColumn<QString>("review");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<int>("formRating");
    // The subtitle is the stars, two spaces and the comment, and both parts may be empty, leaving
    // just the spaces.
    QTest::newRow("number") << R"({"rating": 3, "comment": "İyi"})" << "★★★  İyi" << 3;
    QTest::newRow("text 4") << R"({"rating": "4", "comment": "Güzel"})" << "★★★★  Güzel" << 4;
    // Without a usable rating the subtitle shows no stars, while the form still starts at 5.
    // Unreadable text, zero and negative numbers are treated alike.
    QTest::newRow("missing, no comment") << R"({})" << "  " << 5;
    QTest::newRow("unreadable") << R"({"rating": "beş"})" << "  " << 5;
    QTest::newRow("zero") << R"({"rating": 0})" << "  " << 5;
    QTest::newRow("negative") << R"({"rating": -2})" << "  " << 5;
    // The rating is capped at 5 for both, which also keeps the star text from growing to two
    // billion characters.
    QTest::newRow("beyond five") << R"({"rating": 2000000000})" << "★★★★★  " << 5;
  }
  void ratingRead() {
    QFETCH(QString, review);
    QFETCH(QString, subtitle);
    QFETCH(int, formRating);
    const Json r = parsed(review.toUtf8().constData());
    QCOMPARE(reviewSubtitle(r), subtitle);
    QCOMPARE(ReviewForm::of(r).rating, formRating);
  }

  void reviewBody() {
    // No record means a new review: five stars, already approved, and saved to the list path
    // because it has no id.
    auto fresh = ReviewForm::of(std::nullopt);
    QCOMPARE(fresh.rating, 5);
    QVERIFY(fresh.approved);
    fresh.customerName = " Ayşe ";
    fresh.comment = " Çok iyi\n";
    QCOMPARE(dumped(*fresh.body()),
             QString(R"({"customer_name":"Ayşe","comment":"Çok iyi","rating":5,"is_approved":1,"is_active":1})"));
    QCOMPARE(fresh.path(), QString("/online-booking/reviews"));

    // The text id "8" is usable in the path, and an approval of 0 is kept instead of the new
    // review's default. The record says nothing of is_active, yet the body sends it as 1.
    auto existing = ReviewForm::of(parsed(R"({"id": "8", "customer_name": "Ali", "comment": "x", "rating": 2, "is_approved": 0})"));
    QVERIFY(!existing.approved);
    QCOMPARE(existing.path(), QString("/online-booking/reviews/8"));
    QCOMPARE(dumped(*existing.body()),
             QString(R"({"customer_name":"Ali","comment":"x","rating":2,"is_approved":0,"is_active":1})"));
    // A comment of spaces is blank after trimming, so no body is built.
    existing.comment = "  ";
    QVERIFY(!existing.body());
    QCOMPARE(reviewDeletePath(parsed(R"({"id": 8})")), QString("/online-booking/reviews/8"));
    // An id that is not a number gives no path at all, so a delete cannot end up at the address of
    // the whole list.
    QVERIFY(!reviewDeletePath(parsed(R"({"id": "x"})")));
  }

  void galleryBody() {
    auto item = GalleryForm::of(parsed(R"({"id": 4, "title": null, "image_url": " a.png "})"));
    // "Görsel" is a display name for a picture without a title. It does not reach the body, which
    // sends null below.
    QCOMPARE(galleryTitle(parsed(R"({"title": null})")), QString("Görsel"));
    QCOMPARE(galleryTitle(parsed(R"({"title": "Salon"})")), QString("Salon"));
    // A blank title is allowed and becomes null, not empty text. The image address is the required
    // field: it is trimmed, and a blank one leaves no body.
    item.title = "  ";
    QCOMPARE(dumped(*item.body()), QString(R"({"title":null,"image_url":"a.png","is_active":1})"));
    QCOMPARE(item.path(), QString("/online-booking/gallery/4"));
    item.imageUrl = " ";
    QVERIFY(!item.body());
    QCOMPARE(GalleryForm::of(std::nullopt).path(), QString("/online-booking/gallery"));
    QCOMPARE(galleryDeletePath(parsed(R"({"id": "4"})")), QString("/online-booking/gallery/4"));
  }

  // The page opens on its settings: progress until the tab's list has answered too, a reply without
  // settings or a failure in place of the page.
  // One save of either form at a time; a refusal shows and sends nothing; a new record's key stays
  // for the retry only while the record may have been made, and an edit has none.
  void formSave_data() {
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<int>("status");  // 0: no reply
    QTest::addColumn<bool>("sameKey");
    QTest::newRow("new, time-out") << true << 0 << true;
    QTest::newRow("new, still running") << true << 409 << true;
    QTest::newRow("new, refused") << true << 422 << false;
    // An edit has an empty key both times, so the two compare as equal whatever the outcome.
    QTest::newRow("edit, time-out") << false << 0 << true;
  }
  void formSave() {
    QFETCH(bool, isNew);
    QFETCH(int, status);
    QFETCH(bool, sameKey);
    OnlineBookingState state;
    ReviewForm form;
    form.customerName = "Ece";
    form.comment = "Harika";
    // With an id the form counts as an existing review, and path() points at that record.
    if (!isNew) form.id = 4;
    BookingFormSave& save = state.formSave;
    const QString refused = OnlineBookingTexts::reviewRequired;
    // An empty body is the refusal: the given message becomes the error, nothing is returned to
    // send and the page does not turn busy.
    QCOMPARE(save.beginSave(std::nullopt, form.path(), isNew, refused), std::nullopt);
    QCOMPARE(save.error(), std::optional<QString>(refused));
    QVERIFY(!state.isBusy());
    // An accepted save returns the body to send and clears the earlier message.
    QCOMPARE(save.beginSave(form.body(), form.path(), isNew, refused), form.body());
    QVERIFY(state.isBusy());
    QCOMPARE(save.error(), std::nullopt);
    const QByteArray first = save.requestKey();
    QCOMPARE(first.isEmpty(), !isNew);
    // While the first save runs, a second one is turned away even though its body is valid.
    QCOMPARE(save.beginSave(form.body(), form.path(), isNew, refused), std::nullopt);
    save.failSave(QStringLiteral("Bağlantı kurulamadı"), status ? std::optional<int>(status) : std::nullopt);
    QVERIFY(!state.isBusy());
    // The same form is saved again after the failure; whether the key was kept depends on the
    // status, as in the table.
    QVERIFY(save.beginSave(form.body(), form.path(), isNew, refused));
    QCOMPARE(save.requestKey() == first, sameKey);
    save.saved();
    QVERIFY(!state.isBusy());
    QVERIFY(save.beginSave(form.body(), form.path(), isNew, refused));
    // After a success a new record gets a new key. For an edit both are empty and so still equal,
    // hence !isNew.
    QCOMPARE(save.requestKey() == first, !isNew);
  }

  void opening_data() {
    QTest::addColumn<QString>("reply");  // empty: the call failed
    QTest::addColumn<ResultState>("result");
    QTest::addColumn<QString>("error");
    QTest::newRow("settings") << R"({"settings": {"booking_path": "/r/x"}})" << ResultState::content << "";
    QTest::newRow("no settings") << R"({"success": true})" << ResultState::error << "Sunucu yanıtı okunamadı";
    QTest::newRow("settings not an object") << R"({"settings": [1]})" << ResultState::error
                                            << "Sunucu yanıtı okunamadı";
    QTest::newRow("failed") << "" << ResultState::error << "Bağlantı kurulamadı";
  }
  void opening() {
    QFETCH(QString, reply);
    QFETCH(ResultState, result);
    QFETCH(QString, error);
    OnlineBookingState state;
    // Before any reply the page shows progress, not an empty page or an error.
    QCOMPARE(state.pageResult(), ResultState::progress);
    if (reply.isEmpty()) {
      state.failOpening("Bağlantı kurulamadı");
    } else if (state.takeSettings(Json::parse(reply.toStdString()))) {
      QCOMPARE(state.pageResult(), ResultState::progress);  // the tab's list is still out
      QCOMPARE(state.settings.bookingPath, QString("/r/x"));
      // Moves the page from progress to content. If takeSettings() refuses the reply, this branch
      // is not entered and the error shows without waiting for the list.
      state.opened();
    }
    QCOMPARE(state.pageResult(), result);
    QCOMPARE(state.openingError().value_or(QString()), error);
  }

  // A filter chosen while the reviews load: the older reply is dropped, whenever it comes; the
  // gallery's loads are numbered on their own.
  void tabLoads() {
    // Builds a reply with one review and one entry that is no object; the size of 1 checked below
    // shows that the second was dropped.
    const auto reviews = [](const char* name) {
      return Json{{"reviews", Json::array({{{"customer_name", name}}, "bozuk"})}};
    };
    OnlineBookingState state;
    QVERIFY(!state.isBusy());  // no list loads before it is asked for
    const OnlineBookingState::TabList all = state.openList();
    QCOMPARE(all.path, QString("/online-booking/reviews"));
    // Reviews have a query that is empty for "all", while the gallery further down has no query.
    QVERIFY(all.query && all.query->empty());
    const int allLoad = all.load.begin();
    state.chooseFilter("pending");
    // The handle opened for "all" stays in use after the filter changes, so two reviews loads are
    // now under way and the later one counts.
    const OnlineBookingState::TabList pending = state.openList();
    QCOMPARE(*pending.query, (Query{{"filter", "pending"}}));
    const int pendingLoad = pending.load.begin();
    QVERIFY(state.chooseTab(BookingTab::gallery));
    // Choosing the tab that is already open returns false, so a caller can tell that nothing
    // changed.
    QVERIFY(!state.chooseTab(BookingTab::gallery));
    const OnlineBookingState::TabList gallery = state.openList();
    QCOMPARE(gallery.path, QString("/online-booking/gallery"));
    QVERIFY(!gallery.query);
    const int galleryLoad = gallery.load.begin();
    QVERIFY(state.isBusy());

    // The newer reply comes first. The older one arrives after it and must neither replace the
    // list nor set an error, so its finish() and fail() both return false.
    QVERIFY(pending.load.finish(pendingLoad, *OnlineBookingState::readList(pending.tab, reviews("Yeni"))));
    QVERIFY(!all.load.finish(allLoad, *OnlineBookingState::readList(all.tab, reviews("Eski"))));
    QVERIFY(!all.load.fail(allLoad, "Eski hata"));
    QCOMPARE(state.reviews().size(), size_t(1));
    QCOMPARE(json::text(*state.review(0), "customer_name"), QString("Yeni"));
    // With one review loaded, 1 is just past the end. Indexes outside the list, negative ones
    // included, give no record.
    QVERIFY(!state.review(1));
    QVERIFY(!state.review(-1));

    QVERIFY(gallery.load.fail(galleryLoad, "Bağlantı yok"));  // the newest gallery load: its message shows
    QVERIFY(state.gallery().empty());
    QVERIFY(!state.isBusy());  // the superseded reviews load no longer counts
    // An empty filter is read as "all", which is the name filter() then returns.
    state.chooseFilter("");
    QCOMPARE(state.filter(), QString("all"));
  }

  // Closing the empty result holds for both lists until a load ends or another tab opens.
  void emptyResult() {
    OnlineBookingState state;
    // A list that was never loaded already counts as empty, not as in progress.
    QCOMPARE(state.listResult(BookingTab::reviews), ResultState::empty);
    state.closeEmpty();
    QCOMPARE(state.listResult(BookingTab::reviews), ResultState::nothing);
    QCOMPARE(state.listResult(BookingTab::gallery), ResultState::nothing);
    // Opening the other tab undoes the closing, so its empty result shows again.
    QVERIFY(state.chooseTab(BookingTab::gallery));
    QCOMPARE(state.listResult(BookingTab::gallery), ResultState::empty);
    state.closeEmpty();
    const OnlineBookingState::TabList list = state.openList();
    // The gallery's records come under "items", where the reviews use "reviews"; readList() is
    // told which by the tab.
    QVERIFY(list.load.finish(list.load.begin(), *OnlineBookingState::readList(list.tab, Json{{"items", Json::array({{{"id", 3}}})}})));
    // Called after finish(), when the gallery holds a record and so shows content. The reviews are
    // back to empty instead of nothing, which shows that the closing has ended for both lists.
    state.listLoaded();
    QCOMPARE(state.listResult(BookingTab::gallery), ResultState::content);
    QCOMPARE(state.listResult(BookingTab::reviews), ResultState::empty);
    QCOMPARE(json::id(*state.picture(0)), std::optional<qint64>(3));
  }
};

TENVALO_TEST_APPLESS_MAIN(OnlineBookingTest)
#include "online_booking.moc"
