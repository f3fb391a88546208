// The page of a shell entry whose own page is not built yet: its title and the way back.
#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

class PendingPage : public QWidget {
  Q_OBJECT
 public:
  // Without onBack the page has no "Geri Dön" button.
  PendingPage(QString title, std::function<void()> onBack, QWidget* parent = nullptr);

  QString title() const { return title_; }
  QPushButton* backButton() const { return back_; }

 private:
  QString title_;
  QPushButton* back_ = nullptr;
};
