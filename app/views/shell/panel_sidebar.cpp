/*
 * Draws the sidebar's rows and builds the sidebar from panelEntries(). An entry without pages
 * becomes one tile, while a group becomes a header tile with sub-rows under it. What shows depends
 * on three things: the current page, the collapsed flag and the open group in state_; whatever
 * changes one of them calls refresh(), which brings all rows in line. Clicking a row only reports
 * the page through onSelect_; the highlight moves when setCurrent() is called.
 */
#include "views/shell/panel_sidebar.h"

#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/label.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kTileHeight = 44;
constexpr int kSubRowHeight = 36;
constexpr int kSidebarIconSize = 20;

QFont tileFont() {
  QFont f = AppTheme::font(AppTheme::Type::label, QFont::Bold);
  f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
  return f;
}

QFont subRowFont(bool selected) {
  QFont f = AppTheme::font(AppTheme::Type::caption, selected ? QFont::ExtraBold : QFont::DemiBold);
  f.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
  return f;
}

// Selection wins over hover, and a row with neither is left unpainted. When it does paint, it
// leaves the painter without a pen, so callers must set one before they draw text.
void paintRowBackground(QPainter& p, const QRect& rect, bool selected, bool hovered) {
  if (!selected && !hovered) return;
  const auto& c = AppTheme::light();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(selected ? c.selection : c.page);
  p.drawRoundedRect(rect, AppTheme::Radius::lg, AppTheme::Radius::lg);
}

}  // namespace

NavRow::NavRow(const QString& label, QWidget* parent) : QAbstractButton(parent) {
  setText(label);
  setCursor(Qt::PointingHandCursor);
  // The row takes the full width it is given but keeps the height of its size hint.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void NavRow::setSelected(bool selected) {
  selected_ = selected;
  update();
}

void NavRow::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void NavRow::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

NavTile::NavTile(const QString& icon, const QString& label, QWidget* parent) : NavRow(label, parent), icon_(icon) {}

// A collapsed tile paints no label, so the tooltip shows it instead; expanded, the tooltip is
// cleared again.
void NavTile::setCollapsed(bool collapsed) {
  collapsed_ = collapsed;
  setToolTip(collapsed ? text() : QString());
  update();
}

// An empty name removes the trailing icon and gives its room to the label.
void NavTile::setTrailing(const QString& icon) {
  trailing_ = icon;
  update();
}

QSize NavTile::sizeHint() const { return {collapsed_ ? 52 : 220, kTileHeight}; }

// Works inwards from both edges and leaves the label what remains. At 220 pixels the icon covers
// 14 to 33 and the label starts at 46. A trailing icon starts at 190, so the label ends at 184 and
// has 138 pixels; without one it has 162. Collapsed to 52 pixels, the icon sits at (52 - 20) / 2 =
// 16 and nothing else is drawn.
void NavTile::paintEvent(QPaintEvent*) {
  const auto& c = AppTheme::light();
  QPainter p(this);
  paintRowBackground(p, rect(), isSelected(), isHovered());
  const QColor ink = isSelected() ? c.primary : c.text;
  // Collapsed rows centre their icon; the inner spacing across is narrower there.
  const int padding = collapsed_ ? (width() - kSidebarIconSize) / 2 : 14;
  const QRect iconRect(padding, (height() - kSidebarIconSize) / 2, kSidebarIconSize, kSidebarIconSize);
  p.drawPixmap(iconRect, AppTheme::iconPixmap(icon_, ink, kSidebarIconSize, devicePixelRatioF()));
  if (collapsed_) return;

  int right = width() - 12;
  if (!trailing_.isEmpty()) {
    const int size = 18;
    const QRect trailRect(right - size, (height() - size) / 2, size, size);
    p.drawPixmap(trailRect,
                 AppTheme::iconPixmap(trailing_, isSelected() ? c.primary : c.mutedText, size, devicePixelRatioF()));
    right = trailRect.left() - 6;
  }
  const int left = iconRect.right() + 13;
  // qMax keeps the width from going below zero when the tile is narrower than its icons and
  // spacing, as it can be while the sidebar's width is animated.
  const QRect textRect(left, 0, qMax(0, right - left), height());
  p.setFont(tileFont());
  p.setPen(ink);
  p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
             QFontMetrics(p.font()).elidedText(text(), Qt::ElideRight, textRect.width()));
}

