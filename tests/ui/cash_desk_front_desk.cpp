// The cash desk used as a front desk uses it: through the shell, in a 1280 × 720 window, against
// the real stand-in, by keyboard where a desk would type, with a refused payment, a slow server
// and a long period of invoices; what the operator must see stands inside the window.
#include "views/shell/shell_screen.h"

#include "support/runner/test_main.h"
#include "support/sales_fixture.h"
#include "support/sessions.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"
#include "theme/app_theme.h"
#include "ui/form_dialog_frame.h"
#include "views/sales/customer_sale_dialog.h"
#include "views/sales/invoice_detail_dialog.h"
#include "views/sales/invoices_screen.h"
#include "views/sales/refund_dialog.h"
#include "views/sales/retail_sale_dialog.h"
#include "views/shell/panel_sidebar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>

#include <memory>

namespace {

using tenvalo::server::Fault;

// The session is declared before the shell because the shell is built on its auth service. Members
// are destroyed in reverse order, and the destructor lets the shell go first explicitly, so the
// screens never outlive the server and session they talk to.
struct Desk {
  testenv::DemoSession session;
  std::unique_ptr<ShellScreen> shell = std::make_unique<ShellScreen>(*session.auth);

  Desk() { testenv::showAt(shell.get()); }
  ~Desk() { shell.reset(); }
  // Clicks the cash desk tile and waits for the page's first load to end. A page that did not open
  // and a load that did not finish in time both give null, so a test has to verify the pointer
  // before it uses it.
  InvoicesScreen* open() {
    QTest::mouseClick(shell->sidebar()->tile(QStringLiteral("KASA / SATIŞ")), Qt::LeftButton);
    // findChild looks only at descendants. When the page view is itself the InvoicesScreen it
    // finds nothing, and the cast on the next line catches that case; a null page view passes
    // through both as null.
    auto* page = shell->pageView() ? shell->pageView()->findChild<InvoicesScreen*>() : nullptr;
    if (!page) page = qobject_cast<InvoicesScreen*>(shell->pageView());
    if (page && !testenv::waitFor([page] { return !page->state().loading(); })) return nullptr;
    return page;
  }
  void fault(const char* path, Fault fault) { session.server.server().testHooks().setFault(QString::fromLatin1(path), fault); }
  void clearFaults() { session.server.server().testHooks().clearFaults(); }
  // The POSTs the stand-in received to paths ending so.
  int posts(const QString& pathEnd) const {
    int n = 0;
    // The query is cut off before the comparison, so "/invoices?page=2" still counts as
    // "/invoices". Matching the end of the path keeps creating and paying apart:
    // ".../invoices/7/pay" ends in "/pay" and not in "/invoices". Refused requests count too,
    // since they were received.
    for (const auto& request : session.server.requests())
      if (request.method == QLatin1String("POST") && request.target.section(QLatin1Char('?'), 0, 0).endsWith(pathEnd)) ++n;
    return n;
  }
  // Wholly inside the shell's window, and not cut off by what holds it.
  bool inView(const QWidget* widget) const {
    if (!testenv::wholeInView(widget)) return false;
    // Both rectangles are taken in global coordinates, so a widget deep inside a dialog can be
    // compared with the shell whatever its parent is. A widget that touches the window's edge from
    // inside still passes.
    const QRect global(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    const QRect window(shell->mapToGlobal(QPoint(0, 0)), shell->size());
    return window.contains(global);
  }
};

// Builds an answer with status 422 that carries the given message. The text is read as UTF-8
// because the messages hold Turkish letters, and the tests compare the label with it letter by
// letter.
Fault refusal(const char* message) {
  Fault fault;
  fault.answer = Fault::Answer::refusal;
  fault.status = 422;
  fault.message = QString::fromUtf8(message);
  return fault;
}

// Types text and taps the first result once the results are those of the whole text.
void addFound(QLineEdit* field, QListWidget* results, const QString& text) {
  // The list may still show what an earlier text found, so the first row has to contain the new
  // text before it is clicked. Only the row is lowered, so text must be given in lower case. A
  // failed wait leaves this helper alone, not the calling test, which runs on with the failure
  // recorded.
  testenv::typeInto(field, text);
  QTRY_VERIFY(results->count() > 0 && results->item(0)->text().toLower().contains(text));
  QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualItemRect(results->item(0)).center());
}

void clickItem(QListWidget* list, int row) {
  // Unlike addFound this does not look at the row's text, so it suits a list filled for the first
  // time. The click goes to the viewport because visualItemRect is given in the viewport's
  // coordinates.
  QTRY_VERIFY(list->isVisible() && list->count() > row);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

}  // namespace

class CashDeskFrontDeskTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // The page fits the window with its whole filter row; Enter in the search field searches.
  void thePageSearchesOnEnter() {
    Desk desk;
    InvoicesScreen* page = desk.open();
    QVERIFY(page);
    for (QWidget* control : std::initializer_list<QWidget*>{page->retailButton(), page->customerButton(), page->statsButton(),
                                                            page->fromChip(), page->toChip(), page->applyButton(),
                                                            page->paymentChoice(), page->searchField()})
      QVERIFY2(desk.inView(control), qPrintable(control->objectName()));
    QVERIFY(page->model()->rowCount() > 0);
    testenv::shot(desk.shell.get(), "cash_desk_page");
    testenv::typeInto(page->searchField(), QStringLiteral("seda"));
    QTest::keyClick(page->searchField(), Qt::Key_Return);
    QTRY_VERIFY(!page->state().loading());
    // Without this check an empty result would pass, as the loop below would then compare nothing.
    QVERIFY(page->model()->rowCount() > 0);
    for (int row = 0; row < page->model()->rowCount(); ++row)
      QCOMPARE(page->model()->index(row, 0).data().toString(), QStringLiteral("Seda Aksoy"));
  }

