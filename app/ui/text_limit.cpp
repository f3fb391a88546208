/*
 * Remembers the last kept text in shown_ and, when a change grows the text beyond the limit,
 * writes a cut version back. filling_ mutes onChanged() during the class's own writes, so edited
 * is emitted once per change.
 */
#include "ui/text_limit.h"

#include "core/field_edit.h"

#include <QPlainTextEdit>
#include <QTextCursor>

TextLimit::TextLimit(QPlainTextEdit* box, int limit)
    : QObject(box), box_(box), limit_(limit), shown_(box->toPlainText()) {
  connect(box, &QPlainTextEdit::textChanged, this, &TextLimit::onChanged);
}

void TextLimit::load(const QString& text) {
  filling_ = true;
  box_->setPlainText(text);
  filling_ = false;
  shown_ = text;
  emit edited(text);
}

void TextLimit::onChanged() {
  if (filling_) return;
  QString text = box_->toPlainText();
  // A loaded text over the limit can still be shortened: with a limit of 10, going from 15 to 14
  // characters passes, going to 16 does not.
  if (text.size() > limit_ && text.size() > shown_.size()) {
    const FieldEdit cut = limitInput(shown_, text, limit_);
    filling_ = true;
    box_->setPlainText(cut.text);
    filling_ = false;
    // setPlainText() resets the cursor, so the caret is put back afterwards.
    QTextCursor cursor = box_->textCursor();
    cursor.setPosition(cut.caret);
    box_->setTextCursor(cursor);
    text = cut.text;
  }
  shown_ = text;
  emit edited(text);
}
