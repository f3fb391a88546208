/*
 * Supplies the shared look and layout of the sale dialogs: a closable strip, a panel of payment
 * tiles, and a frame that joins them with a scrolling column, a cart, a total and an error. A
 * subclass fills the left column, then calls addCartArea(), and from then on pushes its state in
 * through showCart() and refreshFrame(). User actions travel the other way, as the panel's
 * payRequested signal and the callbacks for removed lines and the closed strip. The cart and its
 * labels are null until addCartArea() has run, so neither push may come earlier.
 */
#include "views/sales/sale_parts.h"

#include "core/sales/sale_dialogs.h"
#include "core/sales/sales_codes.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/containers.h"
#include "ui/form_dialog_frame.h"
#include "ui/label.h"
#include "ui/list_chooser.h"
#include "ui/record_list.h"
#include "ui/spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

// The strip only reports the click on its close icon; hiding is left to whoever listens to closed.
// The strong variant swaps the icon colours here and leaves the ground to the style sheet through
// the tone property.
InfoBanner::InfoBanner(const QString& text, bool strong, QWidget* parent) : QFrame(parent) {
  using namespace AppTheme;
  const auto& c = light();
  setObjectName(QStringLiteral("infoBanner"));
  setProperty("role", QStringLiteral("infoStrip"));
  if (strong) setProperty("tone", QStringLiteral("accentPurple"));
  const QColor ink = strong ? c.onPrimary : c.primary;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(Space::lg, Space::sm, Space::xs, Space::sm);
  row->setSpacing(Space::md);
  row->addWidget(iconLabel(QStringLiteral("info"), ink, 18, this), 0, Qt::AlignVCenter);
  text_ = plainLabel(text, this);
  text_->setObjectName(QStringLiteral("infoText"));
  text_->setWordWrap(true);
  text_->setFont(AppTheme::font(AppTheme::Type::label, QFont::DemiBold));
  row->addWidget(text_, 1);
  close_ = iconButton(QStringLiteral("close"), QString(), strong ? c.onPrimary : c.mutedText, this);
  close_->setObjectName(QStringLiteral("infoClose"));
  row->addWidget(close_, 0, Qt::AlignVCenter);
  connect(close_, &QToolButton::clicked, this, &InfoBanner::closed);
}

QString InfoBanner::text() const { return text_->text(); }

// Builds one tile for each method offered, with the spinner under them. The spinner starts hidden
// and is shown by setBusy().
PaymentPanel::PaymentPanel(bool allowBalance, QWidget* parent) : QFrame(parent) {
  using namespace AppTheme;
  const auto& c = light();
  setObjectName(QStringLiteral("paymentPanel"));
  setProperty("role", QStringLiteral("payPanel"));
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(Space::lg, Space::lg, Space::lg, Space::lg);
  column->setSpacing(Space::md);
  auto* heading = new QHBoxLayout;
  heading->setSpacing(Space::md);
  heading->addWidget(iconLabel(QStringLiteral("account_balance_wallet"), c.primary, 18, this));
  QLabel* title = plainLabel(SaleTexts::panelTitle, this);
  title->setFont(AppTheme::font(AppTheme::Type::label, QFont::Bold));
  heading->addWidget(title, 1);
  column->addLayout(heading);

  // Icons and colours are matched to the tiles by position, so this list must keep the order of
  // PaymentMethod::tiles() and be at least as long.
  const QList<QPair<QString, QColor>> looks{{QStringLiteral("payments"), c.success},
                                            {QStringLiteral("credit_card"), c.primary},
                                            {QStringLiteral("account_balance"), c.accentIndigo},
                                            {QStringLiteral("savings"), c.amber}};
  const QList<PaymentMethod::Tile> tiles = PaymentMethod::tiles(allowBalance);
  for (int i = 0; i < tiles.size(); ++i)
    column->addWidget(payTile(looks[i].first, tiles[i].title, tiles[i].caption, looks[i].second, tiles[i].code));

  spinner_ = new Spinner(this, 18, c.primary);
  spinner_->setObjectName(QStringLiteral("paymentSpinner"));
  spinner_->hide();
  column->addWidget(spinner_, 0, Qt::AlignHCenter);
  column->addStretch(1);
}

