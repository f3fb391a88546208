/*
 * Builds widgets and layouts that the caller still has to place, and scrolls or sizes ones that
 * the caller already owns. The builders hand back objects without a parent, so they belong to
 * nobody until a layout or parent takes them in. Object names are set here so that the pieces can
 * be found later.
 */
#include "views/calendar/appointment_dialog_parts.h"

#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/label.h"
#include "ui/modal.h"
#include "ui/snack_bar.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

namespace AppointmentDialogParts {

QHBoxLayout* uploadButtons(QWidget* context, int spacing) {
  const auto& c = AppTheme::light();
  auto* row = new QHBoxLayout;
  row->setSpacing(spacing);
  struct Upload {
    QString label;
    QString icon;
    QString soon;
    const char* name;
  };
  for (const Upload& upload :
       {Upload{QStringLiteral("Görsel Yükle"), QStringLiteral("image"), QStringLiteral("Görsel yükleme yakında"),
               "imageButton"},
        Upload{QStringLiteral("Dosya Yükle"), QStringLiteral("attach_file"), QStringLiteral("Dosya yükleme yakında"),
               "fileButton"}}) {
    auto* button = outlinedButton(upload.label);
    button->setObjectName(QLatin1String(upload.name));
    button->setIcon(AppTheme::icon(upload.icon, c.primary, 18));
    // The text is copied into the lambda because the list of uploads is gone once the loop ends,
    // long before a click. With context as the receiver, the connection ends when that widget is
    // destroyed.
    QObject::connect(button, &QPushButton::clicked, context,
                     [context, soon = upload.soon] { SnackBar::show(context, soon); });
    row->addWidget(button);
  }
  row->addStretch(1);
  return row;
}

QLineEdit* cellInput(const char* name) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QLatin1String(name));
  edit->setAlignment(Qt::AlignCenter);
  edit->setMinimumWidth(0);
  // Ignored makes the layout disregard the input's size hint, so the column decides the width.
  // With the default policy the hint would hold the column open.
  edit->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  edit->setProperty("role", QStringLiteral("cell"));
  return edit;
}

Totals totals() {
  Totals out;
  out.box = new QWidget;
  auto* grid = new QGridLayout(out.box);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(24);
  grid->setVerticalSpacing(6);
  // Column 0 stays empty and takes the spare width, which pushes captions and amounts to the right
  // edge.
  grid->setColumnStretch(0, 1);
  const auto row = [grid](int r, const QString& caption, const char* name, bool bold) {
    auto* label = plainLabel(caption);
    auto* amount = plainLabel(QString());
    amount->setObjectName(QLatin1String(name));
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (bold)
      for (QLabel* l : {label, amount}) l->setFont(AppTheme::font(AppTheme::Type::bodyLarge, QFont::Bold));
    grid->addWidget(label, r, 1, Qt::AlignRight);
    grid->addWidget(amount, r, 2);
    return amount;
  };
  out.unitPrice = row(0, QStringLiteral("Birim Fiyat"), "unitPrice", false);
  out.vatAmount = row(1, QStringLiteral("KDV Tutarı"), "vatAmount", false);
  auto* rule = makeDivider();
  rule->setFixedWidth(260);
  // The divider has row 2 to itself and spans the caption and amount columns, so the grand total
  // goes to row 3.
  grid->addWidget(rule, 2, 1, 1, 2, Qt::AlignRight);
  out.grandTotal = row(3, QStringLiteral("Toplam Tutar"), "grandTotal", true);
  return out;
}

void revealWhenPlaced(QScrollArea* body, QWidget* target, int margin) {
  // The target may be deleted before the timer fires, and the pointer then reads as null. The body
  // is the timer's context, so the call is dropped if the body goes first.
  const QPointer<QWidget> shown(target);
  QTimer::singleShot(0, body, [body, shown, margin] {
    if (shown && !shown->isHidden()) body->ensureWidgetVisible(shown, 0, margin);
  });
}

// Can be called again for the same dialog. The cap of the last call is lifted before measuring, or
// a dialog fitted to a small host could not grow with a larger one.
void fitToHostWindow(QDialog* dialog, int maxWidth, double heightShare) {
  // Filling its share, never more: the content's minimum cannot stretch the dialog past it.
  dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  const QRect placed = fitToWindow(dialog, {.maxWidth = maxWidth, .heightShare = heightShare, .keep = {16, 0},
                                            .fillHeight = true, .least = {320, 0}});
  dialog->setMaximumSize(maxWidth, placed.height());
}

}  // namespace AppointmentDialogParts
