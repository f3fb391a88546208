// The business's suppliers: name over a summary line; the dialog saves a supplier itself.
#pragma once

#include "core/json.h"
#include "ui/page_context.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class AuthService;
class ListPageFrame;

class SuppliersScreen : public QWidget {
  Q_OBJECT
 public:
  explicit SuppliersScreen(const PageContext& context, QWidget* parent = nullptr);

  ListPageFrame* frame() const { return frame_; }
  // Shows the supplier dialog; after a save it waits for a fresh load.
  QCoro::Task<void> openForm(std::optional<Json> supplier = std::nullopt);

 private:
  AuthService& auth_;
  ListPageFrame* frame_;
  bool formOpen_ = false;
};
