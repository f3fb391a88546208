/*
 * Shows the service catalogue as a tree of category blocks with service tables, and runs the
 * changes a user makes to it. bootstrap() fetches tree and staff together, and rebuildTree() turns
 * them into blocks, keeping those whose record is unchanged. The body of a main category is made
 * by buildShown() when it comes near the visible part, that of a sub category when it opens.
 * blocks_ and tables_ find widgets by category id, so a block has to leave through dropBlock(). A
 * change asks for its input, has the server carry it out and then calls bootstrap() again, so the
 * tree is drawn from the server's data and not patched in place.
 */
#include "views/catalogue/services_screen.h"

#include "core/async.h"
#include "core/outcome.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/confirm_dialog.h"
#include "ui/containers.h"
#include "ui/json_table.h"
#include "ui/label.h"
#include "ui/list_load_step.h"
#include "ui/list_page_frame.h"
#include "ui/list_save_step.h"
#include "ui/modal.h"
#include "ui/page_scaffold.h"
#include "ui/result_stack.h"
#include "ui/snack_bar.h"
#include "ui/view_guard.h"
#include "views/catalogue/category_name_prompt.h"
#include "views/catalogue/service_editor_dialog.h"
#include "views/catalogue/service_template_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

constexpr int kChevron = 20;
const QString kMenuAction = QStringLiteral("menu");

// Both calls go out at once, the tree's first; the load waits for the two, which end with the page.
QCoro::Task<std::pair<Json, Json>> fetchTreeAndStaff(ApiClient& client, const QObject* owner, const Query& treeQuery) {
  QCoro::Task<Json> tree = client.get(owner, ServiceTreePaths::categories, treeQuery);
  QCoro::Task<Json> staff = client.get(owner, ServiceTreePaths::staff);
  return bothOf(std::move(tree), std::move(staff));
}

QString chevronIcon(bool open) { return open ? QStringLiteral("expand_more") : QStringLiteral("chevron_right"); }

}  // namespace

// ------------------------------------------------------------------------------------------ a block

