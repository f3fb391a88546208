// "Personel Filtrele": one tick box a staff member, working on a copy of the calendar's filter.
#pragma once

#include "core/json.h"

#include <QDialog>

#include <set>

class QCheckBox;

class StaffFilterDialog : public QDialog {
  Q_OBJECT
 public:
  StaffFilterDialog(const Json& staff, std::set<qint64> filter, QWidget* parent = nullptr);

  // The copy as ticked so far; the caller reads it only after "Uygula".
  const std::set<qint64>& selection() const { return selection_; }
  QList<QCheckBox*> boxes() const { return boxes_; }

 private:
  std::set<qint64> selection_;
  QList<QCheckBox*> boxes_;
};