QPushButton* PaymentPanel::payTile(const QString& icon, const QString& title, const QString& caption,
                                   const QColor& colour, const QString& code) {
  QLabel* captionLabel = plainLabel(caption, nullptr, QStringLiteral("secondary"));
  captionLabel->setFont(AppTheme::font(AppTheme::Type::caption));
  QPushButton* tile = rowButton(iconLabel(icon, colour, 22), title, captionLabel, this);
  tile->setObjectName(QStringLiteral("payTile_") + code);
  tile->setProperty("role", QStringLiteral("payTile"));
  // tile() finds a button again through this property.
  tile->setProperty("code", code);
  tile->setCursor(Qt::PointingHandCursor);
  // Dropped while a payment runs: the tile is not disabled, so the panel keeps its look.
  connect(tile, &QPushButton::clicked, this, [this, code] {
    if (!busy_) emit payRequested(code);
  });
  tiles_.append(tile);
  return tile;
}

// The flag is what stops the tiles, as each click handler reads it at the moment of the click.
void PaymentPanel::setBusy(bool busy) {
  busy_ = busy;
  spinner_->setVisible(busy);
}

QPushButton* PaymentPanel::tile(const QString& code) const {
  for (QPushButton* tile : tiles_)
    if (tile->property("code").toString() == code) return tile;
  return nullptr;
}

// Read from the accessible names, in the order the tiles were created.
QStringList PaymentPanel::titles() const {
  QStringList out;
  for (QPushButton* tile : tiles_) out << tile->accessibleName();
  return out;
}

// Stacks the title bar at index 0 of root_ and the body after it; addInfoBanner() relies on that
// order. The panel has a fixed width, so the left side takes all further width the dialog gets.
SaleDialogFrame::SaleDialogFrame(const QString& title, QSize size, bool allowBalance, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), wanted_(size) {
  using namespace AppTheme;
  setWindowTitle(title);
  resize(size);
  root_ = new QVBoxLayout(this);
  root_->setContentsMargins(0, 0, 0, 0);
  root_->setSpacing(0);
  titleBar_ = new DialogTitleBar(title, this);
  // The cart before the title, white on the blue bar.
  if (auto* bar = qobject_cast<QHBoxLayout*>(titleBar_->layout())) {
    // The icon goes to index 0 and the gap to 1, which moves the title to 2. With another kind of
    // layout the bar simply has no icon.
    bar->insertWidget(0, iconLabel(QStringLiteral("shopping_cart"), light().onPrimary, 20, titleBar_));
    bar->insertSpacing(1, Space::md);
  }
  connect(titleBar_, &DialogTitleBar::closeRequested, this, &QDialog::reject);
  root_->addWidget(titleBar_);

  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("saleBody"));
  body->setProperty("role", QStringLiteral("surface"));
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl);
  row->setSpacing(Space::xl);
  auto* leftContent = new QWidget;
  leftContent->setObjectName(QStringLiteral("saleColumn"));
  leftContent->setProperty("role", QStringLiteral("surface"));
  left_ = new QVBoxLayout(leftContent);
  left_->setContentsMargins(0, 0, Space::xs, 0);
  left_->setSpacing(Space::md);
  QScrollArea* scroll = verticalScroll(leftContent);
  scroll->setObjectName(QStringLiteral("saleScroll"));
  // The total and the error stand under the scrolling column, so a long cart never hides them.
  auto* leftSide = new QVBoxLayout;
  leftSide->setContentsMargins(0, 0, 0, 0);
  leftSide->setSpacing(Space::md);
  leftSide->addWidget(scroll, 1);
  // Uses the same right margin as the scrolling column, so the total lines up with the cart above
  // it.
  foot_ = new QVBoxLayout;
  foot_->setContentsMargins(0, 0, Space::xs, 0);
  foot_->setSpacing(Space::sm);
  leftSide->addLayout(foot_);
  row->addLayout(leftSide, 1);
  panel_ = new PaymentPanel(allowBalance, body);
  row->addWidget(panel_);
  root_->addWidget(body, 1);
}

