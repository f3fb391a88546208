/*
 * Runs the message templates page: a list frame shows the templates as tiles, and a modal form
 * creates or edits one. The frame's new and edit signals both lead to openForm, with a record only
 * for an edit. openForm waits for the form, copies its values, then hands them to a list save
 * whose steps send the body and reload the list. The frame's page state carries the save, and
 * together with dialog_ it keeps a second form from opening.
 */
#include "views/messaging/message_templates_screen.h"

#include "core/async.h"
#include "core/outcome.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/form_send.h"
#include "ui/list_save_step.h"
#include "ui/modal.h"
#include "ui/view_guard.h"
#include "views/messaging/message_template_dialog.h"

#include "ui/form_kit.h"
#include <QPushButton>
#include <QVBoxLayout>

namespace MT = MessageTemplateTexts;

namespace {

constexpr int kTemplateFilterWidth = 140;
constexpr int kTemplateSummaryLines = 3;
constexpr int kTemplateTileGap = 12;

// A template's tile: its title in bold over its label and body (three lines at most); at the
// right its state chip, the edit button and the delete icon.
RowLayout templateTiles() {
  const auto text = [](const Json& t) {
    RowPart title = RowParts::name(MessageTemplateRecord::title(t));
    RowPart summary =
        RowParts::text(MessageTemplateRecord::summary(t), AppTheme::font(), AppTheme::light().mutedText, true);
    summary.maxLines = kTemplateSummaryLines;
    return QList<RowPart>{title, summary};
  };
  const auto chip = [](const Json& t) {
    const bool active = MessageTemplateRecord::isActive(t);
    return QList<RowPart>{RowParts::chip(active ? ListPageTexts::active : ListPageTexts::passive,
                                         active ? ButtonTone::success : ButtonTone::neutral)};
  };
  return {.columns = {
              {.flow = RowSlot::stacked, .spacing = AppTheme::Space::xs, .parts = text},
              {.width = RowSlot::cell, .gap = kTemplateTileGap, .parts = chip},
              {.width = RowSlot::cell,
               .gap = kTemplateTileGap,
               .parts =
                   [](const Json&) {
                     return QList<RowPart>{RowParts::button(ListPageTexts::edit, QStringLiteral("edit"),
                                                            ButtonTone::primary, RowAction::edit)};
                   }},
              {.width = RowSlot::icon,
               .size = 20,
               .gap = AppTheme::Space::sm,
               .parts =
                   [](const Json&) {
                     // A removal is not handled in this class: the constructor connects only the
                     // frame's new and edit signals.
                     return QList<RowPart>{RowParts::icon(QStringLiteral("delete_outline"), AppTheme::light().danger,
                                                          ListPageTexts::remove, RowAction::remove)};
                   }},
          }};
}

}  // namespace

MessageTemplatesScreen::MessageTemplatesScreen(const PageContext& context, QWidget* parent)
    : QWidget(parent),
      auth_(context.auth),
      frame_(new ListPageFrame(context.auth, messageTemplatesPage(), context.back, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);
  frame_->filter()->setFixedWidth(kTemplateFilterWidth);
  frame_->setRows(templateTiles());
  connect(frame_, &ListPageFrame::newRequested, this, [this] { startDetached(openForm()); });
  // The record is looked up by its row at the click and passed by value, so a later reload of the
  // list does not change which template the form edits.
  connect(frame_, &ListPageFrame::editRequested, this,
          [this](int row) { startDetached(openForm(frame_->record(row))); });
}

// Takes the record by value because it is needed again after the form closes, when the caller's
// argument may be gone.
QCoro::Task<void> MessageTemplatesScreen::openForm(std::optional<Json> record) {
  // One form at a time, and none while a save is under way.
  if (dialog_ || frame_->state().saving()) co_return;
  auto* dialog = new MessageTemplateDialog(record, this);
  dialog_ = dialog;
  // dialog_ is cleared right after the wait, so this second guarded pointer is what tells whether
  // the dialog survived it.
  const QPointer<MessageTemplateDialog> shown(dialog);
  const int result = co_await awaiting(this, openModal(dialog));
  // Cleared ahead of the early returns, or a closed form still waiting for its deletion could make
  // the check at the top refuse the next one.
  dialog_ = nullptr;
  if (!shown) co_return;
  // The values are read only from a form that closed with "Kaydet" and is still there.
  const MessageTemplateForm form = shown->form();
  // Stands before the result check so that a cancelled form is freed too; as a child of the screen
  // it would otherwise stay until the screen goes.
  shown->deleteLater();
  if (result != QDialog::Accepted) co_return;

  // Made before the await: GCC 12 destroys temporaries of a co_await operand twice.
  ListPageState& page = frame_->state();
  QCoro::Task<void> saving =
      runListSave({.page = this,
                   .body = page.beginSave(frame_->spec().path, record, form.requestBody()),
                   .refused = MT::required,
                   .send = [this](const Json& body) { return sendFormSave(auth_.client(), frame_->state().save, body); },
                   .reload = [this] { return load(); },
                   .save = &page.save});
  co_await awaiting(this, std::move(saving));
}
