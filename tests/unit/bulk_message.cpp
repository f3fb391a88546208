/*
 * Checks the state behind a bulk message page without a server: parsed JSON stands for the
 * replies, and nothing waits for an event. The two load replies pass through read() and are handed
 * to the state's load, after which the state lists the customers that the chosen channel can reach
 * and keeps the picks in the order they were made. A send starts with beginSend(), which gives
 * either a refusal or the request body, and is closed by finishSend() or failSend(). Row texts,
 * result texts and the channel's fixed texts are checked beside that.
 */
#include "core/messaging/bulk_message.h"
#include "support/json_text.h"
#include "support/runner/test_main.h"

namespace {

// One id is a number and the other is text; both must read. The second template has no body, which
// applyTemplate has to turn into an empty field.
const char* kTemplates = R"({"templates":[
  {"id":3,"title":"Kampanya","body":"Merhaba {customer_name}"},
  {"id":"4","title":"Hatırlatma"}]})";

// Each customer after the first carries an odd case: a phone of spaces, an id as text with an
// address lacking the at sign, an unreadable id and balance, and a null address with a negative
// balance. The last member is no object and must not appear in a list.
const char* kCustomers = R"({"customers":[
  {"id":1,"full_name":"Ayşe Kaya","phone":"5321112233","email":"ayse@ornek.com","balance":"1250.5"},
  {"id":2,"full_name":"Ali Veli","phone":"  ","email":"ali@ornek.com","balance":0},
  {"id":"3","full_name":"Can","phone":"5330000000","email":"can.ornek.com"},
  {"id":"x","full_name":"Kimliksiz","phone":"5340000000","email":"k@o.com","balance":"borç"},
  {"id":5,"full_name":"Deniz","phone":"5350000000","email":null,"balance":-20},
  "bozuk"]})";

// The page's load answered with the two replies.
void answer(BulkMessageScreenState& state, const char* templates, const char* customers) {
  // read() gives nothing when either reply has the wrong shape. A failed QVERIFY returns from this
  // helper only, so the calling test goes on with a state that is not loaded.
  std::optional<BulkMessageLists> lists = BulkMessageScreenState::read({parsed(templates), parsed(customers)});
  QVERIFY(lists);
  // finish() takes what begin() returned and says whether the lists were accepted.
  QVERIFY(state.load().finish(state.load().begin(), std::move(*lists)));
}

// No channel is chosen here. A new state lists customers by phone, which the tests that pick
// customers without setting a channel count on.
BulkMessageScreenState loaded() {
  BulkMessageScreenState state;
  answer(state, kTemplates, kCustomers);
  return state;
}

// Keeps the order of picking, so a comparison checks the order as well as the members.
QString ids(const std::vector<qint64>& selected) {
  QStringList out;
  for (qint64 id : selected) out << QString::number(id);
  return out.join(',');
}

}  // namespace

class BulkMessageTest : public QObject {
  Q_OBJECT
 private slots:
  // By phone only Ali is left out. By e-mail Can goes for want of the at sign and Deniz for a null
  // address. The customer with the unreadable id stays listed in every channel, though it cannot
  // be picked.
  void reachablePerChannel_data() {
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("emptyText");
    QTest::newRow("sms: blank phone left out") << "sms"
                                               << "Ayşe Kaya|Can|Kimliksiz|Deniz"
                                               << "Telefon Numarası"
                                               << "Telefonu olan müşteri bulunamadı";
    QTest::newRow("whatsapp: as sms") << "whatsapp"
                                      << "Ayşe Kaya|Can|Kimliksiz|Deniz"
                                      << "Telefon Numarası"
                                      << "Telefonu olan müşteri bulunamadı";
    QTest::newRow("email: needs the at sign") << "email"
                                              << "Ayşe Kaya|Ali Veli|Kimliksiz"
                                              << "E-posta"
                                              << "E-posta adresi olan müşteri bulunamadı";
  }
  void reachablePerChannel() {
    QFETCH(QString, channel);
    QFETCH(QString, names);
    QFETCH(QString, column);
    QFETCH(QString, emptyText);
    BulkMessageScreenState state = loaded();
    state.setChannel(channel);
    QCOMPARE(joinedTexts(state.customers(), "full_name"), names);
    QCOMPARE(messageChannel(channel).contactColumn, column);
    QCOMPARE(messageChannel(channel).emptyList, emptyText);
  }

  void channelSwitchDropsPicksForGood() {
    BulkMessageScreenState state = loaded();
    state.select(1, true);
    state.select(3, true);
    state.select(5, true);
    QCOMPARE(state.selectedText(), QStringLiteral("3 seçili"));
    // Of the picks 1, 3 and 5 only customer 1 has a usable address. Going back to sms does not
    // bring the others back, so nobody is messaged on the strength of a pick that had left the
    // screen.
    state.setChannel(QStringLiteral("email"));
    QCOMPARE(ids(state.selectedIds()), QStringLiteral("1"));
    state.setChannel(QStringLiteral("sms"));
    QCOMPARE(ids(state.selectedIds()), QStringLiteral("1"));
  }