CategoryBlock::CategoryBlock(Level level, const QString& name, QWidget* parent) : QFrame(parent) {
  // The level decides the look alone. The block does not open itself: a click on the header emits
  // toggled, and the listener answers with setOpen().
  const auto& c = AppTheme::light();
  const bool main = level == Level::main;
  setObjectName(main ? QStringLiteral("mainCategory") : QStringLiteral("subCategory"));
  setProperty("role", QStringLiteral("treeBlock"));
  setProperty("tone", main ? QStringLiteral("primary") : QStringLiteral("success"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(1, 1, 1, 1);
  column->setSpacing(0);

  header_ = holderButton(this);
  header_->setObjectName(QStringLiteral("blockHeader"));
  header_->setProperty("tone", main ? QStringLiteral("primary") : QStringLiteral("success"));
  header_->setAccessibleName(name);
  auto* row = new QHBoxLayout(header_);
  row->setContentsMargins(AppTheme::Space::lg, AppTheme::Space::sm, AppTheme::Space::sm, AppTheme::Space::sm);
  row->setSpacing(AppTheme::Space::md);
  // setOpen() redraws the chevron when the state differs from open_, so this first picture has to
  // match the value open_ starts with.
  chevron_ = iconLabel(chevronIcon(true), c.mutedText, kChevron, header_);
  row->addWidget(chevron_);
  row->addWidget(main ? iconLabel(QStringLiteral("folder"), c.primary, 22, header_)
                      : iconLabel(QStringLiteral("subdirectory_arrow_right"), c.success, 20, header_));
  name_ = plainLabel(name, header_, main ? QString() : QStringLiteral("success"));
  name_->setObjectName(QStringLiteral("categoryName"));
  name_->setFont(AppTheme::font(main ? AppTheme::Type::bodyLarge : AppTheme::Type::body,
                                main ? QFont::ExtraBold : QFont::Bold));
  // The name lies on top of the header button; letting the mouse through makes a press on it count
  // as a press on the header.
  name_->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(name_, 1);
  // A push button does not grow with the layout it holds.
  header_->setMinimumHeight(row->sizeHint().height());
  column->addWidget(header_);
  connect(header_, &QPushButton::clicked, this, &CategoryBlock::toggled);

  bodyBox_ = new QWidget(this);
  body_ = new QVBoxLayout(bodyBox_);
  body_->setContentsMargins(main ? AppTheme::Space::lg : AppTheme::Space::md, AppTheme::Space::md,
                            main ? AppTheme::Space::lg : AppTheme::Space::md, AppTheme::Space::lg);
  body_->setSpacing(AppTheme::Space::md);
  column->addWidget(bodyBox_);
}

// Controls line up at the right end in the order they are added, since the name takes the spare
// width. The height is taken anew each time, as a control may be taller than the name.
void CategoryBlock::addControl(QWidget* control) {
  control->setParent(header_);
  header_->layout()->addWidget(control);
  header_->setMinimumHeight(header_->layout()->sizeHint().height());
}

void CategoryBlock::setBodyBuilder(std::function<void(QVBoxLayout*)> build, bool deferred) {
  build_ = std::move(build);
  deferred_ = deferred;
  // categoryBlock() sets the open state before there is a builder, so an open block has to be told
  // again here. For a deferred one this makes nothing yet; buildShown() does that later.
  if (open_) setOpen(true);
}

void CategoryBlock::buildBody() {
  if (!build_) return;
  // build_ is emptied before the function runs, so the body is made once, even if the function
  // should lead back here.
  std::exchange(build_, {})(body_);
  // The new height counts at once, not only once the layouts have run.
  bodyBox_->updateGeometry();
}

void CategoryBlock::setOpen(bool open) {
  // A deferred body is left out here, so that opening many blocks at once stays cheap.
  if (open && !deferred_) buildBody();
  // Every block is told its state after each change anywhere in the tree: only a change is drawn.
  if (open != open_)
    chevron_->setPixmap(AppTheme::iconPixmap(chevronIcon(open), AppTheme::light().mutedText, kChevron, 2.0));
  open_ = open;
  // Closing hides the body and keeps its widgets, so opening it again builds nothing.
  bodyBox_->setVisible(open);
}

// ---------------------------------------------------------------------------------------------- page

ServicesScreen::ServicesScreen(const PageContext& context, QWidget* parent) : QWidget(parent), auth_(context.auth) {
  const auto& c = AppTheme::light();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* scaffold = new PageScaffold(ServiceTreeTexts::title, this);
  layout->addWidget(scaffold);
  back_ = scaffold->addBackButton(context.back);
  filter_ = new ActiveFilter;
  filter_->setObjectName(QStringLiteral("activeFilter"));
  scaffold->addTool(filter_);
  connect(filter_, &ActiveFilter::chosen, this, [this](const QString& value) {
    // The filter goes into state_ first, because bootstrap() builds its query from there.
    state_.setFilter(value);
    run(bootstrap());
  });

  auto* area = new QWidget;
  auto* column = new QVBoxLayout(area);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::Space::lg);
  QLabel* help = plainLabel(ServiceTreeTexts::help, area, QStringLiteral("secondary"));
  help->setObjectName(QStringLiteral("helpLine"));
  help->setFont(AppTheme::font(AppTheme::Type::label));
  help->setWordWrap(true);
  column->addWidget(help);

  templates_ = outlinedButton(ServiceTreeTexts::templatesButton, area);
  templates_->setObjectName(QStringLiteral("templatesButton"));
  templates_->setIcon(AppTheme::icon(QStringLiteral("playlist_add"), c.primary, 18));
  column->addWidget(templates_, 0, Qt::AlignLeft);
  connect(templates_, &QPushButton::clicked, this, [this] { run(addTemplates()); });

  newMain_ = textButton(ServiceTreeTexts::newMain, area);
  newMain_->setObjectName(QStringLiteral("newMainButton"));
  newMain_->setIcon(AppTheme::icon(QStringLiteral("create_new_folder"), c.primary, 18));
  column->addWidget(newMain_, 0, Qt::AlignLeft);
  connect(newMain_, &QPushButton::clicked, this, [this] {
    state_.openMainInput();
    // The refresh has to come before the focus: the input row is hidden until then, and a hidden
    // field cannot take the keyboard.
    refresh();
    mainField_->setFocus();
  });

  mainInput_ = new QFrame(area);
  mainInput_->setObjectName(QStringLiteral("mainInput"));
  mainInput_->setProperty("role", QStringLiteral("toneBox"));
  mainInput_->setProperty("tone", QStringLiteral("amber"));
  auto* inputRow = new QHBoxLayout(mainInput_);
  inputRow->setContentsMargins(AppTheme::Space::lg, AppTheme::Space::md, AppTheme::Space::lg, AppTheme::Space::md);
  inputRow->setSpacing(AppTheme::Space::md);
  mainField_ = new QLineEdit(mainInput_);
  mainField_->setObjectName(QStringLiteral("mainField"));
  mainField_->setProperty("role", QStringLiteral("compact"));
  mainField_->setPlaceholderText(ServiceTreeTexts::mainHint);
  inputRow->addWidget(mainField_, 1);
  mainAdd_ = iconButton(QStringLiteral("add"), ServiceTreeTexts::newMain, c.onPrimary, mainInput_);
  mainAdd_->setObjectName(QStringLiteral("mainAddButton"));
  mainAdd_->setProperty("tone", QStringLiteral("primaryRound"));
  inputRow->addWidget(mainAdd_);
  column->addWidget(mainInput_);
  connect(mainField_, &QLineEdit::returnPressed, this, [this] { run(addMainCategory()); });
  connect(mainAdd_, &QToolButton::clicked, this, [this] { run(addMainCategory()); });

  tree_ = new QWidget;
  treeColumn_ = new QVBoxLayout(tree_);
  treeColumn_->setContentsMargins(0, 0, AppTheme::Space::md, 0);
  treeColumn_->setSpacing(AppTheme::Space::lg);
  treeColumn_->addStretch(1);
  treeArea_ = verticalScroll(tree_);
  treeArea_->setObjectName(QStringLiteral("serviceTree"));
  // Deferred bodies come near the view in two ways, by scrolling and by a growing viewport. The
  // event filter below covers the second, which need not move the scroll bar.
  connect(treeArea_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ServicesScreen::buildShown);
  treeArea_->viewport()->installEventFilter(this);
  content_ = new ResultStack(treeArea_, QString(), ResultStack::EmptyLook::note);
  column->addWidget(content_, 1);
  scaffold->setContent(area);

  refresh();
  // The first load starts last, when the widgets that its refreshes and rebuildTree() touch exist.
  run(bootstrap());
}

// For signal handlers, which cannot wait for a task: it is started and nobody takes its result.
void ServicesScreen::run(QCoro::Task<void>&& task) { startDetached(std::move(task)); }

void ServicesScreen::refresh() {
  // The button and the input row stand in for each other, so exactly one of them is visible.
  const bool shown = state_.mainInputShown();
  newMain_->setVisible(!shown);
  mainInput_->setVisible(shown);
  // An empty tree shows nothing under the controls.
  const ResultState result = state_.loading() ? ResultState::progress
                             : state_.error() ? ResultState::error
                                              : ResultState::content;
  // Loading is asked first, so a running load hides an error, and an error hides the tree.
  content_->showState(result, state_.error().value_or(QString()));
}

QCoro::Task<void> ServicesScreen::bootstrap() {
  return runListLoad<ServiceTree, std::pair<Json, Json>>(
      {.page = this,
       .load = state_.load(),
       .result = nullptr,
       .fetch = [this](QObject* owner) { return fetchTreeAndStaff(auth_.client(), owner, state_.treeQuery()); },
       .read = [this](std::pair<Json, Json> replies) { return state_.read(std::move(replies)); },
       .refreshed = [this] { refresh(); },
       .ended =
           [this] {
             // After a failed load the blocks and the hashes that find them stay as they were,
             // ready for the next attempt.
             if (!state_.error()) rebuildTree();
           }});
}

// ---------------------------------------------------------------------------------------- the tree

void ServicesScreen::rebuildTree() {
  // A reload after a save keeps every block whose record came back the same, with its widgets, and
  // builds only the others. Each table names the staff: a change of the staff rebuilds them all.
  const bool sameStaff = staffShown_ == state_.activeStaff();
  // Stored after the comparison above; the other way round the staff would seem unchanged each
  // time and old names would stay in the tables.
  staffShown_ = state_.activeStaff();
  QHash<qint64, BuiltMain> built;
  QList<QWidget*> order;
  for (const Json& main : state_.mains()) {
    const std::optional<qint64> id = ServiceTreeRecord::idOf(main);
    // Also keeps a null block out of the order, as mainCategoryBlock() makes none for such a
    // record.
    if (!id) continue;
    const auto shown = builtMains_.constFind(*id);
    // The whole record is compared, with the sub categories and services read from it, so a
    // changed service rebuilds its main category while the neighbours keep their widgets.
    const bool keep = sameStaff && !built.contains(*id) && shown != builtMains_.constEnd() && shown->record == main;
    CategoryBlock* block = keep ? shown->block : mainCategoryBlock(main);
    if (!built.contains(*id)) built.insert(*id, BuiltMain{block, main});
    order << block;
  }
  // Runs after the new blocks are made, so for a rebuilt category blocks_ already holds the new
  // block when the old one is dropped.
  for (const BuiltMain& old : std::as_const(builtMains_))
    if (!order.contains(old.block)) dropBlock(old.block);
  builtMains_ = std::move(built);

  const bool sameLoose = sameStaff && uncategorized_ && uncategorizedShown_ == state_.uncategorized();
  if (uncategorized_ && !sameLoose) {
    dropBlock(uncategorized_);
    // Cleared by hand, since deletion comes later and the checks below take a set pointer for a
    // block that can be shown.
    uncategorized_ = nullptr;
  }
  uncategorizedShown_ = state_.uncategorized();
  // The returned block is not needed here, as uncategorizedBlock() stores it in uncategorized_
  // itself. An empty list makes no block at all.
  if (!uncategorized_ && !state_.uncategorized().empty()) uncategorizedBlock();
  if (uncategorized_) order << uncategorized_;

  // The kept and the new blocks in the reply's order.
  while (QLayoutItem* item = treeColumn_->takeAt(0)) delete item;
  // Deleting the layout items above freed the entries and not the widgets, so a kept block is
  // simply added again. The old stretch went with them, hence the new one after the loop.
  for (QWidget* block : std::as_const(order)) treeColumn_->addWidget(block);
  treeColumn_->addStretch(1);
  showOpen();
}

// Takes a block out of the lookups together with the sub category blocks and tables inside it,
// which would otherwise be found after their deletion.
void ServicesScreen::dropBlock(QWidget* block) {
  const auto inside = [block](const QWidget* w) { return w == block || block->isAncestorOf(w); };
  // Entries are matched by widget and not by id. If category 7 was rebuilt, blocks_ holds the new
  // block under 7 by now, and removing by id would lose that one.
  blocks_.removeIf([&](const auto& entry) { return inside(entry.value()); });
  tables_.removeIf([&](const auto& entry) { return inside(entry.value()); });
  if (uncategorizedTable_ && inside(uncategorizedTable_)) uncategorizedTable_ = nullptr;
  // Deletion waits for the event loop; hiding at once keeps the old block from being drawn over
  // the new ones until then.
  block->hide();
  block->deleteLater();
}

void ServicesScreen::showOpen() {
  // A block opened for the first time makes the blocks inside it, each made in its own state.
  const QList<qint64> ids = blocks_.keys();
  // Goes through a copy of the ids, so the loop stays valid even if a body made on the way adds to
  // blocks_.
  for (const qint64 id : ids)
    if (CategoryBlock* block = blocks_.value(id)) block->setOpen(state_.isExpanded(id));
  // Opening and closing moves the blocks below, so which bodies are near the view has to be worked
  // out again.
  buildShown();
}

void ServicesScreen::buildShown() {
  // Where each block is, from the heights the column lays them out with: the layout itself moves
  // them only later, once the events are processed.
  const int view = std::max(treeArea_->viewport()->height(), kRowHeight);
  // The range reaches one viewport beyond the visible part on either side. With a height of 600
  // and the bar at 1000, the visible part is 1000 to 1600 and bodies are made from 400 to 2200.
  const int top = treeArea_->verticalScrollBar()->value() - view;
  const int bottom = treeArea_->verticalScrollBar()->value() + 2 * view;
  int y = treeColumn_->contentsMargins().top();
  for (int i = 0; i < treeColumn_->count() && y <= bottom; ++i) {
    QWidget* widget = treeColumn_->itemAt(i)->widget();
    // The stretch at the end is a layout item without a widget.
    if (!widget) continue;
    auto* block = qobject_cast<CategoryBlock*>(widget);
    // The uncategorized block is a plain frame and fails the cast, but its height still counts
    // below. A block that ends above the range keeps waiting.
    if (block && block->awaitsBody() && y + block->sizeHint().height() >= top) block->buildBody();
    // Read after the body was made, so the next block is placed below the full height. If a block
    // grew from 50 to 450, the next starts 400 lower and may now lie outside the range.
    y += widget->sizeHint().height() + treeColumn_->spacing();
  }
}

bool ServicesScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == treeArea_->viewport() && event->type() == QEvent::Resize) buildShown();
  // The resize is only watched and not consumed, so the viewport still handles it.
  return QWidget::eventFilter(watched, event);
}

