// The page of a shell entry whose own page is not built yet: its title and the way back.
#pragma once

#include "ui/page_context.h"

#include <QWidget>

class QPushButton;

class PendingPage : public QWidget {
  Q_OBJECT
 public:
  // The page's title is the shell entry's; without context.back it has no "Geri Dön" button.
  explicit PendingPage(const PageContext& context, QWidget* parent = nullptr);

  QString title() const { return title_; }
  QPushButton* backButton() const { return back_; }

 private:
  QString title_;
  QPushButton* back_ = nullptr;
};
