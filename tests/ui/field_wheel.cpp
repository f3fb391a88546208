// The mouse wheel over the drop-downs of every form and page that has one, with the pointer on
// each and the user never in it: no value and no typed text changes, and the form scrolls.
#include "core/async.h"
#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/list_pages.h"
#include "support/ui/widgets.h"
#include "tenvalo_app.h"
#include "ui/list_page_frame.h"
#include "views/calendar/appointments_screen.h"
#include "views/calendar/business_tools_screen.h"
#include "views/catalogue/services_screen.h"
#include "views/customers/customers_screen.h"
#include "views/sales/invoices_screen.h"
#include "views/settings/online_booking_screen.h"
#include "views/shell/page_factory.h"
#include "views/staff/staff_screen.h"
#include "views/stock/products_screen.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>

// Named, as the test files share unity batches.
namespace field_wheel {

// A form with drop-downs: the page, and what opens the form on it once it has loaded (none for
// the page's own fields). `scrolls`: at 1280 × 720 the form is taller than its room.
struct WheelForm {
  const char* name;
  PanelPage page;
  void (*open)(QWidget* page);
  bool scrolls;
};

template <int tab>
void settingsTab(QWidget* page) {
  if (auto* tabs = page->findChild<QTabWidget*>(QStringLiteral("settingsTabs"))) tabs->setCurrentIndex(tab);
}

void pressNamed(QWidget* page, const char* name) {
  if (auto* button = page->findChild<QPushButton*>(QString::fromLatin1(name))) button->click();
}

void pressNew(QWidget* page) {
  if (auto* frame = page->findChild<ListPageFrame*>()) frame->newButton()->click();
}

// The survey editor with a question of each answer kind it shows drop-downs for.
void newSurveyWithQuestions(QWidget* page) {
  pressNamed(page, "newButton");
  (void)testenv::waitFor([page] { return page->findChild<QDialog*>() != nullptr; });
  for (QDialog* dialog : page->findChildren<QDialog*>()) {
    pressNamed(dialog, "addQuestion");
    pressNamed(dialog, "addQuestion");
  }
}

void editFirstProduct(QWidget* page) {
  if (auto* screen = qobject_cast<ProductsScreen*>(page)) screen->openRow(0);
}

void editFirstStaffMember(QWidget* page) {
  auto* screen = qobject_cast<StaffScreen*>(page);
  if (screen && screen->frame()->list()->model()->rowCount() > 0)
    startDetached(screen->showForm(screen->frame()->record(0)));
}

const WheelForm kForms[] = {
    {"company settings", PanelPage::companySettings, settingsTab<3>, true},
    {"template settings", PanelPage::companySettings, settingsTab<5>, false},
    {"survey editor", PanelPage::surveys, newSurveyWithQuestions, true},
    {"bulk messages", PanelPage::bulkMessage, nullptr, false},
    {"new staff member", PanelPage::staff, pressNew, true},
    {"staff member edit", PanelPage::staff, editFirstStaffMember, true},
    {"new product", PanelPage::products, [](QWidget* page) { pressNamed(page, "newButton"); }, true},
    {"product edit with its stock operation", PanelPage::products, editFirstProduct, true},
    {"new package", PanelPage::packages, pressNew, false},
    {"new customer", PanelPage::customerNew, nullptr, false},
    {"new appointment", PanelPage::appointments,
     [](QWidget* page) {
       if (auto* screen = qobject_cast<AppointmentsScreen*>(page)) screen->newButton()->click();
     },
     true},
    {"new message template", PanelPage::messageTemplates, [](QWidget* page) { pressNamed(page, "newButton"); },
     false},
    {"customer sale", PanelPage::cashSale,
     [](QWidget* page) {
       if (auto* screen = qobject_cast<InvoicesScreen*>(page)) screen->customerButton()->click();
     },
     false},
    {"ready-made services", PanelPage::servicePrices,
     [](QWidget* page) {
       if (auto* screen = qobject_cast<ServicesScreen*>(page)) screen->templatesButton()->click();
     },
     false},
    {"new review", PanelPage::onlineBooking,
     [](QWidget* page) {
       if (auto* screen = qobject_cast<OnlineBookingScreen*>(page)) screen->addButton()->click();
     },
     false},
    {"customer list", PanelPage::customers, nullptr, false},
    {"survey list", PanelPage::surveys, nullptr, false},
    {"message templates", PanelPage::messageTemplates, nullptr, false},
    {"online booking", PanelPage::onlineBooking, nullptr, false},
    {"invoices", PanelPage::cashSale, nullptr, false},
    {"products", PanelPage::products, nullptr, false},
    {"services", PanelPage::services, nullptr, false},
    {"suppliers", PanelPage::suppliers, nullptr, false},
    {"product report", PanelPage::reportProduct, nullptr, false},
    {"service report", PanelPage::reportService, nullptr, false},
    {"status report", PanelPage::reportStatus, nullptr, false},
};

// Loaded: no call of the page under way and no progress shown. With a dialog open, the call that
// opened it waits on the user and counts as ended.
bool settled(const QWidget* page) {
  const bool dialogShown = [page] {
    for (const QDialog* d : page->findChildren<QDialog*>())
      if (d->isVisible()) return true;
    return false;
  }();
  return runningDetached() <= (dialogShown ? 1 : 0) && !testenv::progressShown(page);
}

QWidget* shownDialog(const QWidget* page) {
  QDialog* found = nullptr;
  for (QDialog* d : page->findChildren<QDialog*>())
    if (d->isVisible()) found = d;
  return found;
}

// Types into every empty text field, so a choice that fills fields would show.
void typeIntoEmptyFields(QWidget* form) {
  for (QLineEdit* line : form->findChildren<QLineEdit*>()) {
    if (!line->isVisible() || line->isReadOnly() || !line->text().isEmpty() || line->objectName() == "searchField")
      continue;
    if (qobject_cast<QAbstractSpinBox*>(line->parentWidget()) || qobject_cast<QComboBox*>(line->parentWidget())) continue;
    QTest::keyClicks(line, QStringLiteral("Deneme 12"));
  }
  for (QPlainTextEdit* box : form->findChildren<QPlainTextEdit*>())
    if (box->isVisible() && !box->isReadOnly() && box->toPlainText().isEmpty())
      QTest::keyClicks(box, QStringLiteral("Kendi metnim"));
}

// The vertical positions of the scroll areas around a widget, innermost first.
QList<int> scrollPositions(const QWidget* field) {
  QList<int> positions;
  for (const QWidget* w = field->parentWidget(); w; w = w->parentWidget())
    if (auto* area = qobject_cast<const QAbstractScrollArea*>(w)) positions << area->verticalScrollBar()->value();
  return positions;
}

}  // namespace field_wheel

