// Source scans in tests read code, not what its comments and texts say.
#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QString>

// The code without its comments and the insides of its string and character literals, each blanked
// to spaces (newlines kept), so a "?" or "{" in a text or a comment is not read as code.
inline QString codeOnly(const QString& source) {
  QString out = source;
  const qsizetype n = source.size();
  auto blank = [&](qsizetype from, qsizetype to) {
    for (qsizetype k = from; k < to && k < n; ++k)
      if (out[k] != '\n') out[k] = ' ';
  };
  qsizetype i = 0;
  while (i < n) {
    const QChar c = source[i];
    const QChar next = i + 1 < n ? source[i + 1] : QChar();
    if (c == '/' && next == '/') {
      const qsizetype end = source.indexOf('\n', i);
      blank(i, end < 0 ? n : end);
      i = end < 0 ? n : end;
    } else if (c == '/' && next == '*') {
      const qsizetype end = source.indexOf(QStringLiteral("*/"), i + 2);
      blank(i, end < 0 ? n : end + 2);
      i = end < 0 ? n : end + 2;
    } else if (c == 'R' && next == '"' && (i == 0 || !(source[i - 1].isLetterOrNumber() || source[i - 1] == '_'))) {
      const qsizetype open = source.indexOf('(', i + 2);
      if (open < 0) break;
      const QString close = ')' + source.mid(i + 2, open - i - 2) + '"';
      const qsizetype end = source.indexOf(close, open);
      blank(i + 2, end < 0 ? n : end + close.size() - 1);
      i = end < 0 ? n : end + close.size();
    } else if (c == '"' || (c == '\'' && !(i > 0 && source[i - 1].isDigit()))) {
      qsizetype k = i + 1;
      while (k < n && source[k] != c && source[k] != '\n') k += source[k] == '\\' ? 2 : 1;
      blank(i + 1, k);
      i = k + 1;
    } else {
      ++i;
    }
  }
  return out;
}

// Hands each line of the file at `path` to line(where, text): `where` is "rel:number" and `text` the
// line without its trailing // comment. False when the file cannot be read.
template <typename Line>
bool forEachCodeLine(const QString& path, const QString& rel, Line line) {
  static const QRegularExpression comment(QStringLiteral("//.*$"));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  int number = 0;
  for (QString text : QString::fromUtf8(file.readAll()).split('\n')) {
    text.remove(comment);
    line(QStringLiteral("%1:%2").arg(rel).arg(++number), text);
  }
  return true;
}
