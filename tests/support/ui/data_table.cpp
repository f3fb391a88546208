#include "support/ui/data_table.h"

#include "ui/json_table.h"

#include <QTableView>
#include <QTest>

namespace testenv {

bool clickCell(QTableView* table, int row, int column) {
  auto* delegate = qobject_cast<CellDelegate*>(table->itemDelegate());
  const QModelIndex index = table->model()->index(row, column);
  if (!delegate || !index.isValid()) return false;
  table->scrollTo(index);
  const QRect target = delegate->actionRect(table->visualRect(index), index);
  if (target.isEmpty()) return false;
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, target.center());
  return true;
}

}  // namespace testenv