// Fits and centres the dialog at each show, starting from wanted_ and not from the current size,
// so an earlier squeeze in a small window does not stick. Without a parent it keeps the size set
// by the constructor.
void SaleDialogFrame::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
  if (!host) return;
  const QSize room = host->size() - QSize(2 * AppTheme::Space::xl, 2 * AppTheme::Space::xl);
  // The room is raised to at least 480 by 360 before it limits the wanted size. For a wanted 820
  // by 520, a room of 700 by 600 gives 700 by 520, while a room of 400 by 300 gives 480 by 360.
  const QSize size = wanted_.boundedTo(room.expandedTo(QSize(480, 360)));
  resize(size);
  // A dialog is a window of its own, so the offset inside the host is turned into screen
  // coordinates. A host of 1000 by 700 and a dialog of 820 by 520 give the offset 90, 90.
  move(host->mapToGlobal(QPoint((host->width() - size.width()) / 2, (host->height() - size.height()) / 2)));
}

// Escape and the title bar's close icon both end up here, and the subclass decides through
// canClose(). Closing with accept() after a payment is not held back.
void SaleDialogFrame::reject() {
  if (canClose()) QDialog::reject();
}

// Wraps the strip in a padded holder and places it in the root layout. onClosed must be callable,
// as it is invoked without a test.
void SaleDialogFrame::addInfoBanner(const QString& text, bool strong, BannerPlace place, std::function<void()> onClosed) {
  banner_ = new InfoBanner(text, strong, this);
  // Under the header, or at the foot of the dialog; either way across its whole width.
  auto* holder = new QWidget;
  holder->setProperty("role", QStringLiteral("surface"));
  auto* pad = new QVBoxLayout(holder);
  pad->setContentsMargins(AppTheme::Space::xl, place == BannerPlace::top ? AppTheme::Space::lg : 0, AppTheme::Space::xl,
                          place == BannerPlace::bottom ? AppTheme::Space::lg : 0);
  pad->addWidget(banner_);
  // Index 1 lies between the title bar and the body; the bottom place is simply the end of the
  // layout.
  if (place == BannerPlace::top)
    root_->insertWidget(1, holder);
  else
    root_->addWidget(holder);
  connect(banner_, &InfoBanner::closed, holder, [holder, onClosed = std::move(onClosed)] {
    // Hides the holder and not just the strip, otherwise its padding would stay behind as an empty
    // band.
    holder->hide();
    onClosed();
  });
}

