// One edit of a text field, told apart from the text around it, so a field's rule applies to what
// the user put in (typed, pasted or dropped) and never to the text that was already there.
#pragma once

#include <QString>

#include <functional>

struct FieldEdit {
  QString text;   // the field's text after the rule
  int caret = 0;  // where the caret goes: after what was kept of the input
};

// `after` is `before` with one stretch replaced. `keep` gets that stretch's new text and the
// number of characters around it, and answers what of it stays.
FieldEdit applyToInput(const QString& before, const QString& after,
                       const std::function<QString(const QString& input, const QString& around)>& keep);

// The input cut so the whole text stays at most `limit` characters; a text already longer keeps
// all it had and takes nothing more.
FieldEdit limitInput(const QString& before, const QString& after, int limit);
