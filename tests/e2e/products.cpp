// The products page against the real stand-in: a product bought in through its dialog shows the new
// stock in the list the page loads after the save, and a new product with its opening stock too.
#include "views/stock/products_screen.h"

#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/data_table.h"
#include "support/ui/list_pages.h"
#include "support/ui/widgets.h"
#include "tenvalo_app.h"
#include "views/stock/product_form_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// Matches the name shown in column 0. Rows are looked up anew for each use, since a reload may
// move them.
int rowNamed(const ProductsScreen& screen, const QString& name) {
  for (int row = 0; row < screen.model()->rowCount(); ++row)
    if (screen.model()->shown(row, 0) == name) return row;
  return -1;
}

// Reads the raw stock_qty of the record, not the formatted cell. A product that is not listed
// gives an empty string, which differs from a stock of "0" when compared as text.
QString listedStock(const ProductsScreen& screen, const QString& name) {
  const int row = rowNamed(screen, name);
  return row < 0 ? QString() : json::text(screen.model()->record(row), "stock_qty");
}

// Stops with the missing label in the failure message before an index of -1 could be selected.
// activated() is emitted by hand because setCurrentIndex() does not send it.
void choose(QComboBox* combo, const QString& label) {
  const int row = combo->findText(label);
  QVERIFY2(row >= 0, qPrintable(label));
  combo->setCurrentIndex(row);
  emit combo->activated(row);
}

}  // namespace

class ProductsEndToEndTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  void stockBoughtInShowsInTheList() {
    testenv::DemoSession session;
    ProductsScreen screen(PageContext{PanelPage::products, *session.auth, [] {}});
    testenv::showAt(&screen);
    QTRY_VERIFY(!screen.state().loading());
    const QString name = QStringLiteral("Kırmızı Oje");
    // The expected values are built on this figure, so the test does not depend on how much stock
    // the demo data holds.
    const double before = listedStock(screen, name).toDouble();

    QVERIFY(testenv::clickCell(screen.table(), rowNamed(screen, name), 0));
    auto* dialog = testenv::shownDialog<ProductFormDialog>(&screen);
    QVERIFY(dialog);
    QTRY_VERIFY(!dialog->isLoading());
    choose(dialog->operationChoice(), QStringLiteral("Stok Giriş"));
    testenv::typeInto(dialog->quantityField(), QStringLiteral("5"));
    // The stock movement has its own button and is sent at once, while the dialog stays open; Save
    // comes later.
    QTest::mouseClick(dialog->applyStockButton(), Qt::LeftButton);
    QTRY_VERIFY(!dialog->state().saving());
    // With 10 in stock before, the label must read "Güncel stok: 15".
    QCOMPARE(dialog->currentStockLabel()->text(), QStringLiteral("Güncel stok: %1").arg(before + 5));
    // The list learns of it with the save that closes the dialog.
    QCOMPARE(listedStock(screen, name).toDouble(), before);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // First the form must be gone, then the load that follows the save must end; only then is the
    // list's stock the new one.
    QTRY_VERIFY(!screen.isFormOpen());
    QTRY_VERIFY(!screen.state().loading());
    QCOMPARE(listedStock(screen, name).toDouble(), before + 5);

    // Opened again, the dialog starts from the list's stock.
    QVERIFY(testenv::clickCell(screen.table(), rowNamed(screen, name), 8));
    dialog = testenv::shownDialog<ProductFormDialog>(&screen);
    QVERIFY(dialog);
    // Compared before waiting for the dialog's own load, so the figure has to come from the record
    // the list handed over.
    QCOMPARE(dialog->currentStockLabel()->text(), QStringLiteral("Güncel stok: %1").arg(before + 5));
    QTRY_VERIFY(!dialog->isLoading());
    // Closed without saving; the load has been waited for first, so nothing is still arriving for
    // the dialog.
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!screen.isFormOpen());
  }

  void newProductWithOpeningStockIsListed() {
    testenv::DemoSession session;
    ProductsScreen screen(PageContext{PanelPage::products, *session.auth, [] {}});
    testenv::showAt(&screen);
    QTRY_VERIFY(!screen.state().loading());
    QTest::mouseClick(screen.newButton(), Qt::LeftButton);
    auto* dialog = testenv::shownDialog<ProductFormDialog>(&screen);
    QVERIFY(dialog);
    QTRY_VERIFY(!dialog->isLoading());
    testenv::typeInto(dialog->nameField(), QStringLiteral("Lavanta Yağı"));
    testenv::typeInto(dialog->saleField(), QStringLiteral("120"));
    testenv::typeInto(dialog->stockField(), QStringLiteral("12"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!screen.isFormOpen());
    QTRY_VERIFY(!screen.state().loading());
    // Compared as text, so the opening stock must come back as "12", without decimals.
    QCOMPARE(listedStock(screen, QStringLiteral("Lavanta Yağı")), QStringLiteral("12"));
    // 120 with VAT at 20 %: 100 before it.
    const int row = rowNamed(screen, QStringLiteral("Lavanta Yağı"));
    // Column 2 shows the price before VAT and column 3 the 120 typed as sale price; no rate is
    // entered in this test.
    QCOMPARE(screen.model()->shown(row, 2), QStringLiteral("₺100,00"));
    QCOMPARE(screen.model()->shown(row, 3), QStringLiteral("₺120,00"));
  }
};

TENVALO_TEST_MAIN(ProductsEndToEndTest)
#include "products.moc"
