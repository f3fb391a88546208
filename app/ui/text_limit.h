// A most-characters rule for a multi-line box: what the user puts in (typed, pasted, dropped)
// stops at the limit, a paste cut there; a text put in by load() is kept whole.
#pragma once

#include <QObject>
#include <QString>

class QPlainTextEdit;

class TextLimit : public QObject {
  Q_OBJECT
 public:
  TextLimit(QPlainTextEdit* box, int limit);
  // Puts a stored text into the box as it stands.
  void load(const QString& text);

 signals:
  // After each change, the box's text as kept.
  void edited(const QString& text);

 private:
  void onChanged();

  QPlainTextEdit* box_;
  int limit_;
  QString shown_;  // the text before the last change
  bool filling_ = false;
};
