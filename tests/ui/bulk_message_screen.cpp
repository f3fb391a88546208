// The bulk messages page against a scripted server: both lists loaded at once, whom each channel
// lists, the ticks, the template choice, the checks and the one POST, and the result it shows.
#include "views/messaging/bulk_message_screen.h"

#include "support/json_text.h"
#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/data_table.h"
#include "support/ui/list_pages.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"
#include "ui/buttons.h"
#include "ui/json_table.h"
#include "ui/result_stack.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <memory>

namespace {

// One id is a number and the other a string, so the page has to accept both forms when it fills
// the drop-down. Only "Kampanya" is sent by a test, where its id must arrive in the POST as the
// number 3.
const Json kBulkTemplates = parsed(R"([{"id":3,"title":"Kampanya","body":"Merhaba {Ad}"},
                                   {"id":"9","title":"Yeni Sezon","body":"Sayın {customer_name}"}])");
// Customers chosen for their edges: a phone of blanks only, an address without "@", a phone given
// as a number, balances as text, zero, absent and "abc", and a bare 7 that is no record at all.
// SMS and WhatsApp reach ids 1, 3 and 4, e-mail reaches 1 and 2. The row numbers in the tests
// below depend on this order.
const Json kBulkCustomers = parsed(
    R"([{"id":1,"full_name":"Ayşe Demir","phone":"5551112233","email":"ayse@example.com","balance":"1250.5"},
        {"id":2,"full_name":"Mehmet Kaya","phone":"   ","email":" mehmet@example.com ","balance":0},
        {"id":3,"full_name":"Zeynep Ak","phone":"5559998877","email":"zeynep.example.com"},
        {"id":4,"full_name":"Can Öz","phone":5554443322,"email":"  ","balance":"abc"},
        7])");

// A signed-in page with its own server, built anew by the tests that use it. Member order matters:
// server refers into session, and signInReplies is read before the constructor body creates the
// page.
struct BulkPage {
  testenv::FakeSession session;
  FakeHttpServer& server = session.server;
  // Taken before the page exists, so it counts only what signing in got answered. bothListsAtOnce
  // compares against it to show that no list has been answered yet.
  const int signInReplies = server.answered();
  std::unique_ptr<BulkMessageScreen> page;

  // Both replies are scripted before the page is created, so they are in place whenever it starts
  // loading. delayMs holds back both answers alike, which leaves a test time to look at the
  // loading state.
  explicit BulkPage(const Json& customers = kBulkCustomers, int delayMs = 0) {
    server.on("GET", "/api/sms-templates", FakeReply{.body = testenv::listReply("templates", kBulkTemplates), .delayMs = delayMs});
    server.on("GET", "/api/customers", FakeReply{.body = testenv::listReply("customers", customers), .delayMs = delayMs});
    page = std::make_unique<BulkMessageScreen>(PageContext{PanelPage::bulkMessage, *session.auth});
    testenv::showAt(page.get());
  }
  // The page goes first, while the session it was built on is still alive; settle then runs before
  // the members are destroyed.
  ~BulkPage() {
    page.reset();
    testenv::settle();
  }
  // Gives false if the lists never finish, so callers wrap it in QVERIFY. The tests call it before
  // touching rows or the template choice, which are filled from the replies.
  bool loaded() {
    return testenv::waitFor([this] { return !page->state().loading(); });
  }
  // Reads the text the model shows, in row order, for the channel chosen at the moment. Column 0
  // holds the ticks, 1 the name, 2 the contact and 3 the balance.
  QStringList column(int column) const {
    QStringList out;
    for (int row = 0; row < page->model()->rowCount(); ++row) out << page->model()->shown(row, column);
    return out;
  }
  void chip(const char* code) { QTest::mouseClick(page->channelChip(QString::fromLatin1(code)), Qt::LeftButton); }
  // Takes a row of the current list, not a customer id: under SMS row 1 is id 3, under e-mail it
  // is id 2. The click toggles, so a second call on the same row unticks it.
  bool tick(int row) { return testenv::clickCell(page->table(), row, 0); }
  // Setting the index in code does not emit activated, which QComboBox keeps for a choice made by
  // the user, so it is emitted by hand. The title must be one of the entries; findText gives -1
  // for an unknown one.
  void chooseTemplate(const QString& title) {
    QComboBox* choice = page->templateChoice();
    const int index = choice->findText(title);
    choice->setCurrentIndex(index);
    emit choice->activated(index);
  }
  // Filters by path alone; the bulk-messages path is used only for sending, so the size is the
  // number of sends.
  QList<LoggedRequest> posts() const { return server.requestsTo("/api/bulk-messages"); }
  // The message typed as a user types it.
  void write(const QString& title, const QString& body) {
    testenv::typeInto(page->titleField(), title);
    page->bodyField()->setPlainText(body);
  }
  // Presses the first of the send buttons. A disabled button ignores a mouse click, so
  // oneSendAtATime reaches the handler in another way.
  void send() { QTest::mouseClick(page->sendButtons().first(), Qt::LeftButton); }
};

}  // namespace

