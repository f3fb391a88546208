// The customer groups and surveys pages used as a front desk uses them: through the shell, in a
// 1280 × 720 window, against the real stand-in: Enter in every field, refusals in view, a slow
// server and long lists.
#include "views/shell/shell_screen.h"

#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/list_pages.h"
#include "support/ui/shot.h"
#include "support/ui/widgets.h"
#include "support/ui/snack_bars.h"
#include "tenvalo_app.h"
#include "ui/form_dialog_frame.h"
#include "ui/result_stack.h"
#include "views/customers/customer_groups_screen.h"
#include "views/customers/survey_form_dialog.h"
#include "views/customers/surveys_screen.h"
#include "views/shell/panel_sidebar.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

#include <memory>

namespace {

using tenvalo::server::Fault;

struct CareDesk {
  testenv::DemoSession session;
  StandInServer& server = session.server;
  QString token = server.tokenFor(QStringLiteral("demo"));
  std::unique_ptr<ShellScreen> shell = std::make_unique<ShellScreen>(*session.auth);

  CareDesk() { testenv::showAt(shell.get()); }

  // Goes to the page by clicks in the sidebar, then waits for its load. Null means that another
  // page is showing or that the loading did not end in time, so callers check it before use.
  CustomerGroupsScreen* groups() {
    QTest::mouseClick(shell->sidebar()->tile(QStringLiteral("MÜŞTERİ")), Qt::LeftButton);
    QTest::mouseClick(shell->sidebar()->subRow(QStringLiteral("MÜŞTERİ GRUBU")), Qt::LeftButton);
    auto* page = qobject_cast<CustomerGroupsScreen*>(shell->pageView());
    if (page && !testenv::waitFor([page] { return !page->state().loading(); })) return nullptr;
    return page;
  }
  // Opened, not waited for: a slow server shows its progress meanwhile.
  SurveysScreen* surveysOpening() {
    QTest::mouseClick(shell->sidebar()->tile(QStringLiteral("ÜRÜN / HİZMET")), Qt::LeftButton);
    QTest::mouseClick(shell->sidebar()->subRow(QStringLiteral("ANKET")), Qt::LeftButton);
    return qobject_cast<SurveysScreen*>(shell->pageView());
  }
  SurveysScreen* surveys() {
    SurveysScreen* page = surveysOpening();
    if (page && !testenv::waitFor([page] { return !page->frame()->state().loading(); })) return nullptr;
    return page;
  }
  SurveyFormDialog* newSurvey(SurveysScreen* page) {
    QTest::mouseClick(page->newButton(), Qt::LeftButton);
    return testenv::shownDialog<SurveyFormDialog>(page);
  }
  // Method and target must both match exactly, so the GET that loads a list is not counted with
  // the POSTs to the same target.
  int requestsTo(const QString& method, const QString& target) const {
    int n = 0;
    for (const auto& r : server.requests())
      if (r.method == method && r.target == target) ++n;
    return n;
  }
};

// The widget is on screen: inside its scroll area's viewport and inside the window.
bool shownInScroll(QWidget* widget, QScrollArea* scroll) {
  // isVisible() stays true for a widget scrolled out of sight, so both rectangles are compared as
  // well. contains() asks for the whole widget: one cut off at an edge, or taller than the
  // viewport, does not count as shown.
  if (!widget->isVisible()) return false;
  const QRect inViewport(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
  const QRect inWindow(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
  return scroll->viewport()->rect().contains(inViewport) && widget->window()->rect().contains(inWindow);
}

}  // namespace

class CustomerCareFrontDeskTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // Enter, in any field of the group form or the editor, sends nothing and closes nothing.
  void enterInEveryFieldSendsNothing() {
    CareDesk desk;
    CustomerGroupsScreen* groups = desk.groups();
    QVERIFY(groups);
    QTest::mouseClick(groups->newButton(), Qt::LeftButton);
    auto* form = testenv::shownDialog<FormDialogFrame>(groups, QStringLiteral("groupForm"));
    QVERIFY(form);
    // Opening the page has already sent requests; they are cleared so that the empty list below
    // speaks for Enter alone.
    desk.server.clearRequests();
    testenv::typeInto(groups->nameField(), "Düğün");
    // Return is the main key, Enter the one on the keypad; Qt reports them as different keys.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      QTest::keyClick(groups->nameField(), key);
      QTest::keyClick(groups->activeBox(), key);
    }
    QVERIFY(form->isVisible());
    QVERIFY(desk.server.requests().empty());
    QTest::mouseClick(form->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!groups->formDialog());

    SurveysScreen* surveys = desk.surveys();
    QVERIFY(surveys);
    SurveyFormDialog* editor = desk.newSurvey(surveys);
    QVERIFY(editor);
    desk.server.clearRequests();
    const QList<QLineEdit*> fields = editor->findChildren<QLineEdit*>();
    // The count is fixed so that the loop cannot pass by checking too few fields, or none at all.
    QCOMPARE(fields.size(), 7);  // title, order; question text, order; option label, order, points
    for (QLineEdit* field : fields) {
      testenv::typeInto(field, "3");
      QTest::keyClick(field, Qt::Key_Return);
      QTest::keyClick(field, Qt::Key_Enter);
      QCOMPARE(field->text(), QStringLiteral("3"));
    }
    QTest::keyClick(editor->activeBox(), Qt::Key_Return);
    QVERIFY(editor->isVisible());
    QVERIFY(editor->activeBox()->isChecked());
    QVERIFY(desk.server.requests().empty());
    QTest::mouseClick(editor->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!testenv::shownDialog<SurveyFormDialog>(surveys, {}, 50));
  }

