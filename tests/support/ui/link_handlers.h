// Stand-ins for the system's address handler and clipboard: they record what a page hands them.
#pragma once

#include "core/settings/support_state.h"

#include <QStringList>
#include <QUrl>

namespace testenv {

struct RecordingOpener : UrlOpener {
  QStringList opened;
  bool answer = true;  // what the system says: false when it cannot open the address
  bool open(const QUrl& url) override {
    opened << url.toString(QUrl::FullyEncoded);
    return answer;
  }
};

struct RecordingClipboard : TextClipboard {
  QStringList texts;
  void setText(const QString& text) override { texts << text; }
};

}  // namespace testenv
