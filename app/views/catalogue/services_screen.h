// The service catalogue: main categories with their sub categories and services, the services
// without a category, the staff who perform each, and the ways to add, rename and make passive.
// Both side-panel entries of the services show this one page.
#pragma once

#include "core/catalogue/service_tree.h"
#include "core/json.h"
#include "ui/page_context.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <utility>

class ActiveFilter;
class AuthService;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QTableView;
class QToolButton;
class QVBoxLayout;
class ResultStack;

// A category's block: its header strip (chevron, icon, name and its controls; a press elsewhere on
// it opens or closes the block) over what the category holds.
class CategoryBlock : public QFrame {
  Q_OBJECT
 public:
  enum class Level { main, sub };
  CategoryBlock(Level level, const QString& name, QWidget* parent = nullptr);

  void setOpen(bool open);
  bool isOpen() const { return open_; }
  QPushButton* header() const { return header_; }
  QLabel* nameLabel() const { return name_; }
  QVBoxLayout* body() const { return body_; }
  // A control at the end of the header, in order.
  void addControl(QWidget* control);
  // What the block holds is made when it first opens, so a long tree costs only what is open. A
  // deferred block waits further, until its page finds it in view (buildBody).
  void setBodyBuilder(std::function<void(QVBoxLayout* body)> build, bool deferred = false);
  bool awaitsBody() const { return open_ && build_ != nullptr; }
  void buildBody();

 signals:
  void toggled();

 private:
  bool open_ = true;
  QPushButton* header_;
  QLabel* chevron_;
  QLabel* name_;
  QWidget* bodyBox_;
  QVBoxLayout* body_;
  std::function<void(QVBoxLayout*)> build_;
  bool deferred_ = false;
};

class ServicesScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 44;

  explicit ServicesScreen(const PageContext& context, QWidget* parent = nullptr);

  // Loads the tree for the filter and the staff, both at once.
  QCoro::Task<void> bootstrap();
  QCoro::Task<void> addMainCategory();
  QCoro::Task<void> addSubCategory(qint64 mainId);
  QCoro::Task<void> renameCategory(Json category);
  QCoro::Task<void> deleteCategory(Json category);
  QCoro::Task<void> deleteService(Json service);
  QCoro::Task<void> openServiceEditor(std::optional<qint64> categoryId, std::optional<Json> existing = std::nullopt);
  QCoro::Task<void> addTemplates();

  const ServicesScreenState& state() const { return state_; }
  ActiveFilter* filter() const { return filter_; }
  QPushButton* backButton() const { return back_; }
  QPushButton* templatesButton() const { return templates_; }
  QPushButton* newMainButton() const { return newMain_; }
  QFrame* mainInput() const { return mainInput_; }
  QLineEdit* mainField() const { return mainField_; }
  QToolButton* mainAddButton() const { return mainAdd_; }
  ResultStack* content() const { return content_; }
  QScrollArea* treeArea() const { return treeArea_; }
  // The block of a category on show; null when it is not shown.
  CategoryBlock* block(qint64 categoryId) const { return blocks_.value(categoryId); }
  // The services table of a category's block (none: the uncategorized one); null when none shows
  // or its block has not been opened yet.
  QTableView* servicesTable(std::optional<qint64> categoryId) const;
  // The uncategorized block; null when there is no service without a category.
  QFrame* uncategorized() const { return uncategorized_; }
  // The menu of the service in that row of a table, as its "İşlem" opens it.
  QMenu* openServiceMenu(QTableView* table, int row);

 private:
  CategoryBlock* mainCategoryBlock(const Json& category);
  QWidget* subCategoryBlock(const Json& category, qint64 mainId);
  QWidget* uncategorizedBlock();
  QWidget* servicesTable(const Json& services, std::optional<qint64> categoryId);
  using MenuEntries = QList<std::pair<QString, std::function<void()>>>;
  struct BlockControl {
    const char* name;
    QString icon;
    QString tooltip;
    std::function<void()> act;
  };
  // A block with its header's icon buttons and its menu, closed, known by its id.
  CategoryBlock* categoryBlock(CategoryBlock::Level level, const Json& category, qint64 id,
                               const QList<BlockControl>& controls, const MenuEntries& menu);
  QToolButton* categoryMenu(const MenuEntries& entries, QWidget* parent);
  // POSTs a new category, none when the input was refused (a refusal of the server shows in a
  // snack bar). Once the server took it `made` reads the reply for the category to open; then the
  // tree loads again, opens it and shows the message.
  QCoro::Task<void> createCategory(std::optional<Json> body, QString message,
                                   std::function<std::optional<qint64>(const Json& reply)> made);
  // Asks, then makes the record passive by DELETE path and reloads; a refusal shows in a snack bar.
  QCoro::Task<void> deactivate(Json record, QString title, QString path);
  void rebuildTree();
  // Takes a block out of the tree and forgets the blocks and tables inside it.
  void dropBlock(QWidget* block);
  void showOpen();
  // Makes the bodies of the open main categories in view or a screen away from it.
  void buildShown();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void refresh();
  void run(QCoro::Task<void>&& task);

  AuthService& auth_;
  ServicesScreenState state_;

  QPushButton* back_;
  ActiveFilter* filter_;
  QPushButton* templates_;
  QPushButton* newMain_;
  QFrame* mainInput_;
  QLineEdit* mainField_;
  QToolButton* mainAdd_;
  ResultStack* content_;
  QScrollArea* treeArea_;
  QWidget* tree_;
  QVBoxLayout* treeColumn_;
  // A main category's block with the record it was built from.
  struct BuiltMain {
    CategoryBlock* block;
    Json record;
  };
  QHash<qint64, BuiltMain> builtMains_;
  Json uncategorizedShown_ = Json::array();
  Json staffShown_ = Json::array();
  QHash<qint64, CategoryBlock*> blocks_;
  QHash<qint64, QTableView*> tables_;
  QTableView* uncategorizedTable_ = nullptr;
  QFrame* uncategorized_ = nullptr;
};
