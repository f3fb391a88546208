// The message template's form: its type, title and body, the tag buttons that put a tag at the
// body's caret, and the active box. The page checks and sends what it gave once it closed with
// "Kaydet".
#pragma once

#include "core/json.h"
#include "core/messaging/message_templates.h"
#include "ui/form_dialog_frame.h"
#include "ui/form_kit.h"

#include <QList>

#include <optional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class MessageTemplateDialog : public FormDialogFrame {
  Q_OBJECT
 public:
  // No record: a new template.
  explicit MessageTemplateDialog(const std::optional<Json>& record, QWidget* parent = nullptr);

  // The values as the form holds them now.
  const MessageTemplateForm& form() const { return form_; }
  // Puts the tag over the body's selection, or at its end while the body never had the caret.
  void insertTag(const QString& tag);

  ElidingComboBox* typeChoice() const { return type_; }
  QLineEdit* titleField() const { return title_; }
  QPlainTextEdit* bodyField() const { return body_; }
  QCheckBox* activeBox() const { return active_; }
  const QList<QPushButton*>& tagButtons() const { return tags_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  MessageTemplateForm form_;
  bool bodyHadCaret_ = false;
  ElidingComboBox* type_;
  QLineEdit* title_;
  QPlainTextEdit* body_;
  QCheckBox* active_;
  QList<QPushButton*> tags_;
};
