/*
 * Puts one centred label in a vertical layout, which keeps it centred on resizing.
 */
#include "screens/login_screen.h"

#include <QLabel>
#include <QVBoxLayout>

LoginScreen::LoginScreen(AuthService&, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Giriş ekranı (yapım aşamasında)")), 0, Qt::AlignCenter);
}
