#pragma once

#include "text_fold.h"

#include <QString>

namespace tenvalo::server {

// Searches fold case as the app's own filters do: one rule, in text_fold.h.
using textfold::foldInto;
using textfold::folded;

// Texts in the order of their characters (SQL would order the stored bytes, and the database keeps
// text as UTF-16): units of a surrogate pair go after all other units.
bool beforeInCharacterOrder(QStringView a, QStringView b);

}  // namespace tenvalo::server
