#include "views/customers/short_list.h"

#include "core/async.h"
#include "core/list_page.h"
#include "core/outcome.h"
#include "theme/app_theme.h"
#include "ui/confirm_dialog.h"
#include "ui/snack_bar.h"

#include <QWidget>

namespace {

constexpr int kTileIcon = 22;
constexpr int kTileLineGap = 2;
constexpr int kTileTextGap = 16;

}  // namespace

namespace ShortList {

RowPaint tile(const QString& title, const QString& subtitle, int width, RowAction tap) {
  const auto& c = AppTheme::light();
  RowPart remove = RowParts::icon({}, QStringLiteral("delete_outline"), c.danger, ListPageTexts::remove,
                                  RowAction::remove, kTileIcon);
  RowPart edit = RowParts::icon({}, QStringLiteral("edit"), c.primary, ListPageTexts::edit, RowAction::edit, kTileIcon);
  const int textWidth = qMax(1, width - remove.rect.width() - edit.rect.width() - kTileTextGap);
  RowPart name = RowParts::text({0, 0}, textWidth, title, RowParts::nameFont(), c.text, true);
  RowPart line = RowParts::text({0, name.rect.bottom() + 1 + kTileLineGap}, textWidth, subtitle,
                                AppTheme::font(AppTheme::Type::label), c.mutedText, true);
  RowPaint row;
  row.height = qMax(line.rect.bottom() + 1, remove.rect.height());
  const int shift = RowParts::centredY(row.height, line.rect.bottom() + 1);
  name.rect.translate(0, shift);
  line.rect.translate(0, shift);
  remove.rect.moveTo(width - remove.rect.width(), RowParts::centredY(row.height, remove.rect.height()));
  edit.rect.moveTo(remove.rect.left() - edit.rect.width(), remove.rect.top());
  row.parts = {name, line, edit, remove};
  row.tap = tap;
  return row;
}

QCoro::Task<bool> deleteAfterQuestion(QWidget* page, Question question, std::function<QCoro::Task<Json>()> send) {
  const bool confirmed = co_await guarded(page, confirmDeletion(page, question.title, question.text, question.cancel));
  if (!confirmed) co_return false;
  const Outcome<Json> deleted = co_await guarded(page, outcomeOf(send()));
  if (!deleted) SnackBar::show(page, *deleted.failure);
  co_return bool(deleted);
}

}  // namespace ShortList
