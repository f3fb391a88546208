// A stored colour text (six or eight hex digits, with or without "#") read as one AARRGGBB number;
// the view makes the colour of it (core draws nothing, so it keeps no colour type of the GUI library).
#pragma once

#include <QString>

#include <optional>

// "#" anywhere is dropped and six digits are made opaque; the text is then one hexadecimal number
// whose lowest 32 bits count, so other lengths read as they are (three digits give a transparent
// colour). None when empty or unreadable: the view then shows its default colour.
std::optional<quint32> argbFromText(const QString& text);
