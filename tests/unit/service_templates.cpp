// The ready-made services dialog: sectors in the server's order, the business's sector chosen,
// the checks of each ticked row and the body of a save.
#include "core/catalogue/service_templates.h"

#include "support/runner/test_main.h"

namespace {

// Builds a reply with four sectors in an order that is not alphabetical, so a container that
// sorted its keys would be noticed. The first sector also holds an item without a key and a bare
// string, both of which loading must skip, and the last one has no items at all.
Json templatesReply(const Json& sector) {
  Json reply = Json::parse(R"({"catalog": {
    "Güzellik Merkezi": [{"key": "g1", "category": "Cilt", "name": "Cilt bakımı", "duration_minutes": 60},
                         {"key": "g2", "category": "Tırnak", "name": "Manikür", "duration_minutes": 40},
                         {"category": "Eksik", "name": "Anahtarsız"}, "junk"],
    "Çocuk Kuaförü": [{"key": "c1", "category": "Saç", "name": "Çocuk kesimi", "duration_minutes": 20}],
    "Berber": [{"key": "b1", "category": "Saç", "name": "Saç kesimi", "duration_minutes": 30}],
    "Ünlü Stüdyo": []
  }})");
  // The sector is set separately so that a case can pass text or null.
  reply["sector"] = sector;
  return reply;
}

}  // namespace

class ServiceTemplatesTest : public QObject {
  Q_OBJECT
 private slots:
  void sectorsInTheServersOrder() {
    ServiceTemplateDialogState state;
    QVERIFY(state.load(templatesReply("Berber")));
    QCOMPARE(state.sectors(), (QStringList{"Güzellik Merkezi", "Çocuk Kuaförü", "Berber", "Ünlü Stüdyo"}));
    QCOMPARE(state.chosenSector(), std::optional<QString>("Berber"));
    // Rows can be read for a sector other than the chosen one, here while Berber is chosen.
    const auto& rows = state.rows(QStringLiteral("Güzellik Merkezi"));
    QCOMPARE(rows.size(), 2);  // an item without a key cannot be sent back
    QCOMPARE(rows[1].key, QStringLiteral("g2"));
    QCOMPARE(rows[1].category, QStringLiteral("Tırnak"));
    QCOMPARE(rows[1].name, QStringLiteral("Manikür"));
    // The duration is held as text because the user edits it; it becomes a number when the body is
    // built. The price starts empty since the catalogue has none.
    QCOMPARE(rows[1].duration, QStringLiteral("40"));
    QVERIFY(rows[1].price.isEmpty());
    QVERIFY(!rows[1].selected);
  }

  void businessSectorChosen_data() {
    // Holding JSON text lets a case tell a null sector from a sector given as text.
    QTest::addColumn<QString>("sector");  // JSON
    QTest::addColumn<QString>("chosen");  // empty: none
    QTest::newRow("in the catalogue") << R"("Çocuk Kuaförü")" << "Çocuk Kuaförü";
    QTest::newRow("null") << "null" << "";
    QTest::newRow("foreign") << R"("Veteriner")" << "";
    // Names are matched exactly, including case, so "berber" does not choose "Berber".
    QTest::newRow("case differs") << R"("berber")" << "";
  }
  void businessSectorChosen() {
    QFETCH(QString, sector);
    QFETCH(QString, chosen);
    ServiceTemplateDialogState state;
    state.load(templatesReply(Json::parse(sector.toStdString())));
    QCOMPARE(state.chosenSector().value_or(QString()), chosen);
    // The chosen sector is not moved to the front of the list.
    QCOMPARE(state.sectors().first(), QStringLiteral("Güzellik Merkezi"));
    if (chosen.isEmpty()) {
      QVERIFY(state.rows().isEmpty());
      QVERIFY(!state.saveBody());
      // The missing sector has its own error, separate from error(), which carries the message
      // about ticking no service.
      QCOMPARE(state.sectorError(), std::optional<QString>("İşletme türü seçin."));
    }
  }

  void emptyOrUnreadableCatalogue() {
    ServiceTemplateDialogState state;
    // An empty catalogue is a successful load with nothing to show, whereas a catalogue of the
    // wrong type makes load return false.
    QVERIFY(state.load(Json{{"catalog", Json::object()}, {"sector", nullptr}}));
    QVERIFY(state.isEmpty());
    QVERIFY(!state.load(Json{{"catalog", Json::array()}}));
  }

