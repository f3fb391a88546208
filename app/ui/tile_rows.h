// The tiles of short record lists (suppliers, packages, customer groups, surveys): the record's
// title in bold over its grey line, its state chip when the list shows one, then its edit icon and
// red delete icon at the right.
#pragma once

#include "core/json.h"
#include "ui/record_list.h"

#include <QString>

#include <functional>

struct TileRows {
  std::function<QString(const Json&)> title;
  std::function<QString(const Json&)> subtitle;
  RowAction tap = RowAction::none;             // what a tap elsewhere on a tile does
  std::function<bool(const Json&)> chip = {};  // "Aktif" / "Pasif" after the text, when set
  int iconSize = 22;
};

RowLayout tileRows(TileRows tiles);
