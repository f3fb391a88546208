// The form kit: captions, the responsive row, the eliding drop-down, Enter in dialogs, the date
// picker and the list chooser.
#include "support/runner/test_main.h"
#include "support/test_env.h"
#include "support/ui/shot.h"
#include "tenvalo_app.h"
#include "ui/buttons.h"
#include "ui/date_picker.h"
#include "ui/form_kit.h"
#include "ui/list_chooser.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <memory>
#include <optional>

Q_DECLARE_METATYPE(std::optional<QDate>)

namespace {

// Runs a picker to its answer in the background, so the test can act on it meanwhile.
QCoro::Task<void> askDate(QWidget* parent, QDate current, std::optional<std::optional<QDate>>* answer) {
  *answer = co_await chooseDate(parent, current, QDate(2030, 1, 6), QDate(2030, 7, 6));
}

QCoro::Task<void> askChoice(QWidget* parent, std::optional<std::optional<QVariant>>* answer) {
  ListChoice choice;
  choice.objectName = QStringLiteral("packageChoice");
  choice.heading = QStringLiteral("Pakete Dönüştür");
  choice.text = QStringLiteral("Satılacak paketi seçin. Bu randevu 1. seans olarak düşülür.");
  choice.rows = {{QStringLiteral("10 Seans Saç"), QStringLiteral("10 seans · 1500 ₺"), 7},
                 {QStringLiteral("Manikür Paketi"), QStringLiteral("5 seans · 400 ₺"), 8}};
  choice.cancel = QStringLiteral("Vazgeç");
  *answer = co_await chooseFromList(parent, choice);
}

QStringList texts(QWidget* widget) {
  QStringList shown;
  for (QLabel* label : widget->findChildren<QLabel*>())
    if (!label->isHidden()) shown << label->text();
  return shown;
}

// A window to hang pickers on, as a page hangs them.
struct Window {
  Window() {
    widget.resize(900, 600);
    page = new QWidget(&widget);
    page->setGeometry(widget.rect());
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget)) qFatal("window not shown");
  }
  QWidget widget;
  QWidget* page;
};

}  // namespace

class FormKitTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    TenvaloApp::prepareApplication();
    testenv::failOnSwallowedErrors();
  }

  // ---------------------------------------------------------------------------------- captions

  void captionCarriesTheRedMarkWhenRequired_data() {
    QTest::addColumn<bool>("required");
    QTest::newRow("required") << true;
    QTest::newRow("optional") << false;
  }
  void captionCarriesTheRedMarkWhenRequired() {
    QFETCH(bool, required);
    auto* control = new QLineEdit;
    std::unique_ptr<QWidget> field(labelledField(QStringLiteral("Müşteri"), required, control));
    field->show();
    QCOMPARE(texts(field.get()), required ? (QStringList{"Müşteri", " *"}) : (QStringList{"Müşteri"}));
    if (required) {
      auto* mark = field->findChild<QLabel*>(QStringLiteral("requiredMark"));
      QCOMPARE(mark->palette().color(QPalette::WindowText), QColor(0xEF, 0x44, 0x44));
      // The mark follows the caption on its line.
      auto* caption = mark->parentWidget()->findChildren<QLabel*>().first();
      QCOMPARE(mark->y(), caption->y());
      QVERIFY(mark->x() >= caption->geometry().right());
    }
    // The caption stands above its control.
    QVERIFY(control->y() > 0);
  }

  // ---------------------------------------------------------------------------- responsive row

  void rowStandsFieldsSideBySideAboveItsWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("sideBySide");
    QTest::newRow("at the width") << 700 << false;
    QTest::newRow("one pixel above") << 701 << true;
    QTest::newRow("narrow") << 360 << false;
    QTest::newRow("wide") << 1100 << true;
  }
  void rowStandsFieldsSideBySideAboveItsWidth() {
    QFETCH(int, width);
    QFETCH(bool, sideBySide);
    ResponsiveRow row(700, 12);
    QList<QWidget*> fields;
    for (int i = 0; i < 4; ++i) {
      auto* field = new QLineEdit;
      row.addField(field);
      fields << field;
    }
    row.show();
    row.resize(width, 300);
    // As tall as its fields need, as in a form's column.
    row.resize(width, row.sizeHint().height());
    row.layout()->activate();
    QCOMPARE(row.sideBySide(), sideBySide);
    for (int i = 1; i < fields.size(); ++i) {
      const QRect before = fields[i - 1]->geometry();
      const QRect now = fields[i]->geometry();
      if (sideBySide) {
        QCOMPARE(now.y(), before.y());
        QCOMPARE(now.x() - before.right() - 1, 12);
        QVERIFY(qAbs(now.width() - before.width()) <= 1);  // equal widths, up to the rounding of the split
      } else {
        QCOMPARE(now.x(), before.x());
        QCOMPARE(now.y() - before.bottom() - 1, 12);
        QCOMPARE(now.width(), width);
      }
    }
  }

  // ----------------------------------------------------------------------------- eliding combo

  // The hint shows while nothing is chosen; the box used to paint an empty field instead.
  void comboPaintsItsHintWhileNothingIsChosen() {
    ElidingComboBox combo;
    combo.addItems({QStringLiteral("Kuaför > Saç Kesimi"), QStringLiteral("Manikür")});
    combo.setCurrentIndex(-1);
    combo.resize(360, 40);
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    const QImage before = combo.grab().toImage();
    combo.setPlaceholderText(QStringLiteral("Uygulanacak hizmeti seçiniz"));
    QCOMPARE(combo.shownText(), QStringLiteral("Uygulanacak hizmeti seçiniz"));
    const QImage withHint = combo.grab().toImage();
    // An empty hint chooses the first item; back to none, the pictures differ by the hint alone.
    combo.setPlaceholderText(QString());
    combo.setCurrentIndex(-1);
    QCOMPARE(combo.grab().toImage(), before);
    QVERIFY(withHint != before);
    combo.setCurrentIndex(1);
    QCOMPARE(combo.shownText(), QStringLiteral("Manikür"));
  }

  // The hint must not read as a choice: the same words stand in the same place, in the grey of
  // secondary texts instead of the dark text colour of a chosen value.
  void comboPaintsItsHintMuted() {
    const QString words = QStringLiteral("Personel seçiniz");
    ElidingComboBox combo;
    combo.addItem(words);
    combo.setPlaceholderText(words);
    combo.setCurrentIndex(-1);
    combo.resize(360, 44);
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    // The darkest pixel of the text area, and where anything lies on its white ground.
    const auto ink = [&combo](QColor* darkest) {
      const QImage image = combo.grab().toImage();
      // Inside the border and its corners, left of the arrow.
      const QRect area = QRect(8, 8, combo.width() - 50, combo.height() - 16);
      QRect inked;
      *darkest = Qt::white;
      for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
          const QColor c = image.pixelColor(x, y);
          if (c != QColor(Qt::white)) inked |= QRect(x, y, 1, 1);
          if (c.lightness() < darkest->lightness()) *darkest = c;
        }
      return inked;
    };
    QColor hint;
    const QRect hintInk = ink(&hint);
    combo.setCurrentIndex(0);
    QColor chosen;
    const QRect chosenInk = ink(&chosen);
    QVERIFY(!hintInk.isEmpty());
    QCOMPARE(hintInk, chosenInk);
    const auto near = [](const QColor& a, const QColor& b) {
      return qAbs(a.red() - b.red()) <= 16 && qAbs(a.green() - b.green()) <= 16 && qAbs(a.blue() - b.blue()) <= 16;
    };
    QVERIFY2(near(hint, QColor(0x64, 0x74, 0x8B)), qPrintable(hint.name()));
    QVERIFY2(near(chosen, QColor(0x1E, 0x29, 0x3B)), qPrintable(chosen.name()));
  }

  void comboCutsALongChoiceToItsWidth() {
    const QString label = QStringLiteral("Cilt Bakımı > Derin Temizlik ve Nem Bakımı");
    ElidingComboBox combo;
    combo.addItem(label);
    combo.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo.show();
    combo.resize(120, 40);
    QVERIFY(combo.shownText().endsWith(QChar(0x2026)));
    QVERIFY(combo.shownText().size() < label.size());
    combo.resize(600, 40);
    QCOMPARE(combo.shownText(), label);
  }

  // A box kept whole is never squeezed below its sample, even when its style changes later.
  void comboKeptWholeIsNotSqueezed() {
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* other = new QLineEdit;
    other->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* combo = new ElidingComboBox;
    combo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    combo->setMinimumContentsLength(4);
    combo->addItems({QStringLiteral("10:00 - Dolu"), QStringLiteral("10:30 - Boş")});
    combo->keepWhole(QStringLiteral("00:00 - Dolu"));
    combo->setStyleSheet(QStringLiteral("padding: 8px 6px;"));
    layout->addWidget(other, 6);
    layout->addWidget(combo, 1);
    row.resize(420, 60);
    row.show();
    layout->activate();
    QCOMPARE(combo->shownText(), QStringLiteral("10:00 - Dolu"));
    combo->setCurrentIndex(1);
    QCOMPARE(combo->shownText(), QStringLiteral("10:30 - Boş"));
  }

  // --------------------------------------------------------------------------------- Enter

  // No button of the kit presses itself on Enter, in a dialog or not.
  void kitButtonsAreNotAutoDefault() {
    QDialog dialog;
    auto* busy = new BusyButton(QStringLiteral("Kaydet"), &dialog);
    for (QPushButton* button :
         {filledButton(QStringLiteral("Uygula"), &dialog), textButton(QStringLiteral("İptal"), &dialog),
          outlinedButton(QStringLiteral("Pakete Dönüştür"), &dialog),
          tintedButton(QStringLiteral("Bugün"), {}, &dialog), static_cast<QPushButton*>(busy)})
      QVERIFY2(!button->autoDefault(), qPrintable(button->text()));
  }

  void enterInADialogPressesNoButton_data() {
    QTest::addColumn<QString>("where");
    QTest::newRow("in a field") << "field";
    QTest::newRow("on a focused button") << "button";
  }
  void enterInADialogPressesNoButton() {
    QFETCH(QString, where);
    Window window;
    auto* dialog = new QDialog(window.page);
    auto* column = new QVBoxLayout(dialog);
    auto* plain = new QPushButton(QStringLiteral("Tarih"));  // made by hand: auto-default in a dialog
    auto* field = new QLineEdit;
    column->addWidget(plain);
    column->addWidget(field);
    int clicks = 0;
    connect(plain, &QPushButton::clicked, [&] { ++clicks; });
    keepEnterFromButtons(dialog);
    dialog->show();
    QWidget* target = where == "field" ? static_cast<QWidget*>(field) : plain;
    QTest::keyClick(target, Qt::Key_Return);
    QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(clicks, 0);
    QVERIFY(dialog->isVisible());
    // Escape still closes it.
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
  }

  // ------------------------------------------------------------------------------ date picker

  void datePickerOffersItsRangeAndAnswers_data() {
    QTest::addColumn<QDate>("current");
    QTest::addColumn<QDate>("opensOn");
    QTest::addColumn<QString>("how");
    QTest::addColumn<std::optional<QDate>>("answer");
    const QDate picked(2030, 3, 1);
    QTest::newRow("Tamam") << QDate(2030, 1, 7) << QDate(2030, 1, 7) << "ok" << std::optional(picked);
    QTest::newRow("a day activated") << QDate(2030, 1, 7) << QDate(2030, 1, 7) << "activate" << std::optional(picked);
    QTest::newRow("İptal") << QDate(2030, 1, 7) << QDate(2030, 1, 7) << "cancel" << std::optional<QDate>();
    QTest::newRow("Escape") << QDate(2030, 1, 7) << QDate(2030, 1, 7) << "escape" << std::optional<QDate>();
    QTest::newRow("a tap outside") << QDate(2030, 1, 7) << QDate(2030, 1, 7) << "outside" << std::optional<QDate>();
    QTest::newRow("before the range opens on its first day")
        << QDate(2029, 12, 1) << QDate(2030, 1, 6) << "ok" << std::optional(picked);
    QTest::newRow("after the range opens on its last day")
        << QDate(2031, 1, 1) << QDate(2030, 7, 6) << "cancel" << std::optional<QDate>();
  }
  void datePickerOffersItsRangeAndAnswers() {
    QFETCH(QDate, current);
    QFETCH(QDate, opensOn);
    QFETCH(QString, how);
    QFETCH(std::optional<QDate>, answer);
    Window window;
    std::optional<std::optional<QDate>> result;
    askDate(window.page, current, &result);
    auto* picker = window.page->findChild<QDialog*>(QStringLiteral("datePicker"));
    QVERIFY(picker && picker->isVisible());
    auto* calendar = picker->findChild<QCalendarWidget*>();
    QCOMPARE(calendar->minimumDate(), QDate(2030, 1, 6));
    QCOMPARE(calendar->maximumDate(), QDate(2030, 7, 6));
    QCOMPARE(calendar->selectedDate(), opensOn);
    QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);
    QCOMPARE(calendar->locale().language(), QLocale::Turkish);
    testenv::shot(picker, QStringLiteral("date_picker"));
    calendar->setSelectedDate(QDate(2030, 3, 1));
    auto* buttons = picker->findChild<QDialogButtonBox*>();
    if (how == "ok")
      QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    else if (how == "activate")
      emit calendar->activated(calendar->selectedDate());
    else if (how == "cancel")
      QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    else if (how == "escape")
      QTest::keyClick(picker, Qt::Key_Escape);
    else
      QTest::mouseClick(window.widget.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_VERIFY(result.has_value());
    QCOMPARE(*result, answer);
    QTRY_VERIFY(!window.page->findChild<QDialog*>());
    QCOMPARE(window.widget.childAt(QPoint(10, 10)), window.page);  // nothing left covering the page
  }

  void datePickerOfAPageThatWentAnswersNothing() {
    Window window;
    std::optional<std::optional<QDate>> result;
    askDate(window.page, QDate(2030, 1, 7), &result);
    QVERIFY(window.page->findChild<QDialog*>(QStringLiteral("datePicker")));
    delete window.page;
    QTRY_VERIFY(result.has_value());
    QVERIFY(!result->has_value());
  }

  // ----------------------------------------------------------------------------- list chooser

  void listChooserShowsTitleAndSubtitleAndAnswers_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QVariant>("answer");  // invalid: no choice
    QTest::newRow("the second row") << "row" << QVariant(8);
    QTest::newRow("Vazgeç") << "cancel" << QVariant();
    QTest::newRow("Escape") << "escape" << QVariant();
    QTest::newRow("a tap outside") << "outside" << QVariant();
  }
  void listChooserShowsTitleAndSubtitleAndAnswers() {
    QFETCH(QString, how);
    QFETCH(QVariant, answer);
    Window window;
    std::optional<std::optional<QVariant>> result;
    askChoice(window.page, &result);
    auto* choice = window.page->findChild<QDialog*>(QStringLiteral("packageChoice"));
    QVERIFY(choice && choice->isVisible());
    QCOMPARE(choice->width(), 420);
    QVERIFY(texts(choice).contains(QStringLiteral("Pakete Dönüştür")));
    QVERIFY(texts(choice).contains(QStringLiteral("Satılacak paketi seçin. Bu randevu 1. seans olarak düşülür.")));
    auto* list = choice->findChild<QListWidget*>();
    QCOMPARE(list->count(), 2);
    // Title and subtitle apart, the row tall enough for both lines.
    QCOMPARE(list->item(1)->text(), QStringLiteral("Manikür Paketi"));
    QCOMPARE(list->item(1)->data(ListRows::SubtitleRole).toString(), QStringLiteral("5 seans · 400 ₺"));
    const int twoLines = QFontMetrics(list->font()).height() * 2;
    QVERIFY(list->visualItemRect(list->item(1)).height() >= twoLines);
    testenv::shot(choice, QStringLiteral("list_chooser"));

    if (how == "row")
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    else if (how == "cancel")
      QTest::mouseClick(choice->findChild<QPushButton*>(), Qt::LeftButton);
    else if (how == "escape")
      QTest::keyClick(choice, Qt::Key_Escape);
    else
      QTest::mouseClick(window.widget.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_VERIFY(result.has_value());
    QCOMPARE(result->value_or(QVariant()), answer);
    QTRY_VERIFY(!window.page->findChild<QDialog*>());
  }

  void titledRowIsTallerWithASubtitle() {
    QListWidget list;
    list.setItemDelegate(new TitledRowDelegate(QMargins(10, 5, 10, 5), &list));
    ListRows::add(&list, QStringLiteral("Ayşe Yılmaz"), QStringLiteral("05321112233"));
    ListRows::add(&list, QStringLiteral("Can Öz"), QString());
    list.show();
    QVERIFY(list.sizeHintForRow(0) > list.sizeHintForRow(1));
    QCOMPARE(list.item(0)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("Ayşe Yılmaz"));
  }
};

TENVALO_TEST_MAIN(FormKitTest)
#include "form_kit.moc"