NavSubRow::NavSubRow(const QString& label, QWidget* parent) : NavRow(label, parent) {}

QSize NavSubRow::sizeHint() const { return {220, kSubRowHeight}; }

// Everything is measured from the indent of 34: the background starts at 22, the dot covers 34 to
// 40 and the label starts at 52. In a row of 220 pixels the label has 220 - 52 - 10 = 158 before
// it is elided.
void NavSubRow::paintEvent(QPaintEvent*) {
  const auto& c = AppTheme::light();
  QPainter p(this);
  // Indented from the start edge, so the rows read as part of the group above.
  const int indent = 34;
  paintRowBackground(p, rect().adjusted(indent - 12, 0, 0, 0), isSelected(), isHovered());
  const QColor ink = isSelected() ? c.primary : c.text;
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(isSelected() ? c.primary : c.mutedText);
  p.drawEllipse(QRectF(indent, (height() - 6) / 2.0, 6, 6));
  const int left = indent + 6 + 12;
  const QRect textRect(left, 0, qMax(0, width() - left - 10), height());
  p.setFont(subRowFont(isSelected()));
  // The dot was drawn without a pen; text needs one, or it would not appear.
  p.setPen(ink);
  p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
             QFontMetrics(p.font()).elidedText(text(), Qt::ElideRight, textRect.width()));
}