QToolButton* ServicesScreen::categoryMenu(const MenuEntries& entries, QWidget* parent) {
  QToolButton* button = iconButton(QStringLiteral("more_vert"), QString(), AppTheme::light().mutedText, parent);
  button->setObjectName(QStringLiteral("categoryMenu"));
  auto* menu = new QMenu(button);
  // Menu and actions belong to the button and go with its block. The page is the context of each
  // connection, so no entry fires after the page is gone.
  for (const auto& [label, act] : entries) connect(menu->addAction(label), &QAction::triggered, this, act);
  button->setMenu(menu);
  button->setPopupMode(QToolButton::InstantPopup);
  return button;
}

CategoryBlock* ServicesScreen::categoryBlock(CategoryBlock::Level level, const Json& category, qint64 id,
                                             const QList<BlockControl>& controls, const MenuEntries& menu) {
  auto* block = new CategoryBlock(level, json::text(category, "name"));
  // A second block for the same id takes over the entry, which is what happens when a changed
  // category is rebuilt.
  blocks_.insert(id, block);
  // The click changes state_ and showOpen() carries it to the blocks, so widgets and state cannot
  // drift apart. The id is captured, not the block.
  connect(block, &CategoryBlock::toggled, this, [this, id] {
    state_.toggle(id);
    showOpen();
  });
  const QColor ink = level == CategoryBlock::Level::main ? AppTheme::light().primary : AppTheme::light().success;
  for (const BlockControl& control : controls) {
    QToolButton* button = iconButton(control.icon, control.tooltip, ink);
    button->setObjectName(QString::fromLatin1(control.name));
    connect(button, &QToolButton::clicked, this, control.act);
    block->addControl(button);
  }
  block->addControl(categoryMenu(menu, block));
  block->setOpen(state_.isExpanded(id));
  return block;
}

