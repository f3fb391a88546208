#include "views/stock/suppliers_screen.h"

#include "core/async.h"
#include "core/stock/supplier_form.h"
#include "theme/app_theme.h"
#include "ui/list_page_frame.h"
#include "views/stock/supplier_form_dialog.h"

#include <QVBoxLayout>

namespace {

constexpr int kIcon = 24;

// A list tile: the name in bold over the summary line; the edit and delete icons at the right.
// A tap on the row edits it.
RowLayout supplierRows() {
  return {.columns = {
              {.flow = RowSlot::stacked,
               .spacing = 2,
               .parts =
                   [](const Json& supplier) {
                     return QList<RowPart>{RowParts::name(ListRecord::name(supplier)),
                                           RowParts::text(supplierSummary(supplier), AppTheme::font(AppTheme::Type::label),
                                                          AppTheme::light().mutedText, true)};
                   }},
              {.width = RowSlot::icon,
               .size = kIcon,
               .gap = 16,
               .parts =
                   [](const Json&) {
                     return QList<RowPart>{RowParts::icon(QStringLiteral("edit"), AppTheme::light().primary,
                                                          ListPageTexts::edit, RowAction::edit, kIcon)};
                   }},
              {.width = RowSlot::icon,
               .size = kIcon,
               .parts =
                   [](const Json&) {
                     return QList<RowPart>{RowParts::icon(QStringLiteral("delete_outline"), AppTheme::light().danger,
                                                          ListPageTexts::remove, RowAction::remove, kIcon)};
                   }},
          },
          .tap = RowAction::edit};
}

}  // namespace

SuppliersScreen::SuppliersScreen(const PageContext& context, QWidget* parent)
    : QWidget(parent), auth_(context.auth), frame_(new ListPageFrame(context.auth, suppliersPage(), context.back, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);
  frame_->setRows(supplierRows());
  connect(frame_, &ListPageFrame::newRequested, this, [this] { startDetached(openForm()); });
  connect(frame_, &ListPageFrame::editRequested, this,
          [this](int row) { startDetached(openForm(frame_->record(row))); });
}

QCoro::Task<void> SuppliersScreen::openForm(std::optional<Json> supplier) {
  if (formOpen_) co_return;
  formOpen_ = true;
  const bool saved = co_await guarded(this, showSupplierFormDialog(auth_, this, std::move(supplier)));
  formOpen_ = false;
  if (saved) co_await guarded(this, frame_->load());
}
