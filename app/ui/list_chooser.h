// Lists whose rows have a title and a subtitle, and a choice among such rows asked from a coroutine.
#pragma once

#include <QList>
#include <QMargins>
#include <QString>
#include <QStyledItemDelegate>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <optional>

class QListWidget;
class QWidget;

namespace ListRows {
// The item role that holds a row's subtitle; the title is the display text.
inline constexpr int SubtitleRole = Qt::UserRole + 40;
// The item role of a text at the row's right, level with its title (a price).
inline constexpr int TrailingRole = Qt::UserRole + 41;
// Adds a row to the list; its value is kept under Qt::UserRole.
void add(QListWidget* list, const QString& title, const QString& subtitle, const QVariant& value = {});
// Adds a row of a title with a text at its right.
void addWithTrailing(QListWidget* list, const QString& title, const QString& trailing);
}  // namespace ListRows

// Paints a row's title in semi-bold with its subtitle in grey under it and its trailing text at the
// right, `padding` inside the row.
class TitledRowDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit TitledRowDelegate(QMargins padding, QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  QMargins padding_;
};

struct ChoiceRow {
  QString title;
  QString subtitle;
  QVariant value;
};

struct ListChoice {
  QString objectName;  // of the dialog, for finding it
  QString heading;
  QString text;  // under the heading
  QList<ChoiceRow> rows;
  QString cancel;  // the button that closes without a choice
  int width = 420;
};

// Opens the choice over parent and resumes with the value of the row tapped, or with nothing when
// it was closed otherwise: its cancel button, Escape, a tap outside it, or its parent gone.
QCoro::Task<std::optional<QVariant>> chooseFromList(QWidget* parent, ListChoice choice);
