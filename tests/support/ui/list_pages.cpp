/*
 * Works list pages, their dialogs and fields through mouse and key events, and picks out of a
 * server's log what a page sent. Layout, dialogs and their removal take turns of the event loop,
 * so clickRowAction, shownDialog and questionGone poll up to a time limit. answerConfirmation
 * joins these steps: it finds the question, clicks an answer and waits until the question has
 * gone.
 */
#include "support/ui/list_pages.h"

#include "support/stand_in_server.h"
#include "ui/text_field.h"

#include <QLineEdit>
#include <QPushButton>

namespace testenv {

QByteArray listReply(const char* key, const nlohmann::ordered_json& list) {
  // Each inner pair starts with a string, so nlohmann reads the braces as an object with two
  // members, not as an array.
  return QByteArray::fromStdString(nlohmann::ordered_json({{"success", true}, {key, list}}).dump());
}

QList<LoggedRequest> loadsOf(const FakeHttpServer& server, const QByteArray& path) {
  QList<LoggedRequest> out;
  for (const LoggedRequest& r : server.requestsTo(path))
    if (r.method == "GET") out << r;
  return out;
}

QList<LoggedRequest> writesTo(const FakeHttpServer& server) {
  QList<LoggedRequest> out;
  for (const LoggedRequest& r : server.requests())
    if (r.method != "GET") out << r;
  return out;
}

QStringList writeLines(const StandInServer& server) {
  QStringList out;
  for (const auto& r : server.requests())
    if (r.method != QLatin1String("GET"))
      out << r.method + QLatin1Char(' ') + r.target + QLatin1Char(' ') + QString::fromUtf8(r.body);
  return out;
}

bool clickRowAction(RecordListView* list, int row, RowAction action) {
  // A long list lays its rows out in steps: wait until the row has its place, in view.
  QRect rect;
  const bool placed = QTest::qWaitFor(
      [&] {
        // Scrolls again on every poll, as rows laid out meanwhile can move this one. The whole
        // rect has to be inside the viewport before the click. If actionRect stays empty, false
        // comes only after the full wait.
        list->scrollTo(list->model()->index(row, 0));
        rect = list->actionRect(row, action);
        return !rect.isEmpty() && list->viewport()->rect().contains(rect);
      },
      waitLimitMs);
  if (!placed) return false;
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  return true;
}

void clickRow(RecordListView* list, int row) {
  list->scrollTo(list->model()->index(row, 0));
  const QRect item = list->visualRect(list->model()->index(row, 0));
  // Aims two pixels inside the padding, at the top left corner of the row's content.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    QPoint(item.left() + RecordListView::kPaddingX + 2, item.top() + RecordListView::kPaddingY + 2));
}

QDialog* confirmation(QWidget* parent) { return shownDialog<QDialog>(parent, QStringLiteral("confirmDialog")); }

void answerConfirmation(QWidget* parent, bool yes) {
  QDialog* dialog = confirmation(parent);
  // QFAIL returns from this function only; the caller runs on with the failure recorded.
  if (!dialog) QFAIL("no deletion question");
  auto* button =
      dialog->findChild<QPushButton*>(yes ? QStringLiteral("confirmAccept") : QStringLiteral("confirmCancel"));
  QTest::mouseClick(button, Qt::LeftButton);
  if (!questionGone(parent)) QFAIL("the deletion question stayed");
}

bool questionGone(QWidget* parent) {
  // The cover under the question goes last, once the asking coroutine has its answer.
  return QTest::qWaitFor(
      [parent] {
        // findChild also finds hidden widgets, so the dialog must be destroyed, not just closed.
        // The cover is looked up from the window because it need not be below parent.
        return !parent->findChild<QDialog*>(QStringLiteral("confirmDialog")) &&
               !parent->window()->findChild<QWidget*>(QStringLiteral("dismissCover"));
      },
      waitLimitMs);
}

void typeInto(QWidget* field, const QString& text) {
  field->setFocus();
  if (auto* edit = qobject_cast<QLineEdit*>(field)) {
    // With the old text selected, the first key typed replaces it. An empty text has no such key,
    // so Backspace removes the selection. A field that is no QLineEdit is not cleared first.
    edit->selectAll();
    if (text.isEmpty() && edit->hasSelectedText()) QTest::keyClick(field, Qt::Key_Backspace);
  }
  // keyClicks takes ASCII only; Turkish letters go as key events that carry their text.
  for (const QChar c : text) {
    // For example "a" (97) goes as a plain key click, while "ş" (351) goes as an unknown key that
    // carries its text.
    if (c.unicode() < 128)
      QTest::keyClick(field, c.toLatin1());
    else
      QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

void typeInto(TextField* field, const QString& text) {
  // The old text goes through clear() and not through keys, so only the new text arrives as typed
  // input.
  field->lineEdit()->clear();
  QTest::keyClicks(field->lineEdit(), text);
}

}  // namespace testenv