PanelSidebar::PanelSidebar(PanelPage current, std::function<void(PanelPage)> onSelect, bool collapsed,
                           std::function<void()> onToggle, QWidget* parent)
    : QFrame(parent),
      current_(current),
      onSelect_(std::move(onSelect)),
      collapsed_(collapsed),
      onToggle_(std::move(onToggle)),
      state_(current) {
  const auto& c = AppTheme::light();
  setObjectName(QStringLiteral("panelSidebar"));
  setProperty("role", QStringLiteral("sidebar"));
  setAttribute(Qt::WA_StyledBackground);
  // The first width is set directly; only later changes through setCollapsed() are animated.
  setFixedWidth(collapsed_ ? kCollapsedWidth : kExpandedWidth);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 14, 10, 12);
  column->setSpacing(10);

  // Header: the leaf mark, the product name and the collapse chevron.
  auto* header = headerRow_ = new QHBoxLayout;
  header->setContentsMargins(4, 0, 0, 0);
  header->setSpacing(10);
  collapsedHeader_ = new QLabel;
  static_cast<QLabel*>(collapsedHeader_)->setPixmap(AppTheme::iconPixmap(QStringLiteral("eco"), c.primary, 24, 2.0));
  collapsedHeader_->setFixedSize(24, 24);
  header->addWidget(collapsedHeader_);

  expandedHeader_ = new QWidget;
  auto* brand = new QHBoxLayout(expandedHeader_);
  brand->setContentsMargins(0, 0, 0, 0);
  brand->setSpacing(10);
  auto* mark = new QLabel;
  mark->setProperty("role", QStringLiteral("logoMark"));
  mark->setFixedSize(32, 32);
  mark->setAlignment(Qt::AlignCenter);
  mark->setPixmap(AppTheme::iconPixmap(QStringLiteral("eco"), c.onPrimary, 20, 2.0));
  brand->addWidget(mark);
  auto* name = new ElidedLabel(QStringLiteral("Tenvalo"));
  name->setProperty("role", QStringLiteral("primaryStrong"));
  name->setFont(AppTheme::font(AppTheme::Type::title, QFont::Bold));
  brand->addWidget(name, 1);
  header->addWidget(expandedHeader_, 1);

  chevron_ = iconButton(QStringLiteral("chevron_left"), QString(), c.mutedText);
  chevron_->setObjectName(QStringLiteral("collapseButton"));
  // Without a toggle callback the chevron stays visible but disabled. With one, a click only
  // reports the wish: collapsed_ changes when setCollapsed() is called.
  chevron_->setEnabled(static_cast<bool>(onToggle_));
  connect(chevron_, &QToolButton::clicked, this, [this] {
    if (onToggle_) onToggle_();
  });
  header->addWidget(chevron_);
  column->addLayout(header);

  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("panelSearch"));
  search_->setPlaceholderText(QStringLiteral("Müşteri arayın..."));
  search_->setProperty("role", QStringLiteral("panelSearch"));
  search_->addAction(AppTheme::icon(QStringLiteral("search"), c.mutedText, 18), QLineEdit::LeadingPosition);
  // The search opens the customer list; the typed text stays where it is.
  connect(search_, &QLineEdit::returnPressed, this, [this] { onSelect_(PanelPage::customers); });
  column->addWidget(search_);

  auto* scroll = new QScrollArea;
  // The list follows the width of the viewport. As there is no horizontal scroll bar, long labels
  // are elided by the rows instead of running out of sight.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setProperty("role", QStringLiteral("sidebarList"));
  auto* listHost = new QWidget;
  listHost->setObjectName(QStringLiteral("panelList"));
  listHost->setProperty("role", QStringLiteral("transparent"));
  auto* list = new QVBoxLayout(listHost);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(4);
  buildEntries(list);
  list->addStretch(1);
  scroll->setWidget(listHost);
  scroll->viewport()->setAutoFillBackground(false);
  column->addWidget(scroll, 1);

  footer_ = plainLabel(QStringLiteral("v0.1.0"), nullptr, QStringLiteral("secondary"));
  footer_->setFont(AppTheme::font(AppTheme::Type::caption));
  footer_->setContentsMargins(AppTheme::Space::sm, 0, 0, 0);
  column->addWidget(footer_);

  // The property is looked up by name at run time, so this string must match the declared
  // property, or the width would not move.
  widthAnimation_ = new QPropertyAnimation(this, "panelWidth", this);
  widthAnimation_->setDuration(kWidthAnimationMs);
  widthAnimation_->setEasingCurve(QEasingCurve::InOutCubic);
  // Comes last because it reaches into the header, search field, footer and every row built above.
  refresh();
}

// Keeps the addresses of the entries in items_, in groups_ and in the click handler of each group.
// The list behind panelEntries() must therefore outlive the sidebar and stay unchanged.
void PanelSidebar::buildEntries(QVBoxLayout* list) {
  for (const PanelEntry& entry : panelEntries()) {
    auto* tile = new NavTile(entry.icon, entry.label);
    list->addWidget(tile);
    if (!entry.isGroup()) {
      items_.append({&entry, tile});
      connect(tile, &NavTile::clicked, this, [this, page = entry.page] { onSelect_(page); });
      continue;
    }
    GroupRows group{&entry, tile, {}};
    connect(tile, &NavTile::clicked, this, [this, &entry] { tapGroup(entry); });
    for (const PanelSubEntry& sub : entry.pages) {
      auto* row = new NavSubRow(sub.label);
      list->addWidget(row);
      group.rows.append(row);
      connect(row, &NavSubRow::clicked, this, [this, page = sub.page] { onSelect_(page); });
    }
    // Appended only once its rows are complete, since the list stores a copy. The rows keep the
    // order of entry.pages, and refresh() relies on that to pair them by index.
    groups_.append(group);
  }
}

