// The system clipboard behind the pages' TextClipboard.
#pragma once

#include "core/text_clipboard.h"

// Puts plain text on the system clipboard.
TextClipboard& systemClipboard();
