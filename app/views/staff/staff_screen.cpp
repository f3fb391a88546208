/*
 * Shows the staff list and opens the form for a new or existing member. The list frame reports
 * taps as signals; openForm fetches the full record when editing, and showForm runs the dialog and
 * reloads the list after a save. Both share formOpen_, so taps made during a fetch, an open form
 * or the reload are ignored.
 */
#include "views/staff/staff_screen.h"

#include "core/async.h"
#include "core/outcome.h"
#include "core/staff/staff_list.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/list_page_frame.h"
#include "ui/modal.h"
#include "ui/snack_bar.h"
#include "ui/view_guard.h"
#include "views/staff/staff_form_dialog.h"

#include <QVBoxLayout>

namespace {

// Serves as both the column's width and the avatar's size, which keeps the two equal.
constexpr int kAvatar = 40;
constexpr int kStaffIcon = 24;

// A member whose record gives no colour gets the theme's primary colour.
QColor memberColor(const Json& member) {
  const std::optional<quint32> argb = StaffRow::avatarColor(member);
  return argb ? QColor::fromRgba(*argb) : AppTheme::light().primary;
}

// The avatar, the name over role · phone · e-mail · state, the edit and "Pasife Al" icons; a tap
// elsewhere on the row edits.
RowLayout staffRows() {
  // The name column's function keeps a reference to this theme and runs after staffRows has
  // returned, so the theme object must outlive the rows.
  const auto& c = AppTheme::light();
  // Makes the function that draws one icon column. It stores the glyph as a bare pointer, so pass
  // string literals only.
  const auto iconOf = [](const char* glyph, QColor ink, const QString& tip, RowAction action) {
    return [glyph, ink, tip, action](const Json&) {
      return QList<RowPart>{RowParts::icon(QLatin1String(glyph), ink, tip, action, kStaffIcon)};
    };
  };
  return {.columns = {{.width = RowSlot::fixed,
                       .size = kAvatar,
                       .parts =
                           [](const Json& member) {
                             return QList<RowPart>{
                                 RowParts::avatar(StaffRow::avatarLetter(member), memberColor(member), kAvatar)};
                           }},
                      {.gap = 12,
                       .flow = RowSlot::stacked,
                       .spacing = 2,
                       .parts =
                           [&c](const Json& member) {
                             return QList<RowPart>{RowParts::name(json::text(member, "full_name")),
                                                   RowParts::text(StaffRow::subtitle(member),
                                                                  AppTheme::font(AppTheme::Type::label), c.mutedText,
                                                                  true)};
                           }},
                      {.width = RowSlot::icon,
                       .size = kStaffIcon,
                       .gap = 16,
                       .parts = iconOf("edit", c.primary, ListPageTexts::edit, RowAction::edit)},
                      {.width = RowSlot::icon,
                       .size = kStaffIcon,
                       .parts = iconOf("person_off", c.danger, StaffListTexts::deactivate, RowAction::remove)}},
          .tap = RowAction::edit};
}

}  // namespace

StaffScreen::StaffScreen(const PageContext& context, QWidget* parent)
    : QWidget(parent), auth_(context.auth), frame_(new ListPageFrame(context.auth, staffPage(), context.back, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);
  frame_->setRows(staffRows());
  connect(frame_, &ListPageFrame::newRequested, this, [this] { startDetached(openForm()); });
  // The record is copied into openForm at the tap, so a later reload of the list cannot change
  // which member is edited.
  connect(frame_, &ListPageFrame::editRequested, this,
          [this](int row) { startDetached(openForm(frame_->record(row))); });
}

QCoro::Task<void> StaffScreen::openForm(std::optional<Json> member) {
  if (formOpen_) co_return;
  // A new member needs no fetch. The flag is left unset here because showForm tests it and would
  // return at once.
  if (!member) {
    co_await showForm(std::nullopt);
    co_return;
  }
  formOpen_ = true;
  // The list holds no pay, identity number or rates: the form edits the whole record.
  QCoro::Task<Json> fetching = auth_.client().get(this, StaffRow::detailPath(*member));
  const Outcome<Json> reply = co_await awaiting(this, outcomeOf(std::move(fetching)));
  // Cleared for the same reason, before showForm sets it again for the dialog.
  formOpen_ = false;
  if (!reply) SnackBar::show(this, *reply.failure);
  // A failed fetch and a reply without a staff object both end up as a non-object, so no form
  // opens and formDone is emitted instead.
  const Json record = reply ? json::member(*reply, "staff") : Json();
  if (record.is_object())
    co_await showForm(record);
  else
    emit formDone();
}

QCoro::Task<void> StaffScreen::showForm(std::optional<Json> record) {
  if (formOpen_) co_return;
  formOpen_ = true;
  auto* dialog = new StaffFormDialog(auth_, std::move(record), this);
  dialog_ = dialog;
  const bool saved = co_await awaiting(this, openModalOnce(dialog));
  // A cancelled form skips the reload. After a save the flag stays set until the list has loaded,
  // and formDone comes last.
  if (saved) co_await awaiting(this, frame_->load());
  formOpen_ = false;
  emit formDone();
}
