// How deep arrays and objects nest in JSON text, found in one pass without building anything and
// without recursion, so a text nested 100,000 deep is refused before a parser could exhaust the
// stack on it.
#pragma once

#include <QByteArrayView>

namespace jsonnesting {

// Whether some array or object opens more than limit levels deep. Brackets inside strings do not
// count, and a stray closing bracket never takes the depth below zero: "]]][[" nests two deep, not
// one, so leading closers cannot buy room for a deeper nesting after them.
inline bool deeperThan(QByteArrayView text, int limit) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        if (++depth > limit) return true;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return false;
}

}  // namespace jsonnesting
