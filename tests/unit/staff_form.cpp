// The staff page's rows and the staff form: reading a stored member, the services checklist, the
// body of a save, the login box and the typed salary.
#include "core/staff/staff_form.h"
#include "core/staff/staff_list.h"

#include "support/runner/test_main.h"

namespace {

// Bodies are compared as text, so the order of the keys and the difference between 15000 and
// 15000.0 count as well.
QString staffDump(const Json& v) { return QString::fromStdString(v.dump()); }
Json staffParse(const QString& text) { return Json::parse(text.toStdString()); }
// The theme's information blue, which the page hands over.
const QString kStaffDefaultColor = QStringLiteral("#42a5f5");

}  // namespace

// The form state is built from a stored member, or from nullopt for a new one, plus the page's
// default colour. beginSave then checks the fields and gives the body to send, or gives nothing
// and leaves the reason in error().
class StaffFormTest : public QObject {
  Q_OBJECT
 private slots:
  void filterQueries() {
    QVERIFY(activeQuery(QString()).empty());  // "Tümü": no query at all
    QCOMPARE(activeQuery(QStringLiteral("0")), (Query{{"active", "0"}}));
    QCOMPARE(staffPage().path, QStringLiteral("/staff"));
    QCOMPARE(StaffRow::detailPath(Json{{"id", "12"}}), QStringLiteral("/staff/12"));
    // An id that cannot be read becomes 0, so the path stays well formed.
    QCOMPARE(StaffRow::deletePath(StaffRow::rowId(Json{{"id", "x"}})), QStringLiteral("/staff/0"));
  }

