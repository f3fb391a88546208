// The customer groups page: the list frame (without the active filter) with the groups in tiles,
// the form that adds or edits one (checked and sent by the page once the form has closed) and the
// frame's deletion after its question.
#pragma once

#include "core/customers/customer_groups.h"
#include "core/json.h"
#include "ui/list_page_frame.h"
#include "ui/page_context.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class AuthService;
class FormDialogFrame;
class QCheckBox;
class QLineEdit;
class QPushButton;

class CustomerGroupsScreen : public QWidget {
  Q_OBJECT
 public:
  explicit CustomerGroupsScreen(const PageContext& context, QWidget* parent = nullptr);

  QCoro::Task<void> load() { return frame_->load(); }
  // The form for a new group (none) or for this one; a save after it reloads the list.
  QCoro::Task<void> openForm(std::optional<Json> group = std::nullopt);

  const ListPageState& state() const { return frame_->state(); }
  bool isSaving() const { return frame_->state().saving(); }
  ListPageFrame* frame() const { return frame_; }
  QPushButton* backButton() const { return frame_->backButton(); }
  QPushButton* newButton() const { return frame_->newButton(); }
  RecordListView* list() const { return frame_->list(); }
  ResultStack* content() const { return frame_->content(); }
  // The form while it is open.
  FormDialogFrame* formDialog() const;
  QLineEdit* nameField() const;
  QCheckBox* activeBox() const;

 private:
  AuthService& auth_;
  ListPageFrame* frame_;
  CustomerGroupForm form_;  // what the open form shows and the user changes

  QPointer<FormDialogFrame> dialog_;
  QPointer<QLineEdit> name_;
  QPointer<QCheckBox> active_;
};
