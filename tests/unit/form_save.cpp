// The save of every form state on the one protocol: a check's refusal sends nothing, a new record
// goes to the list's path with a key and a stored one to its own path without, the saving flag
// holds one save at a time, and a failure keeps the key for the retry only while the outcome is
// unknown.
#include "core/catalogue/service_editor.h"
#include "core/customers/survey_editor.h"
#include "core/form_save.h"
#include "core/staff/staff_form.h"
#include "core/stock/packages.h"
#include "core/stock/products.h"
#include "core/stock/supplier_form.h"

#include "support/runner/test_main.h"

#include <QRegularExpression>

#include <functional>
#include <memory>

namespace {

// One form: made new or for the stored record {"id": 7}, filled so its checks pass, saved.
struct Form {
  QString newPath;
  QString editPath;
  QString blankRefusal;  // what a save of the empty form says
  // Shared, so the state is deleted as its own type: FormSave has no virtual destructor.
  std::function<std::shared_ptr<FormSave>(std::optional<Json> stored, bool filled)> make;
  std::function<std::optional<Json>(FormSave&)> save;
};

template <typename State>
std::function<std::optional<Json>(FormSave&)> saveOf() {
  return [](FormSave& form) { return static_cast<State&>(form).beginSave(); };
}

QList<std::pair<const char*, Form>> forms() {
  const Json service{{"id", 4}, {"name", "Lazer"}};
  return {
      {"supplier",
       {"/suppliers", "/suppliers/7", "Tedarikçi adı gerekli",
        [](std::optional<Json> stored, bool filled) {
          auto state = std::make_unique<SupplierFormDialogState>(stored);
          state->name = filled ? QStringLiteral("Ege Kozmetik") : QString();
          return state;
        },
        saveOf<SupplierFormDialogState>()}},
      {"service",
       {"/services", "/services/7", "Hizmet adı gerekli",
        [](std::optional<Json> stored, bool filled) {
          auto state = std::make_unique<ServiceEditorDialogState>(Json::array(), 3, stored);
          state->name = filled ? QStringLiteral("Saç Kesimi") : QString();
          return state;
        },
        saveOf<ServiceEditorDialogState>()}},
      {"product",
       {"/products", "/products/7", "Ürün adı gerekli",
        [](std::optional<Json> stored, bool filled) {
          auto state = std::make_unique<ProductFormDialogState>(stored);
          state->name = filled ? QStringLiteral("Argan Yağlı Şampuan") : QString();
          return state;
        },
        saveOf<ProductFormDialogState>()}},
      {"package",
       {"/packages", "/packages/7", "Paket adı gerekli",
        [service](std::optional<Json> stored, bool filled) {
          auto state = std::make_unique<PackageFormDialogState>(stored);
          if (!filled) return state;
          state->name = QStringLiteral("5+1 Lazer");
          state->addService(service);
          return state;
        },
        saveOf<PackageFormDialogState>()}},
      {"staff",
       {"/staff", "/staff/7", "Adı soyadı gerekli",
        [](std::optional<Json> stored, bool filled) {
          auto state = std::make_unique<StaffFormDialogState>(stored, QStringLiteral("#42a5f5"));
          state->name = filled ? QStringLiteral("İrem Yılmaz") : QString();
          state->phone = filled ? QStringLiteral("532 111 22 33") : QString();
          return state;
        },
        saveOf<StaffFormDialogState>()}},
      {"survey",
       {"/surveys", "/surveys/7", "Anket başlığı gerekli",
        [](std::optional<Json> stored, bool filled) {
          auto state = std::make_unique<SurveyFormDialogState>(stored);
          state->title = filled ? QStringLiteral("Memnuniyet") : QString();
          return state;
        },
        saveOf<SurveyFormDialogState>()}},
  };
}

const Json kStored{{"id", 7}, {"name", "Eski"}};

}  // namespace

class FormSaveTest : public QObject {
  Q_OBJECT
 private slots:
  // A new record: POST to the list's path with a 32-digit key, one save at a time; a failure
  // shows, lets the form save again and, without an answer, sends the same key again.
  void aNewRecordIsPostedWithItsKey() {
    const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    for (const auto& [name, form] : forms()) {
      const auto state = form.make(std::nullopt, true);
      QVERIFY2(!state->isEdit(), name);
      QCOMPARE(state->savePath(), form.newPath);
      QVERIFY2(form.save(*state), name);
      QVERIFY(state->saving());
      QVERIFY(!state->error());
      const QByteArray key = state->requestKey();
      QVERIFY2(hex.match(QString::fromLatin1(key)).hasMatch(), name);
      QVERIFY2(!form.save(*state), name);  // a second tap while it runs
      state->failSave(QStringLiteral("Sunucu zamanında yanıt vermedi."));
      QVERIFY(!state->saving());
      QCOMPARE(state->error(), std::optional<QString>(QStringLiteral("Sunucu zamanında yanıt vermedi.")));
      QVERIFY2(form.save(*state), name);
      QCOMPARE(state->requestKey(), key);
      // Refused with an answer: the next save is a new action.
      state->failSave(QStringLiteral("Reddedildi"), 422);
      QVERIFY2(form.save(*state), name);
      QVERIFY2(state->requestKey() != key, name);
    }
  }

