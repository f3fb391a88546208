#include "views/customers/customer_groups_screen.h"

#include "core/async.h"
#include "core/customers/customers_api.h"
#include "core/outcome.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/field_binder.h"
#include "ui/form_dialog_frame.h"
#include "ui/modal.h"
#include "ui/page_scaffold.h"
#include "ui/result_stack.h"
#include "ui/short_list.h"
#include "ui/tile_rows.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CustomerGroupsScreen::CustomerGroupsScreen(const PageContext& context, QWidget* parent)
    : QWidget(parent), auth_(context.auth) {
  const ListPageSpec& page = customerGroupsPage();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* scaffold = new PageScaffold(page.title, this);
  layout->addWidget(scaffold);
  back_ = scaffold->addBackButton(context.back);
  new_ = scaffold->addHeaderButton(page.newButton, QStringLiteral("add"), ButtonTone::primary);
  new_->setObjectName(QStringLiteral("newButton"));
  connect(new_, &QPushButton::clicked, this, [this] { startDetached(openForm()); });

  list_ = new RecordListView;
  list_->setObjectName(QStringLiteral("groupList"));
  // A tap on the tile itself does nothing; its icons edit and delete.
  list_->setRowLayout(tileRows({.title = CustomerGroupRecord::name, .subtitle = CustomerGroupRecord::subtitle}));
  connect(list_, &RecordListView::actionTriggered, this, &CustomerGroupsScreen::onRowAction);

  content_ = new ResultStack(list_, ListPageTexts::emptyResult, ResultStack::EmptyLook::closableBanner);
  scaffold->setContent(content_);
  connect(content_, &ResultStack::emptyClosed, this, [this] {
    state_.closeBanner();
    refresh();
  });

  refresh();
  startDetached(load());
}

FormDialogFrame* CustomerGroupsScreen::formDialog() const { return dialog_; }
QLineEdit* CustomerGroupsScreen::nameField() const { return name_; }
QCheckBox* CustomerGroupsScreen::activeBox() const { return active_; }

void CustomerGroupsScreen::refresh() { content_->showState(state_.result(), state_.error().value_or(QString())); }

QCoro::Task<void> CustomerGroupsScreen::load() {
  const int number = state_.beginLoad();
  refresh();
  const Outcome<Json> reply = co_await guarded(this, outcomeOf(CustomersApi::groups(auth_.client(), this)));
  // A superseded load changes nothing; the newest one decides what shows.
  if (reply ? state_.finish(number, *reply) : state_.fail(number, *reply.failure)) list_->setRecords(state_.groups());
  refresh();
}

void CustomerGroupsScreen::onRowAction(int row, RowAction action) {
  const Json& group = list_->recordModel()->record(row);
  if (action == RowAction::edit) startDetached(openForm(group));
  if (action == RowAction::remove) startDetached(remove(group));
}

QCoro::Task<void> CustomerGroupsScreen::openForm(std::optional<Json> group) {
  // One form at a time, and none while a save is under way.
  if (dialog_ || saving_) co_return;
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
  const int result = co_await guarded(this, openModal(dialog));
  if (dialog_) dialog_->deleteLater();
  if (result != QDialog::Accepted) co_return;

  // The check follows the form: what was typed is gone when it fails.
  // Made before the await: GCC 12 destroys temporaries of a co_await operand twice.
  QCoro::Task<void> saving = ShortList::saveThenReload(
      this, saving_,
      {form_.body(), CustomerGroupTexts::nameRequired,
       [auth = &auth_, group](const Json& body) { return CustomersApi::saveGroup(auth->client(), group, body); },
       [this] { return load(); }});
  co_await guarded(this, std::move(saving));
}

QCoro::Task<void> CustomerGroupsScreen::remove(Json group) {
  const ListPageSpec& page = customerGroupsPage();
  QCoro::Task<void> removing = ShortList::deleteThenReload(
      this, removing_, {page.confirmTitle, page.confirmQuestion, CustomerGroupTexts::cancel},
      [auth = &auth_, group] { return CustomersApi::deleteGroup(auth->client(), group); }, [this] { return load(); });
  co_await guarded(this, std::move(removing));
}
