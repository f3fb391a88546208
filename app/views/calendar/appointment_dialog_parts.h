// What the two appointment dialogs are built from alike: the upload buttons that are still to come, an input cell of the service table, the
// totals block, and the size over the host window.
#pragma once

#include <QString>

class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QWidget;

namespace AppointmentDialogParts {

// "Görsel Yükle" and "Dosya Yükle", each announcing itself in a snack bar over `context`.
QHBoxLayout* uploadButtons(QWidget* context, int spacing);

// A centred input of the service table that shrinks with its column.
QLineEdit* cellInput(const char* name);

// "Birim Fiyat", "KDV Tutarı", a rule and "Toplam Tutar" in bold, right-aligned; the amount labels
// are named "unitPrice", "vatAmount" and "grandTotal".
struct Totals {
  QWidget* box = nullptr;
  QLabel* unitPrice = nullptr;
  QLabel* vatAmount = nullptr;
  QLabel* grandTotal = nullptr;
};
Totals totals();

// Scrolls the body to `target` once the layout has placed it (it may just have appeared): the
// error line ends a scrolling body, below the fold of a small window.
void revealWhenPlaced(QScrollArea* body, QWidget* target, int margin);

// At most maxWidth wide and exactly heightShare of the host window high, centred over it.
void fitToHostWindow(QDialog* dialog, int maxWidth, double heightShare);

}  // namespace AppointmentDialogParts
