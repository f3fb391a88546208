// The support panel: which addresses open and which go to the clipboard, the reply, the rows.
#include "core/settings/support_state.h"

#include "support/runner/test_main.h"

namespace {

// Notes the address before reporting success or failure, so a test can tell an opening that failed
// from one that was not tried.
struct RecordingOpener : UrlOpener {
  bool succeeds = true;
  QList<QUrl> opened;
  bool open(const QUrl& url) override {
    opened.append(url);
    return succeeds;
  }
};

// Appends instead of overwriting, so copying the same address twice would show up as a second
// entry.
struct RecordingClipboard : TextClipboard {
  QStringList copied;
  void setText(const QString& text) override { copied.append(text); }
};

}  // namespace

class SupportStateTest : public QObject {
  Q_OBJECT
 private slots:
  void openUrl_data() {
    QTest::addColumn<std::optional<QString>>("address");
    QTest::addColumn<bool>("systemOpens");
    QTest::addColumn<QString>("opened");  // empty: nothing opened
    QTest::addColumn<QString>("copied");  // empty: nothing copied
    QTest::newRow("https") << std::optional<QString>("https://wa.me/905321112233") << true
                           << "https://wa.me/905321112233" << "";
    QTest::newRow("http") << std::optional<QString>("http://example.com/destek") << true
                          << "http://example.com/destek" << "";
    // QUrl turns the scheme to lower case while parsing, which is why the expected address is
    // written that way. The choice between opening and copying must not depend on the case either.
    QTest::newRow("upper-case scheme") << std::optional<QString>("HTTPS://example.com") << true
                                       << "https://example.com" << "";
    QTest::newRow("tel") << std::optional<QString>("tel:08502551010") << true << "tel:08502551010" << "";
    // The whole text has to reach the opener as a single address; the & signs must neither split
    // it nor cut it short.
    QTest::newRow("ampersand, one address")
        << std::optional<QString>("https://example.com/a?x=1&calc.exe&y=2") << true
        << "https://example.com/a?x=1&calc.exe&y=2" << "";
    // In this row and the next three, the address has a scheme other than http, https or tel, or
    // none at all. The opener is not called even though it would succeed, and the text is copied
    // as it came.
    QTest::newRow("mailto") << std::optional<QString>("mailto:destek@example.com") << true << ""
                            << "mailto:destek@example.com";
    QTest::newRow("ftp") << std::optional<QString>("ftp://files.example.com/x") << true << ""
                         << "ftp://files.example.com/x";
    QTest::newRow("file") << std::optional<QString>("file:///etc/passwd") << true << "" << "file:///etc/passwd";
    QTest::newRow("no scheme") << std::optional<QString>("www.example.com") << true << "" << "www.example.com";
    // The one row that fills both columns: the opener is tried first, answers false, and the same
    // address then goes to the clipboard.
    QTest::newRow("system cannot open") << std::optional<QString>("https://example.com") << false
                                        << "https://example.com" << "https://example.com";
    // An empty address and a missing one behave alike: nothing is opened, nothing is copied and no
    // notice is given.
    QTest::newRow("empty") << std::optional<QString>("") << true << "" << "";
    QTest::newRow("none") << std::optional<QString>() << true << "" << "";
  }
  void openUrl() {
    QFETCH(std::optional<QString>, address);
    QFETCH(bool, systemOpens);
    QFETCH(QString, opened);
    QFETCH(QString, copied);
    RecordingOpener opener;
    opener.succeeds = systemOpens;
    RecordingClipboard clipboard;
    const auto notice = SupportScreenState::openUrl(address, opener, clipboard);
    // Whole lists are compared, so a second opening of the same address would fail the row too.
    QCOMPARE(opener.opened, opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opened)});
    QCOMPARE(clipboard.copied, copied.isEmpty() ? QStringList{} : QStringList{copied});
    // The notice is tied to the copy: it appears exactly in the rows where something was copied,
    // and an address that opened gives none.
    QCOMPARE(notice, copied.isEmpty() ? std::nullopt : std::optional<QString>("Bağlantı kopyalandı: " + copied));
  }

  void reply() {
    SupportScreenState state;
    QCOMPARE(state.email(), SupportTexts::builtInEmail);
    QCOMPARE(state.result(), ResultState::progress);  // the panel opens loading
    // The list holds one object and one plain text. The text is dropped without failing the load,
    // which leaves one ticket.
    QVERIFY(state.finish(state.beginLoad(), Json::parse(R"({"tickets": [{"id": 2, "subject": "A"}, "bozuk"]})")));
    QVERIFY(!state.loading());
    QCOMPARE(state.tickets().size(), size_t(1));
    QCOMPARE(state.email(), SupportTexts::builtInEmail);  // no "email": kept
    // The reply had no "channels", so the three built-in ones are shown.
    const Json builtIn = state.shownChannels();
    QCOMPARE(builtIn.size(), size_t(3));
    QCOMPARE(json::text(builtIn[0], "title"), QString("WhatsApp"));
    QCOMPARE(json::text(builtIn[1], "title"), QString("Alpemix"));
    QCOMPARE(json::text(builtIn[2], "subtitle"), QString("Telefon ile doğrudan destek alın"));
    QVERIFY(builtIn[2]["url"].get<std::string>().starts_with("tel:"));
    // Channels in the reply replace the built-in ones instead of joining them, so one remains. Its
    // ftp address is still listed; whether an address opens is decided later, in openUrl().
    QVERIFY(state.finish(state.beginLoad(),
                         Json{{"channels", Json::array({{{"code", "x"}, {"url", "ftp://a"}}})}, {"email", "a@b.c"}}));
    QCOMPARE(state.shownChannels().size(), size_t(1));
    QCOMPARE(state.email(), QString("a@b.c"));
    QVERIFY(state.finish(state.beginLoad(), Json::object()));
    QCOMPARE(state.email(), QString("a@b.c"));  // kept from the load before
  }

  // Two loads overlap (a reload after a new request while the first still runs): only the newest
  // one's reply or failure shows, and a failure keeps the requests of the last load behind it.
  void overlappingLoads_data() {
    QTest::addColumn<bool>("olderFails");
    QTest::addColumn<bool>("newerFails");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("subject");  // of the one request kept
    QTest::newRow("both answer") << false << false << "" << "Yeni";
    QTest::newRow("older fails") << true << false << "" << "Yeni";
    QTest::newRow("newer fails") << false << true << "Bağlantı yok" << "Önce";
    QTest::newRow("both fail") << true << true << "Bağlantı yok" << "Önce";
  }
  void overlappingLoads() {
    QFETCH(bool, olderFails);
    QFETCH(bool, newerFails);
    QFETCH(QString, error);
    QFETCH(QString, subject);
    const auto reply = [](const char* subject) {
      return Json{{"tickets", Json::array({{{"id", 1}, {"subject", subject}}})}};
    };
    SupportScreenState state;
    // This finished load leaves "Önce" behind, the value a later failure has to keep.
    QVERIFY(state.finish(state.beginLoad(), reply("Önce")));
    // Each beginLoad() returns a number that the caller hands back to finish() or fail(). Starting
    // the second load makes the first number stale.
    const int older = state.beginLoad();
    const int newer = state.beginLoad();
    // A stale number is refused with false, whether it brings a reply or a failure. It must change
    // nothing: "Eski" may not replace the tickets and "Eski hata" may not become the error.
    QVERIFY(!(olderFails ? state.fail(older, "Eski hata") : state.finish(older, reply("Eski"))));
    QVERIFY(state.loading());  // the newest one still runs
    QVERIFY(newerFails ? state.fail(newer, "Bağlantı yok") : state.finish(newer, reply("Yeni")));
    // No error and an empty one read the same here, so the empty column stands for a load that
    // succeeded.
    QCOMPARE(state.error().value_or(QString()), error);
    QCOMPARE(state.result(), error.isEmpty() ? ResultState::content : ResultState::error);
    // When the newer load fails, the ticket is "Önce" from the finished load, not "Eski" from the
    // reply that was refused.
    QCOMPARE(json::text(state.tickets()[0], "subject"), subject);
  }

  void closeId() {
    SupportScreenState state;
    QVERIFY(!state.closeId(0));  // nothing loaded
    QVERIFY(state.finish(state.beginLoad(),
                         Json::parse(R"({"tickets": [{"id": 7}, {"id": "x"}, {"id": "12"}]})")));
    // The argument is the row's position, not the ticket's id. Row 0 gives 7, row 2 turns the text
    // "12" into 12, and row 1 gives nothing because "x" is no number, yet it still takes up its
    // place.
    QCOMPARE(state.closeId(0), std::optional<qint64>(7));
    QVERIFY(!state.closeId(1));
    QCOMPARE(state.closeId(2), std::optional<qint64>(12));
    // Three tickets fill positions 0 to 2, so 3 and -1 are both out of range and give nothing
    // instead of reading past the list.
    QVERIFY(!state.closeId(3));
    QVERIFY(!state.closeId(-1));
  }

  void ticketRow_data() {
    QTest::addColumn<QString>("ticket");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<bool>("closable");
    // The subtitle is the status label, a dot, the date to the minute, then the message on a
    // second line. A time without a zone is shown as written.
    QTest::newRow("label and local time") << R"({"status": "open", "status_label": "Açık",)"
        R"("created_at": "2024-05-01 14:05:09", "message": "Yazıcı"})" << "Açık · 01.05.2024 14:05\nYazıcı" << true;
    // The fraction of a second is accepted and dropped. Without a message the line break stays, so
    // the subtitle ends in an empty second line.
    QTest::newRow("T and fraction") << R"({"status": "closed", "status_label": "Kapalı",)"
        R"("created_at": "2024-05-01T14:05:09.123"})" << "Kapalı · 01.05.2024 14:05\n" << false;
    // Without "status_label" the raw status takes its place.
    QTest::newRow("Z shown in UTC") << R"({"status": "open", "created_at": "2024-05-01T23:30:00Z"})"
                                    << "open · 01.05.2024 23:30\n" << true;
    // A time with an offset is converted to UTC: 01:30 at +03:00 is 22:30 on the day before.
    QTest::newRow("offset to UTC") << R"({"status": "open", "created_at": "2024-05-02T01:30:00+03:00"})"
                                   << "open · 01.05.2024 22:30\n" << true;
    // A negative offset is added back: 22:00 plus 2:30 is 00:30 on the next day. The offset has no
    // colon and the time no seconds, and both are still read. With no status the text before the
    // dot is empty, and the ticket counts as closable.
    QTest::newRow("negative offset") << R"({"created_at": "2024-05-01T22:00-0230"})"
                                     << " · 02.05.2024 00:30\n" << true;
    QTest::newRow("unreadable: now") << R"({"status": "answered", "created_at": "dün"})"
                                     << "answered · 03.06.2025 10:20\n" << true;
    QTest::newRow("missing: now") << R"({})" << " · 03.06.2025 10:20\n" << true;
  }
  void ticketRow() {
    QFETCH(QString, ticket);
    QFETCH(QString, subtitle);
    QFETCH(bool, closable);
    const Json t = Json::parse(ticket.toStdString());
    // The current time is passed in, so the rows that fall back to it have a fixed result.
    const QDateTime now(QDate(2025, 6, 3), QTime(10, 20, 30));
    QCOMPARE(SupportScreenState::ticketSubtitle(t, now), subtitle);
    QCOMPARE(SupportScreenState::canClose(t), closable);
  }

  void newTicket() {
    // Subject and message are both required after trimming; if either is blank there is no body to
    // send.
    QVERIFY(!SupportScreenState::newTicketBody("  ", "mesaj"));
    QVERIFY(!SupportScreenState::newTicketBody("Konu", " \n"));
    QCOMPARE(QString::fromStdString(SupportScreenState::newTicketBody(" Konu ", " Mesaj\n")->dump()),
             QString(R"({"subject":"Konu","message":"Mesaj"})"));
    QCOMPARE(QString::fromStdString(SupportScreenState::closeBody().dump()), QString(R"({"status":"closed"})"));
  }
};

TENVALO_TEST_APPLESS_MAIN(SupportStateTest)
#include "support_state.moc"
