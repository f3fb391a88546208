// The system's clipboard behind the small interface pages copy through, so tests can read what a
// page copied without touching the desktop's clipboard.
#pragma once

#include "core/settings/support_state.h"

class SystemClipboard : public TextClipboard {
 public:
  void setText(const QString& text) override;
};
