/*
 * Stacks a caption, a line edit and an error line, and passes the edit's text and return signals
 * on as its own. The edit holds the text, while the caption and the error line are hidden when
 * empty. In password mode obscured_ is the state from which both the echo mode and the eye icon
 * are set, so the three have to change together.
 */
#include "ui/text_field.h"

#include "theme/app_theme.h"
#include "ui/label.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TextField::TextField(const QString& label, QWidget* parent)
    : QWidget(parent),
      label_(plainLabel(label, this, QStringLiteral("secondary"))),
      edit_(new QLineEdit(this)),
      error_(plainLabel(QString(), this, QStringLiteral("error"))) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppTheme::Space::sm);

  label_->setFont(AppTheme::font(AppTheme::Type::body, QFont::Medium));
  label_->setBuddy(edit_);
  label_->setVisible(!label.isEmpty());
  layout->addWidget(label_);

  edit_->setAccessibleName(label);
  layout->addWidget(edit_);

  error_->setWordWrap(true);
  error_->setFont(AppTheme::font(AppTheme::Type::label));
  error_->hide();
  layout->addWidget(error_);

  connect(edit_, &QLineEdit::textChanged, this, &TextField::textChanged);
  connect(edit_, &QLineEdit::returnPressed, this, &TextField::returnPressed);
  // Focus given to the field as a whole goes to the edit.
  setFocusProxy(edit_);
}

QString TextField::text() const { return edit_->text(); }
void TextField::setText(const QString& text) { edit_->setText(text); }

void TextField::setLabel(const QString& label) {
  label_->setText(label);
  label_->setVisible(!label.isEmpty());
  edit_->setAccessibleName(label);
}

QString TextField::label() const { return label_->text(); }
void TextField::setHint(const QString& hint) { edit_->setPlaceholderText(hint); }

void TextField::setError(const QString& error) {
  error_->setText(error);
  error_->setVisible(!error.isEmpty());
  AppTheme::setStyleProperty(edit_, "hasError", error.isEmpty() ? QStringLiteral("false") : QStringLiteral("true"));
}

QString TextField::error() const { return error_->text(); }

// May be called again in any state: the eye is created only when wanted and absent, and deleted
// only when present and no longer wanted. Turning the mode on hides the text again even if the
// user had revealed it, and obscuredChanged is not emitted from here.
void TextField::setPasswordMode(bool on, bool withEye) {
  const bool wantEye = on && withEye;
  if (wantEye && !eye_) {
    eye_ = edit_->addAction(QIcon(), QLineEdit::TrailingPosition);
    eye_->setObjectName(QStringLiteral("eyeToggle"));
    connect(eye_, &QAction::triggered, this, [this] { setObscured(!obscured_); });
  } else if (!wantEye && eye_) {
    edit_->removeAction(eye_);
    delete eye_;
    eye_ = nullptr;
  }
  obscured_ = on;
  edit_->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
  refreshEye();
}

void TextField::setObscured(bool obscured) {
  // Without an eye there is nothing to toggle, so a dots-only field stays hidden and a plain one
  // stays readable. The comparison keeps obscuredChanged to real changes.
  if (!eye_ || obscured_ == obscured) return;
  obscured_ = obscured;
  edit_->setEchoMode(obscured_ ? QLineEdit::Password : QLineEdit::Normal);
  refreshEye();
  emit obscuredChanged(obscured_);
}

void TextField::refreshEye() {
  if (!eye_) return;
  // Open eye while hidden (press to show), crossed-out eye while shown.
  const QString name = obscured_ ? QStringLiteral("visibility") : QStringLiteral("visibility_off");
  eye_->setIcon(AppTheme::icon(name, AppTheme::light().mutedText, 20));
  eye_->setProperty("iconName", name);
}
