/*
 * Builds a page with a message card and a customer table, and sends one message to the ticked
 * customers over the chosen channel. The widgets hold no truth of their own: handlers change the
 * shared state object, then refresh() or showCustomers() copies it back to the screen. The table's
 * model reads ticks, contacts and balances from that same state while it draws. bootstrap() fills
 * the templates and customers, and send() takes the request body from the state, waits for the
 * reply and reports the outcome in a snack bar.
 */
#include "views/messaging/bulk_message_screen.h"

#include "config/app_config.h"
#include "core/async.h"
#include "core/messaging/messaging_api.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/containers.h"
#include "ui/field_binder.h"
#include "ui/form_kit.h"
#include "ui/json_table.h"
#include "ui/label.h"
#include "ui/list_load_step.h"
#include "ui/result_stack.h"
#include "ui/snack_bar.h"
#include "ui/view_guard.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace BMT = BulkMessageTexts;

namespace {

// Ties the box column to the delegate's signal: the column names this action, and the handler in
// customersCard() compares against it.
const QString kBulkTick = QStringLiteral("tick");
constexpr int kBulkCheckColumn = 0;
// Must equal the position of the contact column in columns(), counted from 0; headerData() and
// channelChanged() both rely on it.
constexpr int kBulkContactColumn = 2;

// The customers' table; the contact column is headed by the channel's contact.
class BulkCustomerModel : public JsonTableModel {
 public:
  // The model keeps a reference to the state and its columns keep a pointer, so the state must
  // stay at the same address for as long as cells are drawn.
  BulkCustomerModel(const BulkMessageScreenState& state, QObject* parent)
      : JsonTableModel(columns(state), parent), state_(state) {}

  // Supplies the contact column's heading at the time of asking, which is why that column's own
  // header text is empty. Other sections and roles go to the base class.
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == kBulkContactColumn)
      return messageChannel(state_.channel()).contactColumn;
    return JsonTableModel::headerData(section, orientation, role);
  }
  // The heading is computed from the state, so the view has no way to notice a new channel. This
  // signal makes it ask again.
  void channelChanged() { emit headerDataChanged(Qt::Horizontal, kBulkContactColumn, kBulkContactColumn); }

 private:
  // Static because its result is an argument to the base constructor, at which point the model's
  // own members do not exist yet.
  static QList<Column> columns(const BulkMessageScreenState& state) {
    // The lambdas copy this pointer and look the customer up on each call, so a changed tick or
    // channel shows at the next paint without rebuilding the columns.
    const BulkMessageScreenState* s = &state;
    return {
        Column{.header = QString(),
               .kind = CellKind::check,
               .checked = [s](const Json& c) { return s->isSelected(s->row(c).id); },
               .width = 52,
               .action = kBulkTick},
        Column{.header = BMT::nameColumn,
               .shown = [s](const Json& c) { return s->row(c).name; },
               .width = 240,
               .semiBold = true},
        Column{.header = QString(),
               .shown = [s](const Json& c) { return s->row(c).contact; },
               .width = 200,
               .stretch = true},
        Column{.header = BMT::balanceColumn,
               .kind = CellKind::chip,
               .shown = [s](const Json& c) { return s->row(c).balanceText; },
               .raw = [s](const Json& c) { return QVariant(s->row(c).balance.lira()); },
               .tone = [s](const Json& c) { return s->row(c).owes ? ButtonTone::danger : ButtonTone::neutral; },
               .width = 124},
    };
  }

  const BulkMessageScreenState& state_;
};

// Space or Enter on the table ticks its current row, as a click on its box does.
class RowTicker : public QObject {
 public:
  // The table is the parent, so the filter is deleted together with the table it watches.
  RowTicker(QTableView* table, BulkMessageScreen* page) : QObject(table), page_(page) { table->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    const QModelIndex current = static_cast<QTableView*>(watched)->currentIndex();
    if (current.isValid()) page_->tickRow(current.row());
    // The key is consumed even when no row is current, so the table's own handling of Space and
    // Enter does not run. Other keys returned false above and still move the current row.
    return true;
  }

 private:
  BulkMessageScreen* page_;
};

QLabel* bulkCardHeading(const QString& text) {
  QLabel* heading = plainLabel(text);
  heading->setFont(AppTheme::font(AppTheme::Type::title, QFont::Bold));
  return heading;
}

}  // namespace

