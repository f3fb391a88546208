/*
 * Checks the surveys list: the query behind each filter, the order and counters taken from a
 * reply, the row texts and the paths. surveysPage() builds the page's description around a screen
 * state, and its readRecords() both returns the sorted records and stores the reply's counters in
 * that state, which therefore has to outlive the page while it is used. ListPageState keeps the
 * filter, the loading result and the records on its own side. A load passes through both:
 * readRecords() reads the reply, then finish() or fail() closes the load that beginLoad() started.
 */
#include "core/customers/surveys.h"
#include "support/json_text.h"
#include "support/runner/test_main.h"

class SurveysTest : public QObject {
  Q_OBJECT
 private slots:
  void queryPerFilter_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("query");  // name=value pairs joined with "&"
    QTest::newRow("Hepsi: no parameter at all") << "Hepsi" << "";
    QTest::newRow("Aktif") << "Aktif" << "active=1";
    QTest::newRow("Pasif") << "Pasif" << "active=0";
  }
  void queryPerFilter() {
    QFETCH(QString, label);
    QFETCH(QString, query);
    SurveysScreenState surveys;
    const ListPageSpec page = surveysPage(surveys);
    ListPageState state(page.filter);
    // Starting from the active filter makes the "Hepsi" row meaningful: choosing it has to remove
    // a parameter that was there.
    state.setFilter(QStringLiteral("1"));
    // The rows name the label the user sees and the loop finds the value behind it, for example
    // "Pasif" to 0, which is sent as active=0.
    for (const auto& entry : page.filter->entries)
      if (entry.label == label) state.setFilter(entry.value);
    const std::optional<Query> sent = state.query();
    // A query without parameters is still a query. Only its content may be empty, not the optional
    // itself.
    QVERIFY(sent);
    QStringList parts;
    for (const auto& [name, value] : *sent) parts << name + '=' + value;
    QCOMPARE(parts.join('&'), query);
  }

  void opensOnAllAndAChoiceWithoutValueIsAll() {
    SurveysScreenState surveys;
    ListPageState state(surveysPage(surveys).filter);
    QVERIFY(state.query().value().empty());
    state.setFilter(QStringLiteral("0"));
    // A choice without a value must clear the "0" set just before, not leave it in force.
    state.setFilter(std::nullopt);
    QVERIFY(state.query().value().empty());
  }

  void sortBothDirections_data() {
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QString>("order");
    // The keys are 0 for "yok", which has no order, 1 for "bir", whose order is the text "1", and
    // 3 for "üç".
    QTest::newRow("ascending: missing counts as 0") << true << "yok|bir|üç";
    QTest::newRow("descending") << false << "üç|bir|yok";
  }
  void sortBothDirections() {
    QFETCH(bool, ascending);
    QFETCH(QString, order);
    SurveysScreenState state;
    // The state opens in ascending order, so one toggle gives the descending case.
    if (!ascending) state.toggleDirection();
    QCOMPARE(state.ascending(), ascending);
    // Read as the list frame reads the page's replies.
    const std::optional<Json> surveys = surveysPage(state).readRecords(
        parsed(R"({"surveys":[{"title":"üç","sort_order":3},{"title":"yok"},"bozuk",{"title":"bir","sort_order":"1"}]})"));
    QVERIFY(surveys);
    // The plain text "bozuk" in the list is no survey; it is left out of the records without
    // making the reply unreadable.
    QCOMPARE(joinedTexts(*surveys, "title"), order);
  }

  void sortKeys_data() {
    QTest::addColumn<QString>("survey");
    QTest::addColumn<qint64>("key");
    QTest::newRow("number") << R"({"sort_order":5})" << qint64(5);
    // Digits sent as text count as a number, with the blanks around them ignored.
    QTest::newRow("text of digits") << R"({"sort_order":" 7 "})" << qint64(7);
    // A fraction is not cut down to 2; like letters and null it counts as 0.
    QTest::newRow("fraction") << R"({"sort_order":2.5})" << qint64(0);
    QTest::newRow("letters") << R"({"sort_order":"ilk"})" << qint64(0);
    QTest::newRow("null") << R"({"sort_order":null})" << qint64(0);
    // Negative orders are kept, so in ascending order such a survey comes before those without an
    // order.
    QTest::newRow("negative") << R"({"sort_order":-2})" << qint64(-2);
  }
  void sortKeys() {
    QFETCH(QString, survey);
    QFETCH(qint64, key);
    // The temporary byte array lives until the end of the whole statement, so the pointer is valid
    // while the text is parsed.
    QCOMPARE(SurveyRecord::sortKey(parsed(survey.toUtf8().constData())), key);
  }

  void statsFallbacks_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("tiles");  // total|active|questions
    QTest::addColumn<QString>("summary");
    QTest::newRow("no stats") << R"({"surveys":[]})"
                              << "0|0|0"
                              << "Toplam 0 aktif kayıtlı anketinizi buradan yönetebilirsiniz";
    // Each counter falls back on its own: a null or missing member shows 0 while its neighbour
    // keeps its value.
    QTest::newRow("null stats and members") << R"({"stats":{"total":null,"active":2}})"
                                            << "0|2|0"
                                            << "Toplam 2 aktif kayıtlı anketinizi buradan yönetebilirsiniz";
    QTest::newRow("active as text of a whole number") << R"({"stats":{"total":4,"active":"3","questions":12}})"
                                                      << "4|3|12"
                                                      << "Toplam 3 aktif kayıtlı anketinizi buradan yönetebilirsiniz";
    // The tile and the sentence read the same counter differently. The tile shows 2.5 as it came,
    // while the sentence needs a whole number and says 0.
    QTest::newRow("active with a fraction") << R"({"stats":{"active":2.5}})"
                                            << "0|2.5|0"
                                            << "Toplam 0 aktif kayıtlı anketinizi buradan yönetebilirsiniz";
    // An array in place of the object is treated like missing counters and does not fail the
    // reply.
    QTest::newRow("stats that are no object") << R"({"stats":[1,2,3]})"
                                              << "0|0|0"
                                              << "Toplam 0 aktif kayıtlı anketinizi buradan yönetebilirsiniz";
  }
  void statsFallbacks() {
    QFETCH(QString, reply);
    QFETCH(QString, tiles);
    QFETCH(QString, summary);
    SurveysScreenState state;
    // The reply is read only for its side effect here: it stores the counters that stats() then
    // returns.
    QVERIFY(surveysPage(state).readRecords(parsed(reply.toUtf8().constData())));
    const Json& stats = state.stats();
    QCOMPARE(SurveyStats::tile(stats, "total") + '|' + SurveyStats::tile(stats, "active") + '|' +
                 SurveyStats::tile(stats, "questions"),
             tiles);
    QCOMPARE(SurveyStats::summary(stats), summary);
  }

  void rowSubtitleAndPaths_data() {
    QTest::addColumn<QString>("survey");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("del");
    // The order, the question count and the active flag make up the subtitle, and the id gives
    // both paths.
    QTest::newRow("full") << R"({"id":4,"sort_order":2,"question_count":5,"is_active":1})"
                          << "Sıra: 2 · 5 soru · Aktif"
                          << "/surveys/4"
                          << "/surveys/4";
    // A missing order leaves its place empty, hence the two spaces, while a missing count is shown
    // as 0. The flag given as the text "1" does not count as active.
    QTest::newRow("missing order and count") << R"({"id":"9","is_active":"1"})"
                                             << "Sıra:  · 0 soru · Pasif"
                                             << "/surveys/9"
                                             << "/surveys/9";
    // The two paths treat the id differently: the detail path takes its text as it is, the delete
    // path needs a whole number and uses 0 without one. A flag of true counts as active, as the
    // number 1 does.
    QTest::newRow("id that is no whole number") << R"({"id":"a","question_count":null,"is_active":true})"
                                                << "Sıra:  · 0 soru · Aktif"
                                                << "/surveys/a"
                                                << "/surveys/0";
  }
  void rowSubtitleAndPaths() {
    QFETCH(QString, survey);
    QFETCH(QString, subtitle);
    QFETCH(QString, detail);
    QFETCH(QString, del);
    const Json record = parsed(survey.toUtf8().constData());
    QCOMPARE(SurveyRecord::subtitle(record), subtitle);
    QCOMPARE(SurveyRecord::detailPath(record), detail);
    QCOMPARE(SurveyRecord::deletePath(record), del);
  }

  // A reply whose list cannot be read fails the load and leaves the counters; the empty strip
  // closes until the next load, and no load brings the closed notice back.
  void unreadableReplyKeepsTheCounters() {
    SurveysScreenState surveys;
    const ListPageSpec page = surveysPage(surveys);
    ListPageState state(page.filter);
    // This first good load sets the total to 1 and leaves one record, the values the failed load
    // below must not touch.
    QVERIFY(state.finish(state.beginLoad(), *page.readRecords(parsed(R"({"surveys":[{"title":"A"}],"stats":{"total":1}})"))));
    surveys.closeNotice();
    // An object where the list should be makes the whole reply unreadable. Its total of 9 must not
    // be stored either, or the counters would no longer belong to the records still shown.
    QVERIFY(!page.readRecords(parsed(R"({"surveys":{"title":"B"},"stats":{"total":9}})")));
    QVERIFY(state.fail(state.beginLoad(), "Sunucu yanıtı okunamadı"));
    QCOMPARE(state.result(), ResultState::error);
    QCOMPARE(SurveyStats::tile(surveys.stats(), "total"), QStringLiteral("1"));
    // The failed load changes the result to an error but keeps the record from the load before it.
    QCOMPARE(state.records().size(), size_t(1));

    // A null list is read as an empty one, unlike the object above, so this load succeeds with no
    // records.
    QVERIFY(state.finish(state.beginLoad(), *page.readRecords(parsed(R"({"surveys":null})"))));
    QCOMPARE(state.result(), ResultState::empty);
    // Closing the empty strip leaves nothing to show, which is a result of its own beside empty
    // and error.
    state.closeBanner();
    QCOMPARE(state.result(), ResultState::nothing);
    QVERIFY(state.finish(state.beginLoad(), *page.readRecords(parsed(R"({"surveys":[]})"))));
    QCOMPARE(state.result(), ResultState::empty);  // shown again after a load
    QVERIFY(surveys.noticeClosed());                // loads never bring the notice back
  }

  void detailReplyGivesTheSurvey() {
    QCOMPARE(dumped(*surveyOfDetail(parsed(R"({"success":true,"survey":{"id":3,"title":"T"}})"))),
             QStringLiteral(R"({"id":3,"title":"T"})"));
    // A missing survey and one that is not an object both give nothing, even when the reply
    // reports success.
    QVERIFY(!surveyOfDetail(parsed(R"({"success":true})")));
    QVERIFY(!surveyOfDetail(parsed(R"({"survey":[1]})")));
  }

  // The frame asks the survey's question and deletes by the parsed id, 0 when there is none.
  void deletionTexts() {
    SurveysScreenState surveys;
    const ListPageSpec page = surveysPage(surveys);
    QCOMPARE(page.confirmTitle, QStringLiteral("Anketi sil"));
    QCOMPARE(page.confirmQuestion, QStringLiteral("Bu anket ve soruları silinsin mi?"));
    QCOMPARE(page.confirmCancel, QStringLiteral("Vazgeç"));
    // The id may come as text. "12" is read as a number for the path, and "a" gives 0 instead of
    // no path.
    QCOMPARE(page.deletePath(parsed(R"({"id":"12"})")), std::optional<QString>("/surveys/12"));
    QCOMPARE(page.deletePath(parsed(R"({"id":"a"})")), std::optional<QString>("/surveys/0"));
  }
};

TENVALO_TEST_APPLESS_MAIN(SurveysTest)
#include "surveys.moc"