  // Enter in the sale's fields presses no tile and closes nothing; a refused payment shows its
  // message in view, and the next tap pays the same invoice.
  void aRefusedPaymentStaysInView() {
    Desk desk;
    InvoicesScreen* page = desk.open();
    QVERIFY(page);
    QTest::mouseClick(page->customerButton(), Qt::LeftButton);
    // QPointer turns null when the dialog is deleted, which is how the test later waits for the
    // sale to close by itself.
    QPointer<CustomerSaleDialog> sale = testenv::shownDialog<CustomerSaleDialog>(page);
    QVERIFY(sale);
    QVERIFY(desk.inView(sale));
    testenv::typeInto(sale->customerField(), QStringLiteral("kemal"));
    QTest::keyClick(sale->customerField(), Qt::Key_Return);
    clickItem(sale->customerResults(), 0);
    QComboBox* staff = sale->staffChoice();
    // The staff list fills after the dialog is shown; index 1 exists once there is more than one
    // item.
    QTRY_VERIFY(staff->count() > 1);
    staff->setCurrentIndex(1);
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user, so the test emits it to act as one.
    emit staff->activated(1);
    testenv::typeInto(sale->itemField(), QStringLiteral("manikür"));
    QTest::keyClick(sale->itemField(), Qt::Key_Return);
    clickItem(sale->itemResults(), 0);
    QTest::keyClick(sale->itemField(), Qt::Key_Return);
    QVERIFY(sale->isVisible());
    // The invoice must not exist before a tile is tapped. Starting from zero, the count at the end
    // belongs to the taps alone.
    QCOMPARE(desk.posts(QStringLiteral("/invoices")), 0);

    // The fault covers only the pay path, so the first tap creates the invoice and fails on its
    // payment. That leaves an unpaid invoice behind, the state in which a second tap could create
    // another one.
    desk.fault("/invoices/*/pay", refusal("Kasa kapalı, ödeme alınamadı"));
    QTest::mouseClick(sale->paymentPanel()->tile(QStringLiteral("cash")), Qt::LeftButton);
    QTRY_COMPARE(sale->errorLabel()->text(), QStringLiteral("Kasa kapalı, ödeme alınamadı"));
    QVERIFY(desk.inView(sale->errorLabel()));
    // The message is on screen now, and the tiles must not be pushed out of the window by the room
    // it takes.
    QVERIFY(desk.inView(sale->paymentPanel()->tile(QStringLiteral("other"))));
    testenv::shot(desk.shell.get(), "cash_desk_refused_payment");
    desk.clearFaults();
    QTest::mouseClick(sale->paymentPanel()->tile(QStringLiteral("cash")), Qt::LeftButton);
    QTRY_VERIFY(!sale);
    // The first tap sends one POST to create the invoice and one to pay it, which is refused; the
    // second sends only the payment. That makes 1 and 2; a count of 2 here would mean the customer
    // was invoiced twice.
    QCOMPARE(desk.posts(QStringLiteral("/invoices")), 1);
    QCOMPARE(desk.posts(QStringLiteral("/pay")), 2);
    QTRY_VERIFY(!page->state().loading());
  }