CategoryBlock* ServicesScreen::mainCategoryBlock(const Json& category) {
  // A category whose id is no whole number cannot be opened, renamed or added to.
  const std::optional<qint64> id = ServiceTreeRecord::idOf(category);
  if (!id) return nullptr;
  // The actions hold a copy of the record. It stays current, since rebuildTree() makes a new block
  // as soon as the record differs. The header buttons and the menu share the same actions.
  const auto rename = [this, category] { run(renameCategory(category)); };
  const auto addSub = [this, id = *id] { run(addSubCategory(id)); };
  const auto addService = [this, id = *id] { run(openServiceEditor(id)); };
  const auto deactivate = [this, category] { run(deleteCategory(category)); };
  CategoryBlock* block = categoryBlock(
      CategoryBlock::Level::main, category, *id,
      {{"renameButton", QStringLiteral("edit"), ServiceTreeTexts::renameMainTip, rename},
       {"addSubButton", QStringLiteral("create_new_folder"), ServiceTreeTexts::addSubTip, addSub},
       {"addServiceButton", QStringLiteral("add"), ServiceTreeTexts::addToMainTip, addService}},
      {{ServiceTreeTexts::menuRename, rename},
       {ServiceTreeTexts::menuSub, addSub},
       {ServiceTreeTexts::menuService, addService},
       {ServiceTreeTexts::menuDeactivate, deactivate}});
  // Runs long after this function has returned, so category and id are captured by value.
  const auto build = [this, category, id = *id](QVBoxLayout* body) {
    const Json children = ServiceTreeRecord::childrenOf(category);
    const Json services = ServiceTreeRecord::servicesOf(category);
    // The hint needs both lists to be empty: a category with sub categories but no services of its
    // own shows just those, without heading or table.
    if (children.empty() && services.empty()) {
      QLabel* hint = plainLabel(ServiceTreeTexts::emptyMainHint, nullptr, QStringLiteral("secondary"));
      hint->setObjectName(QStringLiteral("emptyMainHint"));
      body->addWidget(hint);
    }
    // A sub category without a whole-number id yields no block and is left out.
    for (const Json& child : children)
      if (QWidget* subBlock = subCategoryBlock(child, id)) body->addWidget(subBlock);
    if (!services.empty()) {
      QLabel* direct = plainLabel(ServiceTreeTexts::directServices);
      direct->setObjectName(QStringLiteral("directServices"));
      direct->setFont(AppTheme::font(AppTheme::Type::label, QFont::Bold));
      body->addWidget(direct);
      body->addWidget(servicesTable(services, id));
    }
  };
  // Sixty open main categories would take seconds to make at once: each waits until it is in view.
  block->setBodyBuilder(build, true);
  return block;
}

