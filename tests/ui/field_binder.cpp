// Forms bound to their state: the amount reading, the refusal at saving, the other bindings and
// the rows of the dialog frame.
#include "support/runner/test_main.h"
#include "support/ui/widgets.h"
#include "tenvalo_app.h"
#include "ui/field_binder.h"
#include "ui/form_dialog_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

const QString kInvalid = QStringLiteral("Geçerli bir sayı girin.");

// A front desk's way into a field: select what is there, type over it, press Enter.
void typeOver(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}

// A price form over a window of the app's size, as the list pages open theirs.
struct PriceForm {
  explicit PriceForm(FormDialogFrame::Saving saving = FormDialogFrame::Saving::dialogSide) {
    testenv::showAt(&window);
    dialog = new FormDialogFrame(QStringLiteral("Fiyat"), saving, true, &window);
    price = new QLineEdit(QStringLiteral("40"));
    vat = new QLineEdit(QStringLiteral("20"));
    dialog->addField(QStringLiteral("Fiyat"), price);
    dialog->addField(QStringLiteral("KDV"), vat);
    dialog->binder().amount(price, state.price, 0);
    dialog->binder().amount(vat, state.vat, 18);
    dialog->open();
    if (!QTest::qWaitForWindowExposed(dialog)) qFatal("dialog not shown");
  }
  struct {
    double price = 40;
    double vat = 20;
  } state;
  QWidget window;
  FormDialogFrame* dialog;
  QLineEdit* price;
  QLineEdit* vat;
};

}  // namespace

class FieldBinderTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // What a typed amount sets, and whether "Kaydet" goes through with it.
  void amountIsReadTheAppsOneWay_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("price");
    QTest::addColumn<bool>("saved");
    QTest::newRow("display form") << "1.250,50" << 1250.5 << true;
    QTest::newRow("comma decimals") << "12,5" << 12.5 << true;
    QTest::newRow("letters refused") << "12a" << 0.0 << false;
    QTest::newRow("empty takes the default") << "" << 0.0 << true;
    QTest::newRow("blanks around") << " 7 " << 7.0 << true;
  }
  void amountIsReadTheAppsOneWay() {
    QFETCH(QString, typed);
    QFETCH(double, price);
    QFETCH(bool, saved);
    PriceForm form;
    QSignalSpy saves(form.dialog, &FormDialogFrame::saveRequested);
    typeOver(form.price, typed);
    if (saved) QCOMPARE(form.state.price, price);
    QCOMPARE(saves.size(), 0);  // Enter saved nothing
    QTest::mouseClick(form.dialog->saveButton(), Qt::LeftButton);
    QCOMPARE(saves.size(), saved ? 1 : 0);
    QCOMPARE(form.dialog->error(), saved ? QString() : kInvalid);
    QCOMPARE(form.price->text(), typed);  // the text stays as typed
    QVERIFY(form.dialog->isVisible());
  }

  // Two amounts that do not read give one message; it goes once both are mended. A form the page
  // checks after closing stays open instead of closing with its amount lost.
  void unreadableAmountsAreRefusedOnceUntilMended_data() {
    QTest::addColumn<int>("saving");
    QTest::newRow("dialog saves") << int(FormDialogFrame::Saving::dialogSide);
    QTest::newRow("page saves") << int(FormDialogFrame::Saving::pageSide);
  }
  void unreadableAmountsAreRefusedOnceUntilMended() {
    QFETCH(int, saving);
    PriceForm form{FormDialogFrame::Saving(saving)};
    QSignalSpy saves(form.dialog, &FormDialogFrame::saveRequested);
    QSignalSpy closed(form.dialog, &QDialog::finished);
    typeOver(form.price, QStringLiteral("on bes"));
    typeOver(form.vat, QStringLiteral("%20"));
    QTest::mouseClick(form.dialog->saveButton(), Qt::LeftButton);
    QCOMPARE(form.dialog->errorLabel()->text(), kInvalid);
    QVERIFY(form.dialog->errorLabel()->isVisible());
    typeOver(form.price, QStringLiteral("15"));
    QTest::mouseClick(form.dialog->saveButton(), Qt::LeftButton);
    QCOMPARE(form.dialog->error(), kInvalid);
    QCOMPARE(saves.size() + closed.size(), 0);

    typeOver(form.vat, QStringLiteral("8"));
    QTest::mouseClick(form.dialog->saveButton(), Qt::LeftButton);
    QCOMPARE(form.dialog->error(), QString());
    QCOMPARE(form.state.price, 15.0);
    QCOMPARE(form.state.vat, 8.0);
    if (FormDialogFrame::Saving(saving) == FormDialogFrame::Saving::dialogSide)
      QCOMPARE(saves.size(), 1);
    else
      QCOMPARE(form.dialog->result(), int(QDialog::Accepted));
  }

  // Each control starts from its field and writes the user's changes back; a choice, a check or
  // an amount tells the form, typed text does not; show() puts a replaced state back.
  void bindingsStartFromTheStateAndWriteBack() {
    struct {
      QString name = QStringLiteral("Ayşe");
      QString note = QStringLiteral("kısa");
      bool active = true;
      std::optional<qint64> staff = 2;
      double price = 100;
    } state;
    QWidget form;
    auto* name = new QLineEdit(&form);
    auto* note = new QPlainTextEdit(&form);
    auto* active = new QCheckBox(QStringLiteral("Aktif"), &form);
    auto* staff = new QComboBox(&form);
    staff->addItem(QStringLiteral("Ali"), QVariant::fromValue(qint64(1)));
    staff->addItem(QStringLiteral("Zeynep"), QVariant::fromValue(qint64(2)));
    auto* price = new QLineEdit(&form);
    int changes = 0;
    FieldBinder binder(&form, [&] { ++changes; });
    binder.text(name, state.name);
    binder.text(note, state.note);
    binder.check(active, state.active);
    binder.choice(staff, state.staff);
    binder.amount(price, state.price, 0);
    QCOMPARE(name->text(), QString("Ayşe"));
    QCOMPARE(note->toPlainText(), QString("kısa"));
    QVERIFY(active->isChecked());
    QCOMPARE(staff->currentText(), QString("Zeynep"));
    QCOMPARE(state.price, 0.0);  // an empty amount is the default
    QCOMPARE(changes, 1);

    testenv::showAt(&form, {400, 300});
    changes = 0;
    QTest::keyClicks(name, QStringLiteral(" Kaya"));
    note->setFocus();
    note->moveCursor(QTextCursor::End);
    QTest::keyClicks(note, QStringLiteral(" not"));
    QCOMPARE(changes, 0);
    QTest::mouseClick(active, Qt::LeftButton);
    staff->setCurrentIndex(0);  // not the user's choice: nothing written
    QCOMPARE(state.staff, std::optional<qint64>(2));
    emit staff->activated(0);
    QTest::keyClicks(price, QStringLiteral("7"));
    QCOMPARE(state.name, QString("Ayşe Kaya"));
    QCOMPARE(state.note, QString("kısa not"));
    QVERIFY(!state.active);
    QCOMPARE(state.staff, std::optional<qint64>(1));
    QCOMPARE(state.price, 7.0);
    QCOMPARE(changes, 3);  // the check, the choice, the amount

    state.name = QStringLiteral("Mehmet");
    state.active = true;
    state.staff = std::nullopt;
    binder.show();
    QCOMPARE(name->text(), QString("Mehmet"));
    QVERIFY(active->isChecked());
    QCOMPARE(staff->currentIndex(), -1);
    QCOMPARE(state.name, QString("Mehmet"));
  }

  // A drop-down of codes shows the held code's entry, none for a code it does not offer (kept until
  // the user picks); where the held code may be none, that is the entry with the empty code.
  void codesShowTheirEntry_data() {
    QTest::addColumn<std::optional<QString>>("held");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("picked");
    QTest::addColumn<std::optional<QString>>("after");
    QTest::newRow("offered") << std::optional<QString>("male") << 2 << 1 << std::optional<QString>("female");
    QTest::newRow("not offered") << std::optional<QString>("robot") << -1 << 2 << std::optional<QString>("male");
    QTest::newRow("none, then none picked") << std::optional<QString>() << 0 << 0 << std::optional<QString>();
  }
  void codesShowTheirEntry() {
    QFETCH(std::optional<QString>, held);
    QFETCH(int, shown);
    QFETCH(int, picked);
    QFETCH(std::optional<QString>, after);
    const auto entries = [](QComboBox* combo) {
      combo->addItem(QStringLiteral("Seçiniz"), QString());
      combo->addItem(QStringLiteral("Kadın"), QStringLiteral("female"));
      combo->addItem(QStringLiteral("Erkek"), QStringLiteral("male"));
    };
    QWidget form;
    auto* optional = new QComboBox(&form);
    auto* plain = new QComboBox(&form);
    entries(optional);
    entries(plain);
    std::optional<QString> heldOptional = held;
    QString heldPlain = held.value_or(QString());
    int changes = 0;
    FieldBinder binder(&form, [&] { ++changes; });
    binder.code(optional, heldOptional);
    binder.code(plain, heldPlain);
    QCOMPARE(optional->currentIndex(), shown);
    QCOMPARE(plain->currentIndex(), shown);
    QCOMPARE(heldOptional, held);  // showing writes nothing back
    QCOMPARE(changes, 0);
    for (QComboBox* combo : {optional, plain}) {
      combo->setCurrentIndex(picked);
      emit combo->activated(picked);
    }
    QCOMPARE(heldOptional, after);
    QCOMPARE(heldPlain, after.value_or(QString()));
    QCOMPARE(changes, 2);
    heldOptional = held;
    binder.show();
    QCOMPARE(optional->currentIndex(), shown);
  }

  // A row of its own goes under the fields added before it and above the error line.
  void rowsGoUnderTheFieldsAndAboveTheError() {
    PriceForm form;
    auto* active = new QCheckBox(QStringLiteral("Aktif"));
    form.dialog->addRow(active);
    form.dialog->setError(QStringLiteral("Hata"));
    QTRY_VERIFY(active->isVisible());
    const auto top = [&](QWidget* w) { return w->mapTo(form.dialog, QPoint(0, 0)).y(); };
    QVERIFY(top(active) > top(form.vat));
    QVERIFY(top(form.dialog->errorLabel()) > top(active));
  }
};

TENVALO_TEST_MAIN(FieldBinderTest)
#include "field_binder.moc"
