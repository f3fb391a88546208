// The support panel: the ways to reach support, the business's requests with a form for a new one
// and a way to close one, and the support e-mail.
#pragma once

#include "core/settings/support_state.h"
#include "ui/page_context.h"

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

class AuthService;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class RecordListView;
class ResultStack;

// "Talep Oluştur": a subject and a message; "Gönder" accepts, anything else rejects.
class SupportRequestDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kWidth = 420;
  explicit SupportRequestDialog(QWidget* parent = nullptr);
  QString subject() const;
  QString message() const;
  QLineEdit* subjectField() const { return subject_; }
  QPlainTextEdit* messageBox() const { return message_; }
  QPushButton* sendButton() const { return send_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  QLineEdit* subject_;
  QPlainTextEdit* message_;
  QPushButton* cancel_;
  QPushButton* send_;
};

class SupportScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPanelWidth = 760;

  explicit SupportScreen(const PageContext& context, QWidget* parent = nullptr);
  ~SupportScreen() override;

  QCoro::Task<void> load();
  QCoro::Task<void> createTicket();
  QCoro::Task<void> closeTicket(int row);
  // Opens a contact card's address, or copies it (with the snack bar).
  void openUrl(const std::optional<QString>& address);

  // Where addresses go: the system's handler and clipboard unless a test gives its own.
  void setLinkHandlers(UrlOpener* opener, TextClipboard* clipboard);

  // A channel code's icon and colour; any other code takes the support agent in the app's blue.
  static QString iconFor(const QString& code);
  static QColor colorFor(const QString& code);

  const SupportScreenState& state() const { return state_; }
  ResultStack* body() const { return body_; }
  QList<QPushButton*> channelCards() const { return cards_; }
  RecordListView* ticketList() const { return tickets_; }
  QLabel* emptyTickets() const { return noTickets_; }
  QLabel* emailLine() const { return email_; }
  QPushButton* createButton() const { return create_; }
  QPushButton* closeButton() const { return close_; }
  QToolButton* headerCloseIcon() const { return headerClose_; }
  // The dialog while it is open (tests and the fault soak answer it).
  SupportRequestDialog* requestDialog() const { return dialog_; }

 private:
  void refresh();
  void fillChannels();

  AuthService& auth_;
  SupportScreenState state_;
  std::unique_ptr<UrlOpener> systemOpener_;
  UrlOpener* opener_;
  TextClipboard* clipboard_;

  QToolButton* headerClose_;
  ResultStack* body_;
  QHBoxLayout* cardRow_;
  QList<QPushButton*> cards_;
  RecordListView* tickets_;
  QLabel* noTickets_;
  QLabel* email_;
  QPushButton* create_;
  QPushButton* close_;
  QPointer<SupportRequestDialog> dialog_;
};
