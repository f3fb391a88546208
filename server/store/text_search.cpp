/*
 * Compares UTF-16 strings by code point.
 */
#include "store/text_search.h"

#include <algorithm>

namespace tenvalo::server {

bool beforeInCharacterOrder(QStringView a, QStringView b) {
  // Surrogates move up to F800-FFFF and E000-FFFF down to D800-F7FF, so U+1F600 sorts after
  // U+FF5E.
  const auto rank = [](char16_t unit) { return unit >= 0xE000 ? unit - 0x800 : unit >= 0xD800 ? unit + 0x2000 : unit; };
  const qsizetype common = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < common; ++i) {
    if (a[i] != b[i]) return rank(a[i].unicode()) < rank(b[i].unicode());
  }
  return a.size() < b.size();
}

}  // namespace tenvalo::server
