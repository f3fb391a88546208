/*
 * Runs a password reset in one form with two steps. submit() sets busy_ and starts send(), which
 * posts the current step's data and stores the reply in message_ and testToken_. refresh() then
 * turns those two and busy_ into what the widgets show, so each change to them has to be followed
 * by a call to it. While testToken_ is empty the form asks for a link; once it holds a value, the
 * new password is sent with it.
 */
#include "views/session/password_reset_dialog.h"

#include "core/async.h"
#include "core/outcome.h"
#include "core/json.h"
#include "services/api_exception.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/form_kit.h"
#include "ui/label.h"
#include "ui/text_field.h"
#include "ui/view_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Şifre yenile");
const QString kSendLink = QStringLiteral("Bağlantı gönder");
const QString kSetTestPassword = QStringLiteral("Test şifresini yenile");
constexpr int kContentWidth = 400;

QLabel* wrappedLabel(const QString& text, QWidget* parent, const QString& role = {}) {
  QLabel* label = plainLabel(text, parent, role);
  label->setWordWrap(true);
  return label;
}

}  // namespace

PasswordResetDialog::PasswordResetDialog(AuthService& auth, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), auth_(auth) {
  setWindowTitle(kTitle);
  setObjectName(QStringLiteral("passwordResetDialog"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 22, 24, 18);
  outer->setSpacing(16);
  // The dialog follows its size hint, so it grows and shrinks as refresh() shows or hides the test
  // form and the message, and the user can't resize it.
  outer->setSizeConstraint(QLayout::SetFixedSize);

  auto* heading = plainLabel(kTitle, this);
  heading->setFont(AppTheme::font(AppTheme::Type::title, QFont::DemiBold));
  outer->addWidget(heading);

  auto* content = new QWidget(this);
  // A fixed width makes long wrapped text grow downwards instead of widening the dialog.
  content->setFixedWidth(kContentWidth);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  outer->addWidget(content);

  email_ = new TextField(QStringLiteral("Hesabınızın e-posta adresi"), content);
  email_->setObjectName(QStringLiteral("emailField"));
  email_->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
  column->addWidget(email_);

  testForm_ = new QWidget(content);
  testForm_->setObjectName(QStringLiteral("testForm"));
  auto* testColumn = new QVBoxLayout(testForm_);
  testColumn->setContentsMargins(0, 0, 0, 0);
  testColumn->setSpacing(12);
  auto* testLine = wrappedLabel(QStringLiteral("TEST ORTAMI: e-posta yerine burada yeni şifreyi deneyebilirsiniz."),
                                testForm_, QStringLiteral("secondary"));
  testColumn->addWidget(testLine);
  password_ = new TextField(QStringLiteral("Yeni şifre (en az 10 karakter)"), testForm_);
  password_->setObjectName(QStringLiteral("newPasswordField"));
  password_->setPasswordMode(true, false);  // dots only
  testColumn->addWidget(password_);
  column->addWidget(testForm_);

  messageLabel_ = wrappedLabel(QString(), content);
  messageLabel_->setObjectName(QStringLiteral("messageLabel"));
  messageLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(messageLabel_);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addStretch(1);
  close_ = textButton(QStringLiteral("Kapat"), this);
  close_->setObjectName(QStringLiteral("closeButton"));
  submit_ = filledButton(kSendLink, this);
  submit_->setObjectName(QStringLiteral("submitButton"));
  buttons->addWidget(close_);
  buttons->addWidget(submit_);
  outer->addLayout(buttons);

  // done() rather than reject(): reject() is what Escape and the window's close call.
  connect(close_, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  connect(submit_, &QPushButton::clicked, this, &PasswordResetDialog::submit);
  keepEnterFromButtons(this);
  // Has to come after all widgets are built, because it touches the test form, the message and
  // both buttons.
  refresh();
}

void PasswordResetDialog::refresh() {
  testForm_->setVisible(testToken_.has_value());
  submit_->setText(testToken_ ? kSetTestPassword : kSendLink);
  // An empty answer shows nothing rather than an empty line.
  messageLabel_->setText(message_.value_or(QString()));
  messageLabel_->setVisible(message_ && !message_->isEmpty());
  close_->setEnabled(!busy_);
  // Both buttons are locked during a request. As reject() does nothing, the user can't dismiss the
  // dialog until send() has ended.
  submit_->setEnabled(!busy_);
}

void PasswordResetDialog::submit() {
  // The flag is set before send() starts, so a second call returns here until the reply has been
  // handled.
  if (busy_) return;
  busy_ = true;
  refresh();
  startDetached(send());
}

QCoro::Task<void> PasswordResetDialog::send() {
  // A client of its own: no session token travels with a reset.
  auto client = auth_.freshClient();
  Json body = Json::object();
  // The presence of the token picks both the body and the path, and both are settled before the
  // wait begins.
  if (!testToken_) {
    body["email"] = json::str(email_->text().trimmed());
  } else {
    body["token"] = json::str(*testToken_);
    // The password goes out exactly as typed, unlike the e-mail address, because spaces at its
    // ends may belong to it.
    body["password"] = json::str(password_->text());
  }
  const QString path = testToken_ ? QStringLiteral("/password-reset/complete") : QStringLiteral("/password-reset/request");
  const Outcome<Json> reply = co_await awaiting(this, outcomeOf(client->post(path, body)));
  if (reply) {
    message_ = json::text(*reply, "message");
    // A good reply without "test_token" clears the old token and brings back the link step. A
    // failed request leaves the token alone, so the same step can be tried again.
    testToken_ =
        json::isPresent(*reply, "test_token") ? std::optional<QString>(json::text(*reply, "test_token")) : std::nullopt;
  } else {
    // A failure other than the server's shows its own description.
    message_ = reply.unexpected.value_or(*reply.failure);
  }
  busy_ = false;
  refresh();
}