BulkMessageScreen::BulkMessageScreen(const PageContext& context, QWidget* parent)
    : QWidget(parent), auth_(context.auth), binder_(new FieldBinder(this)) {
  setProperty("role", QStringLiteral("page"));
  // A plain QWidget subclass does not paint a style sheet background unless this attribute is set.
  setAttribute(Qt::WA_StyledBackground);
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(20, 18, 20, 20);
  page->setSpacing(14);

  back_ = ::backButton(this);
  // The callback is copied into the lambda, since the context may be gone by the time of the
  // click; an empty callback makes the click do nothing.
  connect(back_, &QPushButton::clicked, this, [back = context.back] {
    if (back) back();
  });
  page->addWidget(back_, 0, Qt::AlignLeft);

  notice_ = new QFrame(this);
  notice_->setObjectName(QStringLiteral("notice"));
  notice_->setProperty("role", QStringLiteral("toneCard"));
  notice_->setProperty("tone", QStringLiteral("info"));
  auto* noticeRow = new QHBoxLayout(notice_);
  noticeRow->setContentsMargins(AppTheme::Space::xl, AppTheme::Space::lg, AppTheme::Space::md, AppTheme::Space::lg);
  noticeRow->setSpacing(AppTheme::Space::lg);
  noticeRow->addWidget(iconLabel(QStringLiteral("build"), AppTheme::light().infoIcon, 20), 0, Qt::AlignTop);
  QLabel* noticeText = plainLabel(BMT::notice);
  noticeText->setWordWrap(true);
  noticeRow->addWidget(noticeText, 1);
  QToolButton* closeNotice = iconButton(QStringLiteral("close"), QStringLiteral("Kapat"), AppTheme::light().mutedText);
  closeNotice->setObjectName(QStringLiteral("closeNotice"));
  noticeRow->addWidget(closeNotice, 0, Qt::AlignTop);
  connect(closeNotice, &QToolButton::clicked, this, [this] {
    state_.closeNotice();
    // Hidden directly, because refresh() does not touch the notice.
    notice_->hide();
  });
  page->addWidget(notice_);

  auto* column = new QWidget;
  auto* cards = new QVBoxLayout(column);
  cards->setContentsMargins(0, 0, 0, 0);
  cards->setSpacing(14);
  // The order of these two calls fixes the order in sends_: the button beside the chips first,
  // then the one under the list.
  cards->addWidget(messageCard());
  cards->addWidget(customersCard());
  cards->addStretch(1);
  // The page has no empty state: a load ends with the cards or with its failure.
  content_ = new ResultStack(verticalScroll(column), QString(), ResultStack::EmptyLook::note, this);
  page->addWidget(content_, 1);

  // The fields are created in messageCard(), so binding them has to wait until the cards are
  // built.
  binder_->text(title_, state_.title);
  binder_->text(body_, state_.body);

  refresh();
  startDetached(bootstrap());
}

QWidget* BulkMessageScreen::messageCard() {
  QFrame* card = makeCard();
  card->setObjectName(QStringLiteral("messageCard"));
  auto* form = new QVBoxLayout(card);
  form->setContentsMargins(20, 16, 20, 16);
  form->setSpacing(14);
  form->addWidget(bulkCardHeading(BMT::messageCard));

  auto* choice = new ElidingComboBox;
  choice->setObjectName(QStringLiteral("templateChoice"));
  choice->setPlaceholderText(BMT::choose);
  // Qt emits activated on a user's choice and not on changes from code, so refilling the list in
  // fillTemplates() cannot apply a template by accident. Choosing the same entry again does fire
  // and applies it once more.
  connect(choice, &ElidingComboBox::activated, this, &BulkMessageScreen::chooseTemplate);
  template_ = choice;
  form->addWidget(labelledField(BMT::templateLabel, true, template_));

  title_ = new QLineEdit;
  title_->setObjectName(QStringLiteral("titleField"));
  title_->setPlaceholderText(BMT::titleHint);
  form->addWidget(labelledField(BMT::titleLabel, true, title_));

  body_ = multiLineField(BMT::bodyHint, 5);
  body_->setObjectName(QStringLiteral("bodyField"));
  form->addWidget(labelledField(BMT::bodyLabel, false, body_));

  auto* row = new QHBoxLayout;
  row->setSpacing(AppTheme::Space::md);
  for (const MessageChannel& channel : messageChannels()) {
    QPushButton* chip = filterChip(channel.chip);
    // The object name is the chip's key: the code "email" gives "channel_email", and both
    // channelChip() and refresh() find the chip by comparing that text.
    chip->setObjectName(QStringLiteral("channel_") + channel.code);
    if (channel.code == QLatin1String("email"))
      chip->setIcon(AppTheme::icon(QStringLiteral("email"), AppTheme::light().primary, 16));
    // Tapping the chosen chip keeps it chosen.
    connect(chip, &QPushButton::clicked, this, [this, code = channel.code] { chooseChannel(code); });
    row->addWidget(chip);
    chips_ << chip;
  }
  row->addStretch(1);
  row->addWidget(sendButton(card));
  form->addLayout(row);

  emailNote_ = plainLabel(emailChannelNote(AppConfig::noReplySender), nullptr, QStringLiteral("secondary"));
  emailNote_->setObjectName(QStringLiteral("emailNote"));
  emailNote_->setFont(AppTheme::font(AppTheme::Type::caption));
  emailNote_->setWordWrap(true);
  form->addWidget(emailNote_);
  return card;
}