  // A refusal after many questions is scrolled into view; a group's refusal shows in the window.
  void refusalsAreInView() {
    CareDesk desk;
    SurveysScreen* surveys = desk.surveys();
    QVERIFY(surveys);
    SurveyFormDialog* editor = desk.newSurvey(surveys);
    QVERIFY(editor);
    QVERIFY(editor->window()->height() <= 720);
    // Seven more questions make the form longer than its viewport, which the scrolling checks
    // below depend on. click() needs no pointer position, so it does not matter where the growing
    // form has moved the button.
    for (int i = 0; i < 7; ++i) editor->addQuestionButton()->click();
    QTRY_VERIFY(shownInScroll(editor->cards().last(), editor->scrollArea()));  // a new question is shown
    testenv::typeInto(editor->titleField(), "Uzun Anket");
    // Set after the list has loaded, so that the refusal meets the save and not the opening of the
    // page.
    desk.server.server().testHooks().setFault(QStringLiteral("/surveys"),
                                              Fault{.answer = Fault::Answer::refusal,
                                                    .status = 422,
                                                    .message = QStringLiteral("Anket kaydedilemedi."),
                                                    .remaining = 1});
    // Back to the title first: adding questions left the form at its end, where the message could
    // be in view without any scrolling by the refusal.
    editor->scrollArea()->ensureWidgetVisible(editor->titleField());
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(editor->error(), QStringLiteral("Anket kaydedilemedi."));
    QTRY_VERIFY(shownInScroll(editor->errorLabel(), editor->scrollArea()));
    testenv::shot(editor, "survey_editor_refused");
    QTest::mouseClick(editor->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!testenv::shownDialog<SurveyFormDialog>(surveys, {}, 50));

    CustomerGroupsScreen* groups = desk.groups();
    QVERIFY(groups);
    desk.server.server().testHooks().setFault(QStringLiteral("/customer-groups"),
                                              Fault{.answer = Fault::Answer::refusal,
                                                    .status = 422,
                                                    .message = QStringLiteral("Grup kaydedilemedi."),
                                                    .remaining = 1});
    QTest::mouseClick(groups->newButton(), Qt::LeftButton);
    auto* form = testenv::shownDialog<FormDialogFrame>(groups, QStringLiteral("groupForm"));
    QVERIFY(form);
    testenv::typeInto(groups->nameField(), "Düğün");
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // A group's refusal is looked up as a snack bar, unlike the survey editor's, which has a label
    // in the form. It comes with the server's answer, so the comparison is retried.
    QTRY_COMPARE(testenv::lastSnackBar(groups), QStringLiteral("Grup kaydedilemedi."));
    testenv::shot(desk.shell.get(), "customer_groups_refused");
  }

