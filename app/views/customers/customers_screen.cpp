#include "views/customers/customers_screen.h"

#include "core/async.h"
#include "core/outcome.h"
#include "core/money.h"
#include "services/api_exception.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/label.h"
#include "ui/list_page_frame.h"
#include "ui/page_scaffold.h"
#include "views/customers/customer_form_screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kCellPadding = 12;
constexpr int kBadgePadding = 10;
constexpr int kBadgeHeight = 24;
constexpr int kButtonHeight = 32;
constexpr int kButtonIcon = 16;
const int kColumnWidths[] = {180, 120, 140, 200, 110, 90, 120};
// The e-mail column takes what the card has to spare, so the whole row fits a 1280-pixel window.
constexpr int kStretchColumn = 3;

QFont nameFont() { return AppTheme::font(AppTheme::Type::body, QFont::Bold); }
QFont badgeFont() { return AppTheme::font(AppTheme::Type::caption, QFont::Bold); }
QFont buttonFont() { return AppTheme::font(AppTheme::Type::label, QFont::Bold); }

}  // namespace

// ---------------------------------------------------------------------------------------------- model

void CustomerTableModel::setCustomers(std::shared_ptr<const Json> customers) {
  beginResetModel();
  customers_ = std::move(customers);
  endResetModel();
}

int CustomerTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(customers_->size());
}

int CustomerTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columnCount_; }

QVariant CustomerTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Json& customer = (*customers_)[size_t(index.row())];
  if (role == kActiveRole) return CustomerRecord::isActive(customer);
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  switch (index.column()) {
    case name: return json::text(customer, "full_name");
    case identityNo: return json::text(customer, "identity_no");
    case phone: return json::text(customer, "phone");
    case email: return json::text(customer, "email");
    case balance: return lira(CustomerRecord::balance(customer));
    case status: return CustomerRecord::isActive(customer) ? CustomerListTexts::active : CustomerListTexts::passive;
    case actions: return role == Qt::DisplayRole ? CustomerListTexts::edit : QVariant();
    default: return {};
  }
}

QVariant CustomerTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return customerColumnTitles().value(section);
}

// ---------------------------------------------------------------------------------------------- cells

QRect CustomerCellDelegate::linkRect(const QStyleOptionViewItem& option, const QString& text) {
  const QRect box = option.rect.adjusted(kCellPadding, 0, -kCellPadding, 0);
  const QFontMetrics metrics(nameFont());
  const int w = qMin(box.width(), metrics.horizontalAdvance(text));
  return QRect(box.left(), box.center().y() - metrics.height() / 2, w, metrics.height());
}

QRect CustomerCellDelegate::buttonRect(const QRect& cell) {
  const QFontMetrics metrics(buttonFont());
  const int w = kButtonIcon + 6 + metrics.horizontalAdvance(CustomerListTexts::edit) + 2 * kCellPadding;
  return QRect(cell.left() + kCellPadding, cell.center().y() - kButtonHeight / 2 + 1, w, kButtonHeight);
}

void CustomerCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const auto& c = AppTheme::light();
  const int column = index.column();
  const QString text = index.data().toString();
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (option.state & QStyle::State_Selected) painter->fillRect(option.rect, c.selection);
  switch (column) {
    case CustomerTableModel::name: {
      painter->setFont(nameFont());
      painter->setPen(c.primary);
      const QRect box = option.rect.adjusted(kCellPadding, 0, -kCellPadding, 0);
      painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(nameFont()).elidedText(text, Qt::ElideRight, box.width()));
      break;
    }
    case CustomerTableModel::status: {
      const bool active = index.data(CustomerTableModel::kActiveRole).toBool();
      const QFontMetrics metrics(badgeFont());
      const QRect badge(option.rect.left() + kCellPadding, option.rect.center().y() - kBadgeHeight / 2 + 1,
                        metrics.horizontalAdvance(text) + 2 * kBadgePadding, kBadgeHeight);
      painter->setPen(Qt::NoPen);
      painter->setBrush(active ? c.tealFillStrong : c.neutralFill);
      painter->drawRoundedRect(badge, kBadgeHeight / 2.0, kBadgeHeight / 2.0);
      painter->setFont(badgeFont());
      painter->setPen(active ? c.tealInk : c.mutedText);
      painter->drawText(badge, Qt::AlignCenter, text);
      break;
    }
    case CustomerTableModel::actions: {
      const QRect button = buttonRect(option.rect);
      painter->setPen(Qt::NoPen);
      painter->setBrush(c.primaryFillStrong);
      painter->drawRoundedRect(button, AppTheme::Radius::md, AppTheme::Radius::md);
      const QRect icon(button.left() + kCellPadding, button.center().y() - kButtonIcon / 2 + 1, kButtonIcon,
                       kButtonIcon);
      AppTheme::icon(QStringLiteral("edit"), c.primaryStrong, kButtonIcon).paint(painter, icon);
      painter->setFont(buttonFont());
      painter->setPen(c.primaryStrong);
      painter->drawText(button.adjusted(kCellPadding + kButtonIcon + 6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                        text);
      break;
    }
    default: {
      painter->setFont(option.font);
      painter->setPen(c.text);
      const QRect box = option.rect.adjusted(kCellPadding, 0, -kCellPadding, 0);
      painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                        option.fontMetrics.elidedText(text, Qt::ElideRight, box.width()));
    }
  }
  painter->setPen(c.border);
  painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
  painter->restore();
}

bool CustomerCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
  if (event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    const bool onLink = index.column() == CustomerTableModel::name &&
                        linkRect(option, index.data().toString()).contains(at);
    const bool onButton = index.column() == CustomerTableModel::actions && buttonRect(option.rect).contains(at);
    if (mouse->button() == Qt::LeftButton && (onLink || onButton)) {
      emit openRequested(index.row());
      return true;
    }
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// ---------------------------------------------------------------------------------------------- page

CustomersScreen::CustomersScreen(const PageContext& context, QWidget* parent)
    : QWidget(parent), auth_(context.auth), openNewOnStart_(context.page == PanelPage::customerNew) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* scaffold = new PageScaffold(CustomerListTexts::title, this);
  layout->addWidget(scaffold);
  back_ = scaffold->addBackButton(context.back);
  new_ = scaffold->addHeaderButton(CustomerListTexts::newCustomer, QStringLiteral("add"), ButtonTone::primary);
  new_->setObjectName(QStringLiteral("newButton"));
  connect(new_, &QPushButton::clicked, this, [this] { startDetached(openForm(std::nullopt)); });

  count_ = plainLabel(QString(), nullptr, QStringLiteral("secondary"));
  count_->setObjectName(QStringLiteral("customerCount"));
  count_->setFont(AppTheme::font(AppTheme::Type::lead));
  scaffold->addBesideTitle(count_);

  status_ = new QComboBox;
  status_->setObjectName(QStringLiteral("statusChoice"));
  status_->setProperty("role", QStringLiteral("compact"));
  for (const CustomerStatusEntry& entry : customerStatusEntries()) status_->addItem(entry.label, entry.value);
  status_->setFixedWidth(130);
  scaffold->addTool(status_);
  connect(status_, &QComboBox::activated, this, [this](int index) {
    state_.setStatus(status_->itemData(index).toString());
    startDetached(load());
  });

  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("searchField"));
  search_->setProperty("role", QStringLiteral("compact"));
  search_->setPlaceholderText(CustomerListTexts::searchHint);
  search_->addAction(AppTheme::icon(QStringLiteral("search"), AppTheme::light().mutedText, 18),
                     QLineEdit::LeadingPosition);
  search_->setFixedWidth(200);
  scaffold->addTool(search_);
  // Typing alone loads nothing; Enter searches, and so does every other reload, with the text
  // the field shows then.
  connect(search_, &QLineEdit::returnPressed, this, [this] { startDetached(load()); });

  balanceChip_ = filterChip(CustomerListTexts::withBalance);
  balanceChip_->setObjectName(QStringLiteral("balanceChip"));
  scaffold->addTool(balanceChip_);
  connect(balanceChip_, &QPushButton::toggled, this, [this](bool on) {
    state_.setWithBalance(on);
    startDetached(load());
  });
  scaffold->addDivider();

  model_ = new CustomerTableModel(this);
  table_ = new QTableView;
  table_->setObjectName(QStringLiteral("customerTable"));
  table_->setProperty("role", QStringLiteral("dataTable"));
  table_->setModel(model_);
  auto* delegate = new CustomerCellDelegate(table_);
  table_->setItemDelegate(delegate);
  connect(delegate, &CustomerCellDelegate::openRequested, this, &CustomersScreen::openRow);
  table_->setShowGrid(false);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  table_->setMouseTracking(true);
  table_->verticalHeader()->hide();
  // Fixed heights and widths: nothing is measured per row, so ten thousand rows show at once.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(kRowHeight);
  QHeaderView* columns = table_->horizontalHeader();
  columns->setHighlightSections(false);
  columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  columns->setMinimumSectionSize(kColumnWidths[kStretchColumn] / 2);
  for (int i = 0; i < CustomerTableModel::columnCount_; ++i) {
    columns->setSectionResizeMode(i, i == kStretchColumn ? QHeaderView::Stretch : QHeaderView::Interactive);
    columns->resizeSection(i, kColumnWidths[i]);
  }
  connect(table_, &QTableView::activated, this, [this](const QModelIndex& index) { openRow(index.row()); });

  content_ = new ResultStack(table_, CustomerListTexts::nothingFound, ResultStack::EmptyLook::note);
  content_->setRetry([this] { startDetached(load()); });
  scaffold->setContent(content_);

  refresh();
  startDetached(start());
}

