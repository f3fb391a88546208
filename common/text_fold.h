// The one case rule of every search: the stand-in's and every filter the app runs itself. Case
// aside over the whole of Unicode with the language-independent mapping ("I" matches "i", not "ı"),
// "İ" folded to "i" and a combining dot after an "i" dropped, so "irem" finds "İrem" and "kesim"
// finds "SAÇ KESİMİ". (SQLite's LIKE folds ASCII only.)
#pragma once

#include <QString>
#include <QStringView>

namespace textfold {

// Folds text into out, which keeps its room from one call to the next (a search folds every row).
inline void foldInto(QString& out, QStringView text) {
  out.resize(text.size());  // folding never lengthens the text
  QChar* const begin = out.data();
  QChar* end = begin;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < 0x80) {
      *end++ = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c);
    } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      const char32_t lower = QChar::toLower(QChar::surrogateToUcs4(c, text[++i].unicode()));
      *end++ = QChar(QChar::highSurrogate(lower));
      *end++ = QChar(QChar::lowSurrogate(lower));
    } else if (c == 0x0130) {
      *end++ = QLatin1Char('i');
    } else if (c != 0x0307 || end == begin || end[-1] != QLatin1Char('i')) {
      *end++ = QChar(QChar::toLower(c));
    }
  }
  out.truncate(end - begin);
}

inline QString folded(QStringView text) {
  QString out;
  foldInto(out, text);
  return out;
}

// Whether the folded text holds the needle, which the caller folded once.
inline bool holds(QStringView text, QStringView foldedNeedle) { return folded(text).contains(foldedNeedle); }

}  // namespace textfold