  // A full cart does not push what a refused payment shows out of view: the total, the message and
  // every tile stand in the window whatever the scrolling column holds.
  void aRefusedPaymentWithAFullCartStaysInView_data() {
    QTest::addColumn<bool>("retail");
    QTest::addColumn<QStringList>("items");
    // The same service three times must give three cart lines, because the test compares the row
    // count with the length of this list. The names are in lower case, as addFound needs.
    QTest::newRow("customer sale, three lines") << false << QStringList{"manikür", "manikür", "manikür"};
    QTest::newRow("retail sale, four lines") << true << QStringList{"şampuan", "maske", "krem", "oje"};
  }
  void aRefusedPaymentWithAFullCartStaysInView() {
    QFETCH(bool, retail);
    QFETCH(QStringList, items);
    Desk desk;
    InvoicesScreen* page = desk.open();
    QVERIFY(page);
    QTest::mouseClick(retail ? page->retailButton() : page->customerButton(), Qt::LeftButton);
    // Held by the frame both dialogs share, so the steps after the branch (cart, total, error,
    // tiles) are written once for both kinds of sale.
    QPointer<SaleDialogFrame> sale;
    if (retail) {
      QPointer<RetailSaleDialog> dialog = testenv::shownDialog<RetailSaleDialog>(page);
      QVERIFY(dialog);
      sale = dialog.data();
      for (const QString& item : items) addFound(dialog->searchField(), dialog->resultList(), item);
    } else {
      QPointer<CustomerSaleDialog> dialog = testenv::shownDialog<CustomerSaleDialog>(page);
      QVERIFY(dialog);
      sale = dialog.data();
      testenv::typeInto(dialog->customerField(), QStringLiteral("kemal"));
      // No Enter is pressed here: typing alone has to bring the customer results.
      clickItem(dialog->customerResults(), 0);
      QTRY_VERIFY(dialog->staffChoice()->count() > 1);
      dialog->staffChoice()->setCurrentIndex(1);
      emit dialog->staffChoice()->activated(1);
      for (const QString& item : items) addFound(dialog->itemField(), dialog->itemResults(), item);
    }
    QTRY_COMPARE(sale->cartView()->model()->rowCount(), items.size());

    desk.fault("/invoices/*/pay", refusal("Kasa kapalı, ödeme alınamadı"));
    QTest::mouseClick(sale->paymentPanel()->tile(QStringLiteral("cash")), Qt::LeftButton);
    // Waiting for the message comes before the view checks, since they are about the layout with
    // the message in it.
    QTRY_COMPARE(sale->errorLabel()->text(), QStringLiteral("Kasa kapalı, ödeme alınamadı"));
    QVERIFY(desk.inView(sale->errorLabel()));
    QVERIFY(desk.inView(sale->totalLabel()));
    QVERIFY(sale->totalLabel()->text().startsWith(QStringLiteral("Toplam: ₺")));
    for (const QString& code : {"cash", "card", "transfer"})
      QVERIFY2(desk.inView(sale->paymentPanel()->tile(code)), qPrintable(code));
    testenv::shot(desk.shell.get(), retail ? "cash_desk_full_retail_refused" : "cash_desk_full_customer_refused");
    desk.clearFaults();
  }

