/*
 * Shows one centred label; the widget owns both the layout and the label.
 */
#include "screens/shell_screen.h"

#include <QLabel>
#include <QVBoxLayout>

ShellScreen::ShellScreen(AuthService&, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Ana ekran (yapım aşamasında)")), 0, Qt::AlignCenter);
}
