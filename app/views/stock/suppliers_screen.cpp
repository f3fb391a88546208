#include "views/stock/suppliers_screen.h"

#include "core/async.h"
#include "core/stock/supplier_form.h"
#include "theme/app_theme.h"
#include "ui/list_page_frame.h"
#include "views/stock/supplier_form_dialog.h"

#include <QVBoxLayout>

namespace {

constexpr int kIcon = 24;
constexpr int kLineGap = 2;

// A list tile: the name in bold over the summary line; the edit and delete icons at the right.
// A tap on the row edits it.
RowPaint supplierRow(const Json& supplier, int width) {
  const auto& c = AppTheme::light();
  RowPart remove =
      RowParts::icon({}, QStringLiteral("delete_outline"), c.danger, ListPageTexts::remove, RowAction::remove, kIcon);
  RowPart edit = RowParts::icon({}, QStringLiteral("edit"), c.primary, ListPageTexts::edit, RowAction::edit, kIcon);
  const int textWidth = qMax(1, width - 2 * remove.rect.width() - 16);
  RowPart title = RowParts::text({0, 0}, textWidth, ListRecord::name(supplier), RowParts::nameFont(), c.text, true);
  RowPart summary = RowParts::text({0, title.rect.bottom() + 1 + kLineGap}, textWidth, supplierSummary(supplier),
                                   AppTheme::font(AppTheme::Type::label), c.mutedText, true);
  RowPaint row;
  row.height = qMax(summary.rect.bottom() + 1, remove.rect.height());
  const int shift = RowParts::centredY(row.height, summary.rect.bottom() + 1);
  title.rect.translate(0, shift);
  summary.rect.translate(0, shift);
  remove.rect.moveTo(width - remove.rect.width(), RowParts::centredY(row.height, remove.rect.height()));
  edit.rect.moveTo(remove.rect.left() - edit.rect.width(), remove.rect.top());
  row.parts = {title, summary, edit, remove};
  row.tap = RowAction::edit;
  return row;
}

}  // namespace

SuppliersScreen::SuppliersScreen(const PageContext& context, QWidget* parent)
    : QWidget(parent), auth_(context.auth), frame_(new ListPageFrame(context.auth, suppliersPage(), context.back, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);
  frame_->setRows(supplierRow);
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