  void rowChecks_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("errors");  // the fields that fail: n, d, p
    // Both ends of each range are accepted: 1 to 150 characters counted after trimming, 5 to 1440
    // minutes, and a price from 0 to 999999999,99. The cases further down step just outside them.
    QTest::newRow("one unit name, ends of the ranges") << " A " << "5" << "0" << "";
    QTest::newRow("150 units") << QString(150, QLatin1Char('x')) << "1440" << "999999999,99" << "";
    QTest::newRow("display form price") << "Ad" << "30" << "1.250,50" << "";
    QTest::newRow("blank name") << "   " << "30" << "10" << "n";
    QTest::newRow("151 units") << QString(151, QLatin1Char('x')) << "30" << "10" << "n";
    QTest::newRow("4 minutes") << "Ad" << "4" << "10" << "d";
    QTest::newRow("1441 minutes") << "Ad" << "1441" << "10" << "d";
    QTest::newRow("fraction of a minute") << "Ad" << "30.5" << "10" << "d";
    // Unlike the service editor, an empty price is an error here and does not become zero.
    QTest::newRow("empty price") << "Ad" << "30" << "" << "p";
    QTest::newRow("a thousand million") << "Ad" << "30" << "1000000000" << "p";
    QTest::newRow("negative price") << "Ad" << "30" << "-1" << "p";
    QTest::newRow("letters") << "" << "yarım" << "bedava" << "ndp";
  }
  void rowChecks() {
    QFETCH(QString, name);
    QFETCH(QString, duration);
    QFETCH(QString, price);
    QFETCH(QString, errors);
    // The values follow the order key, category, name, duration, price, selected. The category is
    // left empty in every case and must not cause an error.
    const TemplateRowErrors e = checkTemplateRow({QStringLiteral("k"), QString(), name, duration, price, true});
    // Each field is checked on its own, so "ndp" expects three messages at once. A letter missing
    // from errors demands that the field has no message.
    QCOMPARE(e.name.value_or(QString()), errors.contains('n') ? QStringLiteral("1–150 karakter girin.") : QString());
    QCOMPARE(e.duration.value_or(QString()), errors.contains('d') ? QStringLiteral("5–1440 dakika girin.") : QString());
    QCOMPARE(e.price.value_or(QString()), errors.contains('p') ? QStringLiteral("Geçerli fiyat girin.") : QString());
  }

  // Only the chosen sector's ticked rows go, in order; ticks elsewhere neither count nor go.
  void saveBody() {
    ServiceTemplateDialogState state;
    state.load(templatesReply("Güzellik Merkezi"));
    // The tick goes into a sector that is not chosen, so the save below still finds nothing to
    // send.
    state.rows(QStringLiteral("Berber"))[0].selected = true;
    QVERIFY(!state.saveBody());
    QCOMPARE(state.error(), std::optional<QString>("En az bir hizmet seçin."));
    auto& rows = state.rows();
    rows[1].selected = true;
    rows[1].name = QStringLiteral("  Manikür (jel) ");
    rows[1].duration = QStringLiteral(" 45 ");
    rows[1].price = QStringLiteral("1.250,50");
    rows[0].selected = true;
    // One incomplete ticked row holds back the whole save; the valid second row is not sent alone.
    QVERIFY(!state.saveBody());  // the first row has no price yet
    rows[0].price = QStringLiteral("300");
    state.chooseSector(QStringLiteral("Berber"));
    state.chooseSector(QStringLiteral("Güzellik Merkezi"));  // ticks and values survive
    const auto body = state.saveBody();
    QVERIFY(body);
    // The items follow the catalogue's order although g2 was ticked first. Numbers are converted
    // from the edited text, so "1.250,50" goes out as 1250.5 and " 45 " as 45. The last raw string
    // uses the delimiter x because the name "(jel)" followed by a quote would end a plain one
    // early.
    QCOMPARE(QString::fromStdString(body->dump()),
             QStringLiteral(R"({"sector":"Güzellik Merkezi","items":[)"
                            R"({"key":"g1","name":"Cilt bakımı","duration_minutes":60,"price":300.0},)"
                            R"x({"key":"g2","name":"Manikür (jel)","duration_minutes":45,"price":1250.5}]})x"));
    QVERIFY(!state.error());
    QVERIFY(state.saving());
    // While the save runs, a second one is refused until failSave ends it.
    QVERIFY(!state.saveBody());
    state.failSave(QStringLiteral("Bağlantı yok"));
    QCOMPARE(state.saveBody().has_value(), true);  // a second attempt sends them again
  }
};

TENVALO_TEST_GUILESS_MAIN(ServiceTemplatesTest)
#include "service_templates.moc"