using namespace field_wheel;

class FieldWheelTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    TenvaloApp::prepareApplication();
    testenv::failOnSwallowedErrors();
    session_ = std::make_unique<testenv::DemoSession>();
  }
  void cleanupTestCase() { session_.reset(); }

  void wheelOverEveryDropDownChangesNothing_data() {
    QTest::addColumn<int>("form");
    for (int f = 0; f < int(std::size(kForms)); ++f) QTest::addRow("%s", kForms[f].name) << f;
  }
  void wheelOverEveryDropDownChangesNothing() {
    QFETCH(int, form);
    const WheelForm& entry = kForms[form];
    std::unique_ptr<QWidget> page(buildPage(PageContext{entry.page, *session_->auth, [] {}, [](PanelPage) {}}));
    testenv::showAt(page.get());
    QVERIFY(testenv::waitFor([&] { return settled(page.get()); }));
    QWidget* shown = page.get();
    if (entry.open) {
      entry.open(page.get());
      QVERIFY(testenv::waitFor([&] { return settled(page.get()); }));
      if (QWidget* dialog = shownDialog(page.get())) shown = dialog;
    }
    // Rows laid out after a load show once the event loop runs.
    QVERIFY2(testenv::waitFor([&] { return !testenv::valueFields(shown).isEmpty(); }), "no drop-down shown");
    typeIntoEmptyFields(shown);
    QVERIFY(testenv::waitFor([&] { return settled(page.get()); }));

    const QStringList before = testenv::fieldValues(shown);
    const QList<QWidget*> fields = testenv::valueFields(shown);
    int scrolled = 0;
    for (bool up : {false, true}) {
      for (QWidget* field : fields) {
        const QList<int> positions = scrollPositions(field);
        testenv::turnWheel(field, up);
        if (scrollPositions(field) != positions) ++scrolled;
        if (auto* combo = qobject_cast<QComboBox*>(field))
          QVERIFY2(!combo->view()->isVisible(), qPrintable(combo->objectName()));
      }
      QCoreApplication::processEvents();
      QCOMPARE(testenv::fieldValues(shown), before);
    }
    if (entry.scrolls) QVERIFY2(scrolled > 0, "the wheel scrolled nothing");
    if (shown != page.get()) shown->close();
    page->hide();
    testenv::settle();
  }

 private:
  std::unique_ptr<testenv::DemoSession> session_;
};

TENVALO_TEST_MAIN(FieldWheelTest)
#include "field_wheel.moc"
