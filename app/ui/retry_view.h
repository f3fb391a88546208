// A load's failure in place of the content: its message centred, and under it a row of buttons
// that starts with "Tekrar Dene".
#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

class RetryView : public QWidget {
  Q_OBJECT
 public:
  explicit RetryView(QWidget* parent = nullptr);
  void setMessage(const QString& text);
  QLabel* message() const { return message_; }
  QPushButton* retryButton() const { return retry_; }
  // Puts a further button before "Tekrar Dene".
  void addButton(QPushButton* button);

 signals:
  void retryRequested();

 private:
  QLabel* message_;
  QHBoxLayout* buttons_;
  QPushButton* retry_;
};
