// Satisfaction surveys of the stand-in server: the list with its counts, one survey's tree of
// questions and options, and saves that store the tree as the editor sent it, all or nothing.
#include "support/runner/test_main.h"
#include "support/stand_in_test.h"

#include <store/database.h>

using nlohmann::ordered_json;
using tenvalo::server::Database;

namespace {

// The body the survey editor sends, in its key order: a choice question with options whose points
// are a decimal, a whole number and null, and a text question that still carries an option.
ordered_json editorBody(const char* title = "Memnuniyet") {
  // The title is pasted into JSON text, so it must not contain a quote or a backslash; parse would
  // throw or read another title. Both questions have sort_order 1, so their place in the array is
  // the only thing that orders them. Each body adds 2 questions and 4 options, and the row counts
  // below are built on that.
  return ordered_json::parse(R"({"title":")" + std::string(title) +
                             R"(","description":null,"sort_order":2,"is_active":1,
    "questions":[
      {"question_text":"Hizmetten memnun kaldınız mı?","sort_order":1,"question_type":"satisfaction",
       "answer_type":"choice","is_required":1,"options":[
         {"label":"Evet","sort_order":1,"points":2.5},{"label":"Kısmen","sort_order":2,"points":10},
         {"label":"","sort_order":3,"points":null}]},
      {"question_text":"","sort_order":1,"question_type":"general","answer_type":"text","is_required":0,
       "options":[{"label":"kalan","sort_order":1,"points":null}]}]})");
}

}  // namespace

// Each test begins with empty survey tables, so ids are read from replies and not assumed, while
// row counts can be given as exact numbers.
class SurveysTest : public QObject, public StandInTest {
  Q_OBJECT

 private slots:
  void init() {
    startServer();
    Database& db = server_->server().db();
    // The tables are emptied from options up to surveys, so no child row is left pointing at a
    // deleted parent. There is no filter by business: the row counts and the statistics below need
    // the tables to be empty for everyone.
    for (const char* table : {"survey_options", "survey_questions", "surveys"})
      db.exec(QStringLiteral("DELETE FROM ") + table);
  }
  void cleanup() { stopServer(); }

  // What the editor sends comes back from GET as it was sent, in its order, unknown codes included.
  void savedTreeComesBackAsSent() {
    ordered_json body = editorBody();
    // The server has to store codes it does not know without replacing them by a default or
    // refusing the save.
    body["questions"][1]["question_type"] = "gelecekte";
    body["questions"][1]["answer_type"] = "emoji";
    const StandInReply created = server_->post("/surveys", body, demo_);
    QCOMPARE(created.status, 200);
    const QString id = jsonText(created.member("id"));

    const ordered_json survey = server_->get("/surveys/" + id, demo_).member("survey");
    QCOMPARE(jsonText(picked(survey, {"id", "title", "description", "sort_order", "is_active", "question_count"})),
             QString(R"({"id":)" + id +
                     R"(,"title":"Memnuniyet","description":null,"sort_order":2,"is_active":1,)"
                     R"("question_count":2})"));
    // Comparing text makes this strict: the same keys in the same order, no added ids, and points
    // that return as 2.5, 10 and null. A whole number coming back as 10.0 would fail, and so would
    // dropping the option of the question that is not a choice.
    QCOMPARE(jsonText(survey["questions"]), jsonText(body["questions"]));
  }

  // A PUT replaces the whole tree: questions removed, reordered or added show exactly as sent.
  void updateReplacesTheTree() {
    const QString id = jsonText(server_->post("/surveys", editorBody(), demo_).member("id"));
    // The sort_order values run against the array: 3 before 1 for the questions and 2 before 1 for
    // the options. The tree must come back in array order with those numbers untouched, so sorting
    // by them would break the comparison.
    const ordered_json replacement =
        ordered_json::parse(R"({"title":" Yeni Başlık ","description":" Kısa ","sort_order":5,
      "is_active":0,"questions":[
        {"question_text":"Puanınız?","sort_order":3,"question_type":"service","answer_type":"rating","is_required":0,
         "options":[]},
        {"question_text":"Tekrar gelir misiniz?","sort_order":1,"question_type":"general","answer_type":"choice",
         "is_required":1,"options":[{"label":"Hayır","sort_order":2,"points":0},{"label":"Evet","sort_order":1,
         "points":-1.25}]}]})");
    const StandInReply updated = send("PUT", "/surveys/" + id, replacement);
    QCOMPARE(updated.status, 200);