// In the expanded sidebar a tap on a group only opens or closes it and leaves the current page
// alone.
void PanelSidebar::tapGroup(const PanelEntry& entry) {
  if (!collapsed_) {
    state_.toggle(entry.groupKey);
    refresh();
    return;
  }
  // Icons only: the tap opens the group and shows its first page, also when that page is already
  // current (a plain toggle would then leave the group closed).
  state_.open(entry.groupKey);
  refresh();
  // A group needs at least one page, because the first is read without a test.
  onSelect_(entry.pages.first().page);
}

// Both the page and the open group are updated before refresh() reads them. onSelect_ is not
// called, so the owner can call this from its own selection handler without starting a loop.
void PanelSidebar::setCurrent(PanelPage current) {
  current_ = current;
  state_.follow(current);
  refresh();
}

// The rows switch to their new form at once and the width then slides after them. It starts from
// the present width, so a toggle in mid-slide turns round where it is instead of jumping.
void PanelSidebar::setCollapsed(bool collapsed) {
  if (collapsed == collapsed_) return;
  collapsed_ = collapsed;
  refresh();
  widthAnimation_->stop();
  widthAnimation_->setStartValue(width());
  widthAnimation_->setEndValue(collapsed_ ? kCollapsedWidth : kExpandedWidth);
  widthAnimation_->start();
}

// Looks through single tiles first, then group headers, and returns the first with that label, or
// null if there is none.
NavTile* PanelSidebar::tile(const QString& label) const {
  for (const auto& [entry, tile] : items_)
    if (entry->label == label) return tile;
  for (const GroupRows& g : groups_)
    if (g.entry->label == label) return g.header;
  return nullptr;
}

// Finds hidden rows as well, so a result does not mean that the group is open.
NavSubRow* PanelSidebar::subRow(const QString& label) const {
  for (const GroupRows& g : groups_)
    for (NavSubRow* row : g.rows)
      if (row->label() == label) return row;
  return nullptr;
}

// Sets every part from the present state rather than from what changed, so it can be called at any
// time and as often as needed.
void PanelSidebar::refresh() {
  expandedHeader_->setVisible(!collapsed_);
  collapsedHeader_->setVisible(collapsed_);
  chevron_->setIcon(AppTheme::icon(collapsed_ ? QStringLiteral("chevron_right") : QStringLiteral("chevron_left"),
                                   AppTheme::light().mutedText, 20));
  search_->setVisible(!collapsed_);
  footer_->setVisible(!collapsed_);
  layout()->setContentsMargins(collapsed_ ? 6 : 10, 14, collapsed_ ? 6 : 10, 12);
  headerRow_->setContentsMargins(collapsed_ ? 2 : 4, 0, 0, 0);
  headerRow_->setSpacing(collapsed_ ? 0 : 10);

  for (const auto& [entry, tile] : items_) {
    tile->setCollapsed(collapsed_);
    tile->setSelected(entry->page == current_);  // `lock` is never current, so never selected
  }
  for (const GroupRows& g : groups_) {
    const bool open = state_.openGroup() == g.entry->groupKey;
    bool active = false;
    for (int i = 0; i < g.rows.size(); ++i) {
      const bool isCurrent = g.entry->pages.at(i).page == current_;
      active = active || isCurrent;
      g.rows.at(i)->setSelected(isCurrent);
      // Collapsing hides the rows but does not close the group in state_, so the same group is
      // open again after expanding.
      g.rows.at(i)->setVisible(open && !collapsed_);
    }
    g.header->setCollapsed(collapsed_);
    // Icons alone cannot show that a group is open, so here only the group of the current page is
    // marked. Expanded, an open group is marked as well: with the current page in one group and
    // another group open, both headers are highlighted.
    if (collapsed_) {
      g.header->setSelected(active);
      g.header->setTrailing({});
    } else {
      g.header->setSelected(open || active);
      g.header->setTrailing(open ? QStringLiteral("keyboard_arrow_down") : QStringLiteral("keyboard_arrow_right"));
    }
  }
}
