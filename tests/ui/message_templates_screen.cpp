// The message templates page against a scripted server: the filter's query, the tiles, the form
// (its type choice, the tags at the caret, the body it sends), the checks after it closed, the
// refusals and the deletion question.
#include "views/messaging/message_templates_screen.h"

#include "support/json_text.h"
#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"
#include "theme/app_theme.h"
#include "ui/result_stack.h"
#include "views/messaging/message_template_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <memory>

namespace {

const Json kTemplateList = parsed(
    R"([{"id":5,"message_type":"debt","message_type_label":"Borç Hatırlatma","title":"Bakiye","body":"Sayın {Ad}","is_active":1},
        {"id":6,"message_type":"promo","title":"Kampanya","body":"İndirim","is_active":"1"},
        {"id":7,"title":"Boş","is_active":true},
        "not a template"])");

// The page against a scripted server whose list answers by the "active" query.
struct TemplatesPage {
  testenv::FakeSession session;
  FakeHttpServer& server = session.server;
  QMap<QByteArray, FakeReply> byQuery;
  std::unique_ptr<MessageTemplatesScreen> page;

  explicit TemplatesPage(const Json& all = kTemplateList) {
    byQuery["active"] = FakeReply{.body = testenv::listReply("templates", all)};
    server.onDynamic("GET", "/api/sms-templates", [this](const LoggedRequest& r) { return byQuery.value(r.query()); });
    page = std::make_unique<MessageTemplatesScreen>(PageContext{PanelPage::messageTemplates, *session.auth});
    testenv::showAt(page.get());
    settle();
  }
  ~TemplatesPage() {
    page.reset();
    testenv::settle();
  }
  void settle() {
    if (!testenv::waitFor([this] { return !page->state().loading(); })) qFatal("no load ended");
  }
  QList<QByteArray> queries() const {
    QList<QByteArray> out;
    for (const LoggedRequest& r : testenv::loadsOf(server, "/api/sms-templates")) out << r.query();
    return out;
  }
  void chooseFilter(const QString& label) {
    QComboBox* filter = page->filter();
    const int index = filter->findText(label);
    filter->setCurrentIndex(index);
    emit filter->activated(index);
  }
  MessageTemplateDialog* edit(int row) {
    if (!testenv::clickRowAction(page->list(), row, RowAction::edit)) return nullptr;
    return testenv::shownDialog<MessageTemplateDialog>(page.get());
  }
  MessageTemplateDialog* create() {
    QTest::mouseClick(page->newButton(), Qt::LeftButton);
    return testenv::shownDialog<MessageTemplateDialog>(page.get());
  }
  // "Kaydet", then the page's check and send.
  void save(MessageTemplateDialog* dialog) {
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QVERIFY(testenv::waitFor([this] { return !page->openDialog() && !page->isSaving(); }));
  }
};

}  // namespace

class MessageTemplatesScreenTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // The "active" member goes with every load; for "Tümü" it is the name alone (an empty value).
  void filterQueries() {
    TemplatesPage p;
    p.byQuery["active=1"] = FakeReply{.body = testenv::listReply("templates", Json::array())};
    p.byQuery["active=0"] = p.byQuery["active=1"];
    QCOMPARE(p.page->filter()->currentText(), QStringLiteral("Tümü"));
    p.chooseFilter("Aktif");
    p.settle();
    p.chooseFilter("Pasif");
    p.settle();
    p.chooseFilter("Tümü");
    p.settle();
    QCOMPARE(p.queries(), (QList<QByteArray>{"active", "active=1", "active=0", "active"}));
  }

  // Objects only, each tile with its label (sent, from the table, or the code itself) and state.
  void tiles() {
    TemplatesPage p;
    QCOMPARE(p.page->list()->model()->rowCount(), 3);
    QCOMPARE(p.page->list()->rowTexts(0), (QStringList{"Bakiye", "Borç Hatırlatma\nSayın {Ad}", "Aktif", "Düzenle"}));
    QCOMPARE(p.page->list()->rowTexts(1), (QStringList{"Kampanya", "promo\nİndirim", "Pasif", "Düzenle"}));
    QCOMPARE(p.page->list()->rowTexts(2), (QStringList{"Boş", "\n", "Aktif", "Düzenle"}));
  }

  // A type the table does not list opens and saves as "bulk_sms"; the text "1" is not active.
  void unknownTypeOpensAndSavesAsBulkSms() {
    TemplatesPage p;
    MessageTemplateDialog* dialog = p.edit(1);
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("İleti Şablonu Düzenle"));
    QCOMPARE(dialog->typeChoice()->currentText(), QStringLiteral("Toplu Sms"));
    QVERIFY(!dialog->activeBox()->isChecked());
    QCOMPARE(dialog->titleField()->text(), QStringLiteral("Kampanya"));
    p.save(dialog);
    const QList<LoggedRequest> writes = testenv::writesTo(p.server);
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes[0].method, QByteArray("PUT"));
    QCOMPARE(writes[0].path(), QByteArray("/api/sms-templates/6"));
    QCOMPARE(QString::fromUtf8(writes[0].body),
             QStringLiteral(R"({"message_type":"bulk_sms","title":"Kampanya","body":"İndirim","is_active":0})"));
    QCOMPARE(p.queries().size(), 2);  // reloaded after the save
  }

  // A new template: "bulk_sms", empty, ticked; what is chosen and typed goes trimmed, with 1 or 0.
  void newTemplateBody_data() {
    QTest::addColumn<bool>("untick");
    QTest::addColumn<QString>("sent");
    QTest::newRow("active") << false
                            << R"({"message_type":"reminder","title":"Yarın","body":"Merhaba {Ad}","is_active":1})";
    QTest::newRow("passive") << true
                             << R"({"message_type":"reminder","title":"Yarın","body":"Merhaba {Ad}","is_active":0})";
  }
  void newTemplateBody() {
    QFETCH(bool, untick);
    QFETCH(QString, sent);
    TemplatesPage p;
    MessageTemplateDialog* dialog = p.create();
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("İleti Şablonu Oluştur"));
    QCOMPARE(dialog->typeChoice()->currentText(), QStringLiteral("Toplu Sms"));
    QVERIFY(dialog->titleField()->text().isEmpty() && dialog->bodyField()->toPlainText().isEmpty());
    QVERIFY(dialog->activeBox()->isChecked());
    QStringList labels;
    for (int i = 0; i < dialog->typeChoice()->count(); ++i) labels << dialog->typeChoice()->itemText(i);
    QCOMPARE(labels, (QStringList{"Toplu Sms", "Toplu WhatsApp", "Randevu", "Hoş Geldin", "Hatırlatma",
                                  "Borç Hatırlatma", "Diğer"}));
    dialog->typeChoice()->setCurrentIndex(4);
    testenv::typeInto(dialog->titleField(), "  Yarın ");
    dialog->bodyField()->setPlainText(QStringLiteral("\n Merhaba {Ad} \n"));
    if (untick) dialog->activeBox()->click();
    p.save(dialog);
    const QList<LoggedRequest> writes = testenv::writesTo(p.server);
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes[0].method, QByteArray("POST"));
    QCOMPARE(writes[0].path(), QByteArray("/api/sms-templates"));
    QCOMPARE(QString::fromUtf8(writes[0].body), sent);
  }

  // The tag replaces the selection or goes at the caret, and the caret follows it; a body that
  // never had the caret takes it at the end.
  void tagAtTheCaret_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<bool>("focus");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    const QString base = QStringLiteral("Merhaba , hoş geldiniz");
    QTest::newRow("caret in the middle") << base << true << 8 << 8 << 0 << "Merhaba {Ad}, hoş geldiniz" << 12;
    QTest::newRow("word selected") << "Merhaba dünya! hoş geldiniz" << true << 14 << 8 << 2
                                   << "Merhaba {İşletme Adı} hoş geldiniz" << 21;
    QTest::newRow("caret at the end") << base << true << 22 << 22 << 2 << "Merhaba , hoş geldiniz{İşletme Adı}" << 35;
    QTest::newRow("never had the caret") << base << false << 0 << 0 << 1 << "Merhaba , hoş geldiniz{Soyad}" << 29;
  }
  void tagAtTheCaret() {
    QFETCH(QString, initial);
    QFETCH(bool, focus);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(int, tag);
    QFETCH(QString, text);
    QFETCH(int, caret);
    TemplatesPage p;
    MessageTemplateDialog* dialog = p.create();
    QVERIFY(dialog);
    QPlainTextEdit* body = dialog->bodyField();
    body->setPlainText(initial);
    if (focus) {
      QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
      QTRY_VERIFY(body->hasFocus());
      QTextCursor cursor = body->textCursor();
      cursor.setPosition(anchor);
      cursor.setPosition(position, QTextCursor::KeepAnchor);
      body->setTextCursor(cursor);
    }
    QStringList labels;
    for (QPushButton* b : dialog->tagButtons()) labels << b->text();
    QCOMPARE(labels, (QStringList{"{Ad}", "{Soyad}", "{İşletme Adı}", "{Bakiye}", "{Konum}"}));
    // Small dark buttons: lower than the form's own buttons, on the dark blue.
    QPushButton* first = dialog->tagButtons().first();
    QVERIFY2(first->height() < dialog->saveButton()->height(), qPrintable(QString::number(first->height())));
    QCOMPARE(first->grab().toImage().pixelColor(first->width() / 2, 2), AppTheme::light().primaryStrong);
    QTest::mouseClick(dialog->tagButtons()[tag], Qt::LeftButton);
    QCOMPARE(body->toPlainText(), text);
    QCOMPARE(body->textCursor().position(), caret);
    QVERIFY(!body->textCursor().hasSelection());
    QCOMPARE(dialog->form().body, text);
    testenv::shot(dialog, "message_template_dialog");
  }

  // Blanks only count as empty: the form closes, the page says so and sends nothing.
  void blankTitleOrBodyIsRefused_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::newRow("no title") << "   " << "Merhaba";
    QTest::newRow("no body") << "Duyuru" << " \n ";
  }
  void blankTitleOrBodyIsRefused() {
    QFETCH(QString, title);
    QFETCH(QString, body);
    TemplatesPage p;
    MessageTemplateDialog* dialog = p.create();
    QVERIFY(dialog);
    dialog->titleField()->setText(title);
    dialog->bodyField()->setPlainText(body);
    p.save(dialog);
    QTRY_COMPARE(testenv::lastSnackBar(p.page.get()), QStringLiteral("Başlık ve şablon detayı gerekli"));
    QVERIFY(testenv::writesTo(p.server).isEmpty());
    QVERIFY(!p.page->openDialog());
  }

  // "Kapat" and the title bar's close send nothing, and nothing is checked.
  void closingSendsNothing() {
    TemplatesPage p;
    for (const bool titleBar : {false, true}) {
      MessageTemplateDialog* dialog = p.create();
      QVERIFY(dialog);
      QTest::mouseClick(titleBar ? static_cast<QAbstractButton*>(dialog->headerCloseButton())
                                 : static_cast<QAbstractButton*>(dialog->closeButton()),
                        Qt::LeftButton);
      QTRY_VERIFY(!p.page->openDialog());
    }
    QVERIFY(testenv::writesTo(p.server).isEmpty());
    QCOMPARE(testenv::lastSnackBar(p.page.get()), QString());
  }

  // A refused save shows the server's message and leaves the list as it was.
  void refusedSaveIsShown() {
    TemplatesPage p;
    p.server.onJson("POST", "/api/sms-templates", R"({"success":false,"message":"Geçersiz ileti tipi"})", 422);
    MessageTemplateDialog* dialog = p.create();
    QVERIFY(dialog);
    dialog->titleField()->setText("Duyuru");
    dialog->bodyField()->setPlainText("Merhaba");
    p.save(dialog);
    QTRY_COMPARE(testenv::lastSnackBar(p.page.get()), QStringLiteral("Geçersiz ileti tipi"));
    QCOMPARE(p.queries().size(), 1);
    QCOMPARE(p.page->list()->model()->rowCount(), 3);
  }

  // While a save is under way a further form does not open.
  void noSecondFormWhileSaving() {
    TemplatesPage p;
    p.server.on("PUT", "/api/sms-templates/5", FakeReply{.delayMs = 400});
    MessageTemplateDialog* dialog = p.edit(0);
    QVERIFY(dialog);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(p.page->isSaving());
    QTest::mouseClick(p.page->newButton(), Qt::LeftButton);
    QVERIFY(!p.page->openDialog());
    QTRY_VERIFY(!p.page->isSaving());
    QCOMPARE(testenv::writesTo(p.server).size(), 1);
  }

  // The question names the title in double quotes; only "Sil" deletes, and the list reloads.
  void deletionAsksFirst() {
    TemplatesPage p;
    QVERIFY(testenv::clickRowAction(p.page->list(), 0, RowAction::remove));
    QDialog* question = testenv::confirmation(p.page.get());
    QVERIFY(question);
    QStringList texts;
    for (QLabel* label : question->findChildren<QLabel*>()) texts << label->text();
    QVERIFY2(texts.contains("Şablonu sil") && texts.contains(QStringLiteral("\u0022Bakiye\u0022 silinsin mi?")),
             qPrintable(texts.join('|')));
    testenv::answerConfirmation(p.page.get(), false);
    QVERIFY(testenv::writesTo(p.server).isEmpty());

    QVERIFY(testenv::clickRowAction(p.page->list(), 0, RowAction::remove));
    testenv::answerConfirmation(p.page.get(), true);
    QTRY_COMPARE(p.queries().size(), 2);
    const QList<LoggedRequest> writes = testenv::writesTo(p.server);
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes[0].method, QByteArray("DELETE"));
    QCOMPARE(writes[0].path(), QByteArray("/api/sms-templates/5"));
  }

  // A refused deletion shows the message and does not reload.
  void refusedDeletionIsShown() {
    TemplatesPage p;
    p.server.onJson("DELETE", "/api/sms-templates/5", R"({"success":false,"message":"Şablon bulunamadı"})", 404);
    QVERIFY(testenv::clickRowAction(p.page->list(), 0, RowAction::remove));
    testenv::answerConfirmation(p.page.get(), true);
    QTRY_COMPARE(testenv::lastSnackBar(p.page.get()), QStringLiteral("Şablon bulunamadı"));
    QCOMPARE(p.queries().size(), 1);
  }

  // Nothing found: the closable notice; closed, it comes back after the next load that finds nothing.
  void emptyNoticeComesBack() {
    TemplatesPage p(Json::array());
    ResultStack* content = p.page->content();
    QCOMPARE(content->state(), ResultState::empty);
    QCOMPARE(content->banner()->text(), QStringLiteral("Gösterilecek Sonuç Bulunamadı!"));
    QTest::mouseClick(content->banner()->closeButton(), Qt::LeftButton);
    QCOMPARE(content->state(), ResultState::nothing);
    p.chooseFilter("Tümü");
    p.settle();
    QCOMPARE(content->state(), ResultState::empty);
  }

  // A failed load shows its message in place of the list; the next load clears it.
  void failedLoadThenRecovered() {
    TemplatesPage p;
    p.byQuery["active=1"] = FakeReply{.status = 500, .body = R"({"success":false,"message":"Sunucu hatası"})"};
    p.chooseFilter("Aktif");
    p.settle();
    QCOMPARE(p.page->content()->state(), ResultState::error);
    QCOMPARE(p.page->content()->errorLabel()->text(), QStringLiteral("Sunucu hatası"));
    p.chooseFilter("Tümü");
    p.settle();
    QCOMPARE(p.page->content()->state(), ResultState::content);
  }

  // Overlapping loads: the reply of the newer filter shows, whichever arrives last.
  void newerFilterWins() {
    TemplatesPage p;
    p.byQuery["active=1"] = FakeReply{.body = testenv::listReply("templates", parsed(R"([{"id":1,"title":"Eski"}])")),
                                      .delayMs = 500};
    p.byQuery["active=0"] = FakeReply{.body = testenv::listReply("templates", parsed(R"([{"id":2,"title":"Yeni"}])"))};
    p.chooseFilter("Aktif");
    p.chooseFilter("Pasif");
    QVERIFY(p.server.waitForRequests(3));
    // Every call has ended, the superseded one included.
    testenv::settle();
    QCOMPARE(p.page->list()->model()->rowCount(), 1);
    QCOMPARE(p.page->list()->rowTexts(0).value(0), QStringLiteral("Yeni"));
  }
};

TENVALO_TEST_MAIN(MessageTemplatesScreenTest)
#include "message_templates_screen.moc"