// Call this once the subclass has put its own widgets into the left column: the cart and the
// stretch added here close that column. The total and the error go to foot_, outside the scroll
// area.
void SaleDialogFrame::addCartArea(std::function<void(int line)> onRemove) {
  const auto& c = AppTheme::light();
  cart_ = new RecordListView;
  cart_->setObjectName(QStringLiteral("cart"));
  // The dialog's column scrolls; the cart itself stands as high as its lines.
  cart_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The icon's colour and action are worked out from cartRemovable_ when the parts are requested,
  // not when this layout is set.
  cart_->setRowLayout(
      {.columns = {{.flow = RowSlot::stacked,
                    .spacing = 2,
                    .parts =
                        [&c](const Json& line) {
                          return QList<RowPart>{
                              RowParts::name(json::text(line, "name")),
                              RowParts::text(json::text(line, "detail"), AppTheme::font(AppTheme::Type::caption),
                                             c.mutedText, false)};
                        }},
                   {.width = RowSlot::icon,
                    .size = 20,
                    .gap = AppTheme::Space::md,
                    .parts =
                        [this, &c](const Json&) {
                          // A line of an invoice already made stays: the icon greys and does nothing.
                          return QList<RowPart>{RowParts::icon(QStringLiteral("delete_outline"),
                                                               cartRemovable_ ? c.danger : c.mutedText,
                                                               QStringLiteral("Kaldır"),
                                                               cartRemovable_ ? RowAction::remove : RowAction::none)};
                        }}}});
  // Records are written in the order of the cart's lines, so the row reported here is the line's
  // index.
  connect(cart_, &RecordListView::actionTriggered, this, [onRemove = std::move(onRemove)](int row, RowAction action) {
    if (action == RowAction::remove) onRemove(row);
  });
  left_->addWidget(cart_);
  left_->addStretch(1);
  total_ = plainLabel(QString());
  total_->setObjectName(QStringLiteral("saleTotal"));
  total_->setFont(AppTheme::font(AppTheme::Type::bodyLarge, QFont::Bold));
  total_->setAlignment(Qt::AlignRight);
  foot_->addWidget(total_);
  error_ = plainLabel(QString(), nullptr, QStringLiteral("error"));
  error_->setObjectName(QStringLiteral("saleError"));
  error_->setWordWrap(true);
  error_->setAlignment(Qt::AlignRight);
  foot_->addWidget(error_);
}

void SaleDialogFrame::showCart(const QList<CartLine>& lines, bool removable) {
  // Set before the records, because the delete icon of each row depends on it.
  cartRemovable_ = removable;
  Json records = Json::array();
  // The two keys must match those read by the row layout in addCartArea().
  for (const CartLine& line : lines) records.push_back({{"name", json::str(line.name)}, {"detail", json::str(line.detail)}});
  cart_->setRecords(std::move(records));
  // Adds up the frame's two edges and, for each row, its painted height, padding above and below
  // and the gap. Three rows that come to 50 each need 150 plus the frame. The records must already
  // be set, as rowPaint() is asked about them, and too low a value would cut off lines with no
  // scroll bar to reach them.
  int height = 2 * cart_->frameWidth();
  for (int row = 0; row < int(lines.size()); ++row)
    height += cart_->rowPaint(row).height + 2 * RecordListView::kPaddingY + RecordListView::kRowGap;
  cart_->setFixedHeight(height);
  cart_->setVisible(!lines.isEmpty());
}

// Locks the close icon together with the tiles, so the header shows what reject() would enforce.
// An absent error hides its label, leaving no blank line under the total.
void SaleDialogFrame::refreshFrame(bool busy, Kurus total, const std::optional<QString>& error) {
  total_->setText(SaleTexts::totalPrefix + lira(total));
  error_->setText(error.value_or(QString()));
  error_->setVisible(error.has_value());
  panel_->setBusy(busy);
  titleBar_->closeButton()->setEnabled(!busy);
}

// Works on lists made by resultsList(), which stores the limit in the mostHeight property; a list
// without it would get height 0. With a limit of 160, three rows of 36 take 108 plus the frame,
// while five would need 180 and are held at 160, scrolling.
void SaleDialogFrame::fitResults(QListWidget* list) {
  int height = 2 * list->frameWidth();
  for (int row = 0; row < list->count(); ++row) height += list->sizeHintForRow(row);
  list->setFixedHeight(qMin(height, list->property("mostHeight").toInt()));
  list->setVisible(list->count() > 0);
}

QListWidget* SaleDialogFrame::resultsList(const char* name, int maxHeight) {
  auto* list = new QListWidget;
  list->setObjectName(QString::fromLatin1(name));
  list->setProperty("role", QStringLiteral("results"));
  list->setProperty("mostHeight", maxHeight);
  // The list is passed as parent because setItemDelegate() does not take ownership.
  list->setItemDelegate(new TitledRowDelegate(QMargins(10, 5, 10, 5), list));
  return list;
}
