// The shared view pieces: snack bar, confirmation question, awaited dialogs and their fit to the
// window, the chosen customer card, busy button, text field.
#include "support/runner/test_main.h"
#include "support/test_env.h"
#include "support/ui/shot.h"
#include "tenvalo_app.h"
#include "ui/buttons.h"
#include "ui/confirm_dialog.h"
#include "ui/customer_card.h"
#include "ui/form_dialog_frame.h"
#include "ui/modal.h"
#include "ui/snack_bar.h"
#include "ui/spinner.h"
#include "ui/text_field.h"

#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

#include <optional>

namespace {

// Runs a question to its answer in the background, so the test can click meanwhile.
QCoro::Task<void> ask(QWidget* parent, std::optional<bool>* answer) {
  *answer = co_await confirmAction(parent, QStringLiteral("Randevuyu sil"), QStringLiteral("Bu randevu silinsin mi?"),
                                   QStringLiteral("Sil"));
}

// Works like ask: the coroutine runs until openModal suspends, then control returns to the caller,
// which drops the task while the coroutine goes on. The result stays empty until the dialog is
// over, and the optional must outlive the wait because it is written through a pointer.
QCoro::Task<void> awaitModal(QDialog* dialog, std::optional<int>* result) { *result = co_await openModal(dialog); }

// Looks only at direct children, so a bar placed inside some inner widget would be missed and fail
// the tests. Hidden bars are left out, so one that has been replaced but still exists does not
// count.
QList<QLabel*> snackBars(QWidget* window) {
  QList<QLabel*> shown;
  for (QLabel* label : window->findChildren<QLabel*>(QStringLiteral("tenvaloSnackBar"), Qt::FindDirectChildrenOnly))
    if (label->isVisible()) shown << label;
  return shown;
}

}  // namespace

// The tests share no state. Their windows are locals, and the widgets made with new end up with a
// parent there, so they go when the test returns.
class ViewKitTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  void snackBarSitsAtTheBottomCentreOfTheWindow() {
    QWidget window;
    window.resize(1000, 600);
    auto* inner = new QWidget(&window);
    inner->setGeometry(10, 10, 100, 100);
    window.show();
    // The bar is asked for from an inner widget, yet it must become a child of the whole window
    // and be centred on that.
    SnackBar::show(inner, QStringLiteral("Kaydedildi"));
    const QList<QLabel*> bars = snackBars(&window);
    QCOMPARE(bars.size(), 1);
    const QRect r = bars.first()->geometry();
    // One pixel of play is needed because QRect::center() rounds down: a bar 200 wide at x 400
    // ends at 599 and has its centre at 499, not 500.
    QVERIFY(qAbs(r.center().x() - window.width() / 2) <= 1);
    QVERIFY(r.bottom() < window.height() && r.bottom() > window.height() - 60);
    QCOMPARE(SnackBar::currentText(&window), QStringLiteral("Kaydedildi"));

