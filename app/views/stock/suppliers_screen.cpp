/*
 * Shows the suppliers as tiles in a ListPageFrame and answers its new and edit requests with the
 * supplier dialog. The frame supplies the record for a row and does the loading; this page sets
 * the row layout and asks for a fresh load after a save.
 */
#include "views/stock/suppliers_screen.h"

#include "core/async.h"
#include "core/stock/supplier_form.h"
#include "ui/list_page_frame.h"
#include "ui/tile_rows.h"
#include "ui/view_guard.h"
#include "views/stock/supplier_form_dialog.h"

#include <QVBoxLayout>

SuppliersScreen::SuppliersScreen(const PageContext& context, QWidget* parent)
    : QWidget(parent), auth_(context.auth), frame_(new ListPageFrame(context.auth, suppliersPage(), context.back, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);
  // A tile: the name in bold over the summary line, the edit and delete icons; a tap edits it.
  frame_->setRows(
      tileRows({.title = ListRecord::name, .subtitle = supplierSummary, .tap = RowAction::edit, .iconSize = 24}));
  connect(frame_, &ListPageFrame::newRequested, this, [this] { startDetached(openForm()); });
  connect(frame_, &ListPageFrame::editRequested, this,
          [this](int row) { startDetached(openForm(frame_->record(row))); });
}

QCoro::Task<void> SuppliersScreen::openForm(std::optional<Json> supplier) {
  if (formOpen_) co_return;
  formOpen_ = true;
  const bool saved = co_await awaiting(this, showSupplierFormDialog(auth_, this, std::move(supplier)));
  // Cleared before the reload, so another supplier can be opened while the list is still loading.
  formOpen_ = false;
  if (saved) co_await awaiting(this, frame_->load());
}
