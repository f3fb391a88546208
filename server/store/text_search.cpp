#include "store/text_search.h"

#include <algorithm>

namespace tenvalo::server {

void foldInto(QString& out, QStringView text) {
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

QString folded(QStringView text) {
  QString out;
  foldInto(out, text);
  return out;
}

bool beforeInCharacterOrder(QStringView a, QStringView b) {
  const auto rank = [](char16_t unit) { return unit >= 0xE000 ? unit - 0x800 : unit >= 0xD800 ? unit + 0x2000 : unit; };
  const qsizetype common = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < common; ++i) {
    if (a[i] != b[i]) return rank(a[i].unicode()) < rank(b[i].unicode());
  }
  return a.size() < b.size();
}

}  // namespace tenvalo::server