QWidget* BulkMessageScreen::customersCard() {
  QFrame* card = makeCard();
  card->setObjectName(QStringLiteral("customersCard"));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(14);
  auto* heading = new QHBoxLayout;
  heading->addWidget(bulkCardHeading(BMT::customersCard));
  heading->addStretch(1);
  selected_ = plainLabel(QString(), nullptr, QStringLiteral("secondary"));
  selected_->setObjectName(QStringLiteral("selectedCount"));
  selected_->setFont(AppTheme::font(AppTheme::Type::body, QFont::DemiBold));
  heading->addWidget(selected_);
  column->addLayout(heading);

  model_ = new BulkCustomerModel(state_, this);
  auto* delegate = new CellDelegate(model_);
  table_ = makeDataTable(model_, delegate, kRowHeight);
  table_->setObjectName(QStringLiteral("customerTable"));
  // The delegate reports clicks by row number, so the mouse and RowTicker's keys end in the same
  // tickRow().
  connect(delegate, &CellDelegate::actionTriggered, this, [this](int row, const QString& action) {
    if (action == kBulkTick) tickRow(row);
  });
  new RowTicker(table_, this);

  // The select-all box stands in the header over the boxes of the rows.
  tickAll_ = new QCheckBox(table_->horizontalHeader());
  tickAll_->setObjectName(QStringLiteral("tickAll"));
  auto* headerRow = new QHBoxLayout(table_->horizontalHeader());
  // The same padding as in the cells puts this box in line with the boxes below it.
  headerRow->setContentsMargins(CellDelegate::kPadding, 0, 0, 0);
  headerRow->addWidget(tickAll_);
  headerRow->addStretch(1);
  // The clicked signal comes from the user alone, so the setChecked() in refresh() does not come
  // back here and toggle the whole list.
  connect(tickAll_, &QCheckBox::clicked, this, &BulkMessageScreen::tickAll);

  emptyList_ = plainLabel(QString(), nullptr, QStringLiteral("secondary"));
  emptyList_->setObjectName(QStringLiteral("emptyList"));
  emptyList_->setAlignment(Qt::AlignCenter);
  emptyList_->setMinimumHeight(kRowHeight * 2);
  list_ = new QStackedWidget;
  list_->addWidget(table_);
  list_->addWidget(emptyList_);
  column->addWidget(list_);

  auto* foot = new QHBoxLayout;
  foot->addStretch(1);
  foot->addWidget(sendButton(card));
  column->addLayout(foot);
  return card;
}

BusyButton* BulkMessageScreen::sendButton(QWidget* parent) {
  auto* button = new BusyButton(BMT::send, parent);
  button->setObjectName(QStringLiteral("sendButton"));
  button->setBusyText(BMT::sending);
  setFilledLook(button, QStringLiteral("send"), ButtonTone::primary);
  connect(button, &QPushButton::clicked, this, [this] { startDetached(send()); });
  // Registration here is what lets refresh() switch both buttons to busy together, whichever one
  // was pressed.
  sends_ << button;
  return button;
}

QPushButton* BulkMessageScreen::channelChip(const QString& code) const {
  for (QPushButton* chip : chips_)
    if (chip->objectName() == QStringLiteral("channel_") + code) return chip;
  // An unknown code gives null, so callers have to check the result.
  return nullptr;
}

// Hands the fetch and the reading of the reply to runListLoad(). The closing step fills the
// template list and the table, and showCustomers() ends in refresh().
QCoro::Task<void> BulkMessageScreen::bootstrap() {
  return runListLoad<BulkMessageLists, std::pair<Json, Json>>(
      {.page = this,
       .load = state_.load(),
       .result = nullptr,
       .fetch = [this](QObject* owner) { return MessagingApi::bulkLists(auth_.client(), owner); },
       .read = BulkMessageScreenState::read,
       .ended =
           [this] {
             fillTemplates();
             showCustomers();
           }});
}

