/*
 * Turns appointment records into painted rows under a strip of tabs and a search field.
 * AppointmentListModel converts the records to finished texts through the Dashboard helpers, and
 * AppointmentRowDelegate paints those texts without seeing the records. User input leaves as the
 * signals tabChosen, queryChanged and filterRequested, none of which changes the marked tab or the
 * rows here. That happens in setContent, which marks the tab, refills the model and then picks the
 * list or the empty text.
 */
#include "views/shell/appointment_tabs.h"

#include "core/shell/dashboard_state.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/containers.h"
#include "ui/label.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 68;
constexpr int kCircle = 48;  // radius 24
constexpr int kEmptyIconSize = 56;

// The font of the time text: small and bold, smaller still when a date has to fit the circle.
QFont timeFont(const QString& text, int room) {
  // Tries one pixel size after another from the caption size down to 8 and returns the first at
  // which the widest line fits. A text with a line break is measured line by line, since its parts
  // are drawn under each other. Size 7 is the floor and is returned unmeasured, so a very long
  // text can still be wider than room.
  for (int px = AppTheme::px(AppTheme::Type::caption); px > 7; --px) {
    QFont f = AppTheme::font(AppTheme::Type::caption, QFont::Bold);
    f.setPixelSize(px);
    const QFontMetrics m(f);
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) widest = qMax(widest, m.horizontalAdvance(line));
    if (widest <= room) return f;
  }
  QFont f = AppTheme::font(AppTheme::Type::caption, QFont::Bold);
  f.setPixelSize(7);
  return f;
}

// Paints a row: the time in a light-blue circle, name and service over each other, the status at the right.
class AppointmentRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // As wide as the list gives: the row never makes the list scroll sideways.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {1, kRowHeight}; }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    using namespace AppTheme;
    const Palette& c = light();
    using M = AppointmentListModel;
    const QRect r = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);

    // Centred in the row's height: (68 - 48) / 2 leaves 10 pixels above and below.
    const QRect circle(r.left() + Space::lg, r.top() + (r.height() - kCircle) / 2, kCircle, kCircle);
    p->setPen(Qt::NoPen);
    p->setBrush(c.selection);
    p->drawEllipse(circle);
    const QString time = index.data(M::TimeRole).toString();
    p->setPen(c.primary);
    p->setFont(timeFont(time, kCircle - Space::xs));
    p->drawText(circle, Qt::AlignCenter, time);

    const QString status = index.data(M::StatusRole).toString();
    const QFont statusFont = AppTheme::font(Type::caption);
    // The status is measured before the texts at the left are laid out, because it is drawn in
    // full and they get what remains.
    const int statusWidth = QFontMetrics(statusFont).horizontalAdvance(status);
    const int right = r.right() - Space::lg;
    p->setFont(statusFont);
    p->setPen(c.mutedText);
    p->drawText(QRect(right - statusWidth, r.top(), statusWidth, r.height()), Qt::AlignVCenter | Qt::AlignRight,
                status);

    const int left = circle.right() + Space::lg;
    // In a narrow row the difference can go below zero; the clamp keeps the rectangles and the
    // elision width valid.
    const int room = qMax(0, right - statusWidth - Space::lg - left);
    const QFont titleFont = AppTheme::font(Type::body, QFont::Bold);
    const QFont subtitleFont = AppTheme::font(Type::label);
    const int titleHeight = QFontMetrics(titleFont).height();
    const int subtitleHeight = QFontMetrics(subtitleFont).height();
    // Title, gap and subtitle are centred as one block, so the pair stays in the middle whatever
    // the font heights are.
    const int top = r.top() + (r.height() - titleHeight - subtitleHeight - Space::xxs) / 2;
    p->setFont(titleFont);
    p->setPen(c.text);
    p->drawText(QRect(left, top, room, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(titleFont).elidedText(index.data(M::TitleRole).toString(), Qt::ElideRight, room));
    p->setFont(subtitleFont);
    p->setPen(c.mutedText);
    p->drawText(QRect(left, top + titleHeight + Space::xxs, room, subtitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(subtitleFont).elidedText(index.data(M::SubtitleRole).toString(), Qt::ElideRight, room));

    // Thin dividers between rows.
    if (index.row() + 1 < index.model()->rowCount()) {
      // The last row has no line under it: of five rows, 0 to 3 draw one and row 4 does not.
      p->setPen(c.border);
      p->drawLine(r.left() + Space::lg, r.bottom(), r.right() - Space::lg, r.bottom());
    }
    p->restore();
  }
};

}  // namespace

// ---- model

void AppointmentListModel::setRecords(const Json& records, const QDateTime& now) {
  // The rows may change only between the begin and end calls, which tell attached views to drop
  // their old indexes and read everything again. The time texts are worked out here against now,
  // so they stay as they are until the next setRecords.
  beginResetModel();
  rows_.clear();
  for (const Json& a : records)
    rows_.append({Dashboard::rowTitle(a), Dashboard::rowSubtitle(a), Dashboard::timeText(a, now),
                  Dashboard::statusLabel(json::text(a, "status"))});
  endResetModel();
}

int AppointmentListModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant AppointmentListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const Row& row = rows_[index.row()];
  switch (role) {
    case TitleRole: return row.title;
    case SubtitleRole: return row.subtitle;
    case TimeRole: return row.time;
    case StatusRole: return row.status;
    // For roles such as font or alignment an empty value makes the view use its own defaults.
    default: return {};
  }
}

