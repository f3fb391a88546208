// The packages page: the list frame with a row a package (price, sessions and services), its own
// failure with "Yeniden Dene" and its own empty notice, deletion after a question, and the package
// dialog that saves itself.
#pragma once

#include "core/json.h"
#include "ui/page_context.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class AuthService;
class ListPageFrame;
class QLabel;
class QPushButton;

class PackagesScreen : public QWidget {
  Q_OBJECT
 public:
  explicit PackagesScreen(const PageContext& context, QWidget* parent = nullptr);

  ListPageFrame* frame() const { return frame_; }
  // Shows the package dialog; after a save it waits for a fresh load.
  QCoro::Task<void> openForm(std::optional<Json> package = std::nullopt);
  bool isFormOpen() const { return formOpen_; }

  QWidget* emptyNotice() const { return emptyNotice_; }
  QLabel* emptyText() const { return emptyText_; }
  QPushButton* emptyNewButton() const { return emptyNew_; }

 private:
  AuthService& auth_;
  ListPageFrame* frame_;
  QWidget* emptyNotice_;
  QLabel* emptyText_;
  QPushButton* emptyNew_;
  bool formOpen_ = false;
};
