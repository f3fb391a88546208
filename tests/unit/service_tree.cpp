// The service catalogue page's tree, filter, open blocks, staff column and the bodies it sends.
#include "core/catalogue/service_tree.h"

#include "support/runner/test_main.h"

namespace {

QString treeDump(const Json& v) { return QString::fromStdString(v.dump()); }

// Pairs become two-element arrays, so a comparison covers their order and also an empty value:
// {"active",""} is written as ["active",""] and not lost.
Json treeQueryJson(const Query& q) {
  Json out = Json::array();
  for (const auto& [k, v] : q) out.push_back({json::str(k), json::str(v)});
  return out;
}

// A reply with a main category holding a sub category and a service of its own, a main category
// without anything, and one service without a category.
const Json kTreeReply = Json::parse(R"({
  "success": true,
  "categories": [
    {"id": 1, "name": "Cilt Bakım", "parent_id": null,
     "children": [{"id": 11, "name": "Yüz", "parent_id": 1, "children": [{"id": 99, "name": "derin"}],
                   "services": [{"id": 5, "name": "Yüz temizliği", "duration_minutes": 45, "price": 350.5,
                                 "staff_ids": [7], "category_id": 11, "vat_included": 1, "online_bookable": 0,
                                 "remind_message_customer": "Merhaba {customer_name}"}]}, "junk"],
     "services": [{"id": 6, "name": "Cilt analizi", "category_id": 1}]},
    {"id": "2", "name": "Lazer"},
    17
  ],
  "uncategorized": [{"id": 8, "name": "Danışma", "category_id": null}, null]
})");

// The four members carry is_active as the number 1, as true, as the text "1" and as 0. Only ids 7
// and 8 count as active, which the staff column cases rely on too.
const Json kTreeStaffReply = Json::parse(R"({"staff": [
  {"id": 7, "full_name": "Ayşe", "is_active": 1},
  {"id": 8, "full_name": "Burak", "is_active": true},
  {"id": 9, "full_name": "Cem", "is_active": "1"},
  {"id": 10, "full_name": "Deniz", "is_active": 0}
]})");

}  // namespace

// A slot that needs state builds its own ServicesScreenState, so slots can run in any order; the
// two replies above are constants they share. A load takes a number from beginLoad and hands it
// back to finish or fail.
class ServiceTreeTest : public QObject {
  Q_OBJECT
 private slots:
  void treeFromReply() {
    ServicesScreenState state;
    // The number is taken while the arguments are evaluated, so no other load can come between;
    // finish returns true because the number is the newest.
    QVERIFY(state.finish(state.beginLoad(), kTreeReply, kTreeStaffReply));
    // The reply lists three entries, but the bare 17 is no object and is dropped. The main with
    // the text id "2" stays.
    QCOMPARE(state.mains().size(), size_t(2));
    const Json& main = state.mains()[0];
    const Json children = ServiceTreeRecord::childrenOf(main);
    QCOMPARE(children.size(), size_t(1));  // the text entry is skipped
    QCOMPARE(json::text(children[0], "name"), QStringLiteral("Yüz"));
    QVERIFY(ServiceTreeRecord::childrenOf(children[0]).empty());  // two levels only
    QCOMPARE(json::text(ServiceTreeRecord::servicesOf(main)[0], "name"), QStringLiteral("Cilt analizi"));
    // This main has neither a children nor a services key. Both helpers give an empty list for a
    // missing key, so callers can loop over the result without testing first.
    QVERIFY(ServiceTreeRecord::childrenOf(state.mains()[1]).empty());
    QVERIFY(ServiceTreeRecord::servicesOf(state.mains()[1]).empty());
    QCOMPARE(state.uncategorized().size(), size_t(1));
    QCOMPARE(json::text(state.uncategorized()[0], "name"), QStringLiteral("Danışma"));
    // The text "1" does not make a member active.
    QCOMPARE(state.activeStaff().size(), size_t(2));
    // The active members keep the order of the reply: Ayşe at 0, then Burak at 1.
    QCOMPARE(json::text(state.activeStaff()[1], "full_name"), QStringLiteral("Burak"));
  }

  // The editor gets the service whole, so an edit keeps what the tree row does not show.
  void serviceHandedOnWhole() {
    ServicesScreenState state;
    state.finish(state.beginLoad(), kTreeReply, kTreeStaffReply);
    // Held by value, so the service stays valid whatever happens to the lists the helpers return
    // once this statement ends.
    const Json service = ServiceTreeRecord::servicesOf(ServiceTreeRecord::childrenOf(state.mains()[0])[0])[0];
    // Comparing the dumps covers each key, such as vat_included and remind_message_customer, which
    // a save would lose if the tree kept only the fields it shows.
    QCOMPARE(treeDump(service), treeDump(kTreeReply["categories"][0]["children"][0]["services"][0]));
    QCOMPARE(ServiceTreeRecord::editorCategoryId(11, service), std::optional<qint64>(11));
    // Without a category from the block, the service's own category_id of 11 is used. The next
    // check has null there as well, so no category comes out rather than 0.
    QCOMPARE(ServiceTreeRecord::editorCategoryId(std::nullopt, service), std::optional<qint64>(11));
    QCOMPARE(ServiceTreeRecord::editorCategoryId(std::nullopt, state.uncategorized()[0]), std::nullopt);
    QCOMPARE(ServiceTreeRecord::durationText(service), QStringLiteral("45 dk"));
    QCOMPARE(ServiceTreeRecord::priceText(service), QStringLiteral("350.5 ₺"));
  }

