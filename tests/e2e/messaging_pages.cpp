// The message templates and bulk messages pages against the real stand-in: a template made in the
// form is listed under its state, changed and deleted; a bulk send from the page reaches the
// outbox with both tag vocabularies rendered per customer, skips who opted out, and a business
// without WhatsApp is refused.
#include "views/messaging/bulk_message_screen.h"
#include "views/messaging/message_templates_screen.h"

#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/data_table.h"
#include "support/ui/list_pages.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"
#include "ui/json_table.h"
#include "ui/result_stack.h"
#include "views/messaging/message_template_dialog.h"

#include <store/database.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// The index found here is passed on as the list row to rowTexts() and clickRowAction(), so it
// relies on the records and the tiles having the same order. It has to be looked up again after
// each filter change or save. With two equal titles the first wins; -1 means the current filter
// does not list the title.
int tileOf(MessageTemplatesScreen& page, const QString& title) {
  const Json& templates = page.state().records();
  for (size_t i = 0; i < templates.size(); ++i)
    if (json::text(templates[i], "title") == title) return int(i);
  return -1;
}

// All three conditions are asked in one poll, because a save passes through them in turn: the
// dialog closes, the request ends, the list loads again. Testing the loading alone could pass
// before the reload had begun.
bool settled(MessageTemplatesScreen& page) {
  return testenv::waitFor([&] { return !page.state().loading() && !page.openDialog() && !page.isSaving(); });
}

// QComboBox emits activated() only when a user picks an entry, not on setCurrentIndex(), so the
// signal is sent by hand to make the page react.
void chooseFilter(MessageTemplatesScreen& page, const QString& label) {
  const int index = page.filter()->findText(label);
  page.filter()->setCurrentIndex(index);
  emit page.filter()->activated(index);
}

// Matches the text shown in column 1. The caller clicks column 0 of the same row to pick that
// customer.
int customerRow(BulkMessageScreen& page, const QString& name) {
  for (int row = 0; row < page.model()->rowCount(); ++row)
    if (page.model()->shown(row, 1) == name) return row;
  return -1;
}

// The outbox as "recipient | title | body", one line a row.
QString outbox(tenvalo::server::Database& db) {
  // Ordering by id keeps the text stable for comparison. An empty table gives an empty string,
  // which equals the QString() the WhatsApp test expects.
  QStringList lines;
  auto rows = db.exec(QStringLiteral("SELECT recipient, title, body FROM message_outbox ORDER BY id"));
  while (rows.next()) lines << rows.value(0).toString() + " | " + rows.value(1).toString() + " | " + rows.value(2).toString();
  return lines.join('\n');
}

}  // namespace

// Each test builds its own session first and the page from it second, so the page is destroyed
// before the login it works with.
class MessagingPagesEndToEndTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  void templateMadeChangedAndDeleted() {
    testenv::DemoSession session;
    MessageTemplatesScreen page(PageContext{PanelPage::messageTemplates, *session.auth});
    testenv::showAt(&page);
    QVERIFY(settled(page));
    QVERIFY(tileOf(page, "Bayram Tebriği") >= 0);  // the passive one is listed under "Tümü"

    QTest::mouseClick(page.newButton(), Qt::LeftButton);
    auto* dialog = testenv::shownDialog<MessageTemplateDialog>(&page);
    QVERIFY(dialog);
    dialog->typeChoice()->setCurrentIndex(dialog->typeChoice()->findText("Borç Hatırlatma"));
    testenv::typeInto(dialog->titleField(), "Ödeme Günü");
    testenv::typeInto(dialog->bodyField(), "Sayın , ödemeniz bekleniyor.");
    // "Sayın " is six characters long, so position 6 lies between the space and the comma.
    // textCursor() returns a copy, and the move takes effect only once it is set back. The tag
    // button then puts {Soyad} there, giving "Sayın {Soyad}, ödemeniz bekleniyor."
    QTextCursor caret = dialog->bodyField()->textCursor();
    caret.setPosition(6);
    dialog->bodyField()->setTextCursor(caret);
    QTest::mouseClick(dialog->tagButtons().at(1), Qt::LeftButton);
    // One click turns the box off, so the template is saved as passive, which the "Pasif" text
    // below confirms.
    dialog->activeBox()->click();
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QVERIFY(settled(page));
    const int made = tileOf(page, "Ödeme Günü");
    QVERIFY(made >= 0);
    QCOMPARE(page.list()->rowTexts(made).mid(0, 3),
             (QStringList{"Ödeme Günü", "Borç Hatırlatma\nSayın {Soyad}, ödemeniz bekleniyor.", "Pasif"}));

    chooseFilter(page, "Aktif");
    QVERIFY(settled(page));
    QCOMPARE(tileOf(page, "Ödeme Günü"), -1);
    chooseFilter(page, "Pasif");
    QVERIFY(settled(page));
    // The index is taken afresh, since the "Pasif" filter loaded a different set of records.
    QVERIFY(testenv::clickRowAction(page.list(), tileOf(page, "Ödeme Günü"), RowAction::edit));
    dialog = testenv::shownDialog<MessageTemplateDialog>(&page);
    QVERIFY(dialog);
    QCOMPARE(dialog->typeChoice()->currentText(), QStringLiteral("Borç Hatırlatma"));
    QVERIFY(!dialog->activeBox()->isChecked());
    // This turns the template active while the filter still says "Pasif", so after the save it
    // must be gone from the list.
    dialog->activeBox()->click();
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QVERIFY(settled(page));
    QCOMPARE(tileOf(page, "Ödeme Günü"), -1);

