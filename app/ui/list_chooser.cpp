/*
 * Lets the user pick one row of a list in a dialog and draws such rows with a title, a subtitle
 * and a trailing text. ListRows stores the texts and the value under item roles, and the delegate
 * reads the text roles back, both to measure and to paint. The chooser waits for the dialog's
 * result code, which carries the index of the clicked row, and turns it back into that row's
 * value.
 */
#include "ui/list_chooser.h"

#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/form_kit.h"
#include "ui/label.h"
#include "ui/modal.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Result codes of the choice: a tapped row finishes the dialog with its index after these.
constexpr int kFirstRowCode = QDialog::Accepted + 1;

// Used by both paint and sizeHint, so the height reserved for a row matches the lines drawn in it.
QFont titleFont() { return AppTheme::font(AppTheme::Type::body, QFont::DemiBold); }
QFont subtitleFont() { return AppTheme::font(AppTheme::Type::caption); }

}  // namespace

// Constructing the item with the list appends it and makes the list its owner. An empty subtitle
// is stored as well and gives a row of one line.
void ListRows::add(QListWidget* list, const QString& title, const QString& subtitle, const QVariant& value) {
  auto* item = new QListWidgetItem(title, list);
  item->setData(SubtitleRole, subtitle);
  item->setData(Qt::UserRole, value);
  item->setData(Qt::AccessibleTextRole, title);
}

// Relies on add having put the new item last, so the list must not sort its items.
void ListRows::addWithTrailing(QListWidget* list, const QString& title, const QString& trailing) {
  add(list, title, QString());
  list->item(list->count() - 1)->setData(TrailingRole, trailing);
}

TitledRowDelegate::TitledRowDelegate(QMargins padding, QObject* parent)
    : QStyledItemDelegate(parent), padding_(padding) {}

void TitledRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem panel = option;
  initStyleOption(&panel, index);
  const QString title = panel.text;
  const QString subtitle = index.data(ListRows::SubtitleRole).toString();
  // The style draws the row's surface (hover, selection, the style sheet's border); the texts are ours.
  panel.text.clear();
  // With the text cleared the style paints only the surface; otherwise the title would appear
  // twice.
  const QWidget* view = option.widget;
  QStyle* style = view ? view->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, view);

  const QRect area = option.rect.marginsRemoved(padding_);
  painter->save();
  const QFontMetrics titleMetrics(titleFont());
  painter->setFont(titleFont());
  painter->setPen(option.palette.color(QPalette::Text));
  const QString trailing = index.data(ListRows::TrailingRole).toString();
  int titleWidth = area.width();
  // The trailing text is drawn whole and the title gives way: in an area of 300, a trailing text
  // of 60 leaves the title 240 less the gap. On a very narrow row the width stops at 0.
  if (!trailing.isEmpty()) {
    const int trailingWidth = titleMetrics.horizontalAdvance(trailing);
    painter->drawText(QRect(area.left(), area.top(), area.width(), titleMetrics.height()), Qt::AlignRight | Qt::AlignVCenter,
                      trailing);
    titleWidth = qMax(0, area.width() - trailingWidth - AppTheme::Space::lg);
  }
  painter->drawText(QRect(area.left(), area.top(), titleWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    titleMetrics.elidedText(title, Qt::ElideRight, titleWidth));
  if (!subtitle.isEmpty()) {
    const QFontMetrics subtitleMetrics(subtitleFont());
    painter->setFont(subtitleFont());
    painter->setPen(AppTheme::light().mutedText);
    // Starts one title line below the top, the same step by which sizeHint raises the height.
    painter->drawText(QRect(area.left(), area.top() + titleMetrics.height(), area.width(), subtitleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      subtitleMetrics.elidedText(subtitle, Qt::ElideRight, area.width()));
  }
  painter->restore();
}

// The width is that of the wider line, either title with gap and trailing text or the subtitle,
// plus the padding. The option is not used, so the hint does not depend on the view's width.
QSize TitledRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  const QString subtitle = index.data(ListRows::SubtitleRole).toString();
  int height = QFontMetrics(titleFont()).height() + padding_.top() + padding_.bottom();
  if (!subtitle.isEmpty()) height += QFontMetrics(subtitleFont()).height();
  const QString trailing = index.data(ListRows::TrailingRole).toString();
  const int titleRow = QFontMetrics(titleFont()).horizontalAdvance(index.data().toString()) +
                       (trailing.isEmpty() ? 0 : AppTheme::Space::lg + QFontMetrics(titleFont()).horizontalAdvance(trailing));
  const int width = qMax(titleRow, QFontMetrics(subtitleFont()).horizontalAdvance(subtitle));
  return {width + padding_.left() + padding_.right(), height};
}

// A coroutine: `choice` is taken by value so that its rows live on in the coroutine while the
// dialog is open. Gives the value of the clicked row, or nullopt when the dialog ends without one.
QCoro::Task<std::optional<QVariant>> chooseFromList(QWidget* parent, ListChoice choice) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(choice.objectName);
  dialog->setWindowTitle(choice.heading);
  dialog->setFixedWidth(choice.width);
  auto* column = new QVBoxLayout(dialog);
  using namespace AppTheme;
  column->setContentsMargins(Space::xl + Space::sm, Space::xl + Space::xs, Space::xl + Space::sm, Space::lg + Space::xxs);
  column->setSpacing(Space::lg);
  auto* heading = plainLabel(choice.heading);
  heading->setFont(AppTheme::font(AppTheme::Type::title, QFont::DemiBold));
  column->addWidget(heading);
  if (!choice.text.isEmpty()) {
    auto* text = plainLabel(choice.text);
    text->setWordWrap(true);
    column->addWidget(text);
  }
  auto* list = new QListWidget;
  list->setObjectName(QStringLiteral("choiceRows"));
  namespace Space = AppTheme::Space;
  list->setItemDelegate(new TitledRowDelegate(QMargins(Space::xs, Space::md, Space::xs, Space::md), list));
  for (const ChoiceRow& row : choice.rows) ListRows::add(list, row.title, row.subtitle, row.value);
  list->setProperty("role", QStringLiteral("choices"));
  column->addWidget(list);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = textButton(choice.cancel);
  cancel->setObjectName(QStringLiteral("choiceCancel"));
  buttons->addWidget(cancel);
  column->addLayout(buttons);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  // Items were added in the order of choice.rows, so an item's row in the list is also its index
  // there.
  QObject::connect(list, &QListWidget::itemClicked, dialog,
                   [dialog, list](QListWidgetItem* item) { dialog->done(kFirstRowCode + list->row(item)); });
  keepEnterFromButtons(dialog);

  // The dialog may be destroyed along with its parent during the wait; the guarded pointer is then
  // null and deleteLater is skipped.
  const QPointer<QDialog> shown(dialog);
  const int result = co_await openDismissible(dialog);
  if (shown) shown->deleteLater();
  // QDialog::Accepted is 1, so row codes start at 2: the first row ends with 2 and gives 0, the
  // fourth with 5 and gives 3. Cancel rejects with 0, which gives -2 and therefore no choice.
  const int row = result - kFirstRowCode;
  if (row < 0 || row >= choice.rows.size()) co_return std::nullopt;
  co_return choice.rows.at(row).value;
}