  void avatarColours_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<quint32>("argb");  // 0: none, the page's default blue
    // Six digits get a full alpha of FF in front; eight digits are taken as they are, alpha first,
    // so 8042A5F5 keeps 80.
    QTest::newRow("six digits with #") << R"({"color":"#42a5f5"})" << 0xFF42A5F5u;
    QTest::newRow("six digits") << R"({"color":"42a5f5"})" << 0xFF42A5F5u;
    QTest::newRow("eight digits") << R"({"color":"FF42A5F5"})" << 0xFF42A5F5u;
    QTest::newRow("eight digits, half alpha") << R"({"color":"#8042A5F5"})" << 0x8042A5F5u;
    // Three digits are not doubled as in CSS. FFF is the number 0x00000FFF, which has an alpha of
    // 0.
    QTest::newRow("three digits read as one number") << R"({"color":"FFF"})" << 0x00000FFFu;
    QTest::newRow("not hexadecimal") << R"({"color":"blue"})" << 0u;
    QTest::newRow("empty") << R"({"color":""})" << 0u;
    QTest::newRow("missing") << R"({})" << 0u;
  }
  void avatarColours() {
    QFETCH(QString, member);
    QFETCH(quint32, argb);
    // No colour is folded into 0, which is why the rows write 0 for the cases that have none.
    QCOMPARE(StaffRow::avatarColor(staffParse(member)).value_or(0), argb);
  }

  void rowTexts_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("subtitle");
    // The parts are role, phone, e-mail and state, in that order, with the label preferred to the
    // role code. The letter for "ilkay" is a plain I, not the Turkish dotted capital.
    QTest::newRow("everything") << R"({"full_name":"ilkay","role_label":"Yönetici","role_name":"manager","phone":"+90 532","email":"a@b.c","is_active":1})"
                                << "I" << "Yönetici · +90 532 · a@b.c · Aktif";
    // An empty e-mail is left out together with its separator, so no doubled dot appears.
    QTest::newRow("role code without label, no e-mail") << R"({"full_name":"Şule","role_name":"manager","phone":"555","email":"","is_active":true})"
                                                        << "Ş" << "manager · 555 · Aktif";
    // Without a name the letter is "?". A missing phone and e-mail leave only the role and the
    // state.
    QTest::newRow("text one is passive") << R"({"role_label":"Personel","is_active":"1"})" << "?" << "Personel · Pasif";
  }
  void rowTexts() {
    QFETCH(QString, member);
    QFETCH(QString, letter);
    QFETCH(QString, subtitle);
    QCOMPARE(StaffRow::avatarLetter(staffParse(member)), letter);
    QCOMPARE(StaffRow::subtitle(staffParse(member)), subtitle);
  }

  void readingTheRecord_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("gender");
    // The +90 prefix is cut off for the field and the seconds are dropped from the times. Days
    // given as texts read the same as numbers.
    QTest::newRow("texts of days, full times") << R"({"work_days":["1","3"],"work_start":"08:30:00","work_end":"17:45:00","phone":"+90 532 111","role_name":"owner","gender":"female"})"
                                               << "1,3" << "08:30" << "17:45" << "532 111" << "owner" << "female";
    QTest::newRow("numbers of days") << R"({"work_days":[1,3],"phone":"+905321112233"})"
                                     << "1,3" << "09:00" << "19:00" << "5321112233" << "staff" << "unspecified";
    // Without a plus sign, 90 is not taken for a prefix and the number stays whole. "8:30" is not
    // accepted as a time, so the start falls back to 09:00, and the role admin falls back to
    // staff.
    QTest::newRow("empty days keep the default") << R"({"work_days":[],"work_start":"8:30","phone":"905321112233","role_name":"admin"})"
                                                 << "1,2,3,4,5,6" << "09:00" << "19:00" << "905321112233" << "staff" << "unspecified";
    // An empty list keeps the default days, but a list with entries replaces them even when none
    // can be read. In "ab:15:00" only the hour falls back to 9, while the minutes stay, giving
    // 09:15. An unknown gender is kept as stored.
    QTest::newRow("no readable day empties them") << R"({"work_days":["x"],"work_start":"ab:15:00","gender":"robot"})"
                                                  << "" << "09:15" << "19:00" << "" << "staff" << "robot";
  }
  void readingTheRecord() {
    QFETCH(QString, member);
    QFETCH(QString, days);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, phone);
    QFETCH(QString, role);
    QFETCH(QString, gender);
    const StaffFormDialogState state(staffParse(member), kStaffDefaultColor);
    QStringList shownDays;
    for (int d : state.workDays) shownDays << QString::number(d);
    QCOMPARE(shownDays.join(','), days);
    QCOMPARE(state.start.toString(QStringLiteral("HH:mm")), start);
    QCOMPARE(state.end.toString(QStringLiteral("HH:mm")), end);
    QCOMPARE(state.phone, phone);
    QCOMPARE(state.role, role);
    QCOMPARE(state.gender, gender);
  }

  void newMemberBody() {
    StaffFormDialogState state(std::nullopt, kStaffDefaultColor);
    QVERIFY(!state.isEdit());
    state.name = QStringLiteral("  Gül Şahin ");
    state.phone = QStringLiteral(" 532 111 22 33 ");
    state.salary = QStringLiteral("12500,75");
    // A new member starts with days 1 to 6, so this takes 6 out and the next line adds 7: the body
    // lists 1, 2, 3, 4, 5 and 7.
    state.toggleDay(6);
    state.toggleDay(7);
    const auto body = state.beginSave();
    QVERIFY(body);
    // Texts are trimmed, fields left empty go out as null, the phone regains +90 and the times
    // regain their seconds. The days are sent as texts, while the service ids are numbers.
    QCOMPARE(staffDump(*body),
             QStringLiteral(R"({"full_name":"Gül Şahin","phone":"+90 532 111 22 33","email":null,"identity_no":null,)"
                            R"("birth_date":null,"gender":"unspecified","role":"staff","title":null,"job_description":null,)"
                            R"("color":"#42a5f5","salary":12500.75,"commission_service":0.0,"commission_product":0.0,)"
                            R"("commission_package":0.0,"work_days":["1","2","3","4","5","7"],"work_start":"09:00:00",)"
                            R"("work_end":"19:00:00","is_active":1,"can_take_appointments":1,"service_ids":[]})"));
    QCOMPARE(state.savePath(), QStringLiteral("/staff"));
    // The first save has not been answered, so a second click must not create the member twice.
    QVERIFY(!state.beginSave());  // ignored while the save runs
  }

  void editedMemberBody() {
    // The stored member mixes texts and numbers for the rates, has spaces around the e-mail, a
    // time behind the birth date, an empty colour and a service id that is no number.
    const Json stored = staffParse(QStringLiteral(R"({"id":"4","full_name":"Ali Veli","phone":"+49 30 1234","email":" a@b.c ",
      "identity_no":"12345678901","birth_date":"1990-05-17T00:00:00","gender":"robot","role_name":"manager","title":"Uzman",
      "job_description":"","color":"","salary":15000,"commission_service":"15","commission_product":10,
      "work_days":["2"],"work_start":"10:00:00","work_end":"18:30:00","service_ids":[5,"x",3],"is_active":0})"));
    StaffFormDialogState state(stored, kStaffDefaultColor);
    QVERIFY(state.isEdit());
    QCOMPARE(StaffFormDialogState::rateShown(state.serviceRate), QStringLiteral("0"));  // 15 shows "%0"
    QCOMPARE(StaffFormDialogState::rateShown(QStringLiteral("20.0")), QStringLiteral("20"));
    const auto body = state.beginSave();
    // The foreign phone number passes unchanged, without +90 being added. The birth date loses its
    // time, the empty colour becomes the default, the rate "15" becomes 15.0, and "x" drops out of
    // the service ids while 5 and 3 keep their order. The gender the form does not know goes back
    // as it came.
    QCOMPARE(staffDump(*body),
             QStringLiteral(R"({"full_name":"Ali Veli","phone":"+49 30 1234","email":"a@b.c","identity_no":"12345678901",)"
                            R"("birth_date":"1990-05-17","gender":"robot","role":"manager","title":"Uzman","job_description":null,)"
                            R"("color":"#42a5f5","salary":15000.0,"commission_service":15.0,"commission_product":10.0,)"
                            R"("commission_package":0.0,"work_days":["2"],"work_start":"10:00:00","work_end":"18:30:00",)"
                            R"("is_active":1,"can_take_appointments":1,"service_ids":[5,3]})"));
    // An edit is saved under the member's own path; the text id "4" is read as a number first.
    QCOMPARE(state.savePath(), QStringLiteral("/staff/4"));
  }

  void typedSalary_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");  // empty: refused
    // With a comma present, the dots are taken as thousands marks and the comma as the decimal
    // point: 15.000,50 becomes 15000.5.
    QTest::newRow("display form") << "15.000,50" << "15000.5";
    // Without a comma the dot is itself the decimal point, so 15.000 is fifteen.
    QTest::newRow("dots only keep the plain rule") << "15.000" << "15.0";
    QTest::newRow("empty is 0") << "" << "0.0";
    QTest::newRow("letters refused") << "onbin" << "";
    QTest::newRow("currency sign refused") << "₺15000" << "";
  }
  void typedSalary() {
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    StaffFormDialogState state(std::nullopt, kStaffDefaultColor);
    // Name and phone are filled because beginSave also refuses a form without them, which would
    // hide what the salary does.
    state.name = QStringLiteral("A");
    state.phone = QStringLiteral("1");
    state.salary = typed;
    const auto body = state.beginSave();
    if (sent.isEmpty()) {
      // A salary that cannot be read stops the save; it is not sent as 0, as an empty one is.
      QVERIFY(!body);
      QCOMPARE(state.error(), std::optional<QString>("Geçerli bir sayı girin."));
      return;
    }
    QCOMPARE(staffDump((*body)["salary"]), sent);
  }

  void requiredFields() {
    StaffFormDialogState state(std::nullopt, kStaffDefaultColor);
    state.phone = QStringLiteral("532");
    // The phone is filled, so the missing name is what stops this save. Next the phone is only
    // spaces, which counts as missing too.
    QVERIFY(!state.beginSave());
    QCOMPARE(state.error(), std::optional<QString>("Adı soyadı gerekli"));
    state.name = QStringLiteral("A");
    state.phone = QStringLiteral("  ");
    QVERIFY(!state.beginSave());
    QCOMPARE(state.error(), std::optional<QString>("Telefon numarası gerekli"));
    // A refused save does not count as running, or the corrected form could never be sent.
    QVERIFY(!state.saving());
  }

  void checklistGroups() {
    const Json tree = staffParse(QStringLiteral(R"({"categories":[
      {"name":"Saç","services":[{"id":1,"name":"Kesim","is_active":1},{"id":2,"name":"Boya"},{"id":3,"name":"Eski","is_active":0}],
       "children":[{"name":"Alt","services":[{"id":9,"name":"Gizli"}]}]},
      {"services":[{"id":4,"name":"Adsız kategori"}]},
      {"name":"Boş","services":[{"id":5,"is_active":false}]}],
      "uncategorized":[{"id":6,"name":"Danışma","is_active":0}]})"));
    const QList<ServiceGroup> groups = groupsFromTree(tree);
    // "Boş" has only a passive service, so nothing is left of it and the group is dropped. What
    // remains is "Saç", the category without a name and the uncategorized services.
    QCOMPARE(groups.size(), 3);
    QCOMPARE(groups[0].title, QStringLiteral("Saç"));
    QCOMPARE(staffDump(groups[0].services[1]["id"]), QStringLiteral("2"));
    // Service 3 is passive and left out, while 2 has no is_active and stays. Service 9 belongs to
    // a child category, which is not read into the group.
    QCOMPARE(groups[0].services.size(), size_t(2));
    QCOMPARE(groups[1].title, QStringLiteral("Kategori"));
    QCOMPARE(groups[2].title, QStringLiteral("Diğer"));  // no state test there

    // 77 stands for a chosen service that no group lists, to show which actions keep it and which
    // drop it.
    StaffFormDialogState state(Json{{"service_ids", {1, 77}}}, kStaffDefaultColor);
    state.setGroups(groups);
    QCOMPARE(state.groupCheck(groups[0]), GroupCheck::some);
    // A partly ticked group is filled, not emptied: 2 is appended behind the ids already chosen,
    // giving 1, 77, 2.
    state.toggleGroup(groups[0]);
    QCOMPARE(state.groupCheck(groups[0]), GroupCheck::all);
    QCOMPARE(state.chosenServiceIds, (QList<qint64>{1, 77, 2}));
    // Now that the group is full, the same call takes out 1 and 2 and leaves 77, which is not its
    // own.
    state.toggleGroup(groups[0]);
    QCOMPARE(state.groupCheck(groups[0]), GroupCheck::none);
    QCOMPARE(state.counterText(), QStringLiteral("1 hizmet seçildi"));  // 77: no group shows it
    // Here the selection is replaced by the ids of the groups in their order, so 77 is lost.
    // Called again with everything chosen, it empties the list.
    state.toggleAll();
    QCOMPARE(state.chosenServiceIds, (QList<qint64>{1, 2, 4, 6}));
    state.toggleAll();
    QVERIFY(state.chosenServiceIds.isEmpty());
  }

  void fallbackGroups() {
    // A reply without categories gives no groups and does not fail, so a caller can tell that
    // there is nothing to show from the tree.
    QVERIFY(groupsFromTree(Json::object()).isEmpty());
    const QList<ServiceGroup> groups = groupsFromServices(staffParse(QStringLiteral(R"({"services":[
      {"id":1,"category_name":"Saç"},{"id":2},{"id":3,"category_name":"Saç"},{"id":4,"category_name":""}]})")));
    // The flat list is grouped by category_name in the order the names first appear, so 3 joins 1
    // although 2 stands between them. A missing and an empty name both land in "Genel".
    QCOMPARE(groups.size(), 2);
    QCOMPARE(groups[0].title, QStringLiteral("Saç"));
    QCOMPARE(staffDump(groups[0].services), QStringLiteral(R"([{"id":1,"category_name":"Saç"},{"id":3,"category_name":"Saç"}])"));
    QCOMPARE(groups[1].title, QStringLiteral("Genel"));
    QCOMPARE(groups[1].services.size(), size_t(2));
  }

  void loginBox() {
    QCOMPARE(StaffFormDialogState::loginNotice(Json{{"username", "gul.sahin"}, {"temp_password", "Ab3dEf7hJk9m"}}),
             std::optional<QString>("Kullanıcı: gul.sahin\nGeçici şifre: Ab3dEf7hJk9m"));
    // The notice needs both the user name and the password; with one of them alone there is none.
    QCOMPARE(StaffFormDialogState::loginNotice(Json{{"username", "gul.sahin"}}), std::nullopt);
    QCOMPARE(StaffFormDialogState::loginNotice(Json{{"temp_password", ""}}), std::nullopt);
  }

  void swatch() {
    QCOMPARE(StaffFormDialogState::swatchColor(QStringLiteral("#42a5f5")), std::optional<quint32>(0xFF42A5F5u));
    QCOMPARE(StaffFormDialogState::swatchColor(QStringLiteral("8042A5F5")), std::optional<quint32>(0x8042A5F5u));
    // Text that is no hexadecimal number gives no colour, so the field can hold half-typed input.
    QCOMPARE(StaffFormDialogState::swatchColor(QStringLiteral("mavi")), std::nullopt);
  }
};

TENVALO_TEST_GUILESS_MAIN(StaffFormTest)
#include "staff_form.moc"