    chooseFilter(page, "Tümü");
    QVERIFY(settled(page));
    QVERIFY(testenv::clickRowAction(page.list(), tileOf(page, "Ödeme Günü"), RowAction::remove));
    testenv::answerConfirmation(&page, true);
    QVERIFY(settled(page));
    // Retried instead of compared once, because the tile goes only when the list has taken in the
    // removal.
    QTRY_COMPARE(tileOf(page, "Ödeme Günü"), -1);
  }

  // The stored template's text is not what goes out: the title and body as the page sent them,
  // rendered for each customer. Who opted out of SMS is skipped and counted.
  void bulkSendReachesTheOutbox() {
    testenv::DemoSession session;
    tenvalo::server::Database& db = session.server.server().db();
    // The rows are changed before the page exists, so its first load already sees them. The
    // balance is in kuruş: 125000 / 100 is the ₺1.250,00 expected in the message.
    db.exec("UPDATE customers SET balance_kurus = 125000 WHERE full_name = 'Kemal Yılmaz'");
    db.exec("UPDATE customers SET notify_sms = 0 WHERE full_name = 'Fatma Çelik'");
    db.exec("UPDATE firms SET address = 'Moda Cad. 5' WHERE id = 1");
    BulkMessageScreen page(PageContext{PanelPage::bulkMessage, *session.auth});
    testenv::showAt(&page);
    QTRY_VERIFY(!page.state().loading());
    QCOMPARE(page.content()->state(), ResultState::content);
    QCOMPARE(page.templateChoice()->findText("Bayram Tebriği"), -1);  // passive: not offered

    const int chosen = page.templateChoice()->findText("Bakiye Hatırlatma");
    page.templateChoice()->setCurrentIndex(chosen);
    emit page.templateChoice()->activated(chosen);
    // Adds tags of both vocabularies to the template's own text. For Kemal they become "Kemal
    // Yılmaz / Demo Güzellik Salonu / Moda Cad. 5", the last from the address set above.
    page.bodyField()->setPlainText(page.bodyField()->toPlainText() + " {customer_name} / {firm_name} / {Konum}");
    QVERIFY(testenv::clickCell(page.table(), customerRow(page, "Kemal Yılmaz"), 0));
    QVERIFY(testenv::clickCell(page.table(), customerRow(page, "Fatma Çelik"), 0));
    QTest::mouseClick(page.sendButtons().first(), Qt::LeftButton);
    // Two customers were picked: one is queued, and the one with notify_sms = 0 is skipped.
    QTRY_COMPARE(testenv::lastSnackBar(&page), QStringLiteral("1 SMS kuyruğa alındı · 1 atlandı"));
    QCOMPARE(outbox(db), QStringLiteral("0541 345 67 89 | Bakiye Hatırlatma | Sayın Kemal Yılmaz, ₺1.250,00 tutarında "
                                        "ödenmemiş bakiyeniz bulunmaktadır. Kemal Yılmaz / Demo Güzellik Salonu / "
                                        "Moda Cad. 5"));
    // A send that went through clears the picks, unlike the refused one in the next test.
    QCOMPARE(page.selectedCount()->text(), QStringLiteral("0 seçili"));
  }

  // A business without a WhatsApp connection is refused, and the picks stay for another channel.
  void whatsappNeedsTheConnection() {
    testenv::DemoSession session(QStringLiteral("kuzey"));
    BulkMessageScreen page(PageContext{PanelPage::bulkMessage, *session.auth});
    testenv::showAt(&page);
    QTRY_VERIFY(!page.state().loading());
    QTest::mouseClick(page.channelChip("whatsapp"), Qt::LeftButton);
    // Title, body and recipients are all filled in, so the refusal can only be about the
    // connection and not about an incomplete form.
    testenv::typeInto(page.titleField(), "Duyuru");
    page.bodyField()->setPlainText("Merhaba {Ad}");
    QTest::mouseClick(page.tickAllBox(), Qt::LeftButton);
    // Checked before the send as well, so a failure of the same check afterwards means the refusal
    // cleared the picks, not that the tick box never worked.
    QVERIFY(!page.state().selectedIds().empty());
    QTest::mouseClick(page.sendButtons().last(), Qt::LeftButton);
    QTRY_COMPARE(testenv::lastSnackBar(&page),
                 QStringLiteral("WhatsApp hesabınız bağlı değil. Göndermek için önce WhatsApp bağlantısını kurun."));
    QVERIFY(!page.state().selectedIds().empty());
    QCOMPARE(outbox(session.server.server().db()), QString());
  }
};

TENVALO_TEST_MAIN(MessagingPagesEndToEndTest)
#include "messaging_pages.moc"
