// The stock pages used as a front desk uses them: through the shell, in a 1280 × 720 window,
// against the real stand-in server, by keyboard where a desk would type.
#include "views/shell/shell_screen.h"

#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"
#include "ui/form_dialog_frame.h"
#include "ui/list_page_frame.h"
#include "views/shell/panel_sidebar.h"
#include "views/stock/brands_screen.h"
#include "views/stock/product_categories_screen.h"
#include "views/stock/supplier_form_dialog.h"
#include "views/stock/suppliers_screen.h"
#include "views/stock/warehouses_screen.h"

#include <store/database.h>

#include <QCheckBox>
#include <QPointer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>

#include <memory>

namespace {

// The demo user's shell in a 1280 × 720 window.
struct Desk {
  testenv::DemoSession session;
  StandInServer& server = session.server;
  std::unique_ptr<ShellScreen> shell = std::make_unique<ShellScreen>(*session.auth);

  Desk() { testenv::showAt(shell.get()); }
  // Opens a page of the "ÜRÜN / HİZMET" group from the side panel.
  ListPageFrame* open(const QString& entry) {
    QTest::mouseClick(shell->sidebar()->tile("ÜRÜN / HİZMET"), Qt::LeftButton);
    QTest::mouseClick(shell->sidebar()->subRow(entry), Qt::LeftButton);
    ListPageFrame* frame = shell->pageView() ? shell->pageView()->findChild<ListPageFrame*>() : nullptr;
    if (frame && !testenv::waitFor([frame] { return !frame->state().loading(); })) return nullptr;
    return frame;
  }
  int rowOf(ListPageFrame* frame, const QString& name) const {
    const Json& records = frame->state().records();
    for (size_t i = 0; i < records.size(); ++i)
      if (json::text(records[i], "name") == name) return int(i);
    return -1;
  }
  bool settled(ListPageFrame* frame) {
    return testenv::waitFor([frame] { return !frame->state().loading(); });
  }
};

// Tab until "Kaydet" has the focus, then Space: how a keyboard saves, since Enter presses no
// button in the app's dialogs.
void saveByKeyboard(FormDialogFrame* dialog) {
  for (int i = 0; i < 12 && dialog->focusWidget() != dialog->saveButton(); ++i)
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
  QCOMPARE(dialog->focusWidget(), dialog->saveButton());
  QTest::keyClick(dialog->saveButton(), Qt::Key_Space);
}

// Enter in a field: nothing is sent and the dialog stays with what was typed.
void enterChangesNothing(StandInServer& server, FormDialogFrame* dialog, QLineEdit* field) {
  const size_t before = server.requests().size();
  const QString typed = field->text();
  QTest::keyClick(field, Qt::Key_Return);
  QTest::keyClick(field, Qt::Key_Enter);
  QVERIFY(dialog->isVisible());
  QCOMPARE(field->text(), typed);
  QCOMPARE(server.requests().size(), before);
}

QStringList names(ListPageFrame* frame) {
  QStringList out;
  for (const Json& r : frame->state().records()) out << json::text(r, "name");
  return out;
}

}  // namespace

class StockFrontDeskTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  void everyStockEntryOpensItsPage_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("active");
    QTest::newRow("brands") << "MARKA"
                            << "Markalar" << QStringList{"Derma Plus", "Lavanta Kozmetik", "Nova Saç Bakım"};
    QTest::newRow("categories") << "KATEGORİ"
                                << "Ürün Kategorisi" << QStringList{"Cilt Bakımı", "Manikür ve Pedikür", "Saç Bakımı"};
    QTest::newRow("warehouses") << "DEPO"
                                << "Depo" << QStringList{"Ana Depo", "Şube Deposu"};
    QTest::newRow("suppliers") << "TEDARİKÇİ"
                               << "Tedarikçiler"
                               << QStringList{"Anadolu Tedarik", "Ege Ambalaj", "Yıldız Kozmetik Dağıtım"};
  }
  void everyStockEntryOpensItsPage() {
    QFETCH(QString, entry);
    QFETCH(QString, title);
    QFETCH(QStringList, active);
    Desk desk;
    ListPageFrame* frame = desk.open(entry);
    QVERIFY(frame);
    QCOMPARE(frame->titleLabel()->text(), title);
    QCOMPARE(names(frame), active);
    QTest::mouseClick(frame->backButton(), Qt::LeftButton);
    QCOMPARE(desk.shell->state().page, PanelPage::home);
  }

  // Add by keyboard, a refused duplicate, an edit by keyboard, a deletion that keeps the record
  // as passive.
  void brandsByKeyboard() {
    Desk desk;
    ListPageFrame* frame = desk.open("MARKA");
    auto* page = qobject_cast<BrandsScreen*>(desk.shell->pageView());
    QVERIFY(page);

    QTest::mouseClick(frame->newButton(), Qt::LeftButton);
    auto* dialog = testenv::shownDialog<FormDialogFrame>(page);
    QVERIFY(dialog);
    auto* name = dialog->findChild<QLineEdit*>("nameField");
    QTRY_COMPARE(dialog->focusWidget(), name);
    testenv::typeInto(name, "Çiçek Kozmetik");
    enterChangesNothing(desk.server, dialog, name);
    saveByKeyboard(dialog);
    QTRY_COMPARE(names(frame), (QStringList{"Çiçek Kozmetik", "Derma Plus", "Lavanta Kozmetik", "Nova Saç Bakım"}));

    QTest::mouseClick(frame->newButton(), Qt::LeftButton);
    dialog = testenv::shownDialog<FormDialogFrame>(page);
    testenv::typeInto(dialog->findChild<QLineEdit*>("nameField"), "derma plus");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(testenv::lastSnackBar(page), QStringLiteral("Bu adla kayıtlı bir marka zaten var."));
    QCOMPARE(names(frame).size(), 4);

    // Edit: Tab to the box, Space unticks it; then on to "Kaydet".
    QVERIFY(testenv::clickRowAction(frame->list(), desk.rowOf(frame, "Çiçek Kozmetik"), RowAction::edit));
    dialog = testenv::shownDialog<FormDialogFrame>(page);
    QVERIFY(dialog);
    QTest::keyClick(dialog->findChild<QLineEdit*>("nameField"), Qt::Key_Tab);
    auto* box = dialog->findChild<QCheckBox*>("activeBox");
    QTRY_COMPARE(dialog->focusWidget(), box);
    QTest::keyClick(box, Qt::Key_Space);
    QVERIFY(!box->isChecked());
    saveByKeyboard(dialog);
    QTRY_COMPARE(names(frame), (QStringList{"Derma Plus", "Lavanta Kozmetik", "Nova Saç Bakım"}));
    frame->filter()->choose("Pasif");
    QVERIFY(desk.settled(frame));
    QCOMPARE(names(frame), (QStringList{"Çiçek Kozmetik", "Eski Seri"}));
    QCOMPARE(frame->list()->rowTexts(0), (QStringList{"Çiçek Kozmetik", "Pasif", "Düzenle"}));

    // Deleting from "Tümü": the record stays, passive.
    frame->filter()->choose("Tümü");
    QVERIFY(desk.settled(frame));
    QVERIFY(testenv::clickRowAction(frame->list(), desk.rowOf(frame, "Derma Plus"), RowAction::remove));
    testenv::answerConfirmation(page, true);
    QTRY_COMPARE(frame->list()->rowTexts(desk.rowOf(frame, "Derma Plus")),
                 (QStringList{"Derma Plus", "Pasif", "Düzenle"}));
    QCOMPARE(frame->shownResult(), frame->recordsView());
  }

  // A slow server: the page shows its progress, a second filter choice wins over the first.
  void slowServer() {
    Desk desk;
    desk.server.server().testHooks().setFault("/brands", tenvalo::server::Fault{.delayMs = 700});
    QTest::mouseClick(desk.shell->sidebar()->tile("ÜRÜN / HİZMET"), Qt::LeftButton);
    QTest::mouseClick(desk.shell->sidebar()->subRow("MARKA"), Qt::LeftButton);
    auto* frame = desk.shell->pageView()->findChild<ListPageFrame*>();
    QCOMPARE(frame->shownResult(), frame->progressView());
    testenv::shot(desk.shell.get(), "desk_brands_loading");
    frame->filter()->choose("Pasif");
    QVERIFY(frame->state().loading());
    QTRY_VERIFY(!frame->state().loading());
    QCOMPARE(names(frame), QStringList{"Eski Seri"});
  }

  // Hundreds of warehouses: the page stays a list view, scrolls to the end, and the last row edits.
  void longList() {
    Desk desk;
    tenvalo::server::Database& db = desk.server.server().db();
    db.transaction([&] {
      for (int i = 0; i < 800; ++i)
        db.exec("INSERT INTO warehouses (firm_id, name) VALUES (1, :name)",
                {{":name", QStringLiteral("Raf %1").arg(i, 4, 10, QLatin1Char('0'))}});
    });
    QElapsedTimer clock;
    clock.start();
    ListPageFrame* frame = desk.open("DEPO");
    QVERIFY(frame);
    QCOMPARE(frame->list()->model()->rowCount(), 802);
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    frame->list()->scrollToBottom();
    const int last = frame->list()->model()->rowCount() - 1;
    QVERIFY(testenv::clickRowAction(frame->list(), last, RowAction::edit));
    auto* dialog = testenv::shownDialog<FormDialogFrame>(desk.shell->pageView());
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLineEdit*>("nameField")->text(), QStringLiteral("Şube Deposu"));
    QTest::keyClick(dialog, Qt::Key_Escape);
    testenv::shot(desk.shell.get(), "desk_warehouses_long");
  }

  // A supplier typed in by keyboard, Enter tried in each field: a refusal in red keeps the dialog,
  // a correct one saves and shows in the list with "+90 " in front of the number.
  void suppliersByKeyboard() {
    Desk desk;
    ListPageFrame* frame = desk.open("TEDARİKÇİ");
    auto* page = qobject_cast<SuppliersScreen*>(desk.shell->pageView());
    QVERIFY(page);
    QTest::mouseClick(frame->newButton(), Qt::LeftButton);
    // The dialog goes once it closed: held by a guarded pointer.
    QPointer<SupplierFormDialog> dialog = testenv::shownDialog<SupplierFormDialog>(page);
    QVERIFY(dialog);

    enterChangesNothing(desk.server, dialog, dialog->nameField());
    saveByKeyboard(dialog);  // nothing typed yet
    QCOMPARE(dialog->error(), QStringLiteral("Tedarikçi adı gerekli"));
    testenv::typeInto(dialog->nameField(), "Karadeniz Kozmetik");
    enterChangesNothing(desk.server, dialog, dialog->nameField());
    QTest::keyClick(dialog->nameField(), Qt::Key_Tab);
    testenv::typeInto(dialog->emailField(), "satis-karadeniz");
    enterChangesNothing(desk.server, dialog, dialog->emailField());
    saveByKeyboard(dialog);
    QTRY_COMPARE(dialog->error(), QStringLiteral("Geçerli bir e-posta adresi girin."));
    QVERIFY(dialog->isVisible());
    testenv::shot(dialog, "desk_supplier_refused");

    testenv::typeInto(dialog->emailField(), "satis@karadeniz.example");
    QTest::keyClick(dialog->emailField(), Qt::Key_Tab);
    testenv::typeInto(dialog->phoneField(), "462  111 22 33");
    enterChangesNothing(desk.server, dialog, dialog->phoneField());
    saveByKeyboard(dialog);
    QTRY_VERIFY(!dialog || !dialog->isVisible());
    QVERIFY(desk.settled(frame));
    const int row = desk.rowOf(frame, "Karadeniz Kozmetik");
    QVERIFY(row >= 0);
    QCOMPARE(frame->list()->rowTexts(row),
             (QStringList{"Karadeniz Kozmetik", "satis@karadeniz.example · +90 462 111 22 33 · Aktif"}));

    // An edit opens the number without its country code and keeps it as stored.
    testenv::clickRow(frame->list(), row);
    dialog = testenv::shownDialog<SupplierFormDialog>(page);
    QVERIFY(dialog);
    QCOMPARE(dialog->phoneField()->text(), QStringLiteral("462 111 22 33"));
    saveByKeyboard(dialog);
    QTRY_VERIFY(!dialog || !dialog->isVisible());
    QVERIFY(desk.settled(frame));
    QCOMPARE(frame->list()->rowTexts(desk.rowOf(frame, "Karadeniz Kozmetik")).value(1),
             QStringLiteral("satis@karadeniz.example · +90 462 111 22 33 · Aktif"));
    testenv::shot(desk.shell.get(), "desk_suppliers");
  }
};

TENVALO_TEST_MAIN(StockFrontDeskTest)
#include "stock_front_desk.moc"
