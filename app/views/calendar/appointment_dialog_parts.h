// What the two appointment dialogs are built from alike: the blue title bar with its close
// button, the upload buttons that are still to come, an input cell of the service table, the
// totals block, and the size over the host window.
#pragma once

#include <QString>

#include <functional>

class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace AppointmentDialogParts {

// The title bar; its close button (named "closeButton") runs onClose.
QWidget* titleBar(const QString& title, std::function<void()> onClose);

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

// At most maxWidth wide and heightShare of the host window high, centred over it.
void fitToHostWindow(QDialog* dialog, int maxWidth, double heightShare);

}  // namespace AppointmentDialogParts