QWidget* ServicesScreen::subCategoryBlock(const Json& category, qint64 mainId) {
  const std::optional<qint64> id = ServiceTreeRecord::idOf(category);
  if (!id) return nullptr;
  // Renamed under the main category it is shown in, whatever its own record says.
  const Json asShown = ServiceTreeRecord::asChildOf(category, mainId);
  // Renaming sends the parent along and needs the adjusted record; deactivating works with the id
  // and the question's text, so it keeps the original one.
  const auto rename = [this, asShown] { run(renameCategory(asShown)); };
  const auto addService = [this, id = *id] { run(openServiceEditor(id)); };
  const auto deactivate = [this, category] { run(deleteCategory(category)); };
  CategoryBlock* block = categoryBlock(
      CategoryBlock::Level::sub, category, *id,
      {{"renameButton", QStringLiteral("edit"), ServiceTreeTexts::renameSubTip, rename},
       {"addServiceButton", QStringLiteral("add"), ServiceTreeTexts::menuService, addService}},
      {{ServiceTreeTexts::menuRename, rename},
       {ServiceTreeTexts::menuService, addService},
       {ServiceTreeTexts::menuDeactivate, deactivate}});
  // Not deferred: the table is made as soon as the block is open. Without services,
  // servicesTable() gives just the add button.
  block->setBodyBuilder([this, category, id = *id](QVBoxLayout* body) {
    body->addWidget(servicesTable(ServiceTreeRecord::servicesOf(category), id));
  });
  return block;
}

