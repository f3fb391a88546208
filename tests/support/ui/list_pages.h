// Driving the catalogue's list pages from a test: the rows' buttons, the dialogs they open and
// the replies a scripted server gives them.
#pragma once

#include "support/fake_http_server.h"
#include "ui/record_list.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>
#include <QTest>
#include <QWidget>

#include <nlohmann/json.hpp>

class FormDialogFrame;
class StandInServer;
class ListPageFrame;
class TextField;

namespace testenv {

// {"success":true, key: list}
QByteArray listReply(const char* key, const nlohmann::ordered_json& list);

// The GET requests to a path (its loads), and every request that is no GET (its writes).
QList<LoggedRequest> loadsOf(const FakeHttpServer& server, const QByteArray& path);
QList<LoggedRequest> writesTo(const FakeHttpServer& server);
// The stand-in's logged requests that are no GET, each as "METHOD target body".
QStringList writeLines(const StandInServer& server);

// Clicks the part of a row that runs this action; false when the row has none.
bool clickRowAction(RecordListView* list, int row, RowAction action);
// Clicks a row where it has no part of its own (the row's own tap).
void clickRow(RecordListView* list, int row);

// The shown dialog of this type under parent, waiting for it to appear; null when none came.
template <typename T = QDialog>
T* shownDialog(QWidget* parent, const QString& name = {}, int timeoutMs = waitLimitMs) {
  T* found = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        for (T* d : parent->findChildren<T*>())
          if (d->isVisible() && (name.isEmpty() || d->objectName() == name)) found = d;
        return found != nullptr;
      },
      timeoutMs);
  return found;
}

// The deletion question's dialog, and its two answers.
QDialog* confirmation(QWidget* parent);
void answerConfirmation(QWidget* parent, bool yes);  // and waits until the question has gone
bool questionGone(QWidget* parent);

// Types into a field of the dialog as a user does: focus, select all, type (replacing).
void typeInto(QWidget* field, const QString& text);
// Replaces a text field's text with `text`, typed.
void typeInto(TextField* field, const QString& text);

}  // namespace testenv
