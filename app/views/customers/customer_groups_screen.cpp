#include "views/customers/customer_groups_screen.h"

#include "core/async.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/field_binder.h"
#include "ui/form_dialog_frame.h"
#include "ui/form_send.h"
#include "ui/list_save_step.h"
#include "ui/modal.h"
#include "ui/tile_rows.h"
#include "ui/view_guard.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>

CustomerGroupsScreen::CustomerGroupsScreen(const PageContext& context, QWidget* parent)
    : QWidget(parent), auth_(context.auth), frame_(new ListPageFrame(context.auth, customerGroupsPage(), context.back, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);
  frame_->list()->setObjectName(QStringLiteral("groupList"));
  // A tap on the tile itself does nothing; its icons edit and delete.
  frame_->setRows(tileRows({.title = CustomerGroupRecord::name, .subtitle = CustomerGroupRecord::subtitle}));
  connect(frame_, &ListPageFrame::newRequested, this, [this] { startDetached(openForm()); });
  connect(frame_, &ListPageFrame::editRequested, this,
          [this](int row) { startDetached(openForm(frame_->record(row))); });
}

FormDialogFrame* CustomerGroupsScreen::formDialog() const { return dialog_; }
QLineEdit* CustomerGroupsScreen::nameField() const { return name_; }
QCheckBox* CustomerGroupsScreen::activeBox() const { return active_; }

QCoro::Task<void> CustomerGroupsScreen::openForm(std::optional<Json> group) {
  // One form at a time, and none while a save is under way.
  if (dialog_ || frame_->state().saving()) co_return;
  form_ = CustomerGroupForm::from(group);
  auto* dialog = new FormDialogFrame(group ? CustomerGroupTexts::dialogEdit : CustomerGroupTexts::dialogNew,
                                     FormDialogFrame::Saving::pageSide, true, this);
  dialog->setObjectName(QStringLiteral("groupForm"));
  dialog_ = dialog;
  name_ = new QLineEdit;
  name_->setObjectName(QStringLiteral("nameField"));
  name_->setPlaceholderText(CustomerGroupTexts::nameHint);
  dialog->addField(CustomerGroupTexts::nameLabel, name_, true);
  active_ = new QCheckBox(CustomerGroupTexts::activeBox);
  active_->setObjectName(QStringLiteral("activeBox"));
  active_->setFont(AppTheme::font(AppTheme::Type::body, QFont::DemiBold));
  dialog->addField(CustomerGroupTexts::stateLabel, active_);
  dialog->binder().text(name_, form_.name);
  dialog->binder().check(active_, form_.active);

  // Window-modal without a cover: a click outside leaves the form open.
  const int result = co_await awaiting(this, openModal(dialog));
  if (dialog_) dialog_->deleteLater();
  if (result != QDialog::Accepted) co_return;

  // The check follows the form: what was typed is gone when it fails.
  // Made before the await: GCC 12 destroys temporaries of a co_await operand twice.
  ListPageState& page = frame_->state();
  QCoro::Task<void> saving =
      runListSave({.page = this,
                   .body = page.beginSave(frame_->spec().path, group, form_.body()),
                   .refused = CustomerGroupTexts::nameRequired,
                   .send = [this](const Json& body) { return sendFormSave(auth_.client(), frame_->state().save, body); },
                   .reload = [this] { return frame_->load(); },
                   .save = &page.save});
  co_await awaiting(this, std::move(saving));
}
