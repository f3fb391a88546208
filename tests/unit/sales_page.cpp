/*
 * Checks the logic behind the invoice list without a window: the query it sends, the texts it
 * builds from JSON and the states a load passes through. The data-driven slots take their cases
 * from the slot of the same name ending in _data, which Qt Test runs first. Expected texts are
 * written out literally, so a change of wording, separator or number format shows up here. The
 * load test follows a single state object through several requests, handing the number from
 * beginLoad back with the reply it belongs to.
 */
#include "core/sales/invoices_state.h"
#include "core/sales/sales_codes.h"
#include "support/json_text.h"
#include "support/query_text.h"
#include "support/runner/test_main.h"

namespace {
// A fixed day keeps the expected ranges independent of the clock. A fresh state reaches 14 days
// back, so 20 March gives from=2030-03-06; moving this day means recomputing the literal dates
// below.
const QDate kToday(2030, 3, 20);

}  // namespace

class SalesPageTest : public QObject {
  Q_OBJECT
 private slots:
  void queries_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("expected");
    // An empty method, or a search that is blank once trimmed, drops its parameter altogether
    // instead of sending an empty value. The parameters keep a fixed order, since the whole query
    // text is compared.
    QTest::newRow("first display") << "" << "" << "from=2030-03-06&to=2030-03-20";
    QTest::newRow("cash chosen") << "cash" << "" << "from=2030-03-06&to=2030-03-20&payment_method=cash";
    QTest::newRow("search trimmed") << "" << "  ay " << "from=2030-03-06&to=2030-03-20&q=ay";
    QTest::newRow("blank search sends no q") << "" << "   " << "from=2030-03-06&to=2030-03-20";
    QTest::newRow("both") << "other" << "Şule" << "from=2030-03-06&to=2030-03-20&payment_method=other&q=Şule";
  }
  void queries() {
    QFETCH(QString, method);
    QFETCH(QString, search);
    QFETCH(QString, expected);
    InvoicesScreenState state(kToday);
    state.paymentMethod = method;
    state.search = search;
    QCOMPARE(queryText(state.query()), expected);
    // The statistics never carry the method or the search.
    QCOMPARE(queryText(state.statsQuery()), QStringLiteral("from=2030-03-06&to=2030-03-20"));
  }

  void pickerOffersTheirDays() {
    // The range runs from 730 days back to 30 days ahead: 11 days to 31 March plus 19 more give 19
    // April. The leap day of 2028 falls before the first day, so 730 days and two calendar years
    // agree here.
    const DayRange range = InvoicesScreenState::pickerRange(kToday);
    QCOMPARE(range.first, QDate(2028, 3, 20));  // 2028 has a 29 February
    QCOMPARE(range.last, QDate(2030, 4, 19));
  }

  void rows_data() {
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("total");
    QTest::newRow("full row") << R"({"id":5,"invoice_no":"A-5","customer_name":"Ayşe Kaya","created_at":"2030-03-19 14:05:00","last_payment_method":"card","status":"paid","total":1250.5})"
                              << "Ayşe Kaya" << "A-5 · 19.03.2030 14:05 · Kredi Kartı · Ödendi" << "₺1.250,50";
    QTest::newRow("retail, number missing, T form") << R"({"id":42,"customer_name":"","created_at":"2030-03-19T09:00:00","last_payment_method":"other","status":"open","total":"99.9"})"
                                                    << "Perakende / Misafir" << "#42 · 19.03.2030 09:00 · Diğer / Bakiye · Açık" << "₺99,90";
    // The dash stands for the payment method, not the date: a date that cannot be read is left out
    // of the subtitle together with its separator. An unknown status is shown as its raw code.
    QTest::newRow("null name and number, unknown status") << R"({"id":7,"invoice_no":null,"customer_name":null,"created_at":"dün","last_payment_method":null,"status":"draft","total":null})"
                                                          << "Perakende / Misafir" << "#7 · — · draft" << "₺0,00";
    // A missing status still leaves its separator, hence the trailing " · " in the expected
    // subtitle. A total that is not a number counts as zero.
    QTest::newRow("unknown method, partial, status missing") << R"({"id":8,"invoice_no":"B","last_payment_method":"cheque","total":"x"})"
                                                             << "Perakende / Misafir" << "B · — · " << "₺0,00";
    // With no created_at the subtitle goes straight from number to method, and the minus sign
    // stands before the currency sign.
    QTest::newRow("transfer, cancelled") << R"({"id":9,"invoice_no":"C","last_payment_method":"transfer","status":"cancelled","total":-5})"
                                         << "Perakende / Misafir" << "C · Havale · İptal" << "-₺5,00";
  }
  void rows() {
    QFETCH(QString, invoice);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(QString, total);
    // The parse result is dereferenced at once, so the invoice column of a new case must hold
    // valid JSON.
    const InvoiceRow row = InvoiceRecord::row(*json::parse(invoice.toUtf8()));
    QCOMPARE(row.title, title);
    QCOMPARE(row.subtitle, subtitle);
    QCOMPARE(row.totalText, total);
  }

  void codeLabels() {
    QStringList filter;
    for (const auto& e : PaymentMethod::filterEntries()) filter << e.code + QLatin1Char('=') + e.label;
    // The filter starts with an entry whose code is empty, which matches the empty payment method
    // that queries() expects to send no parameter. The refund list has no such entry, and it
    // labels card "Kart" instead of "Kredi Kartı".
    QCOMPARE(filter.join(QLatin1Char(',')), QStringLiteral("=Tümü,cash=Nakit,card=Kredi Kartı,transfer=Havale,other=Diğer"));
    QStringList refund;
    for (const auto& e : PaymentMethod::refundEntries()) refund << e.code + QLatin1Char('=') + e.label;
    QCOMPARE(refund.join(QLatin1Char(',')), QStringLiteral("cash=Nakit,card=Kart,transfer=Havale,other=Diğer"));
    QStringList tiles;
    for (const auto& t : PaymentMethod::tiles(true)) tiles << t.code + QLatin1Char('=') + t.title + QLatin1Char('/') + t.caption;
    QCOMPARE(tiles.join(QLatin1Char(',')),
             QStringLiteral("cash=Nakit/Kasa,card=Kredi Kartı/Kart,transfer=Banka Havale/Banka,other=Bakiye Ekle/Bakiye"));
    QCOMPARE(PaymentMethod::tiles(false).size(), 3);
    QCOMPARE(statusLabel(Json()), QString());
    QCOMPARE(statusLabel(Json("partial")), QStringLiteral("Kısmi"));
  }

  void statsLines() {
    // Amounts may come as numbers or as numeric text. In by_method the bare 3 is skipped because
    // it is not an object, while the unknown "gift" keeps its line with a dash and a null total
    // read as zero.
    const auto text = invoiceStatsText(QDate(2030, 3, 6), kToday, parsed(R"({"invoice_count":12,"paid_total":"1500.5","open_total":250,
      "by_method":[{"method":"cash","total":1000},{"method":"other","total":"500.5"},{"method":"gift","total":null},3]})"));
    QCOMPARE(text.period, QStringLiteral("06.03.2030 – 20.03.2030"));
    QCOMPARE(text.count, QStringLiteral("Adisyon: 12"));
    QCOMPARE(text.paid, QStringLiteral("Tahsilat: ₺1.500,50"));
    QCOMPARE(text.open, QStringLiteral("Açık bakiye: ₺250,00"));
    QCOMPARE(text.methods, QStringList({"Nakit: ₺1.000,00", "Diğer / Bakiye: ₺500,50", "—: ₺0,00"}));
    const auto empty = invoiceStatsText(kToday, kToday, parsed(R"({"invoice_count":null})"));
    QCOMPARE(empty.count, QStringLiteral("Adisyon: 0"));
    QCOMPARE(empty.paid, QStringLiteral("Tahsilat: ₺0,00"));
    QVERIFY(empty.methods.isEmpty());
  }

  // A failed load keeps the rows behind the error; an empty reply reopens the closed banner.
  void loadStates() {
    InvoicesScreenState state(kToday);
    QCOMPARE(state.result(), ResultState::progress);
    int load = state.beginLoad();
    // The entry "x" is not an object and is skipped without failing the load, so two rows remain
    // of three.
    QVERIFY(state.finish(load, parsed(R"({"invoices":[{"id":1},"x",{"id":2}]})")));
    QCOMPARE(state.rows().size(), size_t(2));
    QCOMPARE(state.result(), ResultState::content);
    load = state.beginLoad();
    QVERIFY(state.fail(load, "Sunucu hatası"));
    QCOMPARE(state.result(), ResultState::error);
    QCOMPARE(*state.error(), QStringLiteral("Sunucu hatası"));
    QCOMPARE(state.rows().size(), size_t(2));
    load = state.beginLoad();
    QVERIFY(state.finish(load, parsed(R"({"invoices":null})")));
    QCOMPARE(state.result(), ResultState::empty);
    state.closeBanner();
    QCOMPARE(state.result(), ResultState::nothing);
    load = state.beginLoad();
    QVERIFY(state.finish(load, parsed(R"({})")));
    QCOMPARE(state.result(), ResultState::empty);
    // An older reply arriving last is dropped.
    const int older = state.beginLoad();
    const int newer = state.beginLoad();
    QVERIFY(state.finish(newer, parsed(R"({"invoices":[{"id":3}]})")));
    QVERIFY(!state.finish(older, parsed(R"({"invoices":[]})")));
    // Had the older, empty reply been applied, the result would be empty here; content shows that
    // the newer row stayed.
    QCOMPARE(state.result(), ResultState::content);
  }
};

TENVALO_TEST_GUILESS_MAIN(SalesPageTest)
#include "sales_page.moc"
