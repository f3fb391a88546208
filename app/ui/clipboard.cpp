/*
 * Passes text to the desktop's clipboard through one object that callers share.
 */
#include "ui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {
class SystemClipboard final : public TextClipboard {
 public:
  void setText(const QString& text) override { QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard); }
};
}  // namespace

TextClipboard& systemClipboard() {
  // Built on the first call.
  static SystemClipboard clipboard;
  return clipboard;
}