    const ordered_json survey = server_->get("/surveys/" + id, demo_).member("survey");
    // The title and the description were sent with spaces around them and are stored trimmed,
    // unlike the question tree, which is compared unchanged.
    QCOMPARE(
        jsonText(picked(survey, {"title", "description", "sort_order", "is_active", "question_count"})),
        QString(R"({"title":"Yeni Başlık","description":"Kısa","sort_order":5,"is_active":0,"question_count":2})"));
    QCOMPARE(jsonText(survey["questions"]), jsonText(replacement["questions"]));
    Database& db = server_->server().db();
    // The counts cover the whole table. If the old tree were left behind there would be 4
    // questions and 6 options, which the GET above might not reveal.
    QCOMPARE(rowCount(db, "survey_questions"), 2);
    QCOMPARE(rowCount(db, "survey_options"), 2);

    // Removing every question leaves none.
    QCOMPARE(
        send("PUT", "/surveys/" + id, {{"title", "Boş"}, {"questions", ordered_json::array()}}).status,
        200);
    // The last PUT sent only a title and an empty question list. The description, order and state
    // therefore keep their values from the save before, while the empty list, being present,
    // clears the questions.
    QCOMPARE(server_->get("/surveys/" + id, demo_).dumped("survey"),
             QString(R"({"id":)" + id +
                     R"(,"title":"Boş","description":"Kısa","sort_order":5,"is_active":0,)"
                     R"("question_count":0,"questions":[]})"));
  }

  // A body of the wrong shape is refused with where it went wrong, and the stored survey stays.
  void wrongShapesChangeNothing_data() {
    // A null in a patch sets the key to null and does not remove it, so the row named "title
    // missing" in fact sends a null title.
    QTest::addColumn<QByteArray>("patch");  // merged into the editor's body
    QTest::addColumn<QString>("message");
    QTest::newRow("blank title") << QByteArray(R"({"title":"  "})") << "Anket başlığı gerekli";
    QTest::newRow("title missing") << QByteArray(R"({"title":null})") << "Anket başlığı gerekli";
    QTest::newRow("questions an object") << QByteArray(R"({"questions":{}})") << "Sorular bir liste olmalı.";
    // Positions in the messages count from 1. The object at index 0 is accepted although it has
    // only a text, and the "B" at index 1 is reported as question 2.
    QTest::newRow("a question a text") << QByteArray(R"({"questions":[{"question_text":"A"},"B"]})")
                                       << "2. soru: Soru bir nesne olmalı.";
    QTest::newRow("options a text") << QByteArray(R"({"questions":[{"options":"Evet"}]})")
                                    << "1. soru: Seçenekler bir liste olmalı.";
    // The place is built up level by level: the number at index 1 of the first question's options
    // is reported as question 1, option 2.
    QTest::newRow("an option a number") << QByteArray(R"({"questions":[{"options":[{"label":"A"},3]}]})")
                                        << "1. soru: 2. seçenek: Seçenek bir nesne olmalı.";
    QTest::newRow("points a text") << QByteArray(R"({"questions":[{"options":[{"label":"A","points":"2,5"}]}]})")
                                   << "1. soru: 1. seçenek: Puan bir sayı ya da boş olmalı.";
    // A flag is not accepted as 1 or 0 for points; only a JSON number or null will do.
    QTest::newRow("points a flag") << QByteArray(R"({"questions":[{"options":[{"points":true}]}]})")
                                   << "1. soru: 1. seçenek: Puan bir sayı ya da boş olmalı.";
    // The order must be a whole number: 1.5 is refused and not rounded, although points may be
    // decimals.
    QTest::newRow("order a fraction") << QByteArray(R"({"questions":[{"sort_order":1.5}]})")
                                      << "1. soru: Sıra geçersiz.";
    QTest::newRow("text a number") << QByteArray(R"({"questions":[{"question_text":5}]})")
                                   << "1. soru: Soru geçersiz.";
    QTest::newRow("required a text") << QByteArray(R"({"questions":[{"is_required":"evet"}]})")
                                     << "1. soru: Zorunluluk geçersiz.";
    QTest::newRow("survey order letters") << QByteArray(R"({"sort_order":"bir"})") << "Sıra geçersiz.";
    QTest::newRow("description a list") << QByteArray(R"({"description":[]})") << "Açıklama geçersiz.";
  }
  void wrongShapesChangeNothing() {
    QFETCH(QByteArray, patch);
    QFETCH(QString, message);
    const QString id = jsonText(server_->post("/surveys", editorBody("Kalan"), demo_).member("id"));
    // The survey is kept as text before the bad saves, so that any difference afterwards, however
    // deep in the tree, shows in one comparison.
    const QString before = server_->get("/surveys/" + id, demo_).dumped("survey");
    ordered_json body = editorBody("Bozuk");
    const ordered_json changes = ordered_json::parse(patch.constData());
    // The merge goes one level deep: a patch with "questions" replaces the whole list, not single
    // questions. The patched questions can be this short because keys missing from them are no
    // error in themselves.
    for (const auto& [key, value] : changes.items()) body[key] = value;

    // The same broken body goes through creation and change, and both must give the same message.
    // The survey as stored is titled "Kalan" and the body "Bozuk", so a change that wrote the
    // title before refusing the tree would be noticed.
    for (const auto& [method, path] : {std::pair<QByteArray, QString>{"POST", "/surveys"}, {"PUT", "/surveys/" + id}}) {
      const StandInReply reply = send(method, path, body);
      verifyRefused(reply, 422, message);
    }
    QCOMPARE(server_->get("/surveys/" + id, demo_).dumped("survey"), before);
    // One survey is left, the one created at the start, so the refused POST stored none.
    QCOMPARE(rowCount(server_->server().db(), "surveys"), 1);
  }

  // Only the title is checked: what is missing takes the editor's own defaults.
  void missingMembersTakeDefaults() {
    // The first question has one empty option and the second has no options key. They come back
    // with one option, labelled "" with null points, and with an empty list: an empty option is
    // kept, but none is made up.
    const StandInReply created =
        server_->post("/surveys", ordered_json::parse(R"({"title":"Kısa","questions":[{"options":[{}]},{}]})"), demo_);
    QCOMPARE(created.status, 200);
    QCOMPARE(
        jsonText(created.member("survey")),
        QString(R"({"id":)" + jsonText(created.member("id")) +
                R"(,"title":"Kısa","description":null,"sort_order":1,"is_active":1,"question_count":2,"questions":[)"
                R"({"question_text":"","sort_order":1,"question_type":"general","answer_type":"choice",)"
                R"("is_required":0,"options":[{"label":"","sort_order":1,"points":null}]},)"
                R"({"question_text":"","sort_order":1,"question_type":"general","answer_type":"choice",)"
                R"("is_required":0,"options":[]}]})"));
    // An update without questions keeps them, and changes only the keys it sends.
    const QString one = "/surveys/" + jsonText(created.member("id"));
    // A missing questions key keeps the two stored questions, whereas an empty list would remove
    // them. The defaults used at creation must not be applied here, or a change of title would
    // reset the other keys.
    QCOMPARE(send("PUT", one, {{"title", "Kısa 2"}}).status, 200);
    QCOMPARE(jsonText(picked(server_->get(one, demo_).member("survey"),
                             {"title", "sort_order", "is_active", "question_count"})),
             QString(R"({"title":"Kısa 2","sort_order":1,"is_active":1,"question_count":2})"));
  }

  // The filter narrows the list; the counts are over every survey of the business.
  void listFiltersAndCounts_data() {
    // The titles are expected in sort_order: C has 1, A has 2 and B has 3. B is the only passive
    // one, so each filter gives a different list.
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("titles");
    QTest::newRow("no filter") << ""
                               << "C|A|B";
    QTest::newRow("empty filter") << "?active="
                                  << "C|A|B";
    QTest::newRow("active") << "?active=1"
                            << "C|A";
    QTest::newRow("passive") << "?active=0"
                             << "B";
  }
  void listFiltersAndCounts() {
    QFETCH(QString, query);
    QFETCH(QString, titles);
    // The surveys are created as A, B, C, which differs from the expected C, A, B, so a list
    // ordered by id or title would fail.
    for (const auto& [title, order, active] : {std::tuple{"A", 2, 1}, std::tuple{"B", 3, 0}, std::tuple{"C", 1, 1}}) {
      ordered_json body = editorBody(title);
      body["sort_order"] = order;
      body["is_active"] = active;
      QCOMPARE(server_->post("/surveys", body, demo_).status, 200);
    }
    // A survey of the other business must add nothing to the list or to the counts; otherwise the
    // total below would be 4.
    QCOMPARE(server_->post("/surveys", editorBody("Kuzey"), clinic_).status, 200);

    const StandInReply list = server_->get("/surveys" + query, demo_);
    QCOMPARE(list.status, 200);
    QCOMPARE(column(list, "surveys", "title"), titles);
    // Only the passive filter puts B first; the other rows start with C, so the expected first
    // entry is chosen by the expected titles.
    QCOMPARE(jsonText(picked(list.member("surveys")[0], {"title", "sort_order", "is_active", "question_count"})),
             QString(titles.startsWith('B') ? R"({"title":"B","sort_order":3,"is_active":0,"question_count":2})"
                                            : R"({"title":"C","sort_order":1,"is_active":1,"question_count":2})"));
    // The statistics are the same in every row, even where the list shows a single survey: 3
    // surveys, 2 of them active, and 3 times 2 questions.
    QCOMPARE(list.dumped("stats"), QString(R"({"total":3,"active":2,"questions":6})"));
  }

  void unknownFilterIsRefused() {
    const StandInReply reply = server_->get("/surveys?active=evet", demo_);
    verifyRefused(reply, 422);
  }

  // A deletion takes the questions and options with it; another business's survey is unknown.
  void deleteRemovesTheTree() {
    const QString mine = jsonText(server_->post("/surveys", editorBody(), demo_).member("id"));
    const QString theirs = jsonText(server_->post("/surveys", editorBody("Kuzey"), clinic_).member("id"));
    // All three methods send a valid body, so the PUT cannot fail on its content and the 404 must
    // come from the survey belonging to another business.
    for (const QByteArray method : {"GET", "PUT", "DELETE"}) {
      const StandInReply foreign = send(method, "/surveys/" + theirs, editorBody("Ele geçirme"));
      QCOMPARE(foreign.status, 404);
      QCOMPARE(foreign.text("message"), QString("Anket bulunamadı"));
    }
    Database& db = server_->server().db();
    // Two surveys of 2 questions and 4 options each make 4 and 8. Counting after the foreign
    // attempts shows that they removed nothing, and it gives the starting point for the deletion
    // below.
    QCOMPARE(rowCount(db, "survey_questions"), 4);
    QCOMPARE(rowCount(db, "survey_options"), 8);

    QCOMPARE(send("DELETE", "/surveys/" + mine).status, 200);
    // Exactly half of the rows go, so the tree of the deleted survey is gone and the other one is
    // complete.
    QCOMPARE(rowCount(db, "survey_questions"), 2);
    QCOMPARE(rowCount(db, "survey_options"), 4);
    // The survey is really removed and not made passive, so a second DELETE finds nothing and
    // answers 404.
    QCOMPARE(send("DELETE", "/surveys/" + mine).status, 404);
    QCOMPARE(server_->get("/surveys/" + mine, demo_).status, 404);
    // The foreign PUT carried another title, so the old one shows that it did not get through. The
    // value is compared as JSON text, hence the quotes within the expected string.
    QCOMPARE(jsonText(server_->get("/surveys/" + theirs, clinic_).member("survey")["title"]), QString(R"("Kuzey")"));
  }
};

TENVALO_TEST_GUILESS_MAIN(SurveysTest)
#include "surveys.moc"
