// Data tables as a user works them.
#pragma once

class QTableView;

namespace testenv {

// Clicks the part of a cell that acts (a link's text, a button) as a user does, after scrolling
// the cell into view; false when the cell has no such part.
bool clickCell(QTableView* table, int row, int column);

}  // namespace testenv
