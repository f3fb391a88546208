// The message templates page: the state filter, the templates as tiles, and the template form that
// creates and edits them; a deletion asks first. Every change reloads the list from the server.
#pragma once

#include "core/json.h"
#include "core/messaging/message_templates.h"
#include "ui/list_page_frame.h"
#include "ui/page_context.h"
#include "ui/record_list.h"
#include "views/messaging/message_template_dialog.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class AuthService;
class QPushButton;
class ResultStack;

class MessageTemplatesScreen : public QWidget {
  Q_OBJECT
 public:
  explicit MessageTemplatesScreen(const PageContext& context, QWidget* parent = nullptr);

  // Fetches the templates for the current filter; a newer load wins over one still under way.
  QCoro::Task<void> load() { return frame_->load(); }
  // Opens the form (no record: a new template), then checks and sends what it gave and reloads.
  QCoro::Task<void> openForm(std::optional<Json> record = std::nullopt);

  const ListPageState& state() const { return frame_->state(); }
  // The form while openForm shows it.
  MessageTemplateDialog* openDialog() const { return dialog_; }
  bool isSaving() const { return frame_->state().saving(); }

  QPushButton* backButton() const { return frame_->backButton(); }
  QPushButton* newButton() const { return frame_->newButton(); }
  ActiveFilter* filter() const { return frame_->filter(); }
  ResultStack* content() const { return frame_->content(); }
  RecordListView* list() const { return frame_->list(); }

 private:
  AuthService& auth_;
  ListPageFrame* frame_;
  QPointer<MessageTemplateDialog> dialog_;
};