  // A stored record: PUT to its own path, no key.
  void aStoredRecordIsPutWithoutAKey() {
    for (const auto& [name, form] : forms()) {
      const auto state = form.make(kStored, true);
      QVERIFY2(state->isEdit(), name);
      QCOMPARE(state->savePath(), form.editPath);
      QVERIFY2(form.save(*state), name);
      QVERIFY2(state->requestKey().isEmpty(), name);
    }
  }

  // A save whose address comes as it begins: to that path, a POST keyed like a create (kept while
  // its outcome is unknown, new after an answer or a success), a PUT or PATCH without a key; a second begin
  // while one runs is refused and leaves the running save as it is.
  void anAddressGivenAsItBegins_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");  // 0: no answer, 200: taken
    QTest::addColumn<bool>("sameKey");
    QTest::newRow("POST, time-out") << "POST" << "/notes" << 0 << true;
    QTest::newRow("POST, still running") << "POST" << "/customer-groups" << 409 << true;
    QTest::newRow("POST, refused") << "POST" << "/notes" << 422 << false;
    QTest::newRow("POST, taken") << "POST" << "/notes" << 200 << false;
    QTest::newRow("PUT, time-out") << "PUT" << "/firms/3" << 0 << false;
    QTest::newRow("PUT, taken") << "PUT" << "/notes/7" << 200 << false;
    QTest::newRow("PATCH, time-out") << "PATCH" << "/appointments/4/status" << 0 << false;
  }
  void anAddressGivenAsItBegins() {
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(bool, sameKey);
    const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    const bool post = method == "POST";
    const SaveMethod sent = post ? SaveMethod::post : method == "PUT" ? SaveMethod::put : SaveMethod::patch;
    const Json body{{"title", "Liste"}};
    FormSave save;
    QCOMPARE(save.begin(sent, path, body), std::optional<Json>(body));
    QVERIFY(save.saving());
    QCOMPARE(save.savePath(), path);
    QCOMPARE(save.isEdit(), !post);
    const QByteArray first = save.requestKey();
    QCOMPARE(hex.match(QString::fromLatin1(first)).hasMatch(), post);
    if (!post) QVERIFY(first.isEmpty());

    QCOMPARE(save.begin(SaveMethod::post, QStringLiteral("/elsewhere"), body), std::nullopt);
    QVERIFY(save.saving());
    QCOMPARE(save.savePath(), path);
    QCOMPARE(save.requestKey(), first);

    if (status == 200)
      save.endSave();
    else
      save.failSave(QStringLiteral("Sunucu zamanında yanıt vermedi."), status ? std::optional<int>(status) : std::nullopt);
    QVERIFY(!save.saving());
    QCOMPARE(save.begin(sent, path, body), std::optional<Json>(body));
    QCOMPARE(save.savePath(), path);
    if (post)
      QCOMPARE(save.requestKey() == first, sameKey);
    else
      QVERIFY(save.requestKey().isEmpty());
  }

  // Without an answer the key stays only for the same request: a POST to another address is another
  // action, and a PUT after it sends no key.
  void anotherAddressIsAnotherAction() {
    const Json body{{"name", "Raf"}};
    FormSave save;
    QVERIFY(save.begin(SaveMethod::post, QStringLiteral("/brands"), body));
    const QByteArray first = save.requestKey();
    save.failSave(QStringLiteral("Bağlantı kurulamadı"));
    QVERIFY(save.begin(SaveMethod::post, QStringLiteral("/units"), body));
    QVERIFY(save.requestKey() != first);
    QCOMPARE(save.requestKey().size(), 32);
    save.failSave(QStringLiteral("Bağlantı kurulamadı"));
    QVERIFY(save.begin(SaveMethod::put, QStringLiteral("/brands/4"), body));
    QVERIFY(save.isEdit());
    QVERIFY(save.requestKey().isEmpty());
  }

  // The empty form: its own message, nothing to send, not saving.
  void aRefusedCheckSendsNothing() {
    for (const auto& [name, form] : forms()) {
      const auto state = form.make(std::nullopt, false);
      QVERIFY2(!form.save(*state), name);
      QVERIFY2(!state->saving(), name);
      QCOMPARE(state->error(), std::optional<QString>(form.blankRefusal));
    }
  }
};

TENVALO_TEST_APPLESS_MAIN(FormSaveTest)
#include "form_save.moc"
