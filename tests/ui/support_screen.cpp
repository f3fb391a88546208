/*
 * Drives the support page against a fake server and checks what it shows, opens, copies and sends.
 * A test that needs the page first sets the reply for GET /api/support, then calls open(), which
 * builds the page with a recording link opener and clipboard and waits until loading ends. It then
 * clicks cards, ticket rows or dialog buttons and reads the effects from the recorders, the snack
 * bar and the server's request log. The page, the recorders and the back counter are members
 * shared by the tests, so open(), init() and cleanup() reset them between runs.
 */
#include "views/settings/support_screen.h"

#include "support/json_text.h"
#include "support/runner/test_main.h"
#include "support/ui/link_handlers.h"
#include "support/sessions.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "ui/elided_label.h"
#include "ui/record_list.h"
#include "ui/result_stack.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace testenv;

namespace {


// Each entry tries another shape: a full ticket, one without message and label, a closed one whose
// moment has an offset, and a bare string that is no ticket and must give no row.
const QByteArray kTickets = R"({"success":true,"email":"yardim@ornek.com","tickets":[
  {"id":5,"subject":"Yazıcı","message":"Fiş çıkmıyor","status":"open","status_label":"Açık","created_at":"2030-03-04 09:15:00"},
  {"id":6,"subject":"Fatura","status":"answered","created_at":"2030-03-05T08:00:00Z"},
  {"id":7,"subject":"Eski","message":"Tamam","status":"closed","status_label":"Kapalı","created_at":"2030-03-01T10:30:00+03:00"},
  "bozuk"]})";

// The second business's channels: a web address with "&", a mail address, an ftp address, none.
const QByteArray kChannels =
    "{\"success\":true,\"tickets\":[],\"channels\":["
    "{\"code\":\"web\",\"title\":\"Web\",\"subtitle\":\"Destek sayfası\","
    "\"url\":\"https://destek.ornek.com/talep?firma=kuzey&dil=tr\"},"
    "{\"code\":\"mail\",\"title\":\"E-posta\",\"url\":\"mailto:destek@ornek.com\"},"
    "{\"code\":\"ftp\",\"title\":\"Dosya\",\"url\":\"ftp://dosya.ornek.com/\"},"
    "{\"code\":\"phone\",\"title\":\"Telefon\"}]}";

}  // namespace

class SupportScreenTest : public QObject {
  Q_OBJECT

  std::unique_ptr<SupportScreen> screen_;
  // opened keeps the addresses the page asks to open; answer is what the page is told, and false
  // stands for a system that cannot open them.
  RecordingOpener opener_;
  RecordingClipboard clipboard_;
  int backs_ = 0;

