// The products page used as a front desk uses it: through the shell, in a 1280 × 720 window,
// against the real stand-in: a long list searched with Enter and its last row opened, a slow server,
// and a save by keyboard.
#include "views/shell/shell_screen.h"

#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/data_table.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "tenvalo_app.h"
#include "views/shell/panel_sidebar.h"
#include "views/stock/product_form_dialog.h"
#include "views/stock/products_screen.h"

#include <store/database.h>

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include <memory>

namespace {

constexpr int kLongList = 400;

struct ProductDesk {
  testenv::DemoSession session;
  std::unique_ptr<ShellScreen> shell = std::make_unique<ShellScreen>(*session.auth);

  ProductDesk() { testenv::showAt(shell.get()); }
  ~ProductDesk() {
    shell.reset();
    testenv::settle();
  }
  ProductsScreen* open() {
    QTest::mouseClick(shell->sidebar()->tile("ÜRÜN / HİZMET"), Qt::LeftButton);
    QTest::mouseClick(shell->sidebar()->subRow("ÜRÜNLER"), Qt::LeftButton);
    auto* page = qobject_cast<ProductsScreen*>(shell->pageView());
    if (page && !testenv::waitFor([page] { return !page->state().loading(); })) return nullptr;
    return page;
  }
  void addProducts(int count) {
    session.server.server().db().transaction([&] {
      for (int i = 0; i < count; ++i)
        session.server.server().db().exec(
            QStringLiteral("INSERT INTO products (firm_id, name, barcode, sale_price_kurus) VALUES (1, :name, :code, 1000)"),
            {{":name", QStringLiteral("Masa Ürünü %1").arg(i, 3, 10, QLatin1Char('0'))},
             {":code", QStringLiteral("DESK%1").arg(i)}});
    });
  }
};

}  // namespace

class ProductDeskTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // Four hundred rows found with Enter; the last one, scrolled to, opens with its own record, and
  // the dialog stands inside the window.
  void longListSearchedAndItsLastRowOpened() {
    ProductDesk desk;
    desk.addProducts(kLongList);
    ProductsScreen* page = desk.open();
    QVERIFY(page);
    testenv::typeInto(page->searchField(), QStringLiteral("masa ürünü"));
    QTest::keyClick(page->searchField(), Qt::Key_Return);
    QVERIFY(testenv::waitFor([page] { return !page->state().loading(); }));
    QCOMPARE(page->model()->rowCount(), kLongList);
    // The whole row fits beside the side panel, or the table scrolls sideways to it.
    QTableView* table = page->table();
    QVERIFY(table->isVisible());
    const int last = kLongList - 1;
    QVERIFY(testenv::clickCell(table, last, 8));
    QVERIFY(table->verticalScrollBar()->value() > 0);
    auto* dialog = testenv::shownDialog<ProductFormDialog>(page);
    QVERIFY(dialog);
    QCOMPARE(dialog->nameField()->text(), QStringLiteral("Masa Ürünü 399"));
    QVERIFY(desk.shell->window()->geometry().contains(dialog->geometry()));
    QVERIFY(testenv::waitFor([dialog] { return !dialog->isLoading(); }));
    testenv::shot(desk.shell.get(), "product_desk_long_list");
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    QVERIFY(testenv::waitFor([page] { return !page->isFormOpen(); }));
  }

  // A slow list shows the progress indicator in place of the table, then the rows.
  void slowServerShowsProgress() {
    ProductDesk desk;
    ProductsScreen* page = desk.open();
    QVERIFY(page);
    desk.session.server.server().testHooks().setFault("/products", tenvalo::server::Fault{.delayMs = 600});
    QTest::keyClick(page->searchField(), Qt::Key_Return);
    QVERIFY(page->state().loading());
    QVERIFY(page->content()->progressView()->isVisible());
    QVERIFY(!page->table()->isVisible());
    QVERIFY(testenv::waitFor([page] { return !page->state().loading(); }));
    QVERIFY(page->table()->isVisible());
  }

  // A keyboard save: Tab to "Kaydet", Space; the list reloads with the change.
  void saveByKeyboard() {
    ProductDesk desk;
    ProductsScreen* page = desk.open();
    QVERIFY(page);
    QTest::mouseClick(page->newButton(), Qt::LeftButton);
    auto* dialog = testenv::shownDialog<ProductFormDialog>(page);
    QVERIFY(dialog);
    QVERIFY(testenv::waitFor([dialog] { return !dialog->isLoading(); }));
    QTRY_COMPARE(dialog->focusWidget(), dialog->nameField());
    QTest::keyClicks(dialog->nameField(), "Kolonya");
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    for (int i = 0; i < 60 && dialog->focusWidget() != dialog->saveButton(); ++i)
      QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
    QCOMPARE(dialog->focusWidget(), dialog->saveButton());
    QTest::keyClick(dialog->saveButton(), Qt::Key_Space);
    QVERIFY(testenv::waitFor([page] { return !page->isFormOpen() && !page->state().loading(); }));
    bool listed = false;
    for (int row = 0; row < page->model()->rowCount(); ++row) listed = listed || page->model()->shown(row, 0) == "Kolonya";
    QVERIFY(listed);
  }
};

TENVALO_TEST_MAIN(ProductDeskTest)
#include "product_desk.moc"
