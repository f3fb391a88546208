/*
 * Shows a list of named records and runs the add and edit dialog over it. A request from the frame
 * starts openForm, which fills a dialog, waits for its result, reads the input and hands it to
 * runListSave with the frame's state. A second form is held back first by dialog_, then by the
 * frame's saving state. Derived pages supply the texts and the rows.
 */
#include "views/stock/named_record_screen.h"

#include "core/async.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/form_dialog_frame.h"
#include "ui/form_send.h"
#include "ui/list_page_frame.h"
#include "ui/list_save_step.h"
#include "ui/modal.h"
#include "ui/view_guard.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>

// texts is kept by reference, so it has to outlive the screen.
NamedRecordScreen::NamedRecordScreen(const PageContext& context, const NamedRecordTexts& texts, QWidget* parent)
    : QWidget(parent),
      auth_(context.auth),
      texts_(texts),
      frame_(new ListPageFrame(context.auth, texts.list, context.back, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);
  connect(frame_, &ListPageFrame::newRequested, this, [this] { startDetached(openForm()); });
  // The record is copied into openForm's argument when the request arrives, so a later reload of
  // the list cannot change which record is edited.
  connect(frame_, &ListPageFrame::editRequested, this,
          [this](int row) { startDetached(openForm(frame_->record(row))); });
}

void NamedRecordScreen::setRows(RowLayout rows) { frame_->setRows(std::move(rows)); }

// Says nothing about an open dialog; openDialog() tells that.
bool NamedRecordScreen::isSaving() const { return frame_->state().saving(); }

QCoro::Task<void> NamedRecordScreen::openForm(std::optional<Json> record) {
  // One dialog at a time, and no new one while a save is under way.
  if (dialog_ || frame_->state().saving()) co_return;
  NamedRecordForm form = NamedRecordForm::from(record);
  auto* dialog = new FormDialogFrame(record ? texts_.dialogEdit : texts_.dialogNew, FormDialogFrame::Saving::pageSide,
                                     texts_.closeButton, this);
  dialog_ = dialog;
  auto* name = new QLineEdit(form.name);
  name->setObjectName(QStringLiteral("nameField"));
  name->setPlaceholderText(texts_.fieldHint);
  dialog->addField(texts_.fieldLabel, name, true);
  auto* active = new QCheckBox(ListPageTexts::active);
  active->setObjectName(QStringLiteral("activeBox"));
  active->setFont(AppTheme::font(AppTheme::Type::body, QFont::DemiBold));
  active->setChecked(form.active);
  dialog->addRow(active);

  // The fields are read only from a dialog that was accepted and is still there.
  const QPointer<FormDialogFrame> shown(dialog);
  const int result = co_await awaiting(this, openModal(dialog));
  // Cleared now, not when the deferred deletion runs, so the next openForm is not refused. No
  // co_await stands between here and beginSave, so no other form can open in the gap.
  dialog_ = nullptr;
  if (!shown) co_return;
  // Deferred deletion keeps the name and active fields readable below; a direct delete, or a
  // co_await before those reads, would leave the pointers dangling.
  shown->deleteLater();
  if (result != QDialog::Accepted) co_return;
  form.name = name->text();
  form.active = active->isChecked();

  // The check follows the dialog: its input is gone when it fails.
  // Made before the await: GCC 12 destroys temporaries of a co_await operand twice.
  ListPageState& page = frame_->state();
  QCoro::Task<void> saving =
      runListSave({.page = this,
                   .body = page.beginSave(texts_.list.path, record, form.body()),
                   .refused = texts_.emptyName,
                   .send = [this](const Json& body) { return sendFormSave(auth_.client(), frame_->state().save, body); },
                   .reload = [this] { return frame_->load(); },
                   .save = &page.save});
  co_await awaiting(this, std::move(saving));
}

namespace NamedRows {

RowPart name(const Json& record) { return RowParts::name(ListRecord::name(record)); }

RowPart chip(const Json& record) { return RowParts::chip(ListRecord::isActive(record)); }

RowPart editButton(ButtonTone tone) {
  return RowParts::button(ListPageTexts::edit, QStringLiteral("edit"), tone, RowAction::edit);
}

// Drawn at 20 unless the page passes another size, as the brands page does with 24.
RowPart deleteIcon(int size) {
  return RowParts::icon(QStringLiteral("delete_outline"), AppTheme::light().danger, ListPageTexts::remove,
                        RowAction::remove, size);
}

}  // namespace NamedRows