    window.resize(700, 500);
    // The same label is measured again, so the bar itself must follow the resize; a new one in its
    // place would not do. 350 is half the new width, and 440 below is the new height less 60.
    QTRY_VERIFY(qAbs(bars.first()->geometry().center().x() - 350) <= 1);
    QVERIFY(bars.first()->geometry().bottom() > 440);
  }

  // A window whose foot holds buttons (a dialog's "Kapat"): the bar stands above them, still
  // centred; a button scrolled out of sight there does not move it.
  void snackBarCoversNoButton() {
    QWidget window;
    window.resize(600, 400);
    auto* close = new QPushButton(QStringLiteral("Kapat"), &window);
    // Covers y 350 to 385 around x 300, which is just where the bar would stand at the foot of a
    // window 400 high.
    close->setGeometry(220, 350, 160, 36);
    auto* viewport = new QWidget(&window);
    viewport->setGeometry(0, 0, 600, 300);
    auto* hidden = new QPushButton(QStringLiteral("Gizli"), viewport);
    hidden->setGeometry(0, 330, 600, 36);  // past the viewport's edge, so not drawn
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SnackBar::show(&window, QStringLiteral("Ödeme alınamadı"));
    const QRect bar = snackBars(&window).value(0)->geometry();
    QVERIFY(!bar.intersects(close->geometry()));
    QVERIFY(bar.bottom() < close->geometry().top());
    // With the check above, this leaves 311 to 349 for the bar's bottom edge: clear of the button
    // but close to it.
    QVERIFY(bar.bottom() > close->geometry().top() - 40);
    QVERIFY(qAbs(bar.center().x() - 300) <= 1);

    // A hidden button no longer counts, so the next bar goes back to the foot, with its bottom
    // edge below y 340.
    close->hide();
    SnackBar::show(&window, QStringLiteral("Ödeme alınamadı"));
    QVERIFY(snackBars(&window).value(0)->geometry().bottom() > window.height() - 60);
  }

  // A bar lasts 4 seconds unless told otherwise.
  void snackBarLastsFourSeconds() {
    QWidget window;
    window.resize(800, 600);
    window.show();
    SnackBar::show(&window, QStringLiteral("Kaydedildi"));
    // The timer is found by name and its settings are read, so the test need not wait out the four
    // seconds.
    auto* timer = snackBars(&window).value(0)->findChild<QTimer*>(QStringLiteral("snackBarTimer"));
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 4000);
    QVERIFY(timer->isSingleShot());
    QVERIFY(timer->isActive());
  }

  // A replaced bar's timer must not end its successor early; each bar keeps its own time.
  void newSnackBarReplacesTheOldAndKeepsItsOwnTime() {
    QWidget window;
    window.resize(800, 600);
    window.show();
    SnackBar::show(&window, QStringLiteral("Birinci"), 100);
    // Started before the second bar is shown, so the measured time cannot come out shorter than
    // that bar's real life.
    QElapsedTimer clock;
    clock.start();
    SnackBar::show(&window, QStringLiteral("İkinci"), 600);
    QCOMPARE(snackBars(&window).size(), 1);
    QCOMPARE(SnackBar::currentText(&window), QStringLiteral("İkinci"));
    QTRY_COMPARE(SnackBar::currentText(&window), QString());
    // The 50 ms of slack covers Qt's coarse timers, which may fire up to 5 percent early: 30 ms on
    // 600.
    QVERIFY2(clock.elapsed() >= 550, qPrintable(QString::number(clock.elapsed())));  // its 600 ms, not the 100 ms
    QVERIFY(snackBars(&window).isEmpty());
  }

  void snackBarShowsTextAsPlainText() {
    QWidget window;
    window.resize(800, 600);
    window.show();
    SnackBar::show(&window, QStringLiteral("<b>kalın</b>"));
    QCOMPARE(snackBars(&window).first()->textFormat(), Qt::PlainText);
    // The tags have to come back as typed; a bar that read the text as rich text would swallow
    // them.
    QCOMPARE(SnackBar::currentText(&window), QStringLiteral("<b>kalın</b>"));
  }

  // Only the verb's button means yes. Each way of leaving the question without it has to answer
  // false.
  void confirmAnswers_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("expected");
    QTest::newRow("the verb") << "verb" << true;
    QTest::newRow("Vazgeç") << "cancel" << false;
    QTest::newRow("a click outside") << "outside" << false;
    QTest::newRow("Escape") << "escape" << false;
  }

  void confirmAnswers() {
    QFETCH(QString, how);
    QFETCH(bool, expected);
    QWidget window;
    window.resize(900, 600);
    auto* page = new QWidget(&window);
    // The page fills the window, so the point (20, 20) used below lies on it once nothing covers
    // it.
    page->setGeometry(window.rect());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    std::optional<bool> answer;
    // Returns as soon as the question is open and waiting, which is why the dialog can be looked
    // up on the next line. It is found below the page, the parent given to confirmAction.
    ask(page, &answer);
    auto* dialog = page->findChild<QDialog*>(QStringLiteral("confirmDialog"));
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("confirmCancel"));
    auto* accept = dialog->findChild<QPushButton*>(QStringLiteral("confirmAccept"));
    QCOMPARE(cancel->text(), QStringLiteral("Vazgeç"));
    QCOMPARE(accept->text(), QStringLiteral("Sil"));
    QStringList texts;
    for (QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
    QVERIFY(texts.contains(QStringLiteral("Randevuyu sil")));
    QVERIFY(texts.contains(QStringLiteral("Bu randevu silinsin mi?")));
    QVERIFY(!answer);
    testenv::shot(dialog, QStringLiteral("confirm_dialog"));

    if (how == "verb")
      QTest::mouseClick(accept, Qt::LeftButton);
    else if (how == "cancel")
      QTest::mouseClick(cancel, Qt::LeftButton);
    // Through the window system, so that modality and the widget under the point decide.
    else if (how == "outside")
      QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    else
      QTest::keyClick(dialog, Qt::Key_Escape);

    // The answer arrives through the event loop, so it has to be waited for, not read right after
    // the click.
    QTRY_VERIFY(answer.has_value());
    QCOMPARE(*answer, expected);
    // The dialog may outlive the answer by a moment, so its end is waited for separately.
    QTRY_VERIFY(!page->findChild<QDialog*>(QStringLiteral("confirmDialog")));
    // The page is usable again: nothing is left covering it.
    QCOMPARE(window.childAt(QPoint(20, 20)), page);
  }

  void confirmWithItsPageGoneAnswersFalse() {
    QWidget window;
    window.resize(600, 400);
    auto* page = new QWidget(&window);
    window.show();
    std::optional<bool> answer;
    ask(page, &answer);
    // The question goes down with its parent. The coroutine must still resume, and with false, or
    // code waiting for the answer would hang for good.
    delete page;
    QTRY_VERIFY(answer.has_value());
    QCOMPARE(*answer, false);
    // The search goes through all levels, so neither the dialog nor anything laid over the window
    // may be left behind.
    QVERIFY(window.findChildren<QWidget*>().isEmpty());
  }

  void modalResumesWithTheResult_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("expected");
    QTest::newRow("accepted") << "accept" << int(QDialog::Accepted);
    // 3 is neither Accepted (1) nor Rejected (0), so this row shows that the code passes through
    // unchanged.
    QTest::newRow("finished with a code") << "done3" << 3;
    QTest::newRow("rejected") << "reject" << int(QDialog::Rejected);
    // A destroyed dialog has no result of its own, so the wait has to end as if it had been
    // rejected.
    QTest::newRow("destroyed while open") << "delete" << int(QDialog::Rejected);
  }

  void modalResumesWithTheResult() {
    QFETCH(QString, how);
    QFETCH(int, expected);
    QWidget window;
    window.show();
    auto* dialog = new QDialog(&window);
    std::optional<int> result;
    awaitModal(dialog, &result);
    QVERIFY(dialog->isVisible());
    // openModal both shows the dialog and makes it modal to its window; the test has set neither.
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    if (how == "accept")
      dialog->accept();
    else if (how == "done3")
      dialog->done(3);
    else if (how == "reject")
      dialog->reject();
    else
      delete dialog;
    // Resumed from the event loop, never inside the dialog's own call.
    QVERIFY(!result);
    // From here the event loop runs, and the waiting coroutine gets its turn. The dialog is not
    // touched again, since in one row it is already deleted.
    QTRY_VERIFY(result.has_value());
    QCOMPARE(*result, expected);
  }

  // The fit of every large dialog: the width cap, the share of the window's height, the margins kept,
  // the least size and, unless it fills, the content's height at the width it gets. Each row is a
  // dialog's own numbers; the content is a wrapped text of a given area (0: none).
  void dialogFitsItsWindow_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("maxWidth");
    QTest::addColumn<double>("share");
    QTest::addColumn<QSize>("keep");
    QTest::addColumn<bool>("fill");
    QTest::addColumn<QSize>("least");
    QTest::addColumn<int>("contentArea");
    QTest::addColumn<QRect>("expected");
    // These are the margins kept on each side, not in total: 40 across leaves 720 of a window 800
    // wide.
    const QSize longForm(40, 24), calendar(16, 0), product(36, 20), package(48, 28);
    // The width is capped at 920, since 1280 less twice 40 would allow 1200. The height is 0.88 of
    // 720, 633.6, cut to 633. What is left over is halved: 360 gives x 180, and 87 gives y 43.
    QTest::newRow("customer form, app window") << QSize(1280, 720) << 920 << 0.88 << longForm << true << QSize(320, 320)
                                               << 0 << QRect(180, 43, 920, 633);
    QTest::newRow("customer form, margins win") << QSize(800, 500) << 920 << 0.88 << longForm << true
                                                << QSize(320, 320) << 0 << QRect(40, 30, 720, 440);
    // The margins would leave 220 by 252, so the least size of 320 by 320 wins even over the
    // window. The dialog stays centred, which puts it 10 pixels outside on every side.
    QTest::newRow("customer form, least size") << QSize(300, 300) << 920 << 0.88 << longForm << true
                                               << QSize(320, 320) << 0 << QRect(-10, -10, 320, 320);
    QTest::newRow("appointment detail, app window") << QSize(1280, 720) << 960 << 0.92 << calendar << true
                                                    << QSize(320, 0) << 0 << QRect(160, 29, 960, 662);
    QTest::newRow("appointment detail, small window") << QSize(772, 560) << 960 << 0.92 << calendar << true
                                                      << QSize(320, 0) << 0 << QRect(16, 22, 740, 515);
    // The least height is 0 here, so only the width is forced past the window: 320 on 200 gives x
    // -60, while the height stays at 0.92 of 100.
    QTest::newRow("appointment detail, tiny window") << QSize(200, 100) << 960 << 0.92 << calendar << true
                                                     << QSize(320, 0) << 0 << QRect(-60, 4, 320, 92);
    // Without filling, the height is the content's own: 760 * 300 spread over a width of 760 is
    // 300.
    QTest::newRow("product, short content") << QSize(1280, 720) << 760 << 0.92 << product << false << QSize(320, 240)
                                            << 760 * 300 << QRect(260, 210, 760, 300);
    // The content asks for 900, but 0.92 of 720 allows only 662; the rest has to scroll or be cut
    // by the dialog's own layout.
    QTest::newRow("product, long content") << QSize(1280, 720) << 760 << 0.92 << product << false << QSize(320, 240)
                                           << 760 * 900 << QRect(260, 29, 760, 662);
    // Narrower, the text wraps into more lines than the window's share holds.
    QTest::newRow("product, content at the narrow width") << QSize(600, 300) << 760 << 0.92 << product << false
                                                          << QSize(320, 240) << 760 * 200 << QRect(36, 20, 528, 260);
    // Filling ignores the content, and the margins would leave 304 by 144. The least size lifts
    // both, so the dialog is taller than its window and starts at y -20.
    QTest::newRow("package, filled, least size") << QSize(400, 200) << 720 << 0.85 << package << true
                                                 << QSize(320, 240) << 760 * 100 << QRect(40, -20, 320, 240);
  }

  void dialogFitsItsWindow() {
    QFETCH(QSize, window);
    QFETCH(int, maxWidth);
    QFETCH(double, share);
    QFETCH(QSize, keep);
    QFETCH(bool, fill);
    QFETCH(QSize, least);
    QFETCH(int, contentArea);
    QFETCH(QRect, expected);
    const WindowFit fit{.maxWidth = maxWidth, .heightShare = share, .keep = keep, .fillHeight = fill, .least = least};
    std::function<int(int)> content;
    // Stands in for a wrapped text: the narrower the width, the taller it gets. In the narrow
    // product row 152000 / 528 gives 287, more than the 260 that two margins of 20 leave of 300.
    // With no area the function stays empty, and fittedRect must do without it.
    if (contentArea > 0) content = [contentArea](int width) { return contentArea / width; };
    // The bare sum comes first, in the window's own coordinates, so a wrong number is told apart
    // from a wrong placing.
    QCOMPARE(fittedRect(fit, window, content), expected);

    // Over a real window the dialog takes that size and sits there.
    QWidget host;
    // Moved away from the screen's corner, so a dialog placed without adding the window's position
    // would be caught.
    host.move(100, 50);
    host.resize(window);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QDialog dialog(&host);
    fitToWindow(&dialog, fit, content);
    // A dialog is a window of its own and its geometry is in screen coordinates, hence the shift
    // by the host's origin.
    QCOMPARE(dialog.geometry(), expected.translated(host.mapToGlobal(QPoint(0, 0))));
  }

  // The chosen customer of a sale or a booking: its caption and tone by kind, the phone field only
  // for a customer still to be registered, × asking for the choice to go unless locked.
  // A rounded dialog covers only its rounded outline, so no desktop shows its corners black: the
  // corners stay outside it at the first size and after a resize, the edges' middles inside.
  void roundedDialogsCoverOnlyTheirOutline() {
    QWidget window;
    window.resize(1280, 720);
    window.show();
    auto* dialog = new FormDialogFrame(QStringLiteral("Başlık"), FormDialogFrame::Saving::pageSide, true, &window);
    // The close() at the end then deletes the dialog, so nothing may use the pointer after it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // The first pass checks the size the dialog opens with, the second the size after a change of
    // width, when a mask kept from before would no longer fit.
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) dialog->setFrameWidth(420);
      // Delivers what the width change has queued, so that the mask and the size read below belong
      // together.
      QCoreApplication::sendPostedEvents();
      const QRegion shape = dialog->mask();
      const int w = dialog->width();
      const int h = dialog->height();
      for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
        QVERIFY2(!shape.contains(corner), qPrintable(QString("%1,%2 of %3x%4").arg(corner.x()).arg(corner.y()).arg(w).arg(h)));
      // These points catch the opposite mistakes: a dialog without a mask returns an empty region,
      // which passes the corner check but fails here, and so does a mask that is too small.
      for (const QPoint middle : {QPoint(w / 2, 0), QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, h - 1)})
        QVERIFY(shape.contains(middle));
    }
    dialog->close();
  }

  void customerCardShowsTheChoice_data() {
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tone");
    QTest::newRow("registered") << true << false << "Kayıtlı müşteri" << "info";
    QTest::newRow("to register") << false << false << "Yeni müşteri olarak kaydedilecek" << "warning";
    QTest::newRow("to register, sale under way") << false << true << "Yeni müşteri olarak kaydedilecek" << "warning";
  }

  void customerCardShowsTheChoice() {
    QFETCH(bool, registered);
    QFETCH(bool, locked);
    QFETCH(QString, caption);
    QFETCH(QString, tone);
    QWidget window;
    auto* card = new CustomerCard(QStringLiteral("Telefon (opsiyonel) 05xx…"), &window);
    new QVBoxLayout(&window);
    window.layout()->addWidget(card);
    window.show();
    // The name carries markup on purpose: it must appear letter for letter, as a name typed by a
    // user would.
    card->showCustomer(QStringLiteral("Ayşe <b>Yılmaz</b>"), registered);
    card->setLocked(locked);
    QCOMPARE(card->nameLabel()->text(), QStringLiteral("Ayşe <b>Yılmaz</b>"));
    QCOMPARE(card->nameLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(card->captionLabel()->text(), caption);
    QCOMPARE(card->property("tone").toString(), tone);
    // isVisible() is true only inside a shown window, so the window has to be shown before this.
    QCOMPARE(card->phoneField()->isVisible(), !registered);
    QCOMPARE(card->phoneField()->placeholderText(), QStringLiteral("Telefon (opsiyonel) 05xx…"));

    QSignalSpy cleared(card, &CustomerCard::clearRequested);
    QSignalSpy phone(card, &CustomerCard::phoneEdited);
    // The click is sent in the locked row as well; there it must lead to no signal.
    QTest::mouseClick(card->clearButton(), Qt::LeftButton);
    // Typing is tried only where the field is on show. In the locked row the keys are sent too and
    // must have no effect.
    if (!registered) QTest::keyClicks(card->phoneField(), QStringLiteral("0532"));
    QCOMPARE(cleared.size(), locked ? 0 : 1);
    // One signal for each of the four keys, each with the whole text so far, so the last one
    // carries "0532".
    QCOMPARE(phone.size(), registered || locked ? 0 : 4);
    if (!phone.isEmpty()) QCOMPARE(phone.last().first().toString(), QStringLiteral("0532"));
  }

  void busyButtonStates_data() {
    QTest::addColumn<QString>("busyText");
    QTest::addColumn<bool>("withIcon");
    QTest::addColumn<QString>("shown");
    // An empty text in the last column means the label gives way to the spinner while the button
    // is busy.
    QTest::newRow("spinner") << QString() << false << QString();
    QTest::newRow("busy label") << QStringLiteral("Kaydediliyor...") << false << QStringLiteral("Kaydediliyor...");
    // The spinner takes the icon's place; the label stays.
    QTest::newRow("spinner for the icon") << QString() << true << QStringLiteral("Kaydet");
  }

  void busyButtonStates() {
    QFETCH(QString, busyText);
    QFETCH(bool, withIcon);
    QFETCH(QString, shown);
    QWidget window;
    auto* button = new BusyButton(QStringLiteral("Kaydet"), &window);
    if (withIcon) setFilledLook(button, QStringLiteral("save"), ButtonTone::primary);
    // The key names the icon's content, so comparing it at the end shows that the very same icon
    // came back, not merely some icon.
    const qint64 icon = button->icon().cacheKey();
    button->setBusyText(busyText);
    window.show();
    // Made 60 wider than it asks for, so the spinner's place has to be worked out from the real
    // width.
    button->resize(button->sizeHint().width() + 60, button->sizeHint().height());
    const QSize idle = button->sizeHint();
    int clicks = 0;
    connect(button, &QPushButton::clicked, [&] { ++clicks; });

    button->setBusy(true);
    QVERIFY(button->isBusy());
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->text(), shown);
    QCOMPARE(button->spinner()->isVisible(), busyText.isEmpty());
    // Though the label is gone, the button must not ask for less room, or the layout around it
    // would jump when saving begins.
    if (busyText.isEmpty()) QVERIFY(button->sizeHint().width() >= idle.width());
    const QPoint spinner = button->spinner()->geometry().center();
    if (busyText.isEmpty() && !withIcon) QVERIFY((spinner - button->rect().center()).manhattanLength() <= 1);
    if (withIcon) {
      // Before the label, within the button.
      const int labelStart = button->rect().center().x() - button->fontMetrics().horizontalAdvance(shown) / 2;
      // With a centred label, its left edge is the button's centre less half the text's width. The
      // spinner's centre has to lie before it.
      QVERIFY2(spinner.x() < labelStart, qPrintable(QString("%1 >= %2").arg(spinner.x()).arg(labelStart)));
      QVERIFY(button->rect().contains(button->spinner()->geometry()));
      QVERIFY(qAbs(spinner.y() - button->rect().center().y()) <= 2);
    }
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks, 0);

    button->setBusy(false);
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("Kaydet"));
    QVERIFY(!button->spinner()->isVisible());
    QCOMPARE(button->icon().cacheKey(), icon);
    // This click has to count. It shows that the zero above came from the busy state and not from
    // a connection that never worked.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks, 1);
  }

  // One look a kind, in the colours the pages were given: the way back in amber, filled buttons on
  // their tone's solid ground with a white label, a dialog's footer buttons with their icon on a
  // square of the tone and the label in its ink.
  void buttonKindsWearTheirTone_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QColor>("ground");  // invalid: a tint over what lies under it, not checked
    QTest::addColumn<QColor>("ink");
    QTest::addColumn<QColor>("square");  // invalid: no icon square
    // The number in the first column is an index into the make array of the test below, so rows
    // and array have to stay in the same order.
    QTest::newRow("way back") << 0 << QColor(0xFF, 0xF3, 0xCD) << QColor(0xB4, 0x53, 0x09) << QColor();
    QTest::newRow("filled") << 1 << QColor(0x2F, 0x6B, 0xFF) << QColor(Qt::white) << QColor();
    QTest::newRow("filled teal") << 2 << QColor(0x4F, 0xD1, 0xC5) << QColor(Qt::white) << QColor();
    QTest::newRow("filled dark blue") << 3 << QColor(0x1E, 0x4F, 0xD6) << QColor(Qt::white) << QColor();
    QTest::newRow("dialog save") << 4 << QColor() << QColor(0x0F, 0x76, 0x6E) << QColor(0x0D, 0x94, 0x88);
    QTest::newRow("dialog close") << 5 << QColor() << QColor(0xDC, 0x26, 0x26) << QColor(0xDC, 0x26, 0x26);
  }
  void buttonKindsWearTheirTone() {
    QFETCH(int, kind);
    QFETCH(QColor, ground);
    QFETCH(QColor, ink);
    QFETCH(QColor, square);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    // Holds functions and not buttons, so only the row's own button is created. It has no parent
    // until the layout takes it.
    const std::function<QPushButton*()> make[] = {
        [] { return backButton(); },
        [] { return filledButton(QStringLiteral("Kaydet")); },
        [] { return filledButton(QStringLiteral("Yeni Başlık Ekle"), QStringLiteral("add"), ButtonTone::teal); },
        [] { return filledButton(QStringLiteral("Yeni Soru Ekle"), QStringLiteral("add"), ButtonTone::primaryStrong); },
        [] { return dialogButton(DialogButtonKind::save); },
        [] { return dialogButton(DialogButtonKind::close); },
    };
    QPushButton* button = make[kind]();
    // Aligned left so that the button keeps its own width; stretched, its halves would no longer
    // part icon and label as the scan below expects.
    column->addWidget(button, 0, Qt::AlignLeft);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage image = button->grab().toImage();
    // Thin strokes are smoothed into the ground and may never reach the pure ink, so each channel
    // may be off by up to 20.
    const auto near = [](const QColor& a, const QColor& b) {
      return qAbs(a.red() - b.red()) <= 20 && qAbs(a.green() - b.green()) <= 20 && qAbs(a.blue() - b.blue()) <= 20;
    };
    const int middle = image.height() / 2;
    // Three pixels in from the right at half height: beside the label, and away from the corners.
    // It stands for the ground in the search below, also in the rows that give no ground to check.
    const QColor edge = image.pixelColor(image.width() - 3, middle);
    if (ground.isValid()) QCOMPARE(edge.name(), ground.name());
    // The label's ink: in the right half, the pixel least like the ground.
    QColor found = edge;
    // Adds up the differences of the three channels. White against the blue ground (47, 107, 255)
    // gives 208 + 148 + 0 = 356.
    const auto distance = [](const QColor& a, const QColor& b) {
      return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
    };
    bool squareSeen = false;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // The square is sought in the left half and the ink in the right. For the close button
        // both have the same colour, so without this split the icon could pass for the label.
        if (square.isValid() && x < image.width() / 2 && c.name() == square.name()) squareSeen = true;
        if (x > image.width() / 2 && distance(c, edge) > distance(found, edge)) found = c;
      }
    QVERIFY2(near(found, ink), qPrintable(found.name()));
    // Kinds without a square pass here. For the others at least one pixel must have the exact
    // colour.
    QVERIFY(!square.isValid() || squareSeen);
    QCOMPARE(button->autoDefault(), false);
  }

  void busyButtonKeepsANewLabelSetWhileBusy() {
    BusyButton button(QStringLiteral("Bağlantı gönder"));
    button.setBusy(true);
    // A label given while busy is kept for later and not shown, as the spinner still holds its
    // place. Ending the busy state must then bring up this label and not the one from before.
    button.setLabel(QStringLiteral("Test şifresini yenile"));
    QCOMPARE(button.text(), QString());
    button.setBusy(false);
    QCOMPARE(button.text(), QStringLiteral("Test şifresini yenile"));
  }

  void textFieldErrorLine() {
    QWidget window;
    auto* field = new TextField(QStringLiteral("Ad"), &window);
    window.show();
    field->setError(QStringLiteral("Ad gerekli"));
    QCOMPARE(field->error(), QStringLiteral("Ad gerekli"));
    QLabel* shown = nullptr;
    // Goes by what is on show, not by an object name: some visible label inside the field has to
    // carry the message.
    for (QLabel* label : field->findChildren<QLabel*>())
      if (label->isVisible() && label->text() == QStringLiteral("Ad gerekli")) shown = label;
    QVERIFY(shown);
    QVERIFY(shown->geometry().top() >= field->lineEdit()->geometry().bottom());
    field->setError(QString());
    // The error label is hidden, not deleted, when the message is cleared, so the pointer found
    // above can still be asked.
    QVERIFY(!shown->isVisible());
  }

  void textFieldPasswordModeTogglesAndUsesBullets() {
    QWidget window;
    auto* field = new TextField(QStringLiteral("Şifre"), &window);
    field->setPasswordMode(true);
    window.show();
    QLineEdit* edit = field->lineEdit();
    // Asked of the edit's own style, since the character for hidden text comes from the style and
    // could differ from one platform to another.
    QCOMPARE(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit), 0x2022);
    field->setText(QStringLiteral("abcd"));
    // One bullet for each of the four letters. displayText() is what the user sees, while the
    // field's text stays "abcd".
    QCOMPARE(edit->displayText(), QString(4, QChar(0x2022)));
    QVERIFY(field->isObscured());
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    // The icon tells the present state and not what a click will do: visibility while hidden,
    // visibility_off while readable.
    QCOMPARE(field->eyeAction()->property("iconName").toString(), QStringLiteral("visibility"));

    field->eyeAction()->trigger();
    QVERIFY(!field->isObscured());
    QCOMPARE(edit->echoMode(), QLineEdit::Normal);
    QCOMPARE(field->eyeAction()->property("iconName").toString(), QStringLiteral("visibility_off"));

    field->eyeAction()->trigger();
    QVERIFY(field->isObscured());
    QCOMPARE(edit->echoMode(), QLineEdit::Password);

    // Dots only: hidden with nothing that reveals it, and back to plain text.
    field->setPasswordMode(true, false);
    // The action is gone, not just disabled. Code that keeps the pointer from eyeAction() across
    // setPasswordMode would hold a stale one, so it has to be fetched again and checked for null.
    QVERIFY(!field->eyeAction());
    QVERIFY(edit->actions().isEmpty());
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    // Leaving password mode has to uncover the text as well, since without the eye the user could
    // not do it.
    field->setPasswordMode(false);
    QVERIFY(!field->isObscured());
    QCOMPARE(edit->echoMode(), QLineEdit::Normal);
  }
};

TENVALO_TEST_MAIN(ViewKitTest)
#include "view_kit.moc"