// ---- the box

AppointmentTabs::AppointmentTabs(const QString& query, QWidget* parent) : QFrame(parent) {
  using namespace AppTheme;
  const Palette& c = light();
  setObjectName(QStringLiteral("appointmentTabs"));
  setProperty("role", QStringLiteral("card"));
  setFixedHeight(kHeight);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(Space::lg, Space::lg, Space::lg, Space::md);
  column->setSpacing(Space::md);

  // The tab row scrolls sideways when the box is too narrow for it.
  auto* tabStrip = new QWidget;
  auto* tabRow = new QHBoxLayout(tabStrip);
  tabRow->setContentsMargins(0, 0, 0, 0);
  tabRow->setSpacing(Space::xs);
  for (int i = 0; i < Dashboard::kTabCount; ++i) {
    // The leading :: is needed because the member tabButton(int) hides the free function of that
    // name.
    QPushButton* tab = ::tabButton(Dashboard::tabLabel(i), tabStrip);
    // A click only reports the index, captured by value; the button is not marked as chosen until
    // setContent is called with that tab.
    connect(tab, &QPushButton::clicked, this, [this, i] { emit tabChosen(i); });
    tabRow->addWidget(tab);
    tabs_.append(tab);
  }
  tabRow->addStretch(1);
  QScrollArea* tabScroll = sidewaysStrip(tabStrip, this);
  tabScroll->setObjectName(QStringLiteral("tabScroll"));
  column->addWidget(tabScroll);
  column->addWidget(makeDivider(this));

  auto* searchRow = new QHBoxLayout;
  searchRow->setSpacing(Space::md);
  // The starting query goes in before textChanged is connected, so building the box does not emit
  // queryChanged.
  search_ = new QLineEdit(query, this);
  search_->setObjectName(QStringLiteral("appointmentSearch"));
  search_->setProperty("role", QStringLiteral("compact"));
  search_->setFixedHeight(Height::compact);
  search_->setPlaceholderText(QStringLiteral("İsim aratabilirsiniz"));
  search_->addAction(AppTheme::icon(QStringLiteral("search"), c.mutedText, 18), QLineEdit::LeadingPosition);
  searchRow->addWidget(search_, 1);
  filter_ = filledButton(QStringLiteral("Filtrele"), this);
  filter_->setFixedHeight(Height::compact);
  searchRow->addWidget(filter_);
  column->addLayout(searchRow);
  connect(search_, &QLineEdit::textChanged, this, &AppointmentTabs::queryChanged);
  // Typing reports queryChanged at each change, while Enter and the button both send the current
  // text as filterRequested, even if it is empty or the same as before.
  connect(search_, &QLineEdit::returnPressed, this, [this] { emit filterRequested(search_->text()); });
  connect(filter_, &QPushButton::clicked, this, [this] { emit filterRequested(search_->text()); });

  count_ = plainLabel(QString(), this, QStringLiteral("secondary"));
  count_->setObjectName(QStringLiteral("appointmentCount"));
  count_->setFont(AppTheme::font(Type::label, QFont::DemiBold));
  column->addWidget(count_);

  body_ = new QStackedWidget(this);
  list_ = new QListView(body_);
  list_->setObjectName(QStringLiteral("appointmentList"));
  list_->setProperty("role", QStringLiteral("plainList"));
  // The view does not own the model, which is a member here. A reset in setRecords reaches the
  // list through this link, with no further call.
  list_->setModel(&model_);
  list_->setItemDelegate(new AppointmentRowDelegate(list_));
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // This holds because the delegate's sizeHint gives the same size for each row. If row heights
  // ever depend on the content, it has to go, or the view will reuse one row's size for all.
  list_->setUniformItemSizes(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Lays the rows out again when the box is resized, so that they follow the new width.
  list_->setResizeMode(QListView::Adjust);
  emptyView_ = new QWidget(body_);
  auto* emptyColumn = new QVBoxLayout(emptyView_);
  emptyColumn->addStretch(1);
  auto* icon = new QLabel(emptyView_);
  icon->setPixmap(AppTheme::iconPixmap(QStringLiteral("search_off"), c.mutedText, kEmptyIconSize, 2.0));
  icon->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(icon);
  empty_ = plainLabel(QString(), emptyView_, QStringLiteral("secondary"));
  empty_->setObjectName(QStringLiteral("appointmentEmpty"));
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  emptyColumn->addWidget(empty_);
  emptyColumn->addStretch(1);
  body_->addWidget(list_);
  body_->addWidget(emptyView_);
  column->addWidget(body_, 1);
}

void AppointmentTabs::setContent(int tab, const Json& records, const QDateTime& now) {
  for (int i = 0; i < tabs_.size(); ++i)
    setChosen(tabs_[i], i == tab);
  // The model is filled before the lines below, which take both the count and the choice of view
  // from its rowCount. With no records the count text is made for 0 and the tab's own empty text
  // replaces the list.
  model_.setRecords(records, now);
  count_->setText(Dashboard::countText(model_.rowCount()));
  empty_->setText(Dashboard::emptyText(tab));
  body_->setCurrentWidget(model_.rowCount() == 0 ? emptyView_ : static_cast<QWidget*>(list_));
}

// Reads the stack rather than the model. Before the first setContent this is false, since the list
// was added first and a QStackedWidget starts on its first widget.
bool AppointmentTabs::showsEmpty() const { return body_->currentWidget() == emptyView_; }
