/*
 * Builds the column layout of a record tile: the title over the subtitle, an optional chip, then
 * the edit and delete icons. The layout carries callbacks that take a record and return its parts,
 * so they hold copies of the functions in TileRows and do not refer to the argument itself.
 */
#include "ui/tile_rows.h"

#include "core/list_page.h"
#include "theme/app_theme.h"

namespace {

constexpr int kTileLineGap = 2;
constexpr int kTileIconGap = 16;
constexpr int kTileChipGap = 12;

RowSlot tileIcon(const QString& glyph, const QColor& ink, const QString& tooltip, RowAction action, int size, int gap) {
  // The callback ignores the record, so the icon is the same on each tile. It captures by value
  // because it is kept in the layout after this call has returned.
  return {.width = RowSlot::icon, .size = size, .gap = gap, .parts = [=](const Json&) {
            return QList<RowPart>{RowParts::icon(glyph, ink, tooltip, action, size)};
          }};
}

}  // namespace

RowLayout tileRows(TileRows tiles) {
  const auto& c = AppTheme::light();
  RowLayout layout{.columns = {{.flow = RowSlot::stacked,
                                .spacing = kTileLineGap,
                                .parts =
                                    [title = tiles.title, subtitle = tiles.subtitle](const Json& record) {
                                      return QList<RowPart>{
                                          RowParts::name(title(record)),
                                          RowParts::text(subtitle(record), AppTheme::font(AppTheme::Type::label),
                                                         AppTheme::light().mutedText, true)};
                                    }}},
                   .tap = tiles.tap};
  // An empty std::function tests as false, so a list without a chip gets three columns and one
  // with a chip gets four.
  if (tiles.chip)
    layout.columns.append({.width = RowSlot::cell, .gap = kTileChipGap, .parts = [chip = tiles.chip](const Json& record) {
                             return QList<RowPart>{RowParts::chip(chip(record))};
                           }});
  layout.columns.append(
      tileIcon(QStringLiteral("edit"), c.primary, ListPageTexts::edit, RowAction::edit, tiles.iconSize, kTileIconGap));
  layout.columns.append(
      tileIcon(QStringLiteral("delete_outline"), c.danger, ListPageTexts::remove, RowAction::remove, tiles.iconSize, 0));
  return layout;
}
