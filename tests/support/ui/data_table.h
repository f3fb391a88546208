// Data tables as a user works them.
#pragma once

#include "core/json.h"

#include <QStringList>

class JsonTableModel;
class QTableView;

namespace testenv {

// Clicks the part of a cell that acts (a link's text, a button) as a user does, after scrolling
// the cell into view; false when the cell has no such part.
bool clickCell(QTableView* table, int row, int column);

// Where a table whose rows were read from a reply's bytes reads otherwise than its columns over the
// list parsed whole (`tree`, a table with the same columns and row tone over those records): each
// cell's text, export value, tone and tick, each row's ground and the record a row opens. Empty
// when they read alike.
QStringList rowsUnlikeTree(const JsonTableModel& rows, const JsonTableModel& tree);

}  // namespace testenv