  void open(AuthService& auth) {
    opener_ = {};
    clipboard_ = {};
    screen_ = std::make_unique<SupportScreen>(PageContext{PanelPage::support, auth, [this] { ++backs_; }});
    screen_->setLinkHandlers(&opener_, &clipboard_);
    showAt(screen_.get());
    QTRY_VERIFY(!screen_->state().loading());
  }
  // Takes the first QLabel found in each card as its title, so a label placed before it would
  // break the tests that compare titles.
  QStringList cardTitles() const {
    QStringList titles;
    for (QPushButton* card : screen_->channelCards()) titles << card->findChildren<QLabel*>().value(0)->text();
    return titles;
  }
  int getsOfSupport(const FakeHttpServer& server) const { return int(loadsOf(server, "/api/support").size()); }

 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }
  void init() { backs_ = 0; }
  void cleanup() {
    screen_.reset();
    settle();
  }

  void channelLooksFollowTheirCodes_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("color");
    QTest::newRow("whatsapp") << "whatsapp" << "chat" << "#25d366";
    QTest::newRow("alpemix") << "alpemix" << "desktop_windows" << "#8b5cf6";
    QTest::newRow("phone") << "phone" << "phone_in_talk" << "#38bdf8";
    // An unknown code and an empty one share the default look, so a new kind of channel still gets
    // an icon and a colour.
    QTest::newRow("other") << "web" << "support_agent" << "#2f6bff";
    QTest::newRow("none") << "" << "support_agent" << "#2f6bff";
  }
  void channelLooksFollowTheirCodes() {
    QFETCH(QString, code);
    QFETCH(QString, icon);
    QFETCH(QString, color);
    QCOMPARE(SupportScreen::iconFor(code), icon);
    QCOMPARE(SupportScreen::colorFor(code).name(), color);
  }

  // No channels from the server: the three built-in cards; a reply without "email" keeps the
  // built-in address.
  void builtInCardsOpenTheirAddresses() {
    FakeSession session;
    session.server.onJson("GET", "/api/support", R"({"success":true,"channels":[]})");
    open(*session.auth);
    QCOMPARE(cardTitles(), (QStringList{"WhatsApp", "Alpemix", "0850 255 10 10"}));
    QCOMPARE(screen_->emailLine()->text(), QString("E-posta: destek@tenvalo.com.tr"));
    QVERIFY(screen_->emptyTickets()->isVisible());
    QCOMPARE(screen_->emptyTickets()->text(), QString("Henüz destek talebi bulunmuyor."));
    shot(screen_.get(), "support_screen");
    for (QPushButton* card : screen_->channelCards()) QTest::mouseClick(card, Qt::LeftButton);
    QCOMPARE(opener_.opened, (QStringList{"https://wa.me/908502551010", "https://www.alpemix.com/", "tel:08502551010"}));
    QVERIFY(clipboard_.texts.isEmpty());
  }

  // A web address opens as one address, "&" and all; other kinds and an address the system
  // cannot open go to the clipboard; a card without one does nothing.
  void serverChannelsOpenOrCopy() {
    FakeSession session;
    session.server.onJson("GET", "/api/support", kChannels);
    open(*session.auth);
    QCOMPARE(cardTitles(), (QStringList{"Web", "E-posta", "Dosya", "Telefon"}));
    const auto cards = screen_->channelCards();
    QTest::mouseClick(cards[0], Qt::LeftButton);
    QCOMPARE(opener_.opened, QStringList{"https://destek.ornek.com/talep?firma=kuzey&dil=tr"});
    QTest::mouseClick(cards[1], Qt::LeftButton);
    QCOMPARE(testenv::lastSnackBar(screen_.get()), QString("Bağlantı kopyalandı: mailto:destek@ornek.com"));
    QTest::mouseClick(cards[2], Qt::LeftButton);
    QTest::mouseClick(cards[3], Qt::LeftButton);
    // Two entries after three clicks: the mail and ftp addresses were copied, and the card without
    // an address added nothing.
    QCOMPARE(clipboard_.texts, (QStringList{"mailto:destek@ornek.com", "ftp://dosya.ornek.com/"}));
    // The opener now reports failure, so the same web address that opened before has to end up on
    // the clipboard.
    opener_.answer = false;
    QTest::mouseClick(cards[0], Qt::LeftButton);
    QCOMPARE(clipboard_.texts.last(), QString("https://destek.ornek.com/talep?firma=kuzey&dil=tr"));
    // Both attempts are for the first card, the refused one included; the mailto and ftp addresses
    // were never handed to the opener.
    QCOMPARE(opener_.opened.size(), 2);
  }

  // The message keeps its line breaks under the status line, three lines in all; "…" only when
  // something is left out.
  void ticketMessagesKeepTheirLines_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("drawn");
    QTest::newRow("one line") << "Fiş çıkmıyor" << QStringList{"Açık · 04.03.2030 09:15", "Fiş çıkmıyor"};
    QTest::newRow("two lines") << "Fiş çıkmıyor\nYazıcı kapalı"
                               << QStringList{"Açık · 04.03.2030 09:15", "Fiş çıkmıyor", "Yazıcı kapalı"};
    // The status line uses one of the three lines, leaving two for the message. "Acil" would be
    // the fourth, so it is dropped and the line before it gets the "…".
    QTest::newRow("three lines, the last left out")
        << "Fiş çıkmıyor\nYazıcı kapalı\nAcil" << QStringList{"Açık · 04.03.2030 09:15", "Fiş çıkmıyor", "Yazıcı kapalı…"};
  }
  void ticketMessagesKeepTheirLines() {
    QFETCH(QString, message);
    QFETCH(QStringList, drawn);
    FakeSession session;
    Json reply = Json::parse(R"({"success":true,"tickets":[{"id":5,"subject":"Yazıcı","status":"open",
        "status_label":"Açık","created_at":"2030-03-04 09:15:00"}]})");
    // Put in through Json, so that dump() escapes the line breaks; a raw one inside a JSON string
    // would be invalid.
    reply["tickets"][0]["message"] = message.toStdString();
    session.server.onJson("GET", "/api/support", QByteArray::fromStdString(reply.dump()));
    open(*session.auth);
    RecordListView* list = screen_->ticketList();
    QTRY_COMPARE(list->model()->rowCount(), 1);
    const RowPart& lines = list->rowPaint(0).parts[1];
    QCOMPARE(clampedLines(lines.text, lines.font, lines.rect.width() + 2, 3), drawn);
    // The height follows the lines drawn: a one-line message takes two line heights, not the full
    // three.
    QCOMPARE(lines.rect.height(), int(drawn.size()) * QFontMetrics(lines.font).lineSpacing());
    // The row's box holds the subject and every line under it.
    QVERIFY(list->visualRect(list->model()->index(0, 0)).height() >= lines.rect.bottom());
  }

  void ticketsShowTheirLinesAndCloseAtOnce() {
    FakeSession session;
    session.server.onJson("GET", "/api/support", kTickets);
    open(*session.auth);
    RecordListView* list = screen_->ticketList();
    QCOMPARE(list->model()->rowCount(), 3);
    QCOMPARE(list->rowTexts(0), (QStringList{"Yazıcı", "Açık · 04.03.2030 09:15\nFiş çıkmıyor", "Kapat"}));
    // Without status_label the raw status stands in, and without a message the break after the
    // date stays with nothing behind it.
    QCOMPARE(list->rowTexts(1), (QStringList{"Fatura", "answered · 05.03.2030 08:00\n", "Kapat"}));
    // A closed request has no "Kapat"; a moment with an offset shows in UTC.
    QCOMPARE(list->rowTexts(2), (QStringList{"Eski", "Kapalı · 01.03.2030 07:30\nTamam"}));
    QCOMPARE(screen_->emailLine()->text(), QString("E-posta: yardim@ornek.com"));
    QVERIFY(!screen_->emptyTickets()->isVisible());

    // On tickets the remove action is "Kapat": it sends a PUT with status closed instead of
    // deleting, and asks nothing first, which is why no QDialog may exist at the end. The second
    // GET is the reload.
    QVERIFY(clickRowAction(list, 0, RowAction::remove));
    QTRY_COMPARE(getsOfSupport(session.server), 2);
    QTRY_VERIFY(!screen_->state().loading());
    const QList<LoggedRequest> writes = writesTo(session.server);
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes[0].method, QByteArray("PUT"));
    QCOMPARE(writes[0].path(), QByteArray("/api/support/5"));
    QCOMPARE(writes[0].body, QByteArray(R"({"status":"closed"})"));
    QVERIFY(!screen_->findChild<QDialog*>());
  }

  // A refused close shows the server's own message and does not reload: the count stays at the GET
  // made by open(), and the three rows stay.
  void closingThatFailsKeepsTheList() {
    FakeSession session;
    session.server.onJson("GET", "/api/support", kTickets);
    session.server.onJson("PUT", "/api/support/5", R"({"success":false,"message":"Destek talebi bulunamadı"})", 404);
    open(*session.auth);
    QVERIFY(clickRowAction(screen_->ticketList(), 0, RowAction::remove));
    // Waiting for the notice first makes the next checks mean something, as they would also pass
    // before the PUT was answered.
    QTRY_COMPARE(testenv::lastSnackBar(screen_.get()), QString("Destek talebi bulunamadı"));
    QCOMPARE(getsOfSupport(session.server), 1);
    QCOMPARE(screen_->ticketList()->model()->rowCount(), 3);
  }

  void newRequestIsSentTrimmed() {
    FakeSession session;
    session.server.onJson("GET", "/api/support", kTickets);
    open(*session.auth);
    QTest::mouseClick(screen_->createButton(), Qt::LeftButton);
    auto* dialog = shownDialog<SupportRequestDialog>(screen_.get());
    QVERIFY(dialog);
    QCOMPARE(dialog->width(), 420);
    typeInto(dialog->subjectField(), "  Yazıcı  ");
    QTest::keyClick(dialog->subjectField(), Qt::Key_Return);  // Enter sends nothing
    QVERIFY(dialog->isVisible());
    typeInto(dialog->messageBox(), " Fiş çıkmıyor ");
    QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
    // No reply is set for the POST, so the server's default answer has to count as success. The
    // reload's GET is later compared without waiting: it must have arrived by the time this notice
    // shows.
    QTRY_COMPARE(testenv::lastSnackBar(screen_.get()), QString("Destek talebi oluşturuldu"));
    const QList<LoggedRequest> writes = writesTo(session.server);
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes[0].path(), QByteArray("/api/support"));
    QCOMPARE(writes[0].body, QByteArray(R"({"subject":"Yazıcı","message":"Fiş çıkmıyor"})"));
    QCOMPARE(getsOfSupport(session.server), 2);
  }

  void requestWithoutSubjectOrCancelledSendsNothing_data() {
    QTest::addColumn<QString>("subject");
    QTest::addColumn<bool>("send");
    QTest::addColumn<QString>("notice");
    QTest::newRow("blank subject") << "   " << true << "Konu ve mesaj gerekli";
    QTest::newRow("cancelled") << "Yazıcı" << false << "";
  }
  // Both rows end with the dialog gone, the blank subject too: the complaint comes in the page's
  // snack bar and not in the dialog. An empty notice means that no snack bar appeared.
  void requestWithoutSubjectOrCancelledSendsNothing() {
    QFETCH(QString, subject);
    QFETCH(bool, send);
    QFETCH(QString, notice);
    FakeSession session;
    session.server.onJson("GET", "/api/support", kTickets);
    open(*session.auth);
    QTest::mouseClick(screen_->createButton(), Qt::LeftButton);
    auto* dialog = shownDialog<SupportRequestDialog>(screen_.get());
    QVERIFY(dialog);
    typeInto(dialog->subjectField(), subject);
    typeInto(dialog->messageBox(), "Fiş çıkmıyor");
    QTest::mouseClick(send ? dialog->sendButton() : dialog->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!screen_->requestDialog());
    QCOMPARE(testenv::lastSnackBar(screen_.get()), notice);
    QVERIFY(writesTo(session.server).isEmpty());
  }

  // The load fails, yet open() still returns, since it waits for loading to end and not for
  // success.
  void failedLoadShowsItsMessageAndTheWaysOut() {
    FakeSession session;
    session.server.onJson("GET", "/api/support", R"({"success":false,"message":"Destek bilgileri alınamadı"})", 500);
    open(*session.auth);
    QCOMPARE(screen_->body()->state(), ResultState::error);
    QCOMPARE(screen_->body()->errorLabel()->text(), QString("Destek bilgileri alınamadı"));
    // The callback just counts, so the page stays and the second way out can be tried on it; each
    // click must add one.
    QTest::mouseClick(screen_->headerCloseIcon(), Qt::LeftButton);
    QTest::mouseClick(screen_->closeButton(), Qt::LeftButton);
    QCOMPARE(backs_, 2);
  }
};

TENVALO_TEST_MAIN(SupportScreenTest)
#include "support_screen.moc"