void BulkMessageScreen::fillTemplates() {
  // Clearing first keeps a repeated load from adding the templates twice.
  template_->clear();
  template_->addItem(BMT::choose);
  for (const Json& t : state_.templates()) {
    const std::optional<qint64> id = json::id(t);
    // A template without an id is listed with an invalid QVariant, which chooseTemplate() treats
    // like the first entry, as no template.
    template_->addItem(json::text(t, "title"), id ? QVariant(*id) : QVariant());
  }
  // No entry is current after a load, so the box shows its placeholder.
  template_->setCurrentIndex(-1);
}

void BulkMessageScreen::chooseTemplate(int index) {
  const QVariant id = template_->itemData(index);
  const bool filled = state_.applyTemplate(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
  // The state already holds the template's text here; the binder brings it into the fields. When
  // nothing was applied, the fields are left alone.
  if (filled) binder_->show();
}

void BulkMessageScreen::chooseChannel(const QString& code) {
  // The state changes first, because the heading and the customer list below are both derived from
  // its channel.
  state_.setChannel(code);
  static_cast<BulkCustomerModel*>(model_)->channelChanged();
  showCustomers();
}

void BulkMessageScreen::tickRow(int row) {
  // Guards record() against a row that is negative or past the end of the current list.
  if (row < 0 || row >= model_->rowCount()) return;
  // The tick belongs to the customer's id and not to the row, so it does not depend on where the
  // customer stands in the table.
  const qint64 id = state_.row(model_->record(row)).id;
  state_.select(id, !state_.isSelected(id));
  refresh();
}

void BulkMessageScreen::tickAll(bool on) {
  state_.toggleAll(on);
  refresh();
}

void BulkMessageScreen::showCustomers() {
  model_->setRecords(std::make_shared<const Json>(state_.customers()));
  const int rows = model_->rowCount();
  // As tall as its rows up to a screenful; the rest scrolls inside the table.
  table_->setFixedHeight(table_->horizontalHeader()->sizeHint().height() + qMin(rows, kVisibleRows) * kRowHeight + 2);
  emptyList_->setText(messageChannel(state_.channel()).emptyList);
  // The cast gives both branches one type; a QTableView pointer and a QLabel pointer have no
  // common type by themselves.
  list_->setCurrentWidget(rows > 0 ? static_cast<QWidget*>(table_) : emptyList_);
  refresh();
}

void BulkMessageScreen::refresh() {
  // Loading is tested first, so progress is shown during a reload even if the state still has an
  // error.
  const ResultState shown = state_.loading() ? ResultState::progress
                            : state_.error() ? ResultState::error
                                             : ResultState::content;
  content_->showState(shown, state_.error().value_or(QString()));
  for (QPushButton* chip : chips_) chip->setChecked(chip->objectName() == QStringLiteral("channel_") + state_.channel());
  emailNote_->setVisible(state_.channel() == QLatin1String("email"));
  selected_->setText(state_.selectedText());
  tickAll_->setChecked(state_.allSelected());
  // The ticks are read from the state while painting and the model emits nothing when they change,
  // so the repaint has to be requested here.
  table_->viewport()->update();
  for (BusyButton* send : sends_) {
    send->setBusy(state_.sending());
    setFilledLook(send, state_.sending() ? QStringLiteral("hourglass_empty") : QStringLiteral("send"), ButtonTone::primary);
  }
}

QCoro::Task<void> BulkMessageScreen::send() {
  // Three outcomes: a refusal with its text, a body to send, or neither of them.
  BulkMessageScreenState::SendStart start = state_.beginSend();
  if (start.refusal) {
    SnackBar::show(this, *start.refusal);
    co_return;
  }
  // A send is already under way.
  if (!start.body) co_return;
  // Shows the buttons as busy before the coroutine suspends for the reply.
  refresh();
  // The key is passed by address and lives in the page's state, so it stays in place while the
  // request is running.
  QCoro::Task<Json> sending = MessagingApi::sendBulk(auth_.client(), *start.body, &state_.sendKey);
  const Outcome<Json> reply = co_await awaiting(this, outcomeOf(std::move(sending)));
  // Told of the reply before the branch, so that success and failure both reach the key.
  state_.sendKey.ended(reply);
  if (!reply) {
    // The state leaves the send before refresh() reads it; the other way round, the buttons would
    // still be drawn as busy.
    state_.failSend();
    refresh();
    SnackBar::show(this, *reply.failure);
    co_return;
  }
  const QString result = state_.finishSend(*reply);
  refresh();
  SnackBar::show(this, result);
}