  // A partly paid invoice's cash payment: while it runs "İade kaydet" is drawn disabled (no red
  // of its own), and a refusal's snack bar leaves "Kapat" in sight.
  void aCashPaymentInTheDetailKeepsItsButtonsReadable() {
    Desk desk;
    InvoicesScreen* page = desk.open();
    QVERIFY(page);
    int partial = 0;
    while (partial < page->model()->rowCount() &&
           !page->model()->index(partial, 1).data().toString().endsWith(QStringLiteral("Kısmi")))
      ++partial;
    // When no row ends in "Kısmi" the loop stops at the row count; failing here keeps the click
    // below from using an index that does not exist.
    QVERIFY(partial < page->model()->rowCount());
    // The row is not scrolled to, so it has to be in the visible part of the table already for the
    // click to land on it.
    QTest::mouseClick(page->table()->viewport(), Qt::LeftButton, {},
                      page->table()->visualRect(page->model()->index(partial, 1)).center());
    QPointer<InvoiceDetailDialog> detail = testenv::shownDialog<InvoiceDetailDialog>(page);
    QVERIFY(detail);
    QTRY_VERIFY(detail->cashButton()->isVisible() && detail->refundButton()->isVisible());
    const QColor danger = AppTheme::light().danger;
    // Grabs the button as drawn and looks for one pixel near the theme's danger colour. The
    // differences of the three channels are added up and must stay below 40: a pixel 10 off in
    // each gives 30 and counts as red, one 14 off in each gives 42 and does not.
    const auto drawsRed = [danger](QWidget* button) {
      const QImage image = button->grab().toImage();
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
          const QColor pixel = image.pixelColor(x, y);
          if (qAbs(pixel.red() - danger.red()) + qAbs(pixel.green() - danger.green()) +
                  qAbs(pixel.blue() - danger.blue()) <
              40)
            return true;
        }
      return false;
    };
    // Shows that the enabled button does draw red, without which the later check for no red would
    // prove nothing.
    QVERIFY(drawsRed(detail->refundButton()));

    desk.fault("/invoices/*/pay", refusal("Kasa kapalı, ödeme alınamadı"));
    QTest::mouseClick(detail->cashButton(), Qt::LeftButton);
    QTRY_COMPARE(testenv::lastSnackBar(detail), QStringLiteral("Kasa kapalı, ödeme alınamadı"));
    auto* bar = detail->findChild<QWidget*>(QStringLiteral("tenvaloSnackBar"));
    QVERIFY(bar && bar->isVisible());
    // Each button's rectangle is mapped into the dialog's coordinates. The bar's geometry is in
    // those of its parent, so the comparison holds for a bar laid directly on the dialog.
    for (QWidget* button :
         std::initializer_list<QWidget*>{detail->closeButton(), detail->refundButton(), detail->cashButton()})
      QVERIFY2(!bar->geometry().intersects(QRect(button->mapTo(detail, QPoint(0, 0)), button->size())),
               qPrintable(button->objectName()));
    QVERIFY(desk.inView(bar));
    testenv::shot(detail, "invoice_detail_refused_cash");