  void selectAll() {
    BulkMessageScreenState state = loaded();
    state.select(5, true);
    QVERIFY(!state.allSelected());
    // The list by phone is 1, 3, the unreadable id and 5. As 5 is already picked, 1 and 3 are
    // added after it.
    state.toggleAll(true);
    // In list order after those already picked; the id that does not read is skipped.
    QCOMPARE(ids(state.selectedIds()), QStringLiteral("5,1,3"));
    QVERIFY(!state.allSelected());  // the customer without a readable id is never counted as selected
    state.toggleAll(false);
    QVERIFY(state.selectedIds().empty());

    // With nobody reachable, zero of zero does not count as all selected.
    BulkMessageScreenState nobody;
    answer(nobody, kTemplates, R"({"customers":[{"id":1,"phone":""}]})");
    nobody.toggleAll(true);
    QVERIFY(nobody.selectedIds().empty());
    QVERIFY(!nobody.allSelected());

    BulkMessageScreenState all;
    answer(all, kTemplates, R"({"customers":[{"id":1,"phone":"1"},{"id":2,"phone":"2"}]})");
    all.toggleAll(true);
    QVERIFY(all.allSelected());
  }

  // A debt is a balance above zero: 1250.5 owes, while 0 and -20 do not. A missing balance or one
  // that is no number is shown as zero, and an id that does not read becomes 0.
  void rows_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<bool>("owes");
    QTest::newRow("text balance with a point") << 0 << qint64(1) << "₺1.250,50" << true;
    QTest::newRow("zero") << 1 << qint64(2) << "₺0,00" << false;
    QTest::newRow("missing") << 2 << qint64(3) << "₺0,00" << false;
    QTest::newRow("not a number, id unreadable") << 3 << qint64(0) << "₺0,00" << false;
    QTest::newRow("negative") << 4 << qint64(5) << "-₺20,00" << false;
  }
  void rows() {
    QFETCH(int, index);
    QFETCH(qint64, id);
    QFETCH(QString, balance);
    QFETCH(bool, owes);
    BulkMessageScreenState state = loaded();
    // The index counts in the raw reply and not in the filtered list, so row 1 is Ali, whom the
    // sms list leaves out.
    const BulkCustomerRow row = state.row(parsed(kCustomers)["customers"][size_t(index)]);
    QCOMPARE(row.id, id);
    QCOMPARE(row.balanceText, balance);
    QCOMPARE(row.owes, owes);
  }

  void templateChoice() {
    BulkMessageScreenState state = loaded();
    state.title = QStringLiteral("Benim");
    // Choosing a template overwrites what was typed, and a template without a body empties the
    // body field.
    QVERIFY(state.applyTemplate(4));
    QCOMPARE(state.title, QStringLiteral("Hatırlatma"));
    QCOMPARE(state.body, QString());
    QVERIFY(state.applyTemplate(3));
    QCOMPARE(state.body, QStringLiteral("Merhaba {customer_name}"));
    QVERIFY(!state.applyTemplate(std::nullopt));  // "Seçiniz" keeps what the fields hold
    QCOMPARE(state.title, QStringLiteral("Kampanya"));
    QVERIFY(!state.templateId());
    // An id that is not in the list fills nothing and gives false, yet it is kept as the chosen
    // one. The return value tells whether the fields were filled, not whether the choice changed.
    QVERIFY(!state.applyTemplate(99));
    QCOMPARE(state.templateId(), std::optional<qint64>(99));
  }

  // The first row fails every check at once and must report the missing template or title, which
  // shows that the first refusal wins. The blank title gets another text once a template is
  // chosen.
  void sendChecksInOrder_data() {
    QTest::addColumn<bool>("withTemplate");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("no template, no title") << false << " " << "" << false << "İleti şablonu veya başlık seçin";
    QTest::newRow("template, title erased") << true << " " << "B" << true << "İleti başlığı gerekli";
    QTest::newRow("no body") << false << "T" << "  " << true << "İleti açıklaması gerekli";
    QTest::newRow("nobody picked") << false << "T" << "B" << false << "En az bir müşteri seçin";
  }
  void sendChecksInOrder() {
    QFETCH(bool, withTemplate);
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(bool, picked);
    QFETCH(QString, refusal);
    BulkMessageScreenState state = loaded();
    // Must come before the fields are set, since applying a template writes the title and the body
    // itself.
    if (withTemplate) state.applyTemplate(3);
    state.title = title;
    state.body = body;
    if (picked) state.select(1, true);
    const auto start = state.beginSend();
    QCOMPARE(start.refusal, std::optional<QString>(refusal));
    QVERIFY(!start.body);
    // A refused start leaves no send open, so the user can correct the fields and try again.
    QVERIFY(!state.sending());
  }

  void sendBody() {
    BulkMessageScreenState state = loaded();
    state.applyTemplate(3);
    // Undoes the choice but not the texts, so the body must carry a null template_id.
    state.applyTemplate(std::nullopt);
    state.title = QStringLiteral(" Kampanya ");
    state.body = QStringLiteral(" Merhaba {customer_name}, {firm_name} sizi bekliyor \n");
    state.setChannel(QStringLiteral("whatsapp"));
    state.select(5, true);
    state.select(1, true);
    // Picking a customer twice adds nothing: 5, 1, 5 is sent as [5,1].
    state.select(5, true);
    const auto start = state.beginSend();
    QVERIFY(start.body);
    // Title and body are trimmed for the request only; the title field still has its spaces at the
    // end. The placeholders go out as written, not filled in.
    QCOMPARE(dumped(*start.body),
             QStringLiteral(R"({"template_id":null,"title":"Kampanya","body":"Merhaba {customer_name}, {firm_name} sizi bekliyor","channel":"whatsapp","customer_ids":[5,1]})"));
    QVERIFY(state.sending());
    QVERIFY(!state.beginSend().body);  // one send at a time
    state.select(3, true);             // picked while sending: cleared too
    QCOMPARE(state.finishSend(parsed(R"({"sent":2})")), QStringLiteral("2 WhatsApp gönderildi"));
    QVERIFY(!state.sending());
    QVERIFY(state.selectedIds().empty());
    QCOMPARE(state.title, QStringLiteral(" Kampanya "));

    state.applyTemplate(3);
    state.select(1, true);
    const auto withTemplate = state.beginSend();
    QCOMPARE(dumped((*withTemplate.body)["template_id"]), QStringLiteral("3"));
    // A failed send keeps the picks, where a finished one clears them, so the same customers can
    // be tried again.
    state.failSend();
    QVERIFY(!state.sending());
    QCOMPARE(ids(state.selectedIds()), QStringLiteral("1"));
  }

  // Sms counts "queued" and ignores "sent"; the other channels count "sent". The main count always
  // shows, as 0 when missing or null. Failed and skipped counts are left out when they are the
  // number 0, null or missing, but the text "0" is shown.
  void resultTexts_data() {
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("text");
    QTest::newRow("sms queued") << "sms" << R"({"queued":5})" << "5 SMS kuyruğa alındı";
    QTest::newRow("sms skipped") << "sms" << R"({"queued":5,"skipped":2,"sent":9})" << "5 SMS kuyruğa alındı · 2 atlandı";
    QTest::newRow("whatsapp all counts") << "whatsapp" << R"({"sent":3,"failed":1,"skipped":2})"
                                         << "3 WhatsApp gönderildi · 1 hata · 2 atlandı";
    QTest::newRow("email without members") << "email" << R"({"success":true})" << "0 e-posta gönderildi";
    QTest::newRow("text 0 is shown") << "email" << R"({"sent":1,"failed":"0","skipped":0})"
                                     << "1 e-posta gönderildi · 0 hata";
    QTest::newRow("null counts read 0") << "sms" << R"({"queued":null,"skipped":null})" << "0 SMS kuyruğa alındı";
  }
  void resultTexts() {
    QFETCH(QString, channel);
    QFETCH(QString, reply);
    QFETCH(QString, text);
    QCOMPARE(bulkResultText(channel, parsed(reply.toUtf8().constData())), text);
  }

  void loadOutcomes() {
    BulkMessageScreenState state;
    QVERIFY(state.loading());
    // A missing list and a null one both read as empty and are no error, unlike the wrong shapes
    // below. Each of those spoils only one of the two replies, and that is enough to fail the
    // whole load.
    answer(state, R"({"success":true})", R"({"customers":null})");
    QVERIFY(!state.loading());
    QVERIFY(!state.error());
    QVERIFY(state.customers().empty());
    QVERIFY(state.templates().empty());
    // A list member that is no list does not read: the load fails with the unreadable reply.
    QVERIFY(!BulkMessageScreenState::read({parsed(kTemplates), parsed(R"({"customers":{"id":1}})")}));
    QVERIFY(!BulkMessageScreenState::read({parsed(R"({"templates":"x"})"), parsed(kCustomers)}));
  }

  void emailNote() {
    // The address is put into the sentence as given.
    QCOMPARE(emailChannelNote("bilgi@ornek.com"),
             QStringLiteral("E-posta kanalında yalnızca e-posta adresi olan müşteriler listelenir. Gönderim "
                            "bilgi@ornek.com üzerinden yapılır."));
  }
};

TENVALO_TEST_APPLESS_MAIN(BulkMessageTest)
#include "bulk_message.moc"