// The tests share no page or session, so they can run alone or in any order. Qt Test finds them as
// private slots and runs a test once for every row its "_data" twin adds.
class BulkMessageScreenTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // Both requests leave before either answers; the page shows progress until both have.
  void bothListsAtOnce() {
    BulkPage p(kBulkCustomers, 300);
    // Two requests can be out with nothing answered only if the second did not wait for the first.
    // A page loading one list after the other would stop at one request for the 300 ms.
    QVERIFY(p.server.waitForRequests(2));
    QCOMPARE(p.server.answered(), p.signInReplies);
    QCOMPARE(p.page->content()->state(), ResultState::progress);
    QVERIFY(p.loaded());
    // value(0) gives an empty request when none was logged, so a missing load fails the comparison
    // instead of stopping the run on a bad index.
    QCOMPARE(p.server.requestsTo("/api/sms-templates").value(0).query(), QByteArray("active=1"));
    QCOMPARE(p.server.requestsTo("/api/customers").value(0).query(), QByteArray("status=active"));
    QCOMPARE(p.page->content()->state(), ResultState::content);
    // "Seçiniz" must come first, ahead of the templates in the server's order; noTemplateAfterOne
    // picks it to go back to no template.
    QStringList entries;
    for (int i = 0; i < p.page->templateChoice()->count(); ++i) entries << p.page->templateChoice()->itemText(i);
    QCOMPARE(entries, (QStringList{"Seçiniz", "Kampanya", "Yeni Sezon"}));
  }

  // Whom each channel lists, its contact column and the balance chips.
  void reachablePerChannel_data() {
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("contacts");
    QTest::addColumn<QString>("contactHeader");
    QTest::newRow("sms") << "sms" << QStringList{"Ayşe Demir", "Zeynep Ak", "Can Öz"}
                         << QStringList{"5551112233", "5559998877", "5554443322"} << "Telefon Numarası";
    QTest::newRow("whatsapp") << "whatsapp" << QStringList{"Ayşe Demir", "Zeynep Ak", "Can Öz"}
                              << QStringList{"5551112233", "5559998877", "5554443322"} << "Telefon Numarası";
    // The blanks around Mehmet's address are expected in the cell: they do not make him
    // unreachable, and the list shows the address as it came.
    QTest::newRow("email") << "email" << QStringList{"Ayşe Demir", "Mehmet Kaya"}
                           << QStringList{"ayse@example.com", " mehmet@example.com "} << "E-posta";
  }
  void reachablePerChannel() {
    QFETCH(QString, channel);
    QFETCH(QStringList, names);
    QFETCH(QStringList, contacts);
    QFETCH(QString, contactHeader);
    BulkPage p;
    QVERIFY(p.loaded());
    // SMS is already the channel of a fresh page, so in that row the click must leave the chip
    // checked rather than switch it off.
    p.chip(qPrintable(channel));
    QVERIFY(p.page->channelChip(channel)->isChecked());
    QCOMPARE(p.column(1), names);
    QCOMPARE(p.column(2), contacts);
    QCOMPARE(p.page->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), contactHeader);
    QCOMPARE(p.page->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Adı Ve Soyadı"));
    QCOMPARE(p.page->model()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Bakiyesi"));
    QCOMPARE(p.page->emailNote()->isVisible(), channel == QLatin1String("email"));
    // The name semi-bold, the contact in the plain weight.
    auto* cells = qobject_cast<CellDelegate*>(p.page->table()->itemDelegate());
    // Asks the table's delegate for the font it would paint in the first row, so the weight is
    // checked without comparing pixels.
    const auto weightOf = [&](int column) {
      const QModelIndex index = p.page->model()->index(0, column);
      return cells->cellPart(p.page->table()->visualRect(index), index).font.weight();
    };
    QCOMPARE(weightOf(1), QFont::DemiBold);
    QCOMPARE(weightOf(2), QFont::Normal);
    // Row 0 is Ayşe in every channel: "1250.5" becomes ₺1.250,50 in the danger tone. Row 1 is
    // Zeynep, who has no balance, for SMS and WhatsApp, and Mehmet with 0 for e-mail; both must
    // read ₺0,00 in the neutral tone, so a missing balance counts as zero.
    const Column& balance = p.page->model()->column(3);
    const ButtonTone first = balance.tone(p.page->model()->record(0));
    QCOMPARE(p.column(3).value(0), QStringLiteral("₺1.250,50"));
    QCOMPARE(first, ButtonTone::danger);
    const ButtonTone second = balance.tone(p.page->model()->record(1));
    QCOMPARE(p.column(3).value(1), QStringLiteral("₺0,00"));
    QCOMPARE(second, ButtonTone::neutral);
  }

  // Nobody reachable: the channel's own text instead of the table, and the header box does nothing.
  void nobodyReachable_data() {
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("text");
    QTest::newRow("sms") << "sms" << "Telefonu olan müşteri bulunamadı";
    QTest::newRow("email") << "email" << "E-posta adresi olan müşteri bulunamadı";
  }
  void nobodyReachable() {
    QFETCH(QString, channel);
    QFETCH(QString, text);
    // A phone of one blank and an address without "@" leave this customer out of both lists,
    // although the server did send a record.
    BulkPage p(parsed(R"([{"id":1,"full_name":"Ayşe","phone":" ","email":"yok"}])"));
    QVERIFY(p.loaded());
    p.chip(qPrintable(channel));
    QVERIFY(p.page->emptyList()->isVisible());
    QCOMPARE(p.page->emptyList()->text(), text);
    QVERIFY(!p.page->table()->isVisible());
    QTest::mouseClick(p.page->tickAllBox(), Qt::LeftButton);
    QVERIFY(!p.page->tickAllBox()->isChecked());
    QCOMPARE(p.page->selectedCount()->text(), QStringLiteral("0 seçili"));
  }

  // The header box ticks every reachable customer; a channel switch drops the picks it cannot
  // reach, and they stay dropped when the channel comes back.
  void ticksAcrossChannels() {
    BulkPage p;
    QVERIFY(p.loaded());
    QCOMPARE(p.page->selectedCount()->text(), QStringLiteral("0 seçili"));
    // Ticks ids 1, 3 and 4, the three with a phone. Unticking row 1 then removes id 3, which
    // leaves two picks and must also clear the header box, since it stands for a full selection.
    QTest::mouseClick(p.page->tickAllBox(), Qt::LeftButton);
    QVERIFY(p.page->tickAllBox()->isChecked());
    QCOMPARE(p.page->selectedCount()->text(), QStringLiteral("3 seçili"));
    QCOMPARE(p.page->model()->data(p.page->model()->index(2, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(p.tick(1));
    QVERIFY(!p.page->tickAllBox()->isChecked());
    QCOMPARE(p.page->selectedCount()->text(), QStringLiteral("2 seçili"));
    // Of the picks 1 and 4 only id 1 has a usable address, so the count falls to 1. Back on SMS,
    // id 4 in row 2 must still be unticked: the pick was removed, not hidden.
    p.chip("email");
    QCOMPARE(p.page->selectedCount()->text(), QStringLiteral("1 seçili"));
    p.chip("sms");
    QCOMPARE(p.page->selectedCount()->text(), QStringLiteral("1 seçili"));
    QCOMPARE(p.page->model()->data(p.page->model()->index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(p.page->model()->data(p.page->model()->index(2, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // The first click fills the partial selection up to all three, the second empties it. A header
    // box that cleared a partial selection at once would end with three ticked.
    QTest::mouseClick(p.page->tickAllBox(), Qt::LeftButton);
    QTest::mouseClick(p.page->tickAllBox(), Qt::LeftButton);
    QCOMPARE(p.page->selectedCount()->text(), QStringLiteral("0 seçili"));
  }

  // Space on the table ticks and unticks its current row.
  void spaceTicksTheCurrentRow() {
    BulkPage p;
    QVERIFY(p.loaded());
    p.page->table()->setFocus();
    // The current cell is in the name column, not the tick column, so Space has to work on the row
    // as a whole. Row 1 of the SMS list is id 3.
    p.page->table()->setCurrentIndex(p.page->model()->index(1, 1));
    QTest::keyClick(p.page->table(), Qt::Key_Space);
    QCOMPARE(p.page->state().selectedIds(), std::vector<qint64>{3});
    QTest::keyClick(p.page->table(), Qt::Key_Space);
    QVERIFY(p.page->state().selectedIds().empty());
  }

  // The one POST: the chosen template, the trimmed texts with their placeholders, the channel and
  // the ids in the order they were ticked; then the result and a cleared selection.
  void sendsOnePost() {
    BulkPage p;
    QVERIFY(p.loaded());
    p.server.onJson("POST", "/api/bulk-messages", R"({"success":true,"sent":2,"failed":0,"skipped":0})");
    p.chooseTemplate("Kampanya");
    QCOMPARE(p.page->titleField()->text(), QStringLiteral("Kampanya"));
    QCOMPARE(p.page->bodyField()->toPlainText(), QStringLiteral("Merhaba {Ad}"));
    // Replaces the template's text with one that has blanks and a line break around it. The POST
    // must carry it trimmed, with {Ad} and {firm_name} untouched for the server to fill.
    p.page->bodyField()->setPlainText(QStringLiteral("  Merhaba {Ad}, {firm_name} \n"));
    p.chip("whatsapp");
    // Row 1 before row 0, so that the order of ticking (3, 1) differs from the order of the list
    // (1, 3) and the body below can tell them apart.
    QVERIFY(p.tick(1));
    QVERIFY(p.tick(0));
    p.send();
    QTRY_COMPARE(testenv::lastSnackBar(p.page.get()), QStringLiteral("2 WhatsApp gönderildi"));
    QCOMPARE(p.posts().size(), 1);
    // Compared as raw text, so the order of the keys and the type of each value count too:
    // template_id is a number here and null when no template is chosen.
    QCOMPARE(QString::fromUtf8(p.posts()[0].body),
             QStringLiteral(R"({"template_id":3,"title":"Kampanya","body":"Merhaba {Ad}, {firm_name}","channel":"whatsapp","customer_ids":[3,1]})"));
    QCOMPARE(p.page->selectedCount()->text(), QStringLiteral("0 seçili"));
    // Success clears only the ticks. The title and the channel stay, ready for another group of
    // customers.
    QCOMPARE(p.page->titleField()->text(), QStringLiteral("Kampanya"));
    QVERIFY(p.page->channelChip("whatsapp")->isChecked());
  }

  // "Seçiniz" after a template keeps the filled texts and sends no template.
  void noTemplateAfterOne() {
    BulkPage p;
    QVERIFY(p.loaded());
    p.chooseTemplate("Yeni Sezon");
    p.chooseTemplate("Seçiniz");
    QCOMPARE(p.page->titleField()->text(), QStringLiteral("Yeni Sezon"));
    QVERIFY(p.tick(0));
    p.send();
    // The two list loads and the POST make three requests. The test waits for the request rather
    // than a snack bar, as it has scripted no reply to the send.
    QVERIFY(p.server.waitForRequests(3));
    QCOMPARE(QString::fromUtf8(p.posts().value(0).body),
             QStringLiteral(R"({"template_id":null,"title":"Yeni Sezon","body":"Sayın {customer_name}","channel":"sms","customer_ids":[1]})"));
  }

  // The checks in their order; each says why and sends nothing.
  void checksBeforeSending_data() {
    QTest::addColumn<QString>("templateTitle");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("refusal");
    // The title is blank in this row and the next, yet the messages differ: without a template the
    // first check asks for a template or a title, with one the later check asks for the title
    // itself.
    QTest::newRow("nothing") << "" << "  " << "Merhaba" << true << "İleti şablonu veya başlık seçin";
    QTest::newRow("template, title erased") << "Kampanya" << " " << "Merhaba" << true << "İleti başlığı gerekli";
    QTest::newRow("no body") << "" << "Duyuru" << " \n " << true << "İleti açıklaması gerekli";
    QTest::newRow("nobody ticked") << "" << "Duyuru" << "Merhaba" << false << "En az bir müşteri seçin";
  }
  void checksBeforeSending() {
    QFETCH(QString, templateTitle);
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(bool, tick);
    QFETCH(QString, refusal);
    BulkPage p;
    QVERIFY(p.loaded());
    // The template has to come before the typed texts, because choosing it fills both fields and
    // would overwrite them.
    if (!templateTitle.isEmpty()) p.chooseTemplate(templateTitle);
    p.write(title, body);
    if (tick) QVERIFY(p.tick(0));
    p.send();
    // Compared without waiting: a refusal by the page itself must be there as soon as the click
    // returns, with no request in between.
    QCOMPARE(testenv::lastSnackBar(p.page.get()), refusal);
    QVERIFY(p.posts().isEmpty());
  }

  // The result as the reply gives it, a missing count read as 0.
  void resultTexts_data() {
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("text");
    // SMS reports "queued", the other two channels "sent". Failed and skipped counts are added
    // after a dot only when they are above 0, which is why sendsOnePost sees just "2 WhatsApp
    // gönderildi".
    QTest::newRow("sms") << "sms" << QByteArray(R"({"success":true,"queued":5})") << "5 SMS kuyruğa alındı";
    QTest::newRow("sms skipped") << "sms" << QByteArray(R"({"success":true,"queued":1,"skipped":2})")
                                 << "1 SMS kuyruğa alındı · 2 atlandı";
    QTest::newRow("whatsapp") << "whatsapp" << QByteArray(R"({"success":true,"sent":3,"failed":1,"skipped":2})")
                              << "3 WhatsApp gönderildi · 1 hata · 2 atlandı";
    QTest::newRow("email, no counts") << "email" << QByteArray(R"({"success":true})") << "0 e-posta gönderildi";
  }
  void resultTexts() {
    QFETCH(QString, channel);
    QFETCH(QByteArray, reply);
    QFETCH(QString, text);
    BulkPage p;
    QVERIFY(p.loaded());
    p.server.onJson("POST", "/api/bulk-messages", reply);
    p.chip(qPrintable(channel));
    p.write("Duyuru", "Merhaba");
    // The number ticked must not leak into the text: three customers are ticked for SMS while the
    // reply says 5, and two for e-mail while the reply gives no count and 0 is shown.
    QTest::mouseClick(p.page->tickAllBox(), Qt::LeftButton);
    p.send();
    QTRY_COMPARE(testenv::lastSnackBar(p.page.get()), text);
  }

  // While the send is under way both buttons are busy and a further press sends nothing; a tick
  // made meanwhile is cleared with the rest when the send succeeds.
  void oneSendAtATime() {
    BulkPage p;
    QVERIFY(p.loaded());
    p.server.on("POST", "/api/bulk-messages", FakeReply{.body = R"({"success":true,"queued":1})", .delayMs = 400});
    p.write("Duyuru", "Merhaba");
    QVERIFY(p.tick(0));
    p.send();
    // Once the POST is logged its answer is still held back for 400 ms, and the checks of the busy
    // state have to fit into that time.
    QVERIFY(p.server.waitForRequests(3));
    for (BusyButton* button : p.page->sendButtons()) {
      QVERIFY(button->isBusy());
      QVERIFY(!button->isEnabled());
      QCOMPARE(button->text(), QStringLiteral("Gönderiliyor…"));
    }
    // Emits the signal directly, since a disabled button would swallow a mouse click. This proves
    // that the send itself refuses a second run, not only that the button is off.
    QMetaObject::invokeMethod(p.page->sendButtons().last(), "clicked");
    // The table stays usable during a send. Id 3 was not in the POST, yet its tick goes too,
    // because success empties the whole selection.
    QVERIFY(p.tick(1));
    QCOMPARE(p.page->selectedCount()->text(), QStringLiteral("2 seçili"));
    QTRY_COMPARE(testenv::lastSnackBar(p.page.get()), QStringLiteral("1 SMS kuyruğa alındı"));
    QCOMPARE(p.posts().size(), 1);
    QCOMPARE(p.page->selectedCount()->text(), QStringLiteral("0 seçili"));
    for (BusyButton* button : p.page->sendButtons()) {
      QVERIFY(button->isEnabled());
      QCOMPARE(button->text(), QStringLiteral("İleti Gönder"));
    }
  }

  // A refused send shows the server's message; the selection and the message stay for another try.
  void refusedSendKeepsEverything() {
    BulkPage p;
    QVERIFY(p.loaded());
    p.server.onJson("POST", "/api/bulk-messages",
                    R"({"success":false,"message":"WhatsApp bağlantısı kurulmamış"})", 422);
    p.chip("whatsapp");
    p.write("Duyuru", "Merhaba");
    QVERIFY(p.tick(0));
    p.send();
    QTRY_COMPARE(testenv::lastSnackBar(p.page.get()), QStringLiteral("WhatsApp bağlantısı kurulmamış"));
    QCOMPARE(p.page->selectedCount()->text(), QStringLiteral("1 seçili"));
    QCOMPARE(p.page->titleField()->text(), QStringLiteral("Duyuru"));
    QVERIFY(p.page->sendButtons().first()->isEnabled());
  }

  // A failed load shows its message in place of both cards; the way back and the notice stay.
  void failedLoad() {
    // Builds its own session, as BulkPage would script a good customer list. The page is declared
    // after the session and so is destroyed before it.
    testenv::FakeSession session;
    session.server.onJson("GET", "/api/customers", R"({"success":false,"message":"Yetkiniz yok"})", 403);
    BulkMessageScreen page(PageContext{PanelPage::bulkMessage, *session.auth});
    testenv::showAt(&page);
    QTRY_COMPARE(page.content()->state(), ResultState::error);
    QCOMPARE(page.content()->errorLabel()->text(), QStringLiteral("Yetkiniz yok"));
    QVERIFY(page.backButton()->isVisible());
    QVERIFY(page.notice()->isVisible());
  }

  // The notice closes for the life of the page.
  void noticeCloses() {
    BulkPage p;
    QVERIFY(p.loaded());
    QVERIFY(p.page->notice()->isVisible());
    // Found by its object name, so renaming the button in the page breaks this test with a null
    // widget.
    QTest::mouseClick(p.page->notice()->findChild<QToolButton*>("closeNotice"), Qt::LeftButton);
    QVERIFY(!p.page->notice()->isVisible());
    QVERIFY(p.page->state().noticeClosed());
  }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would not be linked in.
TENVALO_TEST_MAIN(BulkMessageScreenTest)
#include "bulk_message_screen.moc"
