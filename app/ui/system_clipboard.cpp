/*
 * Passes the text on to the desktop's clipboard through QGuiApplication.
 */
#include "ui/system_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void SystemClipboard::setText(const QString& text) { QGuiApplication::clipboard()->setText(text); }