// Has no header button and no menu, so it cannot be closed, renamed or deactivated. It sets
// uncategorized_, which rebuildTree() reads afterwards.
QWidget* ServicesScreen::uncategorizedBlock() {
  auto* block = new QFrame;
  block->setObjectName(QStringLiteral("uncategorized"));
  block->setProperty("role", QStringLiteral("treeBlock"));
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(1, 1, 1, AppTheme::Space::lg);
  column->setSpacing(AppTheme::Space::md);
  QLabel* title = plainLabel(ServiceTreeTexts::uncategorized, block);
  title->setObjectName(QStringLiteral("uncategorizedTitle"));
  title->setProperty("role", QStringLiteral("treeStrip"));
  title->setFont(AppTheme::font(AppTheme::Type::bodyLarge, QFont::ExtraBold));
  title->setContentsMargins(AppTheme::Space::lg, AppTheme::Space::md, AppTheme::Space::lg, AppTheme::Space::md);
  column->addWidget(title);
  // No category id: the table is kept in uncategorizedTable_, and its add button opens the editor
  // without a category.
  QWidget* table = servicesTable(state_.uncategorized(), std::nullopt);
  table->setContentsMargins(AppTheme::Space::lg, 0, AppTheme::Space::lg, 0);
  column->addWidget(table);
  uncategorized_ = block;
  return block;
}

QWidget* ServicesScreen::servicesTable(const Json& services, std::optional<qint64> categoryId) {
  const auto& c = AppTheme::light();
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::Space::xs);
  const auto addService = [this, categoryId] { run(openServiceEditor(categoryId)); };
  // Without services there is just the button and no entry in tables_, so the lookup by category
  // finds no table.
  if (services.empty()) {
    QPushButton* add = outlinedButton(ServiceTreeTexts::addService, holder);
    add->setObjectName(QStringLiteral("addServiceToTable"));
    add->setIcon(AppTheme::icon(QStringLiteral("add"), c.primary, 18));
    connect(add, &QPushButton::clicked, this, addService);
    column->addWidget(add, 0, Qt::AlignLeft);
    return holder;
  }
  const QStringList& heads = ServiceTreeTexts::tableHeads;
  // Wraps a plain function in a lambda, the form in which the other columns give their text.
  const auto text = [](QString (*read)(const Json&)) { return [read](const Json& service) { return read(service); }; };
  // The button column has to stay last, because openServiceMenu() places the menu under the last
  // column. The widths add up to 690.
  QList<Column> columns{
      Column{.header = heads[0], .shown = [](const Json& s) { return json::text(s, "name"); }, .width = 180,
             .stretch = true},
      Column{.header = heads[1], .shown = text(ServiceTreeRecord::durationText), .width = 80},
      Column{.header = heads[2], .shown = text(ServiceTreeRecord::priceText), .width = 100},
      Column{.header = heads[3], .shown = [this](const Json& s) { return state_.staffNames(s); }, .width = 240},
      Column{.header = heads[4],
             .kind = CellKind::button,
             .shown = [](const Json&) { return ServiceTreeTexts::serviceMenu; },
             .width = 90,
             .action = kMenuAction,
             .filled = true},
  };
  auto* model = new JsonTableModel(std::move(columns), holder);
  // The model gets its own shared copy, so it does not depend on the record that the caller took
  // the services from.
  model->setRecords(std::make_shared<const Json>(services));
  auto* delegate = new CellDelegate(model);
  QTableView* table = makeDataTable(model, delegate, kRowHeight, holder);
  table->setObjectName(QStringLiteral("servicesTable"));
  // An invalid value stands for no category, so no number has to be set aside for it;
  // openServiceMenu() asks isValid() before it reads the id.
  table->setProperty("categoryId", categoryId ? QVariant(*categoryId) : QVariant());
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tall enough for every row, as the page scrolls and the table does not. With a header of 36 and
  // five services it is 36 + 5 * kRowHeight + 2.
  table->setFixedHeight(table->horizontalHeader()->sizeHint().height() + int(services.size()) * kRowHeight + 2);
  // The action's name is ignored, since a single column has a button.
  connect(delegate, &CellDelegate::actionTriggered, this,
          [this, table](int row, const QString&) { openServiceMenu(table, row); });
  if (categoryId) tables_.insert(*categoryId, table);
  else uncategorizedTable_ = table;
  column->addWidget(table);

  QPushButton* add = textButton(ServiceTreeTexts::addService, holder);
  add->setObjectName(QStringLiteral("addServiceAfterRows"));
  add->setIcon(AppTheme::icon(QStringLiteral("add"), c.primary, 18));
  connect(add, &QPushButton::clicked, this, addService);
  column->addWidget(add, 0, Qt::AlignLeft);
  return holder;
}

