// The small dialogs that ask for a category's name: a new sub category's, and a new name for one.
// A click outside, Escape or "İptal" gives none.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

struct CategoryNamePrompt {
  QString title = {};
  QString label = {};    // above the field; empty for none
  QString hint = {};     // inside the empty field
  QString initial = {};  // the text the field starts with
  QString verb = {};     // the filled button that answers
  bool enterAnswers = false;
};

// The trimmed text when the verb (or Enter, when it answers) closed the dialog; none otherwise.
QCoro::Task<std::optional<QString>> askCategoryName(QWidget* parent, CategoryNamePrompt prompt);
