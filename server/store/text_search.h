#pragma once

#include <QString>

namespace tenvalo::server {

// Case-insensitive over all of Unicode (SQLite's LIKE folds ASCII only). The mapping is the
// language-independent one, so "I" matches "i" and not "ı"; "İ" lowers to "i" and a combining dot
// after an "i" is dropped, so that "irem" finds "İrem". Into out, which keeps its room from one row
// to the next.
void foldInto(QString& out, QStringView text);
QString folded(QStringView text);

// Texts in the order of their characters (SQL would order the stored bytes, and the database keeps
// text as UTF-16): units of a surrogate pair go after all other units.
bool beforeInCharacterOrder(QStringView a, QStringView b);

}  // namespace tenvalo::server