// Gives null while the body of the category has not been made, and for a category without
// services.
QTableView* ServicesScreen::servicesTable(std::optional<qint64> categoryId) const {
  return categoryId ? tables_.value(*categoryId) : uncategorizedTable_;
}

QMenu* ServicesScreen::openServiceMenu(QTableView* table, int row) {
  auto* model = qobject_cast<JsonTableModel*>(table->model());
  // A row outside the model opens nothing, and the caller gets null.
  if (!model || row < 0 || row >= model->rowCount()) return nullptr;
  // Copied, so that the editor or the question still has the record after a reload has replaced
  // the table.
  const Json service = model->record(row);
  const QVariant tableCategory = table->property("categoryId");
  const std::optional<qint64> categoryId = ServiceTreeRecord::editorCategoryId(
      tableCategory.isValid() ? std::optional<qint64>(tableCategory.toLongLong()) : std::nullopt, service);
  auto* menu = new QMenu(table);
  menu->setObjectName(QStringLiteral("serviceMenu"));
  // Each click makes a new menu; without this they would pile up under the table until it goes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // Both open the editor on its first tab; the reminders are on its second.
  const auto edit = [this, categoryId, service] { run(openServiceEditor(categoryId, service)); };
  connect(menu->addAction(ServiceTreeTexts::serviceEdit), &QAction::triggered, this, edit);
  connect(menu->addAction(ServiceTreeTexts::serviceRemind), &QAction::triggered, this, edit);
  connect(menu->addAction(ServiceTreeTexts::deactivate), &QAction::triggered, this,
          [this, service] { run(deleteService(service)); });
  // The cell's place is relative to the viewport, so the viewport and not the table turns it into
  // screen coordinates. popup() returns at once, which lets the caller have the open menu.
  const QRect cell = table->visualRect(model->index(row, model->columnCount() - 1));
  menu->popup(table->viewport()->mapToGlobal(cell.bottomLeft()));
  return menu;
}

// -------------------------------------------------------------------------------------- the changes

QCoro::Task<void> ServicesScreen::addMainCategory() {
  // The field empties once the category is made, before the tree loads again.
  return createCategory(state_.beginAddMain(mainField_->text()), ServiceTreeTexts::mainAdded,
                        [this](const Json& reply) {
                          // The id goes back to createCategory(), which opens the new category
                          // after the reload.
                          const std::optional<qint64> id = state_.mainAdded(reply);
                          mainField_->clear();
                          refresh();
                          return id;
                        });
}

QCoro::Task<void> ServicesScreen::createCategory(std::optional<Json> body, QString message,
                                                 std::function<std::optional<qint64>(const Json& reply)> made) {
  // Carries the new id from the confirmed step to the reloaded step. It is shared because both run
  // after this function has returned its task.
  const auto opened = std::make_shared<std::optional<qint64>>();
  return runListSave({.page = this,
                      .body = std::move(body),
                      .send = keyedPost(auth_.client(), state_.addKey, ServiceTreePaths::categories),
                      .reload = [this] { return bootstrap(); },
                      .key = &state_.addKey,
                      .failed =
                          [this](const Outcome<Json>& reply) {
                            // Ends the add that beginAddMain() or beginAddSub() started in state_;
                            // the server's text then shows in the snack bar.
                            state_.addFailed();
                            SnackBar::show(this, *reply.failure);
                          },
                      .confirmed = [made, opened](const Json& reply) { *opened = made(reply); },
                      .reloaded =
                          [this, opened] {
                            // The outer star reads the shared holder and the inner one the id,
                            // which may be missing. The reload drew the tree before this id was
                            // expanded, so showOpen() has to run once more.
                            if (*opened) state_.expand(**opened);
                            showOpen();
                          },
                      .saved = std::move(message)});
}

QCoro::Task<void> ServicesScreen::addSubCategory(qint64 mainId) {
  // Asked before the prompt opens, so nobody types a name while another add is still running.
  if (state_.adding()) co_return;
  const CategoryNamePrompt prompt{.title = ServiceTreeTexts::addSubTitle,
                                  .hint = ServiceTreeTexts::addSubHint,
                                  .verb = ServiceTreeTexts::add,
                                  .enterAnswers = true};
  auto asking = askCategoryName(this, prompt);
  const std::optional<QString> name = co_await awaiting(this, std::move(asking));
  // A closed prompt gives no name and nothing is sent; an empty text is still a name here and goes
  // on to beginAddSub().
  if (!name) co_return;
  // The new sub category opens; its main category stays as it is.
  QCoro::Task<void> creating = createCategory(state_.beginAddSub(mainId, *name), ServiceTreeTexts::subAdded,
                                              [this](const Json& reply) { return state_.subAdded(reply); });
  co_await awaiting(this, std::move(creating));
}

