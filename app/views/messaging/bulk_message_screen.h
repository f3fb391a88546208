// The bulk messages page: the message (a template or a free title and body), the channel, the
// customers the channel reaches with their ticks, and one send that the server carries out.
#pragma once

#include "core/messaging/bulk_message.h"
#include "ui/form_kit.h"
#include "ui/page_context.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

class AuthService;
class BusyButton;
class FieldBinder;
class JsonTableModel;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class ResultStack;

class BulkMessageScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 48;
  static constexpr int kVisibleRows = 8;

  explicit BulkMessageScreen(const PageContext& context, QWidget* parent = nullptr);

  // Loads the active templates and the active customers together.
  QCoro::Task<void> bootstrap();
  // Checks the message and the choice of customers, then hands the send to the server.
  QCoro::Task<void> send();
  // What a row's box, the header box and a chip do.
  void tickRow(int row);
  void tickAll(bool on);
  void chooseChannel(const QString& code);
  void chooseTemplate(int index);

  const BulkMessageScreenState& state() const { return state_; }

  QPushButton* backButton() const { return back_; }
  QFrame* notice() const { return notice_; }
  ResultStack* content() const { return content_; }
  ElidingComboBox* templateChoice() const { return template_; }
  QLineEdit* titleField() const { return title_; }
  QPlainTextEdit* bodyField() const { return body_; }
  QPushButton* channelChip(const QString& code) const;
  QLabel* emailNote() const { return emailNote_; }
  // The send button beside the chips and the one under the list.
  const QList<BusyButton*>& sendButtons() const { return sends_; }
  QLabel* selectedCount() const { return selected_; }
  QCheckBox* tickAllBox() const { return tickAll_; }
  QTableView* table() const { return table_; }
  JsonTableModel* model() const { return model_; }
  QLabel* emptyList() const { return emptyList_; }

 private:
  QWidget* messageCard();
  QWidget* customersCard();
  BusyButton* sendButton(QWidget* parent);
  void fillTemplates();
  // After the channel or the loaded list changed: the reachable customers into the table.
  void showCustomers();
  // The ticks, the count, the chips and the send buttons as the state has them.
  void refresh();

  AuthService& auth_;
  BulkMessageScreenState state_;
  FieldBinder* binder_;

  QPushButton* back_;
  QFrame* notice_;
  ResultStack* content_;
  ElidingComboBox* template_ = nullptr;
  QLineEdit* title_ = nullptr;
  QPlainTextEdit* body_ = nullptr;
  QList<QPushButton*> chips_;
  QLabel* emailNote_ = nullptr;
  QList<BusyButton*> sends_;
  QLabel* selected_ = nullptr;
  QCheckBox* tickAll_ = nullptr;
  QStackedWidget* list_ = nullptr;
  QTableView* table_ = nullptr;
  JsonTableModel* model_ = nullptr;
  QLabel* emptyList_ = nullptr;
};
