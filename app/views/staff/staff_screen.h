// The business's staff: a member row with its coloured avatar, the active filter, the form opened
// on the member's full record, and "Pasife Al" in place of a deletion.
#pragma once

#include "core/json.h"
#include "ui/page_context.h"
#include "views/staff/staff_form_dialog.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class AuthService;
class ListPageFrame;

class StaffScreen : public QWidget {
  Q_OBJECT
 public:
  explicit StaffScreen(const PageContext& context, QWidget* parent = nullptr);

  ListPageFrame* frame() const { return frame_; }
  // A listed member is fetched whole (GET /staff/<id>) before the form opens; a new one opens at
  // once. After a save the list reloads.
  QCoro::Task<void> openForm(std::optional<Json> member = std::nullopt);
  // The form on a record as GET /staff/<id> gave it (none for a new member); the list reloads
  // after a save.
  QCoro::Task<void> showForm(std::optional<Json> record);
  // The form while openForm shows it.
  StaffFormDialog* openDialog() const { return dialog_; }

 signals:
  // openForm ended, whatever it did.
  void formDone();

 private:
  AuthService& auth_;
  ListPageFrame* frame_;
  QPointer<StaffFormDialog> dialog_;
  bool formOpen_ = false;  // from the fetch to the reload after a save
};