  void unreadableReplyFailsTheLoad() {
    ServicesScreenState state;
    // finish still returns true for a reply whose categories are a text: the result only says that
    // the load was the newest. That the reply could not be read shows in error(), and the loading
    // flag goes down all the same.
    QVERIFY(state.finish(state.beginLoad(), Json{{"categories", "x"}}, kTreeStaffReply));
    QCOMPARE(state.error(), std::optional<QString>(QStringLiteral("Sunucu yanıtı okunamadı")));
    QVERIFY(!state.loading());
  }

  // Three cases differ only in the active value. The empty text is a real choice that sends
  // active="", while a null one falls back to active="1".
  void filterQueries_data() {
    QTest::addColumn<QString>("choice");  // null: a choice without a value
    QTest::addColumn<QString>("query");
    QTest::newRow("Aktif") << "1" << R"([["with_services","1"],["active","1"]])";
    QTest::newRow("Pasif") << "0" << R"([["with_services","1"],["active","0"]])";
    QTest::newRow("Tümü") << "" << R"([["with_services","1"],["active",""]])";
    QTest::newRow("no value") << QString() << R"([["with_services","1"],["active","1"]])";
  }
  void filterQueries() {
    QFETCH(QString, choice);
    QFETCH(QString, query);
    ServicesScreenState state;
    // Starting from "0" makes the rows prove that setFilter replaces the earlier choice. Without
    // it, the row without a value could pass on the initial state alone.
    state.setFilter(QStringLiteral("0"));
    // isNull and not isEmpty: the "Tümü" row is empty but not null, and must reach setFilter as a
    // value.
    state.setFilter(choice.isNull() ? std::nullopt : std::optional<QString>(choice));
    QCOMPARE(treeDump(treeQueryJson(state.treeQuery())), query);
  }

  void staleReplyDropped() {
    ServicesScreenState state;
    const int first = state.beginLoad();
    const int second = state.beginLoad();
    // The newer load answers first and with no categories, so mains() staying empty below proves
    // that the older reply, which has two, was not taken.
    QVERIFY(state.finish(second, Json{{"categories", Json::array()}}, kTreeStaffReply));
    QVERIFY(!state.finish(first, kTreeReply, kTreeStaffReply));
    // A late failure is dropped like a late answer; otherwise its text would stand over a tree
    // that loaded well.
    QVERIFY(!state.fail(first, QStringLiteral("eski")));
    QVERIFY(state.mains().empty());
    QVERIFY(!state.error());
    // A newer load still running keeps the flag up when an older one ends.
    const int third = state.beginLoad();
    // The number is not needed: this load is only left running, so that the end of the third one
    // is no longer the end of the newest.
    state.beginLoad();
    QVERIFY(!state.finish(third, kTreeReply, kTreeStaffReply));
    QVERIFY(state.loading());
  }

  void blocksOpenedOnlyWhileNoneIsOpen() {
    ServicesScreenState state;
    state.finish(state.beginLoad(), kTreeReply, kTreeStaffReply);
    // No block was open before this load, so it opens the main categories 1 and 2. The sub
    // category 11 is left closed.
    QVERIFY(state.isExpanded(1));
    QVERIFY(state.isExpanded(2));  // "2" reads as an id
    QVERIFY(!state.isExpanded(11));
    state.toggle(1);
    state.toggle(2);
    state.toggle(11);  // a sub category left open: reloads open nothing
    // Both mains are closed by now but 11 is open, and one open block of any level is enough for a
    // reload to leave the set alone.
    state.finish(state.beginLoad(), kTreeReply, kTreeStaffReply);
    QVERIFY(!state.isExpanded(1));
    // Closing 11 leaves nothing open, so the next load opens both mains again, as the first one
    // did.
    state.toggle(11);
    state.finish(state.beginLoad(), kTreeReply, kTreeStaffReply);
    QVERIFY(state.isExpanded(1));
    QVERIFY(state.isExpanded(2));
  }