    desk.clearFaults();
    // Only the delay is set, so the payment goes through after 800 ms. That leaves time to see the
    // button disabled and to grab it in that state before the dialog closes.
    desk.fault("/invoices/*/pay", Fault{.delayMs = 800});
    QTest::mouseClick(detail->cashButton(), Qt::LeftButton);
    QTRY_VERIFY(!detail->refundButton()->isEnabled());
    QVERIFY(!drawsRed(detail->refundButton()));
    QTRY_VERIFY(!detail);
    QTRY_VERIFY(!page->state().loading());
  }

  // A slow server: the list shows its progress while it waits, the retail sale's tiles are
  // locked while the payment waits, and both end in place.
  void aSlowServerShowsItsProgress() {
    Desk desk;
    InvoicesScreen* page = desk.open();
    QVERIFY(page);
    // The fault is bound to the path and not to a method: here it slows the list's load, and
    // further down the same path slows the POST that creates the invoice.
    desk.fault("/invoices", Fault{.delayMs = 800});
    QTest::mouseClick(page->applyButton(), Qt::LeftButton);
    QTRY_COMPARE(page->content()->state(), ResultState::progress);
    QVERIFY(desk.inView(page->content()->progressView()));
    QTRY_COMPARE(page->content()->state(), ResultState::content);
    // Lifted before the sale opens and set again only when the item is in the cart, so the second
    // delay falls on the payment step.
    desk.clearFaults();

    QTest::mouseClick(page->retailButton(), Qt::LeftButton);
    QPointer<RetailSaleDialog> sale = testenv::shownDialog<RetailSaleDialog>(page);
    QVERIFY(sale);
    testenv::typeInto(sale->searchField(), QStringLiteral("oje"));
    QTest::keyClick(sale->searchField(), Qt::Key_Return);
    clickItem(sale->resultList(), 0);
    desk.fault("/invoices", Fault{.delayMs = 800});
    QTest::mouseClick(sale->paymentPanel()->tile(QStringLiteral("card")), Qt::LeftButton);
    QTRY_VERIFY(sale->paymentPanel()->isBusy());
    // Escape closes an ordinary QDialog. While the payment runs the sale has to ignore it, and
    // then close by itself when the payment is done.
    QTest::keyClick(sale, Qt::Key_Escape);
    QVERIFY(sale->isVisible());
    QTRY_VERIFY(!sale);
    QTRY_VERIFY(!page->state().loading());
  }

  // Two months of 3,000 invoices: the table holds them all and scrolls to the last one; its
  // detail and refund open from it in view, and Enter in the reason saves nothing.
  void aLongPeriodScrollsToItsEnd() {
    Desk desk;
    const QDate today = QDate::currentDate();
    // The invoices are added before the page opens, dated from 60 to 20 days ago. The page's start
    // date is then moved back to the first of those days so that the period takes them all in.
    testenv::addSalonInvoices(desk.session.server, 3000, today.addDays(-60), today.addDays(-20));
    InvoicesScreen* page = desk.open();
    QVERIFY(page);
    page->setFrom(today.addDays(-60));
    QTest::mouseClick(page->applyButton(), Qt::LeftButton);
    QTRY_VERIFY(!page->state().loading());
    QVERIFY(page->model()->rowCount() > 3000);
    page->table()->scrollToBottom();
    const int last = page->model()->rowCount() - 1;
    const QRect lastCell = page->table()->visualRect(page->model()->index(last, 1));
    QVERIFY(page->table()->viewport()->rect().contains(lastCell));
    testenv::shot(desk.shell.get(), "cash_desk_long_period");

    // The oldest rows are the fixture's, every third one paid.
    int paid = last;
    while (paid >= 0 && !page->model()->index(paid, 1).data().toString().endsWith(QStringLiteral("Ödendi"))) --paid;
    QVERIFY(paid >= 0);
    // The paid row may lie above the visible part after the scroll to the end, and a click at its
    // rectangle would then miss the viewport.
    page->table()->scrollTo(page->model()->index(paid, 1));
    QTest::mouseClick(page->table()->viewport(), Qt::LeftButton, {},
                      page->table()->visualRect(page->model()->index(paid, 1)).center());
    QPointer<InvoiceDetailDialog> detail = testenv::shownDialog<InvoiceDetailDialog>(page);
    QVERIFY(detail);
    QTRY_VERIFY(detail->refundButton()->isVisible());
    QVERIFY(desk.inView(detail));
    QTest::mouseClick(detail->refundButton(), Qt::LeftButton);
    QPointer<RefundDialog> refund = testenv::shownDialog<RefundDialog>(detail);
    QVERIFY(refund);
    QVERIFY(desk.inView(refund));
    // The box and the reason complete the form, as the later click on save needs nothing more. So
    // when Enter sends no refund, it is Enter that does not save, and not a missing entry that
    // stops it.
    QTest::mouseClick(refund->moneyReturnedBox(), Qt::LeftButton);
    testenv::typeInto(refund->reasonField(), QStringLiteral("Yanlış kayıt"));
    QTest::keyClick(refund->reasonField(), Qt::Key_Return);
    testenv::requestsAnswered();
    QVERIFY(refund->isVisible());
    QCOMPARE(desk.posts(QStringLiteral("/refund")), 0);
    QTest::mouseClick(refund->saveButton(), Qt::LeftButton);
    // Saving the refund closes the detail it was opened from as well, not just the refund dialog.
    QTRY_VERIFY(!detail);
    QCOMPARE(desk.posts(QStringLiteral("/refund")), 1);
    QTRY_VERIFY(!page->state().loading());
  }
};

TENVALO_TEST_MAIN(CashDeskFrontDeskTest)
#include "cash_desk_front_desk.moc"
