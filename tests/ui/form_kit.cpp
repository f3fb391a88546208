// The form kit: captions, the responsive row, the eliding drop-down, Enter in dialogs, the date
// picker and the list chooser.
#include "support/runner/test_main.h"
#include "support/test_env.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "tenvalo_app.h"
#include "theme/app_theme.h"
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
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QCheckBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QAbstractItemView>

#include <memory>
#include <optional>

// Lets the type be a column of test data, as the date picker's table uses it. It has to stand
// before the first use of the type with QVariant or QFETCH.
Q_DECLARE_METATYPE(std::optional<QDate>)

namespace {

// Runs a picker to its answer in the background, so the test can act on it meanwhile.
QCoro::Task<void> askDate(QWidget* parent, QDate current, std::optional<std::optional<QDate>>* answer) {
  *answer = co_await chooseDate(parent, current, QDate(2030, 1, 6), QDate(2030, 7, 6));
}

// The outer optional stays empty until the chooser answers, and the inner one is empty when
// nothing was chosen, so a test can tell "still open" from "cancelled". The choice lives in the
// coroutine's frame and so outlasts the wait. The rows carry the values 7 and 8, and the value is
// what comes back, not the row number.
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

// Collects labels at any depth. isHidden() is true only for labels hidden themselves, so this also
// works on a widget that has not been shown yet, where isVisible() would be false for all of them.
QStringList texts(QWidget* widget) {
  QStringList shown;
  for (QLabel* label : widget->findChildren<QLabel*>())
    if (!label->isHidden()) shown << label->text();
  return shown;
}

// A window to hang pickers on, as a page hangs them.
struct Window {
  // The page covers the whole window without a layout, so a click at (10, 10) lands on it or on
  // whatever lies over it. A constructor cannot return a test failure, hence qFatal when the
  // window never appears.
  Window() {
    widget.resize(900, 600);
    page = new QWidget(&widget);
    page->setGeometry(widget.rect());
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget)) qFatal("window not shown");
  }
  QWidget widget;
  // Owned by widget through the parent link. A test may delete it early, since Qt then takes it
  // off its parent's list of children.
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
    // The mark is a label of its own with a leading blank, so a required caption gives two texts
    // and an optional one only the caption.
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
    // The limit itself still stacks the fields; only a row wider than 700 puts them side by side.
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
    // The width is set first with a provisional height, because the size hint asked for next
    // depends on whether the fields are stacked or side by side at that width.
    row.resize(width, 300);
    // As tall as its fields need, as in a form's column.
    row.resize(width, row.sizeHint().height());
    // Lays the fields out at once instead of at the next event, so the geometries read below are
    // current.
    row.layout()->activate();
    QCOMPARE(row.sideBySide(), sideBySide);
    for (int i = 1; i < fields.size(); ++i) {
      const QRect before = fields[i - 1]->geometry();
      const QRect now = fields[i]->geometry();
      if (sideBySide) {
        QCOMPARE(now.y(), before.y());
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1. A field at x 0
        // that is 166 wide ends at 165; with the next one at 178 the gap is 178 - 165 - 1 = 12.
        QCOMPARE(now.x() - before.right() - 1, 12);
        // At 701 pixels, three gaps of 12 leave 665 for four fields, or 166.25 each, so some
        // fields are one pixel wider than others.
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
    // Adding items to an empty box without a hint chooses the first one, so the choice has to be
    // taken back to get the empty state.
    combo.setCurrentIndex(-1);
    combo.resize(360, 40);
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    // The picture of the box with neither choice nor hint. The later pictures are measured against
    // it.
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
    // One string serves as item and as hint, so both paint the same glyphs and the areas they
    // cover can be compared exactly.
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
      // Starts as an empty rectangle and grows by each pixel that is not white. It stays empty if
      // nothing was painted, which the test checks before comparing the two areas.
      QRect inked;
      *darkest = Qt::white;
      for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
          const QColor c = image.pixelColor(x, y);
          if (c != QColor(Qt::white)) inked |= QRect(x, y, 1, 1);
          // Smoothed glyph edges are mixed with the white ground and come out lighter than the
          // text colour, so the darkest pixel is the nearest to the real one.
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
    // Allows 16 steps a channel, because thin strokes may never reach the full colour. The two
    // expected colours lie 70 or more apart in red, so one cannot pass for the other.
    const auto near = [](const QColor& a, const QColor& b) {
      return qAbs(a.red() - b.red()) <= 16 && qAbs(a.green() - b.green()) <= 16 && qAbs(a.blue() - b.blue()) <= 16;
    };
    QVERIFY2(near(hint, QColor(0x64, 0x74, 0x8B)), qPrintable(hint.name()));
    QVERIFY2(near(chosen, QColor(0x1E, 0x29, 0x3B)), qPrintable(chosen.name()));
  }

  void comboCutsALongChoiceToItsWidth() {
    // Longer than the box grows for its items, so it is cut however the box is sized.
    const QString label = QStringLiteral(
        "Cilt Bakımı > Derin Temizlik, Nem Bakımı, Yüz Masajı ve Maske ile Tam Bakım Paketi (90 dakika)");
    ElidingComboBox combo;
    combo.addItem(label);
    // Under this policy the box takes its size hint from a minimum number of characters and not
    // from its longest item, so the long label does not widen it.
    combo.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo.show();
    combo.resize(120, 40);
    // U+2026 is the single ellipsis character, which has to end a text that was cut.
    QVERIFY(combo.shownText().endsWith(QChar(0x2026)));
    QVERIFY(combo.shownText().size() < label.size());
    // Widening the box brings the whole label back, so the cut follows the current width and the
    // item's own text is never changed.
    combo.resize(1100, 40);
    QCOMPARE(combo.shownText(), label);
  }

  // A box kept whole is never squeezed below its sample, even when its style changes later.
  void comboKeptWholeIsNotSqueezed() {
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* other = new QLineEdit;
    // With both widgets ignoring their size hints, the row would share its space 6 to 1 and leave
    // the box at most 420 / 7 = 60 pixels. Only the width asked for by keepWhole holds against
    // that.
    other->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* combo = new ElidingComboBox;
    combo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    combo->setMinimumContentsLength(4);
    combo->addItems({QStringLiteral("10:00 - Dolu"), QStringLiteral("10:30 - Boş")});
    // The sample is as long as the longer item. The padding set after it takes more room at the
    // sides, so a width measured once and kept would now be too small.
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
    // A QPushButton is auto-default by itself only inside a QDialog, so the buttons need the
    // dialog as parent for this check to mean anything.
    QDialog dialog;
    auto* busy = new BusyButton(QStringLiteral("Kaydet"), &dialog);
    for (QPushButton* button :
         {filledButton(QStringLiteral("Uygula"), &dialog), textButton(QStringLiteral("İptal"), &dialog),
          outlinedButton(QStringLiteral("Pakete Dönüştür"), &dialog),
          tintedButton(QStringLiteral("Bugün"), {}, &dialog), static_cast<QPushButton*>(busy)})
      QVERIFY2(!button->autoDefault(), qPrintable(button->text()));
  }

  // Enter from a field presses no button; a focused button answers it as it answers Space.
  void enterInADialogPressesOnlyAFocusedButton_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("clicks");
    QTest::newRow("in a field") << "field" << 0;
    // Two clicks because the test presses two keys, Return and the Enter of the number pad, which
    // Qt reports as different key codes.
    QTest::newRow("on a focused button") << "button" << 2;
  }
  void enterInADialogPressesOnlyAFocusedButton() {
    QFETCH(QString, where);
    QFETCH(int, clicks);
    Window window;
    auto* dialog = new QDialog(window.page);
    auto* column = new QVBoxLayout(dialog);
    auto* plain = new QPushButton(QStringLiteral("Tarih"));  // made by hand: auto-default in a dialog
    auto* field = new QLineEdit;
    column->addWidget(plain);
    column->addWidget(field);
    int clicked = 0;
    connect(plain, &QPushButton::clicked, [&] { ++clicked; });
    keepEnterFromButtons(dialog);
    dialog->show();
    // A widget gets the keyboard focus only in an active window, so the dialog is activated and
    // waited for before setFocus.
    QApplication::setActiveWindow(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QTRY_VERIFY(plain->isVisible());
    QWidget* target = where == "field" ? static_cast<QWidget*>(field) : plain;
    target->setFocus(Qt::TabFocusReason);
    QTest::keyClick(target, Qt::Key_Return);
    QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(clicked, clicks);
    // Neither key may accept the dialog either, whether it was pressed in the field or on the
    // button.
    QVERIFY(dialog->isVisible());
    // Escape still closes it.
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
  }

  // Every kind of button answers Enter and Return once each, as Space, when it has the focus; Enter
  // in the field beside it presses nothing, and a held key presses once.
  void focusedButtonAnswersEnterAsSpace_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("clicks");
    for (const char* kind : {"filled", "tool", "check", "chip"}) {
      QTest::newRow(qPrintable(QStringLiteral("%1 focused").arg(kind))) << kind << "focused" << 2;
      QTest::newRow(qPrintable(QStringLiteral("%1 unfocused").arg(kind))) << kind << "unfocused" << 0;
    }
    // Holding is tried on one kind only; the other rows press and release each key.
    QTest::newRow("filled held down") << "filled" << "held" << 1;
  }
  void focusedButtonAnswersEnterAsSpace() {
    QFETCH(QString, kind);
    QFETCH(QString, state);
    QFETCH(int, clicks);
    Window window;
    auto* column = new QVBoxLayout(window.page);
    auto* other = new QLineEdit;
    QAbstractButton* button = nullptr;
    if (kind == "filled") button = filledButton(QStringLiteral("Rapor Oluştur"));
    if (kind == "tool") button = new QToolButton;
    if (kind == "check") button = new QCheckBox(QStringLiteral("Aktif"));
    if (kind == "chip") button = filterChip(QStringLiteral("Bugün"));
    column->addWidget(other);
    column->addWidget(button);
    // The page's layout was filled after the window had been shown, so the test waits for the
    // active window and then for the button to become visible before it sets the focus.
    QVERIFY(QTest::qWaitForWindowActive(&window.widget));
    QTRY_VERIFY(button->isVisible());
    int clicked = 0;
    connect(button, &QAbstractButton::clicked, [&] { ++clicked; });
    (state == "unfocused" ? static_cast<QWidget*>(other) : button)->setFocus(Qt::TabFocusReason);
    // Sends the keys to the widget that really has the focus, not to the one the test asked for.
    // With no focus at all the test stops here.
    QWidget* receiver = QApplication::focusWidget();
    QVERIFY(receiver);
    if (state == "held") {
      QTest::keyPress(receiver, Qt::Key_Return);
      for (int i = 0; i < 3; ++i) {
        // The last argument marks the event as an auto-repeat, as a held key produces it. One real
        // press and three repeats have to make a single click.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(receiver, &repeat);
      }
      QTest::keyRelease(receiver, Qt::Key_Return);
      QCOMPARE(clicked, clicks);
      return;
    }
    QTest::keyClick(receiver, Qt::Key_Return);
    QTest::keyClick(receiver, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(clicked, clicks);
  }

  // Tabbing through chips and payment tiles shows which one has the focus: a ring in the primary
  // colour inside its edge, which an unfocused one does not have.
  void chipsAndTilesShowTheFocus_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("chip") << "chip";
    QTest::newRow("checked chip") << "checked";
    QTest::newRow("payment tile") << "tile";
  }
  void chipsAndTilesShowTheFocus() {
    QFETCH(QString, kind);
    Window window;
    auto* column = new QVBoxLayout(window.page);
    auto* other = new QLineEdit;
    QPushButton* button = nullptr;
    if (kind == "tile") {
      button = rowButton(new QLabel(QStringLiteral("N")), QStringLiteral("Nakit"), new QLabel);
      button->setProperty("role", QStringLiteral("payTile"));
    } else {
      button = filterChip(QStringLiteral("Bakiyesi Olanlar"));
      // The checked chip is tried as well, because its own look must not be taken for the ring:
      // the test needs an unringed picture of it before it gets the focus.
      button->setChecked(kind == "checked");
    }
    column->addWidget(other);
    column->addWidget(button, 0, Qt::AlignLeft);
    column->addStretch(1);
    QVERIFY(QTest::qWaitForWindowActive(&window.widget));
    QTRY_VERIFY(button->isVisible());
    const QColor primary = AppTheme::light().primary;
    // Looks at one pixel, one in from the left edge at half height, where the ring runs straight
    // and no rounded corner interferes. A difference of 24 a channel is let through for smoothing.
    const auto ringed = [&] {
      const QImage image = button->grab().toImage();
      const QColor edge = image.pixelColor(1, image.height() / 2);
      return qAbs(edge.red() - primary.red()) <= 24 && qAbs(edge.green() - primary.green()) <= 24 &&
             qAbs(edge.blue() - primary.blue()) <= 24;
    };
    // The first check without the focus proves that the edge is not in the primary colour already.
    // Tab then moves on to the button, the next widget in the focus order.
    other->setFocus(Qt::TabFocusReason);
    QVERIFY(!ringed());
    QTest::keyClick(other, Qt::Key_Tab);
    QVERIFY(button->hasFocus());
    QVERIFY(ringed());
  }

  // ------------------------------------------------------------------------------ the wheel

  // A turn over a drop-down or a time editor the user never clicked or tabbed into scrolls the
  // form and changes nothing; once the user is in it, the turn steps its value. A picker whose
  // choice adds a row never steps.
  void wheelStepsOnlyAFieldTheUserIsIn_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("steps");
    for (const char* field : {"combo", "time"}) {
      QTest::newRow(qPrintable(QStringLiteral("%1 never focused").arg(field))) << field << "none" << false;
      // The field does have the focus in this case and still must not step, so checking hasFocus()
      // alone would not be enough: the reason the focus came with counts.
      QTest::newRow(qPrintable(QStringLiteral("%1 focused by the program").arg(field))) << field << "program" << false;
      QTest::newRow(qPrintable(QStringLiteral("%1 clicked").arg(field))) << field << "click" << true;
      QTest::newRow(qPrintable(QStringLiteral("%1 tabbed into").arg(field))) << field << "tab" << true;
    }
    QTest::newRow("picker clicked") << "picker" << "click" << false;
  }
  void wheelStepsOnlyAFieldTheUserIsIn() {
    QFETCH(QString, field);
    QFETCH(QString, focus);
    QFETCH(bool, steps);
    Window window;
    auto* page = new QVBoxLayout(window.page);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    page->addWidget(scroll);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    auto* before = new QLineEdit;
    column->addWidget(before);
    QWidget* target = nullptr;
    ElidingComboBox* combo = nullptr;
    QTimeEdit* time = nullptr;
    if (field == "time") {
      time = new QTimeEdit(QTime(10, 30));
      // A plain QTimeEdit has to be given the guard by hand, while ElidingComboBox is used below
      // without such a call.
      guardWheel(time);
      target = time;
    } else {
      combo = new ElidingComboBox;
      combo->addItems({QStringLiteral("Seçenekli"), QStringLiteral("Puan"), QStringLiteral("Metin")});
      // On for the "picker" rows only. It has to keep the box from stepping even after a click,
      // which lets an ordinary combo step.
      combo->setChosenFromListOnly(field == "picker");
      target = combo;
    }
    column->addWidget(target);
    // Makes the form much taller than the 600 pixel window, so the scroll bar has room to move
    // when the turn is passed on to it.
    column->addSpacing(2000);
    scroll->setWidget(body);
    QVERIFY(QTest::qWaitForWindowActive(&window.widget));
    QTRY_VERIFY(target->isVisible());
    // One reading for both kinds of field, since exactly one of combo and time is set.
    const auto value = [&] { return combo ? combo->currentText() : time->text(); };
    const QString start = value();
    int activated = 0;
    if (combo) connect(combo, &QComboBox::activated, [&] { ++activated; });
    // setFocus() without an argument gives Qt::OtherFocusReason, which tells a focus set by the
    // program from one that came by Tab or by mouse.
    if (focus == "program") target->setFocus();
    if (focus == "tab") {
      before->setFocus();
      QTest::keyClick(before, Qt::Key_Tab);
    }
    if (focus == "click") {
      // Clicks near the left edge, away from the arrows. The click opens a combo's list, which is
      // closed again so that the wheel turns over the box and not over the list.
      QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(8, target->height() / 2));
      if (combo) combo->hidePopup();
    }
    QCOMPARE(target->hasFocus(), focus != "none");
    // Remembers where the form stands. The turn must do exactly one of two things: step the field
    // and leave the form still, or scroll the form and leave the field alone.
    const int top = scroll->verticalScrollBar()->value();
    testenv::turnWheel(target);
    if (steps) {
      QVERIFY(value() != start);
      QCOMPARE(scroll->verticalScrollBar()->value(), top);
    } else {
      QCOMPARE(value(), start);
      // No choice may be reported either, since a page listening to activated would act on it.
      QCOMPARE(activated, 0);
      QVERIFY(scroll->verticalScrollBar()->value() > top);
    }
  }

  // The closed picker steps nowhere on the arrow keys: they open its list, moving in the list
  // chooses nothing, and only the item taken is chosen.
  void pickerChoosesOnlyTheItemTaken() {
    Window window;
    auto* column = new QVBoxLayout(window.page);
    auto* picker = new ElidingComboBox;
    picker->addItems({QStringLiteral("Hizmet seçin..."), QStringLiteral("Saç Kesimi"), QStringLiteral("Manikür")});
    picker->setChosenFromListOnly(true);
    column->addWidget(picker);
    QVERIFY(QTest::qWaitForWindowActive(&window.widget));
    QTRY_VERIFY(picker->isVisible());
    // The signal activated reports a choice made by the user, so the spy stays empty while the
    // list is merely being looked through.
    QSignalSpy chosen(picker, &QComboBox::activated);
    picker->setFocus(Qt::TabFocusReason);
    // On a plain closed combo box this key would step to the next item at once. Here it may only
    // open the list and must leave index 0 in place.
    QTest::keyClick(picker, Qt::Key_Down);
    QCOMPARE(chosen.count(), 0);
    QCOMPARE(picker->currentIndex(), 0);
    QAbstractItemView* list = picker->view();
    QTRY_VERIFY(list->isVisible());
    // Two steps down from index 0 reach index 2, "Manikür", which the signal has to report after
    // Return.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(chosen.count(), 0);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toInt(), 2);
    QCOMPARE(picker->currentText(), QStringLiteral("Manikür"));
  }

  // --------------------------------------------------------------------------- widths

  // A drop-down shows every item whole, whatever width its page gave it or the row squeezes it
  // to, and its open list too.
  void comboIsAsWideAsItsLongestItem_data() {
    QTest::addColumn<QString>("sizing");
    QTest::newRow("fixed narrow") << "fixed";
    QTest::newRow("squeezed by its row") << "squeezed";
    QTest::newRow("styled after its items") << "styled";
  }
  void comboIsAsWideAsItsLongestItem() {
    QFETCH(QString, sizing);
    Window window;
    auto* row = new QHBoxLayout(window.page);
    auto* other = new QLineEdit;
    // Stretch 10 to 1 in a window of 300 pixels leaves the combo fewer than 28 pixels in the
    // squeezed case, far too few for its items, unless it insists on more.
    row->addWidget(other, 10);
    auto* combo = new ElidingComboBox;
    combo->setProperty("role", QStringLiteral("compact"));
    const QStringList items = {QStringLiteral("Tümü"), QStringLiteral("Onaylı"), QStringLiteral("Bekleyen")};
    combo->addItems(items);
    // Even a fixed width set by the page has to give way to the longest item.
    if (sizing == "fixed") combo->setFixedWidth(60);
    if (sizing == "squeezed") combo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(combo, 1);
    // The style comes after the items and after the box is in its row, so the padding of 24 pixels
    // a side has to be counted in when the width is worked out again.
    if (sizing == "styled") combo->setStyleSheet(QStringLiteral("padding: 8px 24px;"));
    window.widget.resize(300, 100);
    QTRY_VERIFY(combo->isVisible());
    row->activate();
    // Chooses each item in turn, because the current one alone could fit while a longer one is
    // cut.
    for (int i = 0; i < items.size(); ++i) {
      combo->setCurrentIndex(i);
      QCOMPARE(combo->shownText(), items[i]);
    }
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    QTRY_VERIFY(list->isVisible());
    // The open list is measured by its rows: each must be at least as wide as its text in the
    // list's own font.
    for (int i = 0; i < items.size(); ++i)
      QVERIFY2(list->visualRect(list->model()->index(i, 0)).width() >= list->fontMetrics().horizontalAdvance(items[i]),
               qPrintable(items[i]));
    combo->hidePopup();
  }

  // ------------------------------------------------------------------------------ date picker

  void datePickerOffersItsRangeAndAnswers_data() {
    QTest::addColumn<QDate>("current");
    QTest::addColumn<QDate>("opensOn");
    QTest::addColumn<QString>("how");
    QTest::addColumn<std::optional<QDate>>("answer");
    // The test selects this day in every case before it ends the picker, so the cancelling rows
    // also prove that a selected day is not answered.
    const QDate picked(2030, 3, 1);
    QTest::newRow("Tamam") << QDate(2030, 1, 7) << QDate(2030, 1, 7) << "ok" << std::optional(picked);
    QTest::newRow("a day activated") << QDate(2030, 1, 7) << QDate(2030, 1, 7) << "activate" << std::optional(picked);
    QTest::newRow("İptal") << QDate(2030, 1, 7) << QDate(2030, 1, 7) << "cancel" << std::optional<QDate>();
    QTest::newRow("Escape") << QDate(2030, 1, 7) << QDate(2030, 1, 7) << "escape" << std::optional<QDate>();
    QTest::newRow("a tap outside") << QDate(2030, 1, 7) << QDate(2030, 1, 7) << "outside" << std::optional<QDate>();
    // A current date outside the range is moved to the nearest end: 1 December 2029 opens on 6
    // January 2030, and 1 January 2031 on 6 July 2030.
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
    // Empty until the picker is answered, then holding a date or an empty optional. The coroutine
    // writes to it through a pointer, so it has to live until the answer is there.
    std::optional<std::optional<QDate>> result;
    // A QCoro task starts running as soon as it is called and comes back at its first wait, so the
    // picker can be looked up on the next line. Letting the returned task go does not stop it.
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
    // The buttons are looked up by their standard role, so their Turkish labels do not matter. The
    // tap outside goes to the window's handle and not to a widget: Qt then delivers it to whatever
    // lies at that point, as it does for a real click.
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
    // Asked repeatedly, as the dialog may be deleted a little after the answer was given.
    QTRY_VERIFY(!window.page->findChild<QDialog*>());
    QCOMPARE(window.widget.childAt(QPoint(10, 10)), window.page);  // nothing left covering the page
  }

  // Deleting the page takes the open picker with it. The waiting coroutine still has to go on and
  // report no date, or its caller would wait for ever.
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
    // Column of plain QVariant, so "no choice" can stand in the table without a second optional.
    QTest::addColumn<QVariant>("answer");  // invalid: no choice
    QTest::newRow("the second row") << "row" << QVariant(8);
    QTest::newRow("Vazgeç") << "cancel" << QVariant();
    QTest::newRow("Escape") << "escape" << QVariant();
    QTest::newRow("a tap outside") << "outside" << QVariant();
  }
  void listChooserShowsTitleAndSubtitleAndAnswers() {
    QFETCH(QString, how);
    QFETCH(QVariant, answer);
    // Rows and buttons are found inside the page, so the chooser has to be a child of it, as it is
    // in the application's pages.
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
    // The subtitle sits in a role of its own and not in the item's text, so code reading text()
    // gets the title alone.
    QCOMPARE(list->item(1)->data(ListRows::SubtitleRole).toString(), QStringLiteral("5 seans · 400 ₺"));
    // Two line heights are the least a row with title and subtitle needs; its margins come on top.
    const int twoLines = QFontMetrics(list->font()).height() * 2;
    QVERIFY(list->visualItemRect(list->item(1)).height() >= twoLines);
    testenv::shot(choice, QStringLiteral("list_chooser"));

    // A click on a row goes to the viewport, the widget inside the list that takes mouse events
    // and whose coordinates visualItemRect uses. The cancel case clicks the first push button
    // found in the chooser.
    if (how == "row")
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    else if (how == "cancel")
      QTest::mouseClick(choice->findChild<QPushButton*>(), Qt::LeftButton);
    else if (how == "escape")
      QTest::keyClick(choice, Qt::Key_Escape);
    else
      QTest::mouseClick(window.widget.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_VERIFY(result.has_value());
    // An answer without a choice turns into an invalid QVariant, which is how the table writes it.
    // The second row must give 8, its value, and not its index 1.
    QCOMPARE(result->value_or(QVariant()), answer);
    QTRY_VERIFY(!window.page->findChild<QDialog*>());
  }

  void titledRowIsTallerWithASubtitle() {
    QListWidget list;
    // The list is also the delegate's parent, because a view does not take ownership of the
    // delegate set on it.
    list.setItemDelegate(new TitledRowDelegate(QMargins(10, 5, 10, 5), &list));
    ListRows::add(&list, QStringLiteral("Ayşe Yılmaz"), QStringLiteral("05321112233"));
    // An empty subtitle means one line, so this row has to ask for less height than the one before
    // it.
    ListRows::add(&list, QStringLiteral("Can Öz"), QString());
    list.show();
    QVERIFY(list.sizeHintForRow(0) > list.sizeHintForRow(1));
    // Screen readers are given the title through this role, here without the phone number in the
    // subtitle.
    QCOMPARE(list.item(0)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("Ayşe Yılmaz"));
  }
};

TENVALO_TEST_MAIN(FormKitTest)
#include "form_kit.moc"
