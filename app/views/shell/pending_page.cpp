/*
 * Builds a page that holds just a heading and, when the context carries a back action, the button
 * that runs it.
 */
#include "views/shell/pending_page.h"

#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PendingPage::PendingPage(const PageContext& context, QWidget* parent)
    : QWidget(parent), title_(pageTitle(context.page)) {
  using namespace AppTheme;
  setProperty("role", QStringLiteral("page"));
  // Needed for a plain QWidget subclass to paint the background its style sheet gives it.
  setAttribute(Qt::WA_StyledBackground);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(Space::xxl, 20, Space::xxl, 20);
  auto* top = new QHBoxLayout;
  top->setSpacing(14);
  if (context.back) {
    back_ = ::backButton();
    // The slot keeps its own copy of the action, since the context is only borrowed for the
    // constructor.
    connect(back_, &QPushButton::clicked, this, [onBack = context.back] { onBack(); });
    top->addWidget(back_);
  }
  auto* heading = plainLabel(title_);
  heading->setObjectName(QStringLiteral("pageTitle"));
  heading->setFont(AppTheme::font(Type::headline, QFont::Bold));
  top->addWidget(heading);
  top->addStretch(1);
  column->addLayout(top);
  column->addStretch(1);
}
