// Core's calls and states of the customer groups, surveys, survey editor, message templates and
// bulk messages pages against the real stand-in: what one page sends, the stand-in keeps, and the
// page reads back as it was sent.
#include "core/customers/customer_groups.h"
#include "core/customers/customers_api.h"
#include "core/customers/survey_editor.h"
#include "core/customers/surveys.h"
#include "core/messaging/bulk_message.h"
#include "core/messaging/message_templates.h"
#include "core/messaging/messaging_api.h"
#include "core/outcome.h"
#include "ui/form_send.h"

#include "support/json_text.h"
#include "support/runner/test_main.h"
#include "support/sessions.h"

namespace {

using testenv::await;

// The group of that name in a fresh load of the groups page, read as its list frame reads it.
std::optional<Json> groupNamed(AuthService& auth, const QObject* owner, const QString& name) {
  // The path and the list key come from the page's own specification, so the helper reads the same
  // list as the page does.
  const ListPageSpec& page = customerGroupsPage();
  const std::optional<Json> groups = readRecordList(await(auth.client().get(owner, page.path)), page.listKey);
  if (!groups) return std::nullopt;
  for (const Json& group : *groups)
    if (CustomerGroupRecord::name(group) == name) return group;
  return std::nullopt;
}

// A form's save sent as its list page sends it: a new record's POST with its key, a stored one's PUT.
Json savedFromPage(ApiClient& client, const QString& listPath, const std::optional<Json>& record, Json body) {
  ListPageState page;
  // This has to come before the send, which reads the state it leaves in page.save. Without a
  // record the save is a POST, with one a PUT. The result is dereferenced unchecked below, so
  // callers must pass a body that can be saved.
  const std::optional<Json> begun = page.beginSave(listPath, record, std::move(body));
  return await(sendFormSave(client, page.save, *begun));
}

// The surveys page's list under a filter, read as its list frame reads it.
Json surveysUnder(AuthService& auth, const QObject* owner, const QString& filter) {
  // Declared before the specification made from it, so it outlives that specification.
  SurveysScreenState surveys;
  const ListPageSpec page = surveysPage(surveys);
  ListPageState state(page.filter);
  // Set before the query is built, since the query is taken from this state.
  state.setFilter(filter);
  // A reply that cannot be read as a list counts as an empty one, so callers can search the result
  // without a check.
  return page.readRecords(await(auth.client().get(owner, page.path, state.query()))).value_or(Json::array());
}

// Returns a copy of the first entry whose text under the key is exactly equal, or nothing. The
// copy stays valid after the list is gone, which matters where the list is a temporary.
std::optional<Json> byTitle(const Json& list, const QString& title, const char* key = "title") {
  for (const Json& entry : list)
    if (json::text(entry, key) == title) return entry;
  return std::nullopt;
}

}  // namespace

class CustomerMessagingApiTest : public QObject {
  Q_OBJECT
 private slots:
  void groupSavedEditedAndDeleted() {
    testenv::DemoSession session;
    ApiClient& client = session.auth->client();
    const QString& groups = customerGroupsPage().path;
    // The name is sent with spaces around it and looked up without them, so trimming is part of
    // what is checked. The body is optional and is dereferenced here because this form is filled
    // in.
    savedFromPage(client, groups, std::nullopt, *CustomerGroupForm{QStringLiteral(" Düğün "), true}.body());
    std::optional<Json> group = groupNamed(*session.auth, this, QStringLiteral("Düğün"));
    QVERIFY(group);
    QCOMPARE(CustomerGroupRecord::subtitle(*group), QStringLiteral("Aktif"));

    // Starts from the stored record, so what is not changed below is sent back as it was read.
    CustomerGroupForm form = CustomerGroupForm::from(group);
    form.active = false;
    form.name = QStringLiteral("Düğün Misafirleri");
    // Passing the stored group is what turns the save into a PUT on that record.
    savedFromPage(client, groups, group, *form.body());
    group = groupNamed(*session.auth, this, QStringLiteral("Düğün Misafirleri"));
    QVERIFY(group);
    QCOMPARE(CustomerGroupRecord::subtitle(*group), QStringLiteral("Pasif"));
    QVERIFY(!CustomerGroupForm::from(group).active);

    // Kept in a variable because the same path is deleted a second time below, when the record is
    // already gone.
    const QString deletePath = *customerGroupsPage().deletePath(*group);
    await(client.del(deletePath));
    QVERIFY(!groupNamed(*session.auth, this, QStringLiteral("Düğün Misafirleri")));
    // Wrapping the call in an outcome turns the refusal into a value, so its message can be
    // compared.
    const Outcome<Json> again = await(outcomeOf(client.del(deletePath)));
    QCOMPARE(again.failure, std::optional<QString>("Müşteri grubu bulunamadı"));
  }

