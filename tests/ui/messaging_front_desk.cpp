// The message templates and bulk messages pages used as a front desk uses them: through the
// shell, in a 1280 × 720 window, against the real stand-in, by keyboard where a desk would type,
// with refusals, a slow server and a long customer list.
#include "views/shell/shell_screen.h"

#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/data_table.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"
#include "ui/buttons.h"
#include "ui/json_table.h"
#include "ui/result_stack.h"
#include "views/messaging/bulk_message_screen.h"
#include "views/messaging/message_template_dialog.h"
#include "views/messaging/message_templates_screen.h"
#include "views/shell/panel_sidebar.h"

#include <store/database.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

#include <memory>

namespace {

struct MessagingDesk {
  testenv::DemoSession session;
  StandInServer& server;
  std::unique_ptr<ShellScreen> shell;

  explicit MessagingDesk(const QString& user = QStringLiteral("demo"))
      : session(user), server(session.server), shell(std::make_unique<ShellScreen>(*session.auth)) {
    testenv::showAt(shell.get());
  }
  MessageTemplatesScreen* templates() {
    QTest::mouseClick(shell->sidebar()->tile("AYARLAR"), Qt::LeftButton);
    QTest::mouseClick(shell->sidebar()->subRow("İLETİ ŞABLONLARI"), Qt::LeftButton);
    return qobject_cast<MessageTemplatesScreen*>(shell->pageView());
  }
  BulkMessageScreen* bulk() {
    QTest::mouseClick(shell->sidebar()->tile("TOPLU İLETİ"), Qt::LeftButton);
    return qobject_cast<BulkMessageScreen*>(shell->pageView());
  }
  // What the desk must see lies inside the window.
  bool inView(QWidget* widget) const {
    if (!widget || !widget->isVisible()) return false;
    const QRect rect(widget->mapTo(shell.get(), QPoint(0, 0)), widget->size());
    return shell->rect().contains(rect);
  }
  QWidget* snackBar() const { return shell->findChild<QWidget*>("tenvaloSnackBar"); }
  size_t writes() const {
    size_t n = 0;
    for (const auto& r : server.requests())
      if (r.method != "GET") ++n;
    return n;
  }
};

bool settled(MessageTemplatesScreen* page) {
  return testenv::waitFor([page] { return !page->state().loading() && !page->openDialog() && !page->isSaving(); });
}

// Tab until "Kaydet" has the focus, then Space: Enter presses no button in the app's dialogs.
void saveByKeyboard(MessageTemplateDialog* dialog) {
  for (int i = 0; i < 20 && dialog->focusWidget() != dialog->saveButton(); ++i)
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
  QCOMPARE(dialog->focusWidget(), dialog->saveButton());
  QTest::keyClick(dialog->saveButton(), Qt::Key_Space);
}

}  // namespace

class MessagingFrontDeskTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // A template typed by keyboard: Enter in the one-line fields sends nothing and keeps the form;
  // a tag goes where the caret stands; a refused save says why where the desk sees it.
  void templateByKeyboard() {
    MessagingDesk desk;
    MessageTemplatesScreen* page = desk.templates();
    QVERIFY(page);
    QVERIFY(settled(page));
    QVERIFY(desk.inView(page->newButton()));

    QTest::mouseClick(page->newButton(), Qt::LeftButton);
    QPointer<MessageTemplateDialog> dialog = testenv::shownDialog<MessageTemplateDialog>(page);
    QVERIFY(dialog);
    QVERIFY(desk.shell->rect().contains(QRect(dialog->mapTo(desk.shell.get(), QPoint(0, 0)), dialog->size())) ||
            dialog->isWindow());
    QTRY_COMPARE(dialog->focusWidget(), static_cast<QWidget*>(dialog->typeChoice()));
    const size_t before = desk.writes();
    QTest::keyClick(dialog->typeChoice(), Qt::Key_Down);  // "Toplu WhatsApp"
    QTest::keyClick(dialog->typeChoice(), Qt::Key_Return);
    QTest::keyClick(dialog->typeChoice(), Qt::Key_Tab);
    testenv::typeInto(dialog->titleField(), "Hafta Sonu");
    QTest::keyClick(dialog->titleField(), Qt::Key_Return);
    QTest::keyClick(dialog->titleField(), Qt::Key_Enter);
    QVERIFY(dialog->isVisible());
    QTest::keyClick(dialog->titleField(), Qt::Key_Tab);
    QTRY_COMPARE(dialog->focusWidget(), static_cast<QWidget*>(dialog->bodyField()));
    testenv::typeInto(dialog->bodyField(), "Merhaba ");
    QTest::keyClick(dialog->bodyField(), Qt::Key_Return);  // a new line in the body
    testenv::typeInto(dialog->bodyField(), "hafta sonu indirimi!");
    QTest::keyClick(dialog->bodyField(), Qt::Key_Up);
    QTest::keyClick(dialog->bodyField(), Qt::Key_End);
    QTest::mouseClick(dialog->tagButtons().at(0), Qt::LeftButton);
    QCOMPARE(dialog->bodyField()->toPlainText(), QStringLiteral("Merhaba {Ad}\nhafta sonu indirimi!"));
    QCOMPARE(desk.writes(), before);
    QCOMPARE(dialog->form().type, QStringLiteral("bulk_whatsapp"));
    testenv::shot(dialog, "desk_template_dialog");
    saveByKeyboard(dialog);
    QVERIFY(settled(page));
    QCOMPARE(desk.writes(), before + 1);
    const Json& listed = page->state().records();
    QVERIFY(std::any_of(listed.begin(), listed.end(), [](const Json& t) { return json::text(t, "title") == "Hafta Sonu"; }));

    // Blanks only: the form closes and the snack bar says why, inside the window.
    QTest::mouseClick(page->newButton(), Qt::LeftButton);
    dialog = testenv::shownDialog<MessageTemplateDialog>(page);
    QVERIFY(dialog);
    testenv::typeInto(dialog->titleField(), "   ");
    saveByKeyboard(dialog);
    QTRY_COMPARE(testenv::lastSnackBar(page), QStringLiteral("Başlık ve şablon detayı gerekli"));
    QVERIFY(desk.inView(desk.snackBar()));
    QCOMPARE(desk.writes(), before + 1);
    testenv::shot(desk.shell.get(), "desk_template_refused");
  }

  // A slow server: the list shows its progress, and a second filter choice wins over the first.
  void templatesOnASlowServer() {
    MessagingDesk desk;
    desk.server.server().testHooks().setFault("/sms-templates", tenvalo::server::Fault{.delayMs = 700});
    MessageTemplatesScreen* page = desk.templates();
    QVERIFY(page);
    QCOMPARE(page->content()->state(), ResultState::progress);
    QVERIFY(desk.inView(page->content()->progressView()));
    testenv::shot(desk.shell.get(), "desk_templates_loading");
    const int passive = page->filter()->findText("Pasif");
    page->filter()->setCurrentIndex(passive);
    emit page->filter()->activated(passive);
    QVERIFY(settled(page));
    const Json& listed = page->state().records();
    QCOMPARE(listed.size(), size_t(1));
    QCOMPARE(json::text(listed[0], "title"), QStringLiteral("Bayram Tebriği"));
  }

  // The bulk page by keyboard: Enter in the title sends nothing; Enter on a table row ticks it; the
  // send's result shows in the window.
  void bulkByKeyboard() {
    MessagingDesk desk;
    BulkMessageScreen* page = desk.bulk();
    QVERIFY(page);
    QTRY_VERIFY(!page->state().loading());
    QVERIFY(desk.inView(page->sendButtons().first()));
    QVERIFY(desk.inView(page->titleField()));
    const size_t before = desk.writes();
    page->titleField()->setFocus();
    testenv::typeInto(page->titleField(), "Duyuru");
    QTest::keyClick(page->titleField(), Qt::Key_Return);
    QTest::keyClick(page->templateChoice(), Qt::Key_Return);
    QCOMPARE(desk.writes(), before);
    page->bodyField()->setFocus();
    testenv::typeInto(page->bodyField(), "Merhaba {Ad}");
    page->table()->setFocus();
    page->table()->setCurrentIndex(page->model()->index(0, 1));
    QTest::keyClick(page->table(), Qt::Key_Return);
    QTest::keyClick(page->table(), Qt::Key_Down);
    QTest::keyClick(page->table(), Qt::Key_Enter);
    QCOMPARE(page->selectedCount()->text(), QStringLiteral("2 seçili"));
    QCOMPARE(desk.writes(), before);
    QTest::mouseClick(page->sendButtons().first(), Qt::LeftButton);
    QTRY_COMPARE(testenv::lastSnackBar(page), QStringLiteral("2 SMS kuyruğa alındı"));
    QVERIFY(desk.inView(desk.snackBar()));
    testenv::shot(desk.shell.get(), "desk_bulk_sent");
  }

  // A refused send is seen in the window, and the picks stay.
  void bulkRefusedInView() {
    MessagingDesk desk(QStringLiteral("kuzey"));
    BulkMessageScreen* page = desk.bulk();
    QVERIFY(page);
    QTRY_VERIFY(!page->state().loading());
    QTest::mouseClick(page->channelChip("whatsapp"), Qt::LeftButton);
    testenv::typeInto(page->titleField(), "Duyuru");
    page->bodyField()->setPlainText("Merhaba");
    QTest::mouseClick(page->tickAllBox(), Qt::LeftButton);
    QTest::mouseClick(page->sendButtons().first(), Qt::LeftButton);
    QTRY_VERIFY(testenv::lastSnackBar(page).startsWith(QStringLiteral("WhatsApp hesabınız bağlı değil.")));
    QVERIFY(desk.inView(desk.snackBar()));
    QVERIFY(!page->state().selectedIds().empty());
    testenv::shot(desk.shell.get(), "desk_bulk_refused");
  }

  // A slow server: the progress shows under the notice, then the cards.
  void bulkOnASlowServer() {
    MessagingDesk desk;
    desk.server.server().testHooks().setFault("/customers", tenvalo::server::Fault{.delayMs = 700});
    BulkMessageScreen* page = desk.bulk();
    QVERIFY(page);
    QCOMPARE(page->content()->state(), ResultState::progress);
    QVERIFY(desk.inView(page->content()->progressView()));
    QVERIFY(desk.inView(page->notice()));
    testenv::shot(desk.shell.get(), "desk_bulk_loading");
    QTRY_COMPARE(page->content()->state(), ResultState::content);
  }

  // Thousands of customers: the table stays one model, every one is ticked at once, the last row
  // is reached by scrolling, and one POST carries them all.
  void longCustomerList() {
    MessagingDesk desk;
    tenvalo::server::Database& db = desk.server.server().db();
    db.transaction([&] {
      for (int i = 0; i < 3000; ++i)
        db.exec("INSERT INTO customers (firm_id, full_name, phone) VALUES (1, :name, :phone)",
                {{":name", QStringLiteral("Müşteri %1").arg(i, 4, 10, QLatin1Char('0'))},
                 {":phone", QStringLiteral("0555 %1").arg(i, 7, 10, QLatin1Char('0'))}});
    });
    BulkMessageScreen* page = desk.bulk();
    QVERIFY(page);
    QTRY_VERIFY(!page->state().loading());
    const int rows = page->model()->rowCount();
    QVERIFY2(rows >= 3000, qPrintable(QString::number(rows)));
    QVERIFY(page->table()->height() < 720);
    QTest::mouseClick(page->tickAllBox(), Qt::LeftButton);
    QCOMPARE(page->selectedCount()->text(), QStringLiteral("%1 seçili").arg(rows));
    page->table()->scrollToBottom();
    QVERIFY(testenv::clickCell(page->table(), rows - 1, 0));
    QCOMPARE(page->selectedCount()->text(), QStringLiteral("%1 seçili").arg(rows - 1));
    QVERIFY(!page->tickAllBox()->isChecked());
    // The customers card is under the message card: the desk scrolls down to it.
    auto* scroll = page->findChild<QScrollArea*>();
    QVERIFY(scroll);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QVERIFY(desk.inView(page->sendButtons().last()));
    QVERIFY(desk.inView(page->tickAllBox()));
    testenv::shot(desk.shell.get(), "desk_bulk_long");
    testenv::typeInto(page->titleField(), "Duyuru");
    page->bodyField()->setPlainText("Merhaba {Ad}");
    QTest::mouseClick(page->sendButtons().last(), Qt::LeftButton);
    QTRY_VERIFY(testenv::lastSnackBar(page).contains(QStringLiteral("kuyruğa alındı")));
    QCOMPARE(page->selectedCount()->text(), QStringLiteral("0 seçili"));
  }
};

TENVALO_TEST_MAIN(MessagingFrontDeskTest)
#include "messaging_front_desk.moc"