QWidget* CustomersScreen::errorView() const { return content_->errorView(); }
QLabel* CustomersScreen::errorLabel() const { return content_->errorLabel(); }
QPushButton* CustomersScreen::retryButton() const { return content_->retryButton(); }
QWidget* CustomersScreen::progressView() const { return content_->progressView(); }
QLabel* CustomersScreen::nothingView() const { return qobject_cast<QLabel*>(content_->emptyView()); }

void CustomersScreen::refresh() {
  count_->setText(state_.countText());
  count_->setVisible(!state_.loading());
  content_->showState(state_.result(), state_.error().value_or(QString()));
}

QCoro::Task<void> CustomersScreen::start() {
  co_await guarded(this, load());
  if (state_.takeOpenNew(openNewOnStart_)) co_await guarded(this, openForm(std::nullopt));
}

QCoro::Task<void> CustomersScreen::load() {
  state_.setSearch(search_->text());
  const int number = state_.beginLoad();
  refresh();
  Outcome<Json> reply =
      co_await guarded(this, outcomeOf(auth_.client().get(QStringLiteral("/customers"), state_.query())));
  // A failure other than the server's is shown by its own description.
  const bool settled = reply ? state_.finish(number, std::move(*reply))
                             : state_.fail(number, reply.unexpected ? CustomerListTexts::loadFailed + *reply.unexpected
                                                                    : *reply.failure);
  if (settled) model_->setCustomers(state_.customers());
  refresh();
}

void CustomersScreen::openRow(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  // A row whose id reads as no number opens nothing (never customer 0).
  if (const std::optional<qint64> id = model_->row(row).id) startDetached(openForm(*id));
}

QCoro::Task<void> CustomersScreen::openForm(std::optional<qint64> customerId) {
  if (formOpen_) co_return;
  formOpen_ = true;
  const bool saved = co_await guarded(this, CustomerFormScreen::showAsDialog(auth_, this, customerId));
  formOpen_ = false;
  if (saved) co_await guarded(this, load());
}
