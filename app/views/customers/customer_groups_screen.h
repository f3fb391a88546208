// The customer groups page: the groups in tiles, the form that adds or edits one (checked and
// sent by the page once the form has closed) and the deletion after its question.
#pragma once

#include "core/customers/customer_groups.h"
#include "core/json.h"
#include "ui/page_context.h"
#include "ui/record_list.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class AuthService;
class FormDialogFrame;
class QCheckBox;
class QLineEdit;
class QPushButton;
class ResultStack;

class CustomerGroupsScreen : public QWidget {
  Q_OBJECT
 public:
  explicit CustomerGroupsScreen(const PageContext& context, QWidget* parent = nullptr);

  QCoro::Task<void> load();
  // The form for a new group (none) or for this one; a save after it reloads the list.
  QCoro::Task<void> openForm(std::optional<Json> group = std::nullopt);
  // Asks, then deletes the group and reloads.
  QCoro::Task<void> remove(Json group);

  const CustomerGroupsScreenState& state() const { return state_; }
  bool isSaving() const { return saving_; }
  QPushButton* backButton() const { return back_; }
  QPushButton* newButton() const { return new_; }
  RecordListView* list() const { return list_; }
  ResultStack* content() const { return content_; }
  // The form while it is open.
  FormDialogFrame* formDialog() const;
  QLineEdit* nameField() const;
  QCheckBox* activeBox() const;

 private:
  void refresh();
  void onRowAction(int row, RowAction action);

  AuthService& auth_;
  CustomerGroupsScreenState state_;
  CustomerGroupForm form_;  // what the open form shows and the user changes
  bool saving_ = false;     // from "Kaydet" until the reload after it
  bool removing_ = false;   // from the question until the reload after it

  QPushButton* back_;
  QPushButton* new_;
  RecordListView* list_;
  ResultStack* content_;
  QPointer<FormDialogFrame> dialog_;
  QPointer<QLineEdit> name_;
  QPointer<QCheckBox> active_;
};
