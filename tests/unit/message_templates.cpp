/*
 * Checks the message template page: the query its filter sends, the form's request body, the tile
 * texts, the record paths, tag insertion into a text and the reading and deleting of listed
 * templates. Inputs are mostly JSON texts turned into records by parsed(), and results are
 * compared with the exact Turkish text, path or JSON expected. Table slots pass rows to the slot
 * of the same name, which reads them with QFETCH. The tests share no fields, so they can run in
 * any order.
 */
#include "core/messaging/message_templates.h"
#include "support/json_text.h"
#include "support/list_saves.h"
#include "support/runner/test_main.h"

// Qt Test runs the private slots by name and treats one ending in _data as the row source of its
// partner. Q_OBJECT in a .cpp file needs the .moc include at the end, or the class does not link.
class MessageTemplatesTest : public QObject {
  Q_OBJECT
 private slots:
  // The label picks a filter entry as the page lists it; the value is what must then stand under
  // "active" in the query.
  void queryPerFilter_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");
    QTest::newRow("Tümü: active with an empty value") << "Tümü" << "";
    QTest::newRow("Aktif") << "Aktif" << "1";
    QTest::newRow("Pasif") << "Pasif" << "0";
  }
  void queryPerFilter() {
    QFETCH(QString, label);
    QFETCH(QString, value);
    ListPageState state(messageTemplatesPage().filter);
    // The state starts on all, so the "Tümü" row would hold even if no entry matched. Moving away
    // first makes that row prove that the entry was applied.
    state.setFilter(QStringLiteral("passive"));
    for (const auto& entry : messageTemplatesPage().filter->entries)
      if (entry.label == label) state.setFilter(entry.value);
    // Choosing all still sends a query, {"active", ""}, and not std::nullopt. The optional is
    // spelled out because QCOMPARE needs the same type on both sides.
    QCOMPARE(state.query(), std::optional<Query>(Query{{"active", value}}));
  }

  void startsOnAllAndAnEmptyChoiceIsAll() {
    ListPageState state(messageTemplatesPage().filter);
    QCOMPARE(state.query(), std::optional<Query>(Query{{"active", ""}}));
    // Leaves the default first, so that the std::nullopt below has something to undo. The empty
    // QString after it must then keep the filter on all.
    state.setFilter(QStringLiteral("active"));
    state.setFilter(std::nullopt);
    QCOMPARE(state.query(), std::optional<Query>(Query{{"active", ""}}));
    state.setFilter(QString());
    QCOMPARE(state.query(), std::optional<Query>(Query{{"active", ""}}));
  }

  void formOpening_data() {
    QTest::addColumn<QString>("record");  // empty: a new template
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("typeLabel");
    QTest::addColumn<bool>("active");
    // A new template starts with the type bulk_sms and switched on, unlike the last row, where an
    // existing record without a flag opens switched off.
    QTest::newRow("new") << "" << "bulk_sms" << "Toplu Sms" << true;
    QTest::newRow("listed type, active 1") << R"({"id":1,"message_type":"debt","is_active":1})" << "debt"
                                           << "Borç Hatırlatma" << true;
    QTest::newRow("active true") << R"({"id":1,"message_type":"welcome","is_active":true})" << "welcome"
                                 << "Hoş Geldin" << true;
    // An unknown type falls back to bulk_sms. The flag counts as on for the number 1 or true, so
    // the text "1" opens the form as passive.
    QTest::newRow("unlisted type") << R"({"id":1,"message_type":"birthday","is_active":"1"})" << "bulk_sms"
                                   << "Toplu Sms" << false;
    QTest::newRow("no type, no flag") << R"({"id":1})" << "bulk_sms"
                                      << "Toplu Sms" << false;
  }
  void formOpening() {
    QFETCH(QString, record);
    QFETCH(QString, type);
    QFETCH(QString, typeLabel);
    QFETCH(bool, active);
    // An empty column becomes std::nullopt, which is how the form is told there is no record. The
    // UTF-8 bytes are a temporary that lives until the end of this statement, so their pointer
    // must not be stored.
    const std::optional<Json> opened = record.isEmpty() ? std::nullopt : std::optional(parsed(record.toUtf8().constData()));
    MessageTemplateForm form = MessageTemplateForm::from(opened);
    QCOMPARE(form.type, type);
    // typeIndex() is used directly as an index into the label table, so it has to be in range for
    // unlisted types too: "birthday" must land on the "Toplu Sms" entry.
    QCOMPARE(messageTypeLabels()[form.typeIndex()].label, typeLabel);
    QCOMPARE(form.active, active);
    // Both texts must be non-blank, because requestBody() yields no value otherwise and the
    // dereference below would be undefined.
    form.title = QStringLiteral("Başlık");
    form.body = QStringLiteral("Metin");
    // The fallback is also what gets sent: a record opened with "birthday" goes out as "bulk_sms".
    QCOMPARE(json::text((*form.requestBody())["message_type"]), type);
  }

  void bodies_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("sent");  // empty: refused
    // Outer spaces go from both texts, while the tags in braces stay as typed. The flag is sent as
    // the number 1, not as true.
    QTest::newRow("trimmed, active 1")
        << " Hatırlatma " << " Merhaba {Ad} {Soyad}, borcunuz {Bakiye}. " << true
        << R"({"message_type":"reminder","title":"Hatırlatma","body":"Merhaba {Ad} {Soyad}, borcunuz {Bakiye}.","is_active":1})";
    QTest::newRow("passive 0") << "T" << "B" << false
                               << R"({"message_type":"reminder","title":"T","body":"B","is_active":0})";
    // Blank is judged after trimming, so two spaces count as no title, and in the next row a line
    // break between spaces counts as no body.
    QTest::newRow("blank title") << "  " << "B" << true << "";
    QTest::newRow("blank body") << "T" << " \n " << true << "";
  }
  void bodies() {
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(bool, active);
    QFETCH(QString, sent);
    MessageTemplateForm form;
    form.chooseType(QStringLiteral("reminder"));
    form.title = title;
    form.body = body;
    form.active = active;
    const auto request = form.requestBody();
    // A refused form gives a null QString, which compares equal to the empty column. Comparing
    // dumped text also pins the order of the fields and whether the flag is a number.
    QCOMPARE(request ? dumped(*request) : QString(), sent);
    QCOMPARE(MessageTemplateTexts::required, QStringLiteral("Başlık ve şablon detayı gerekli"));
  }

  void tileTexts_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("confirm");
    // The server's label wins over the built-in one: "debt" shows "Borç" here, although the form's
    // label for it is "Borç Hatırlatma".
    QTest::newRow("server label") << R"({"title":"A","body":"Metin","message_type":"debt","message_type_label":"Borç"})"
                                  << "Borç\nMetin" << "\"A\" silinsin mi?";
    QTest::newRow("table label") << R"({"title":"A","body":"Metin","message_type":"appointment"})"
                                 << "Randevu\nMetin" << "\"A\" silinsin mi?";
    // Unlike the form, the tile does not replace an unknown code with bulk_sms. The missing body
    // leaves the line break at the end.
    QTest::newRow("unlisted code shows itself") << R"({"title":"A","message_type":"birthday"})"
                                                << "birthday\n" << "\"A\" silinsin mi?";
    // Missing fields read as empty text, so just the separator and the quotes remain.
    QTest::newRow("nothing") << R"({})" << "\n" << "\"\" silinsin mi?";
  }
  void tileTexts() {
    QFETCH(QString, record);
    QFETCH(QString, summary);
    QFETCH(QString, confirm);
    const Json t = parsed(record.toUtf8().constData());
    QCOMPARE(MessageTemplateRecord::summary(t), summary);
    QCOMPARE(MessageTemplateRecord::confirmQuestion(t), confirm);
  }

  void paths() {
    const QString& list = messageTemplatesPage().path;
    QCOMPARE(testenv::pageSavePath(list, std::nullopt), QStringLiteral("/sms-templates"));
    // A record adds its id to the list path, whether the id is a number as here or text as in the
    // next line.
    QCOMPARE(testenv::pageSavePath(list, parsed(R"({"id":14})")), QStringLiteral("/sms-templates/14"));
    QCOMPARE(MessageTemplateRecord::recordPath(parsed(R"({"id":"3"})")), QStringLiteral("/sms-templates/3"));
  }

  // start and end bound the selection, and are equal for a bare caret. The last column is the
  // caret after the insertion, right behind the tag.
  void tagAtTheCaret_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("caret");
    // "Merhaba " is 8 characters and "{Ad}" is 4, so the caret ends at 12.
    QTest::newRow("caret in the middle") << "Merhaba , hoş geldiniz" << 8 << 8 << "{Ad}"
                                         << "Merhaba {Ad}, hoş geldiniz" << 12;
    QTest::newRow("caret at the end") << "Sevgili " << 8 << 8 << "{İşletme Adı}"
                                      << "Sevgili {İşletme Adı}" << 21;
    // Characters 6 to 11 are "TUTAR". The 8 characters of "{Bakiye}" replace them, giving 6 + 8 =
    // 14.
    QTest::newRow("selection replaced") << "Borç: TUTAR TL" << 6 << 11 << "{Bakiye}"
                                        << "Borç: {Bakiye} TL" << 14;
    // Selecting from right to left gives start 11 and end 6; the result must equal that of the row
    // above.
    QTest::newRow("selection made backwards") << "Borç: TUTAR TL" << 11 << 6 << "{Bakiye}"
                                              << "Borç: {Bakiye} TL" << 14;
    // A position of -1 means append: the text has 7 characters and the tag 7, so the caret is at
    // 14.
    QTest::newRow("never had the caret") << "Adres: " << -1 << -1 << "{Konum}"
                                         << "Adres: {Konum}" << 14;
    QTest::newRow("empty text") << "" << 0 << 0 << "{Soyad}" << "{Soyad}" << 7;
  }
  void tagAtTheCaret() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, tag);
    QFETCH(QString, result);
    QFETCH(int, caret);
    // Ties the rows to the tags the page offers, so a renamed tag fails here instead of leaving a
    // row that tests arbitrary text.
    QVERIFY(templateTags().contains(tag));
    const TagInsertion inserted = insertTag(text, start, end, tag);
    QCOMPARE(inserted.text, result);
    QCOMPARE(inserted.caret, caret);
  }

  // The page reads its objects from "templates": missing is none, anything but a list is unreadable.
  void listReadsObjectsOfItsMember() {
    const std::string& key = messageTemplatesPage().listKey;
    // Entries that are not objects, here "x" and null, are dropped one by one without spoiling the
    // list.
    const std::optional<Json> listed = readRecordList(parsed(R"({"templates":[{"title":"A"},"x",null,{"title":"B"}]})"), key);
    QVERIFY(listed);
    QCOMPARE(joinedTexts(*listed, "title"), QStringLiteral("A|B"));
    // An empty array and std::nullopt are different answers: the first is a valid list with no
    // templates, the second a reply that could not be read.
    QCOMPARE(readRecordList(parsed(R"({"success":true})"), key), std::optional<Json>(Json::array()));
    QCOMPARE(readRecordList(parsed(R"({"templates":"hiçbiri"})"), key), std::nullopt);
  }

  void deletionNamesTheTemplateAndKeepsItsId() {
    const ListPageSpec& page = messageTemplatesPage();
    // The id "7a" is not a number, so it reaches the path intact only if it is handled as text.
    const Json record = parsed(R"({"id":"7a","title":"Kampanya"})");
    QCOMPARE(page.questionOf(record), QStringLiteral("\"Kampanya\" silinsin mi?"));
    QCOMPARE(page.deletePath(record), std::optional<QString>("/sms-templates/7a"));
  }
};

TENVALO_TEST_APPLESS_MAIN(MessageTemplatesTest)
#include "message_templates.moc"