  // What the editor sends comes back unchanged: an edit opens from the stored tree, and a PUT
  // replaces the tree with exactly what it sent.
  void surveyTreeRoundTrip() {
    testenv::DemoSession session;
    ApiClient& client = session.auth->client();
    // A fresh editor state already has one question with one option, so the first question is
    // filled in place and only the second option is added.
    SurveyFormDialogState editor;
    editor.title = QStringLiteral("Hizmet Sonrası");
    editor.order = QStringLiteral("2");
    editor.desc = QStringLiteral("Ziyaret sonrası");
    QDraft& choice = *editor.questions()[0];
    choice.text = QStringLiteral("Memnun kaldınız mı?");
    choice.required = true;
    choice.options()[0]->label = QStringLiteral("Evet");
    choice.options()[0]->points = QStringLiteral("10");
    OptDraft& half = choice.addOption();
    half.label = QStringLiteral("Kısmen");
    // Written with a comma, as a user would type it.
    half.points = QStringLiteral("2,5");
    QDraft& legacy = editor.addQuestion();
    legacy.text = QStringLiteral("Eski tip");
    legacy.questionType = QStringLiteral("legacy_nps");  // a code only an older editor knew
    legacy.chooseAnswerType(QStringLiteral("text"));
    // The body is kept, because the state rebuilt from the server is compared with it later.
    const Json created = *editor.beginSave();
    await(CustomersApi::saveSurvey(client, editor, created));

    const std::optional<Json> row = byTitle(surveysUnder(*session.auth, this, QStringLiteral("1")), QStringLiteral("Hizmet Sonrası"));
    QVERIFY(row);
    // Just the beginning is compared, which leaves open what follows the state in the subtitle.
    QVERIFY(SurveyRecord::subtitle(*row).startsWith(QStringLiteral("Sıra: 2 · 2 soru · Aktif")));
    // The survey was saved as active by default, so it must be found under "1" and missing under
    // "0".
    QVERIFY(!byTitle(surveysUnder(*session.auth, this, QStringLiteral("0")), QStringLiteral("Hizmet Sonrası")));

    SurveyFormDialogState edit(await(CustomersApi::survey(client, this, *row)));
    // The unknown code matches no entry of the choice, yet the comparison below shows that it is
    // still part of the body.
    QCOMPARE(edit.questions()[1]->questionTypeIndex(), -1);
    // Both sides are request bodies, so keys that the server adds to the stored tree do not enter
    // the comparison.
    QCOMPARE(dumped(edit.body()), dumped(created));

    // Afterwards the legacy question moves to index 0, and it is the one edited next.
    edit.removeQuestion(edit.questions()[0].get());
    edit.questions()[0]->text = QStringLiteral("Tek soru");
    edit.active = false;
    const Json replaced = *edit.beginSave();
    await(CustomersApi::saveSurvey(client, edit, replaced));
    const SurveyFormDialogState reread(await(CustomersApi::survey(client, this, *row)));
    // The survey is read again into a new state, so the comparison rests on what the server stored
    // and not on the state that was just edited.
    QCOMPARE(dumped(reread.body()), dumped(replaced));

    SurveysScreenState surveys;
    await(client.del(*surveysPage(surveys).deletePath(*row)));
    QVERIFY(!byTitle(surveysUnder(*session.auth, this, QString()), QStringLiteral("Hizmet Sonrası")));
  }

  void templatesPerFilterAndBulkSend() {
    testenv::DemoSession session;
    ApiClient& client = session.auth->client();
    MessageTemplateForm form;
    form.chooseType(QStringLiteral("reminder"));
    form.title = QStringLiteral("Borç Hatırlatma");
    // The placeholders in braces must come back as written: the summary below still shows them
    // unfilled.
    form.body = QStringLiteral("Sayın {Ad} {Soyad}, bakiyeniz {Bakiye}.");
    // Saved as passive first, so the filters below can be checked in both directions.
    form.active = false;
    savedFromPage(client, messageTemplatesPage().path, std::nullopt, *form.requestBody());

    // Returns whole records, not just titles. An unreadable reply throws at value(), so it cannot
    // pass for an empty list.
    const auto titlesUnder = [&](const QString& filter) {
      const ListPageSpec& page = messageTemplatesPage();
      ListPageState state(page.filter);
      state.setFilter(filter);
      return readRecordList(await(MessagingApi::templates(client, this, *state.query())), page.listKey).value();
    };
    const std::optional<Json> stored = byTitle(titlesUnder(QStringLiteral("all")), form.title);
    QVERIFY(stored);
    // The summary puts the type's label on the first line and the body on the next.
    QCOMPARE(MessageTemplateRecord::summary(*stored), QStringLiteral("Hatırlatma\nSayın {Ad} {Soyad}, bakiyeniz {Bakiye}."));
    QVERIFY(byTitle(titlesUnder(QStringLiteral("passive")), form.title));
    QVERIFY(!byTitle(titlesUnder(QStringLiteral("active")), form.title));

    MessageTemplateForm edit = MessageTemplateForm::from(stored);
    // Made active before the bulk page loads its lists, where the template then has to be offered.
    edit.active = true;
    savedFromPage(client, messageTemplatesPage().path, stored, *edit.requestBody());

    BulkMessageScreenState bulk;
    std::optional<BulkMessageLists> lists = BulkMessageScreenState::read(await(MessagingApi::bulkLists(client, this)));
    QVERIFY(lists);
    // Finishing a load takes the value that begin returned, so the two calls belong together. The
    // lists are moved in and must not be used afterwards.
    QVERIFY(bulk.load().finish(bulk.load().begin(), std::move(*lists)));
    const std::optional<Json> offered = byTitle(bulk.templates(), form.title);
    QVERIFY(offered);
    QVERIFY(bulk.applyTemplate(json::id(*offered)));
    bulk.toggleAll(true);
    // Counted before the send, so the expected text does not depend on what finishing does to the
    // selection.
    const size_t picked = bulk.selectedIds().size();
    QVERIFY(picked > 0);
    const auto start = bulk.beginSend();
    // The body is optional, and it is checked here before being dereferenced for the send.
    QVERIFY(start.body);
    const QString result = bulk.finishSend(await(MessagingApi::sendBulk(client, *start.body)));
    // The number in the text is the count of selected customers: with 5 picked it reads "5 SMS
    // kuyruğa alındı".
    QCOMPARE(result, QStringLiteral("%1 SMS kuyruğa alındı").arg(picked));

    await(MessagingApi::deleteTemplate(client, *stored));
    QVERIFY(!byTitle(titlesUnder(QStringLiteral("all")), form.title));
  }
};

TENVALO_TEST_MAIN(CustomerMessagingApiTest)
#include "customer_messaging_api.moc"
