// The message templates page: the state filter, the templates as tiles, and the template form that
// creates and edits them; a deletion asks first. Every change reloads the list from the server.
#pragma once

#include "core/action_key.h"
#include "core/json.h"
#include "core/messaging/message_templates.h"
#include "ui/form_kit.h"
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
  QCoro::Task<void> load();
  // Opens the form (no record: a new template), then checks and sends what it gave and reloads.
  QCoro::Task<void> openForm(std::optional<Json> record = std::nullopt);
  // Asks, deletes on the server and reloads.
  QCoro::Task<void> remove(Json record);

  const MessageTemplatesScreenState& state() const { return state_; }
  // The form while openForm shows it.
  MessageTemplateDialog* openDialog() const { return dialog_; }
  bool isSaving() const { return saving_; }

  QPushButton* backButton() const { return back_; }
  QPushButton* newButton() const { return new_; }
  ElidingComboBox* filter() const { return filter_; }
  ResultStack* content() const { return content_; }
  RecordListView* list() const { return list_; }

 private:
  void refresh();
  void chooseFilter(int index);
  void onRowAction(int row, RowAction action);

  AuthService& auth_;
  MessageTemplatesScreenState state_;
  QPointer<MessageTemplateDialog> dialog_;
  bool saving_ = false;    // from "Kaydet" until the reload after it
  ActionKey saveKey_;
  bool removing_ = false;  // from the question until the reload after the deletion

  QPushButton* back_;
  QPushButton* new_;
  ElidingComboBox* filter_;
  RecordListView* list_;
  ResultStack* content_;
};
