/*
 * Builds a scrolling column of tick boxes from a list of staff, each box adding or removing one id
 * in the dialog's own set. The set changes with each tick, while the two buttons only close the
 * dialog as accepted or rejected, so the result code tells the caller whether to use it.
 */
#include "views/calendar/staff_filter_dialog.h"

#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/form_kit.h"
#include "ui/label.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kColumnWidth = 360;
}

// Ids in the filter that match nobody in staff get no box, and so remain in the selection
// untouched.
StaffFilterDialog::StaffFilterDialog(const Json& staff, std::set<qint64> filter, QWidget* parent)
    : QDialog(parent), selection_(std::move(filter)) {
  const QString title = QStringLiteral("Personel Filtrele");
  setWindowTitle(title);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 16);
  layout->setSpacing(12);
  auto* heading = plainLabel(title, this);
  heading->setFont(AppTheme::font(AppTheme::Type::title, QFont::Bold));
  layout->addWidget(heading);

  auto* column = new QWidget;
  column->setFixedWidth(kColumnWidth);
  auto* boxes = new QVBoxLayout(column);
  boxes->setContentsMargins(0, 0, 0, 0);
  boxes->setSpacing(4);
  if (staff.is_array()) {
    for (const Json& member : staff) {
      auto* box = new QCheckBox(json::text(member, "full_name"), column);
      const auto id = json::id(member);
      // Set before the signal is connected, so the starting tick does not run the handler.
      box->setChecked(id && selection_.count(*id));
      // Without an id there is nothing to filter by: the box is shown for its name, but stays
      // unticked and disabled.
      box->setEnabled(id.has_value());
      if (id) {
        connect(box, &QCheckBox::toggled, this, [this, value = *id](bool on) {
          if (on)
            selection_.insert(value);
          else
            selection_.erase(value);
        });
      }
      boxes->addWidget(box);
      boxes_ << box;
    }
  }
  boxes->addStretch();

  auto* scroll = new QScrollArea(this);
  // The column is filled by now, because a scroll area that does not resize its widget takes the
  // size from the widget's hint. It also takes ownership of the column.
  scroll->setWidget(column);
  scroll->setWidgetResizable(false);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The extra 16 pixels leave room for the vertical scroll bar beside the column.
  scroll->setFixedWidth(kColumnWidth + 16);
  scroll->setMaximumHeight(420);
  // A short list is shown whole and a long one scrolls: a column 150 high gives a minimum of 154,
  // one 600 high gives 420.
  scroll->setMinimumHeight(std::min(420, column->sizeHint().height() + 4));
  layout->addWidget(scroll);

  auto* actions = new QHBoxLayout;
  actions->addStretch();
  QPushButton* cancel = textButton(QStringLiteral("İptal"), this);
  QPushButton* apply = filledButton(QStringLiteral("Uygula"), this);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(apply, &QPushButton::clicked, this, &QDialog::accept);
  actions->addWidget(cancel);
  actions->addWidget(apply);
  layout->addLayout(actions);
  keepEnterFromButtons(this);
}