// The record is taken by value, because the coroutine waits for the prompt and the block that
// started it may be replaced meanwhile.
QCoro::Task<void> ServicesScreen::renameCategory(Json category) {
  const std::optional<qint64> id = ServiceTreeRecord::idOf(category);
  if (!id) co_return;
  const CategoryNamePrompt prompt{.title = ServiceTreeTexts::renameTitle,
                                  .label = ServiceTreeTexts::renameLabel,
                                  .initial = json::text(category, "name"),
                                  .verb = ServiceTreeTexts::save};
  auto asking = askCategoryName(this, prompt);
  const std::optional<QString> name = co_await awaiting(this, std::move(asking));
  if (!name) co_return;
  // Made from the id of the record as it was when the prompt opened, and copied into the send
  // step.
  const QString path = ServiceTreePaths::category(*id);
  QCoro::Task<void> renaming =
      runListSave({.page = this,
                   .body = ServicesScreenState::renameBody(category, *name),
                   .send = [this, path](const Json& body) { return auth_.client().put(path, body); },
                   .reload = [this] { return bootstrap(); },
                   .saved = ServiceTreeTexts::renamed});
  co_await awaiting(this, std::move(renaming));
}

// The path uses the id read beforehand, so moving the record in the same call cannot spoil it.
QCoro::Task<void> ServicesScreen::deleteCategory(Json category) {
  const std::optional<qint64> id = ServiceTreeRecord::idOf(category);
  if (!id) co_return;
  auto deactivating =
      deactivate(std::move(category), ServiceTreeTexts::deactivateCategoryTitle, ServiceTreePaths::category(*id));
  co_await awaiting(this, std::move(deactivating));
}

QCoro::Task<void> ServicesScreen::deleteService(Json service) {
  const std::optional<qint64> id = ServiceTreeRecord::idOf(service);
  if (!id) co_return;
  auto deactivating =
      deactivate(std::move(service), ServiceTreeTexts::deactivateServiceTitle, ServiceTreePaths::service(*id));
  co_await awaiting(this, std::move(deactivating));
}

// Shared by categories and services, which differ in title and path. It asks first, sends the
// delete request after a yes and loads the tree again once the server agreed.
QCoro::Task<void> ServicesScreen::deactivate(Json record, QString title, QString path) {
  auto asking = confirmAction(this, title, ServiceTreeRecord::deactivateQuestion(record), ServiceTreeTexts::deactivate);
  const bool yes = co_await awaiting(this, std::move(asking));
  if (!yes) co_return;
  const Outcome<Json> reply = co_await awaiting(this, outcomeOf(auth_.client().del(path)));
  // A refusal shows its text and leaves the tree as it is, since nothing was taken out of it
  // beforehand.
  if (!reply) {
    SnackBar::show(this, *reply.failure);
    co_return;
  }
  co_await awaiting(this, bootstrap());
}

// The dialog sends the service itself, so all that is left here is to load again when it reports a
// save. Without an existing record it makes a new service.
QCoro::Task<void> ServicesScreen::openServiceEditor(std::optional<qint64> categoryId, std::optional<Json> existing) {
  auto* dialog = new ServiceEditorDialog(auth_, state_.activeStaff(), categoryId, std::move(existing), this);
  const bool saved = co_await awaiting(this, openModalOnce(dialog));
  if (saved) co_await awaiting(this, bootstrap());
}

QCoro::Task<void> ServicesScreen::addTemplates() {
  auto* dialog = new ServiceTemplateDialog(auth_, this);
  // The dialog is a child of the page and could be deleted while it is awaited; the pointer then
  // turns null and there is no reply to read.
  const QPointer<ServiceTemplateDialog> shown(dialog);
  const int result = co_await awaiting(this, openModal(dialog));
  if (!shown) co_return;
  // Copied out before the dialog is given up for deletion, as reply() returns a reference into it.
  const std::optional<Json> reply = shown->reply();
  shown->deleteLater();
  if (result != QDialog::Accepted || !reply) co_return;
  SnackBar::show(this, ServiceTreeRecord::templatesAddedText(*reply));
  // The filter in state_ feeds the query and the one in filter_ is what the user sees. Both are
  // set, so that the reload and the control agree.
  state_.setFilter(kDefaultActiveFilter);
  filter_->setValue(kDefaultActiveFilter);
  co_await awaiting(this, bootstrap());
}
