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
constexpr int kTileIconGap = 16;

RowSlot tileIcon(const QString& glyph, const QColor& ink, const QString& tooltip, RowAction action, int gap) {
  return {.width = RowSlot::icon, .size = kTileIcon, .gap = gap, .parts = [=](const Json&) {
            return QList<RowPart>{RowParts::icon(glyph, ink, tooltip, action, kTileIcon)};
          }};
}

}  // namespace

namespace ShortList {

RowLayout tiles(std::function<QString(const Json&)> title, std::function<QString(const Json&)> subtitle,
                RowAction tap) {
  const auto& c = AppTheme::light();
  return {
      .columns = {{.flow = RowSlot::stacked,
                   .spacing = kTileLineGap,
                   .parts =
                       [title = std::move(title), subtitle = std::move(subtitle)](const Json& record) {
                         return QList<RowPart>{RowParts::name(title(record)),
                                               RowParts::text(subtitle(record), AppTheme::font(AppTheme::Type::label),
                                                              AppTheme::light().mutedText, true)};
                       }},
                  tileIcon(QStringLiteral("edit"), c.primary, ListPageTexts::edit, RowAction::edit, kTileIconGap),
                  tileIcon(QStringLiteral("delete_outline"), c.danger, ListPageTexts::remove, RowAction::remove, 0)},
      .tap = tap};
}

QCoro::Task<bool> deleteAfterQuestion(QWidget* page, Question question, std::function<QCoro::Task<Json>()> send) {
  const bool confirmed = co_await guarded(page, confirmDeletion(page, question.title, question.text, question.cancel));
  if (!confirmed) co_return false;
  const Outcome<Json> deleted = co_await guarded(page, outcomeOf(send()));
  if (!deleted) SnackBar::show(page, *deleted.failure);
  co_return bool(deleted);
}

}  // namespace ShortList
