// A record typed into a dialog that closes before its POST goes: a refusal or a dropped connection
// shows its message over the page and loads nothing again; the same text sent once more carries the
// same key while the first outcome is unknown, after an answer a new one.
#include "services/api_exception.h"
#include "support/runner/test_main.h"
#include "support/sessions.h"
#include "support/ui/list_pages.h"
#include "support/ui/snack_bars.h"
#include "support/ui/widgets.h"
#include "ui/text_field.h"
#include "views/session/account_sections.h"
#include "views/settings/support_screen.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>
#include <map>
#include <memory>

using namespace testenv;

namespace {

// One page that sends a record from such a dialog.
struct DialogSend {
  // Both entries below use one path for the list and the send, so only the method, GET or POST,
  // tells the two apart.
  QByteArray listPath;  // loaded at the start and after a taken send
  QByteArray listReply;
  QByteArray sendPath;
  // The page keeps using the AuthService it is given, so the session that owns it has to outlive
  // the returned widget.
  std::function<std::unique_ptr<QWidget>(AuthService&)> open;
  // This and send cast the page without a check, so they may only be given a widget built by the
  // same entry's open.
  std::function<bool(QWidget*)> loading;
  // Opens the dialog, types the same record each time and sends it.
  std::function<void(QWidget*)> send;
};

const std::map<QString, DialogSend>& pages() {
  static const std::map<QString, DialogSend> all{
      {"support request",
       {.listPath = "/api/support",
        .listReply = R"({"success":true,"tickets":[]})",
        .sendPath = "/api/support",
        .open =
            [](AuthService& auth) -> std::unique_ptr<QWidget> {
              return std::make_unique<SupportScreen>(PageContext{PanelPage::support, auth, {}});
            },
        .loading = [](QWidget* page) { return static_cast<SupportScreen*>(page)->state().loading(); },
        .send =
            [](QWidget* page) {
              static_cast<SupportScreen*>(page)->createButton()->click();
              auto* dialog = shownDialog<SupportRequestDialog>(page);
              // QVERIFY leaves by a plain return, so it ends this lambda and not the test function
              // that called it.
              QVERIFY(dialog);
              // The texts are fixed because the test sends twice and expects equal bodies.
              typeInto(dialog->subjectField(), "Yazıcı");
              typeInto(dialog->messageBox(), "Fiş çıkmıyor");
              dialog->sendButton()->click();
            }}},
      {"account note",
       {.listPath = "/api/notes",
        .listReply = R"({"success":true,"notes":[]})",
        .sendPath = "/api/notes",
        .open = [](AuthService& auth) -> std::unique_ptr<QWidget> { return std::make_unique<NotesPanel>(auth); },
        .loading = [](QWidget* page) { return static_cast<NotesPanel*>(page)->loading(); },
        .send =
            [](QWidget* page) {
              static_cast<NotesPanel*>(page)->addButton()->click();
              QDialog* dialog = shownDialog(page, QStringLiteral("newNoteDialog"));
              QVERIFY(dialog);
              typeInto(named<TextField>(dialog, "noteTitle"), "Tedarik");
              typeInto(named<QPlainTextEdit>(dialog, "noteBody"), "Şampuan al");
              buttonWithText(dialog, QStringLiteral("Kaydet"))->click();
            }}},
  };
  return all;
}

}  // namespace

class DialogSendFailuresTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }
  // Qt Test runs this after each data row, when the row's page and session are already destroyed.
  void cleanup() { settle(); }

  void failedSendThenTheSameAgain_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("snack");
    QTest::addColumn<bool>("sameKeyAgain");
    // A 422 is an answer: the outcome is known, its message is what the page must show, and the
    // next send needs a new key.
    const FakeReply refused{.status = 422, .body = R"({"success":false,"message":"Konu çok uzun."})"};
    for (const auto& [name, page] : pages()) {
      QTest::addRow("%s refused", qPrintable(name)) << name << refused << "Konu çok uzun." << false;
      // With a dropped connection no message arrives, so the client's own text is expected and the
      // key must stay.
      QTest::addRow("%s dropped", qPrintable(name)) << name << FakeReply{.drop = true} << ApiTexts::noConnection << true;
    }
  }
  void failedSendThenTheSameAgain() {
    QFETCH(QString, page);
    QFETCH(FakeReply, reply);
    QFETCH(QString, snack);
    QFETCH(bool, sameKeyAgain);
    const DialogSend& at = pages().at(page);
    // Declared before the view, so it is destroyed after it.
    FakeSession session;
    session.server.onJson("GET", at.listPath, at.listReply);
    session.server.on("POST", at.sendPath, reply);
    const std::unique_ptr<QWidget> view = at.open(*session.auth);
    showAt(view.get());
    // The first load has to end here, so that it is the single load counted after the failure.
    QTRY_VERIFY(!at.loading(view.get()));

    at.send(view.get());
    QTRY_COMPARE(lastSnackBar(view.get()), snack);
    requestsAnswered();
    // The opening load alone; a reload caused by the failed send would make it 2.
    QCOMPARE(loadsOf(session.server, at.listPath).size(), 1);

    session.server.on("POST", at.sendPath, FakeReply{});
    at.send(view.get());
    // The reload shows that the second send was taken: 1 load at opening + 1 after it = 2.
    QTRY_COMPARE(loadsOf(session.server, at.listPath).size(), 2);
    const QList<LoggedRequest> sent = writesTo(session.server);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[1].body, sent[0].body);
    const QByteArray first = sent[0].headers.value("idempotency-key");
    // The length check also rules out a missing header: two empty values would compare equal and
    // pass the dropped row.
    QCOMPARE(first.size(), 32);
    // The comparison is itself compared with the flag, so equal keys pass the dropped rows and
    // different keys the refused ones.
    QCOMPARE(sent[1].headers.value("idempotency-key") == first, sameKeyAgain);
  }
};

TENVALO_TEST_MAIN(DialogSendFailuresTest)
#include "dialog_send_failures.moc"
