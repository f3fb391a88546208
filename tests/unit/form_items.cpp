// A customer's question form: items written and read, the schema as stored, and what the two
// add dialogs append.
#include "core/customers/form_items.h"

#include "support/json_text.h"
#include "support/runner/test_main.h"

// The tests take form items through each conversion: a FormItem to JSON and back, a stored schema
// to a list and back, and dialog input to a new item. Results are compared after being written out
// again, so one text checks the fields, which keys are left out and their order. Reading is
// forgiving about a single item's values but not about the schema's entries, where one that is no
// object fails the load. The dialog functions return an empty optional when nothing is to be
// added, and otherwise an item ready to append.
class FormItemsTest : public QObject {
  Q_OBJECT
 private slots:
  void itemsWritten_data() {
    QTest::addColumn<bool>("heading");
    QTest::addColumn<QString>("answerType");  // "-" for none
    QTest::addColumn<QString>("under");       // "-" for none
    QTest::addColumn<bool>("required");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("heading") << true << "-" << "-" << false
                             << R"({"is_heading":true,"title":"T","required":false})" << "Başlık";
    QTest::newRow("question under a heading")
        << false << "Evet/Hayır" << "Saç" << true
        << R"({"is_heading":false,"title":"T","answer_type":"Evet/Hayır","heading":"Saç","required":true})"
        << "Evet/Hayır · Zorunlu";
    QTest::newRow("question, not required") << false << "Evet/Hayır" << "-" << false
                                            << R"({"is_heading":false,"title":"T","answer_type":"Evet/Hayır","required":false})"
                                            << "Evet/Hayır";
    // The separator belongs to the required mark and not to the type, so it stays when there is no
    // type before it.
    QTest::newRow("question without type") << false << "-" << "-" << true
                                           << R"({"is_heading":false,"title":"T","required":true})" << " · Zorunlu";
  }
  void itemsWritten() {
    QFETCH(bool, heading);
    QFETCH(QString, answerType);
    QFETCH(QString, under);
    QFETCH(bool, required);
    QFETCH(QString, written);
    QFETCH(QString, subtitle);
    FormItem item;
    item.isHeading = heading;
    item.title = "T";
    // An unset optional drops its key from the JSON, whereas an empty text is written as "". The
    // "-" in a row keeps those two cases apart.
    if (answerType != "-") item.answerType = answerType;
    if (under != "-") item.heading = under;
    item.required = required;
    QCOMPARE(dumped(item.toJson()), written);
    QCOMPARE(item.subtitle(), subtitle);
    // Reading must undo writing: a key left out by toJson has to come back as an unset optional,
    // or the items would differ.
    QCOMPARE(FormItem::fromJson(item.toJson()), item);
  }