  // A slow list shows its progress, then the list; a slow save sends once however often it is
  // pressed, and the list follows.
  void slowServer() {
    CareDesk desk;
    // In place before the page opens, so that the first load is slow as well as the save. The 700
    // ms leave time to look at the progress and to press the button again before the answer comes.
    desk.server.server().testHooks().setFault(QStringLiteral("/surveys"), Fault{.delayMs = 700});
    // surveys() would wait until the loading is over and the progress view gone.
    SurveysScreen* surveys = desk.surveysOpening();
    QVERIFY(surveys);
    QCOMPARE(surveys->content()->shown(), surveys->content()->progressView());
    QVERIFY(surveys->notice()->isVisible());
    QTRY_VERIFY(!surveys->frame()->state().loading());
    QCOMPARE(surveys->list()->model()->rowCount(), 3);

    SurveyFormDialog* editor = desk.newSurvey(surveys);
    QVERIFY(editor);
    testenv::typeInto(editor->titleField(), "Yavaş Anket");
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    // Compared without waiting: the button must change within the first click, since the next two
    // presses follow at once.
    QCOMPARE(editor->saveButton()->text(), QStringLiteral("…"));
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!testenv::shownDialog<SurveyFormDialog>(surveys, {}, 50));
    // Three surveys from the start and the new one make 4. Both conditions share one retry, as the
    // row count alone could be right while the list is still loading.
    QTRY_VERIFY(surveys->list()->model()->rowCount() == 4 && !surveys->frame()->state().loading());
    QCOMPARE(desk.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/surveys")), 1);
  }

  // A long list of groups scrolls to its last tile, which edits and deletes as the first does.
  void longListOfGroups() {
    CareDesk desk;
    // Posted straight to the server before the page opens, so that its load brings them all. Three
    // digits keep the names in number order when sorted as text: "Grup 099" comes before "Grup
    // 120", while "Grup 99" would come after it.
    for (int i = 1; i <= 120; ++i)
      QVERIFY(!desk.server
                   .post(QStringLiteral("/customer-groups"),
                         {{"name", QStringLiteral("Grup %1").arg(i, 3, 10, QLatin1Char('0')).toStdString()}},
                         desk.token)
                   .refused());
    CustomerGroupsScreen* groups = desk.groups();
    QVERIFY(groups);
    RecordListView* list = groups->list();
    const int last = list->model()->rowCount() - 1;
    // The 120 posted groups and the 3 there from the start make 123 rows, the last at index 122.
    QCOMPARE(last, 122);
    QVERIFY(testenv::clickRowAction(list, last, RowAction::edit));
    auto* form = testenv::shownDialog<FormDialogFrame>(groups, QStringLiteral("groupForm"));
    QVERIFY(form);
    QCOMPARE(groups->nameField()->text(), QStringLiteral("Grup 120"));
    QTest::mouseClick(form->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!groups->formDialog());
    testenv::shot(desk.shell.get(), "customer_groups_long");

    QVERIFY(testenv::clickRowAction(list, last, RowAction::remove));
    testenv::answerConfirmation(groups, true);
    // One row fewer leaves 122, so the last index is now 121 and holds the group before the
    // deleted one.
    QTRY_VERIFY(!groups->state().loading() && list->model()->rowCount() == 122);
    QCOMPARE(list->rowTexts(121).value(0), QStringLiteral("Grup 119"));
  }
};

TENVALO_TEST_MAIN(CustomerCareFrontDeskTest)
#include "customer_care_front_desk.moc"
