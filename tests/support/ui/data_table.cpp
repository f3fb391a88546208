/*
 * Clicks inside table cells and compares two table models cell by cell. clickCell asks the table's
 * delegate where the acting part lies and sends a real mouse click there. rowsUnlikeTree first
 * compares the shapes, then walks every row and column and collects one line per difference, so a
 * single run shows them all.
 */
#include "support/ui/data_table.h"

#include "ui/json_table.h"

#include <QVariant>

#include <QTableView>
#include <QTest>

namespace testenv {

bool clickCell(QTableView* table, int row, int column) {
  auto* delegate = qobject_cast<CellDelegate*>(table->itemDelegate());
  const QModelIndex index = table->model()->index(row, column);
  if (!delegate || !index.isValid()) return false;
  // Scrolling comes first because visualRect is in viewport coordinates, which change as the table
  // scrolls.
  table->scrollTo(index);
  const QRect target = delegate->actionRect(table->visualRect(index), index);
  if (target.isEmpty()) return false;
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, target.center());
  return true;
}

QStringList rowsUnlikeTree(const JsonTableModel& rows, const JsonTableModel& tree) {
  QStringList out;
  // Different shapes end the comparison with one line, since the loops below use the same indices
  // on both models.
  if (rows.rowCount() != tree.rowCount() || rows.columnCount() != tree.columnCount())
    return {QStringLiteral("%1 × %2 rows and columns, the tree %3 × %4")
                .arg(rows.rowCount())
                .arg(rows.columnCount())
                .arg(tree.rowCount())
                .arg(tree.columnCount())};
  const auto unlike = [&out](int row, const QString& what, const QString& read, const QString& expected) {
    // The three texts go into one arg call, which fills them in a single pass. Chained calls would
    // take a "%1" inside a cell's text for a placeholder.
    if (read != expected) out << QStringLiteral("row %1 %2: %3, the tree %4").arg(row).arg(what, read, expected);
  };
  const auto tone = [](const JsonTableModel& m, int row, int c) {
    return QString::number(int(m.tone(row, c, ButtonTone::neutral)));
  };
  const auto ground = [](const std::optional<ButtonTone>& t) {
    // A row without a tone reads "-", which keeps it distinct from a tone whose number is 0.
    return t ? QString::number(int(*t)) : QStringLiteral("-");
  };
  for (int row = 0; row < rows.rowCount(); ++row) {
    for (int c = 0; c < rows.columnCount(); ++c) {
      const QString cell = QStringLiteral("cell %1").arg(c);
      unlike(row, cell, rows.shown(row, c), tree.shown(row, c));
      const QVariant raw = rows.raw(row, c);
      const QVariant expected = tree.raw(row, c);
      // QVariant finds an int 1 and a double 1.0 equal, so the type is compared too. In that case
      // the line reported can show the same text on both sides.
      if (raw != expected || raw.typeId() != expected.typeId())
        out << QStringLiteral("row %1 %2 raw: %3, the tree %4").arg(row).arg(cell, raw.toString(), expected.toString());
      unlike(row, cell + QStringLiteral(" tone"), tone(rows, row, c), tone(tree, row, c));
      unlike(row, cell + QStringLiteral(" tick"), rows.checked(row, c) ? "x" : "-", tree.checked(row, c) ? "x" : "-");
    }
    unlike(row, QStringLiteral("ground"), ground(rows.rowTone(row)), ground(tree.rowTone(row)));
    unlike(row, QStringLiteral("record"), QString::fromUtf8(json::dump(rows.record(row))),
           QString::fromUtf8(json::dump(tree.record(row))));
  }
  return out;
}

}  // namespace testenv