  // Only the boolean true sets a flag; null texts are absent; the title is never absent.
  void strictReading_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("written");
    QTest::newRow("number flags") << QByteArray(R"({"is_heading":1,"title":"Q","required":1})")
                                  << R"({"is_heading":false,"title":"Q","required":false})";
    QTest::newRow("text flags") << QByteArray(R"({"is_heading":"true","required":"1","title":"Q"})")
                                << R"({"is_heading":false,"title":"Q","required":false})";
    QTest::newRow("nulls") << QByteArray(R"({"title":null,"answer_type":null,"heading":null})")
                           << R"({"is_heading":false,"title":"","required":false})";
    // A number becomes its text, 7 to "7", and an empty heading stays present as "", unlike the
    // null heading in the row before.
    QTest::newRow("number texts") << QByteArray(R"({"title":7,"answer_type":"Sayı","heading":"","required":true})")
                                  << R"({"is_heading":false,"title":"7","answer_type":"Sayı","heading":"","required":true})";
  }
  void strictReading() {
    QFETCH(QByteArray, stored);
    QFETCH(QString, written);
    // The parse result is dereferenced directly, so each row must hold valid JSON.
    QCOMPARE(dumped(FormItem::fromJson(*json::parse(stored)).toJson()), written);
  }

  void schemaRead_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("written");  // "fails" when the load fails
    QTest::newRow("list") << QByteArray(R"([{"is_heading":true,"title":"A"},{"title":"B"}])")
                          << R"([{"is_heading":true,"title":"A","required":false},{"is_heading":false,"title":"B","required":false}])";
    // Dumped twice: the inner dump gives the list as text, the outer one quotes that text as a
    // JSON string. The reader therefore has to parse the string's content once more to reach the
    // list.
    QTest::newRow("text of a list") << json::dump(json::dump(Json::array({{{"title", "B"}}})).toStdString())
                                    << R"([{"is_heading":false,"title":"B","required":false}])";
    // This row and the next three hold something readable that is not a list. They count as a form
    // without questions and give an empty list, not a failure.
    QTest::newRow("empty text") << QByteArray(R"("")") << "[]";
    QTest::newRow("text of an object") << QByteArray(R"("{}")") << "[]";
    QTest::newRow("null") << QByteArray("null") << "[]";
    QTest::newRow("number") << QByteArray("3") << "[]";
    // Valid JSON on the outside, a string, so the test's own parse succeeds. The failure comes
    // from parsing the string's content.
    QTest::newRow("text no JSON") << QByteArray("\"nope\"") << "fails";
    // One wrong entry fails the whole schema. The good entry "A" is not returned alone, so a
    // caller cannot mistake a shortened list for the full form.
    QTest::newRow("entry no object") << QByteArray(R"([{"title":"A"},"B"])") << "fails";
    QTest::newRow("text with entry no object") << QByteArray("\"[1]\"") << "fails";
  }
  void schemaRead() {
    QFETCH(QByteArray, stored);
    QFETCH(QString, written);
    const std::optional<QList<FormItem>> schema = readFormSchema(*json::parse(stored));
    // A failed load is turned into the word "fails", which keeps it distinct from the "[]" of an
    // empty form.
    QCOMPARE(schema ? dumped(writeFormSchema(*schema)) : QStringLiteral("fails"), written);
  }

  // Added only after "Kaydet" with a text that is not blank, trimmed; the choices are the
  // headings' titles in order.
  void headingsAdded() {
    QVERIFY(!headingFromDialog(true, "   "));
    QVERIFY(!headingFromDialog(false, "Saç"));
    QCOMPARE(dumped(headingFromDialog(true, "  Saç Bakımı ")->toJson()),
             QStringLiteral(R"({"is_heading":true,"title":"Saç Bakımı","required":false})"));
    // The question stands between two headings, so the check shows both that it is left out of the
    // choices and that the headings keep their order.
    QList<FormItem> schema = {*headingFromDialog(true, "Saç"), FormItem{false, "Soru", std::nullopt, std::nullopt, false}, *headingFromDialog(true, "Cilt")};
    QCOMPARE(headingChoices(schema), (QStringList{"Saç", "Cilt"}));
    QVERIFY(headingChoices({}).isEmpty());
  }

  void questionsAdded() {
    QuestionDraft draft;
    // A draft starts with a type already chosen, which is why the first question below is written
    // with "Metin" though the test sets only its text.
    QCOMPARE(draft.answerType, QStringLiteral("Metin"));
    draft.text = "  Alerjiniz var mı? ";
    QVERIFY(!questionFromDialog(false, draft));
    QCOMPARE(dumped(questionFromDialog(true, draft)->toJson()),
             QStringLiteral(R"({"is_heading":false,"title":"Alerjiniz var mı?","answer_type":"Metin","required":false})"));
    draft.answerType = "Evet/Hayır";
    draft.heading = "Saç";
    draft.required = true;
    // The question is tied to its heading by the title's text, the same text that headingChoices
    // offers, and not by a position in the list.
    QCOMPARE(dumped(questionFromDialog(true, draft)->toJson()),
             QStringLiteral(R"({"is_heading":false,"title":"Alerjiniz var mı?","answer_type":"Evet/Hayır","heading":"Saç","required":true})"));
    // The draft still has its type, heading and required flag from above; a blank text alone is
    // enough to refuse it.
    draft.text = " ";
    QVERIFY(!questionFromDialog(true, draft));
  }
};

TENVALO_TEST_GUILESS_MAIN(FormItemsTest)
#include "form_items.moc"
