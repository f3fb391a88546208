#include "views/shell/pending_page.h"

#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PendingPage::PendingPage(QString title, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), title_(std::move(title)) {
  const auto& c = AppTheme::light();
  setProperty("role", QStringLiteral("page"));
  setAttribute(Qt::WA_StyledBackground);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 20);
  auto* top = new QHBoxLayout;
  top->setSpacing(14);
  if (onBack) {
    back_ = outlinedButton(QStringLiteral("Geri Dön"));
    back_->setIcon(AppTheme::icon(QStringLiteral("arrow_back"), c.primary, 18));
    connect(back_, &QPushButton::clicked, this, [onBack = std::move(onBack)] { onBack(); });
    top->addWidget(back_);
  }
  auto* heading = plainLabel(title_);
  heading->setFont(AppTheme::font(15, QFont::Bold));
  heading->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(c.darkText)));
  top->addWidget(heading);
  top->addStretch(1);
  column->addLayout(top);
  column->addStretch(1);
}