  // A second Enter while the POST runs sends nothing; the next add goes once it answered.
  void addRunsOnce() {
    ServicesScreenState state;
    // A blank name is refused before the add counts as running; if it did count, the add on the
    // next line would be refused too.
    QVERIFY(!state.beginAddMain(QStringLiteral("   ")));
    const auto body = state.beginAddMain(QStringLiteral("  Saç  "));
    QVERIFY(body);
    QCOMPARE(treeDump(*body), QStringLiteral(R"({"name":"Saç"})"));
    QVERIFY(!state.beginAddMain(QStringLiteral("Saç")));
    // Main and sub categories share one running add, so a sub category is also refused while the
    // main one is being sent.
    QVERIFY(!state.beginAddSub(1, QStringLiteral("Boya")));
    state.openMainInput();
    // mainAdded ends the running add and hands back the new id, which the sub category below then
    // sends as its parent_id.
    QCOMPARE(state.mainAdded(Json{{"category_id", 31}}), std::optional<qint64>(31));
    QVERIFY(!state.adding());
    const auto sub = state.beginAddSub(31, QStringLiteral(" Boya "));
    QVERIFY(sub);
    QCOMPARE(treeDump(*sub), QStringLiteral(R"({"name":"Boya","parent_id":31})"));
    // A failed add must free the state as well, or no category could be added afterwards.
    state.addFailed();
    QVERIFY(state.beginAddMain(QStringLiteral("Tırnak")));
  }

  void mainInputShownWithoutMains() {
    ServicesScreenState state;
    // Nothing is loaded yet, so there are no mains and the input shows without being opened. With
    // two mains loaded it shows only after openMainInput.
    QVERIFY(state.mainInputShown());
    state.finish(state.beginLoad(), kTreeReply, kTreeStaffReply);
    QVERIFY(!state.mainInputShown());
    state.openMainInput();
    QVERIFY(state.mainInputShown());
    QVERIFY(state.beginAddMain(QStringLiteral("Yeni")));
    // The id cannot be read from "x", yet the add has succeeded, so the input closes all the same.
    state.mainAdded(Json{{"category_id", "x"}});
    QVERIFY(!state.mainInputShown());
  }

  void renameBodies_data() {
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("body");  // empty: nothing sent
    const QString main = treeDump(kTreeReply["categories"][0]);
    // The stored parent is 40 but the category is shown under 1. asChildOf puts the shown parent
    // in its place, and the rename row below expects 1 in the body.
    const QString sub = treeDump(ServiceTreeRecord::asChildOf(Json{{"id", 11}, {"name", "Yüz"}, {"parent_id", 40}}, 1));
    QTest::newRow("main keeps its null parent") << main << " Cilt " << R"({"name":"Cilt","parent_id":null})";
    QTest::newRow("main without parent key") << R"({"id":3,"name":"A"})" << "B" << R"({"name":"B","parent_id":null})";
    QTest::newRow("sub sends the main it is shown under") << sub << "Vücut" << R"({"name":"Vücut","parent_id":1})";
    QTest::newRow("same name after trimming") << sub << "  Yüz " << "";
    QTest::newRow("blank") << main << "   " << "";
  }
  void renameBodies() {
    QFETCH(QString, category);
    QFETCH(QString, typed);
    QFETCH(QString, body);
    // renameBody is static and needs only the category and the typed text. It gives no body when
    // the trimmed name is blank or equals the stored one: "  Yüz " becomes "Yüz", so nothing is
    // sent.
    const auto sent = ServicesScreenState::renameBody(Json::parse(category.toStdString()), typed);
    // A missing body becomes a null QString, which compares equal to the empty text in the data
    // rows.
    QCOMPARE(sent ? treeDump(*sent) : QString(), body);
  }

  void staffColumn_data() {
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("shown");
    // The names follow the staff list: 7 comes before 8 there, so [8,"7"] reads "Ayşe, Burak". The
    // text "7" matches the numeric id 7.
    QTest::newRow("staff list order, not the ids'") << R"({"staff_ids":[8,"7"]})" << "Ayşe, Burak";
    // 9 is active only as a text, 10 is passive and 44 is not in the list, so 8 alone is named.
    QTest::newRow("passive and unknown left out") << R"({"staff_ids":[9,10,44,8]})" << "Burak";
    QTest::newRow("none matches") << R"({"staff_ids":[9,44]})" << "—";
    QTest::newRow("no ids") << R"({"staff_ids":[]})" << "—";
    QTest::newRow("missing") << "{}" << "—";
  }
  void staffColumn() {
    QFETCH(QString, service);
    QFETCH(QString, shown);
    ServicesScreenState state;
    state.finish(state.beginLoad(), kTreeReply, kTreeStaffReply);
    QCOMPARE(state.staffNames(Json::parse(service.toStdString())), shown);
  }

  void textsAndPaths() {
    QCOMPARE(ServiceTreeRecord::deactivateQuestion(Json{{"name", "Lazer"}}), QStringLiteral("\"Lazer\" pasife alınsın mı?"));
    // The first number is what was created, the second what was skipped because it already
    // existed.
    QCOMPARE(ServiceTreeRecord::templatesAddedText(Json{{"created", 3}, {"skipped", 1}}),
             QStringLiteral("3 hizmet eklendi; 1 mevcut hizmet korundu."));
    QCOMPARE(ServiceTreePaths::category(11), QStringLiteral("/services/categories/11"));
    QCOMPARE(ServiceTreePaths::service(5), QStringLiteral("/services/5"));
  }
};

// The moc include after this line is needed because the Q_OBJECT class is declared in a .cpp;
// without it the meta-object code would be missing at link time.
TENVALO_TEST_GUILESS_MAIN(ServiceTreeTest)
#include "service_tree.moc"
