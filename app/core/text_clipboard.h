// Where a page puts a text for the user to paste elsewhere. The view's one goes to the system
// clipboard (ui/clipboard); tests record what was put.
#pragma once

#include <QString>

class TextClipboard {
 public:
  virtual ~TextClipboard() = default;
  virtual void setText(const QString& text) = 0;
};
