// Ready-made services: the server's catalogue by business sector, the business's own sector chosen
// at once when the catalogue has it, a card per service to tick with its name, duration and price,
// and one request that adds the ticked ones. It closes with the server's reply (what was created
// and what was left alone) or without one.
#pragma once

#include "core/catalogue/service_templates.h"
#include "core/json.h"
#include "ui/form_kit.h"

#include <QDialog>
#include <QFrame>
#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

class AuthService;
class BusyButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class TemplateRowCard;
class TextField;

class ServiceTemplateDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kMostWidth = 720;
  static constexpr double kMostHeightShare = 0.85;

  explicit ServiceTemplateDialog(AuthService& auth, QWidget* parent = nullptr);

  QCoro::Task<void> load();
  QCoro::Task<void> save();
  // The reply of the save that closed the dialog; none when it closed without one.
  const std::optional<Json>& reply() const { return reply_; }

  const ServiceTemplateDialogState& state() const { return state_; }
  bool isLoading() const { return loading_; }
  ElidingComboBox* sectorChoice() const { return sector_; }
  QLabel* sectorError() const { return sectorError_; }
  QLabel* errorLabel() const { return error_; }
  QPushButton* retryButton() const { return retry_; }
  QPushButton* cancelButton() const { return cancel_; }
  BusyButton* addButton() const { return add_; }
  QStackedWidget* body() const { return body_; }
  // The cards of the chosen sector, in order.
  const QList<TemplateRowCard*>& cards() const { return cards_; }

 public slots:
  // Not while a save runs.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void chooseSector(int index);
  void buildCards();
  void showCheckErrors();
  void refresh();

  AuthService& auth_;
  ServiceTemplateDialogState state_;
  bool loading_ = true;
  std::optional<Json> reply_;

  QLabel* error_;
  QStackedWidget* body_;
  QWidget* progress_;
  QWidget* retryView_;
  QPushButton* retry_;
  QWidget* form_;
  ElidingComboBox* sector_;
  QLabel* sectorError_;
  QVBoxLayout* rowsColumn_;
  QList<TemplateRowCard*> cards_;
  QPushButton* cancel_;
  BusyButton* add_;
};

// One ready-made service: its tick with the name over the category, and while ticked the name,
// duration and price fields with their checks' texts under them.
class TemplateRowCard : public QFrame {
  Q_OBJECT
 public:
  TemplateRowCard(TemplateRow& row, QWidget* parent = nullptr);

  QCheckBox* tick() const { return tick_; }
  TextField* nameField() const { return name_; }
  TextField* durationField() const { return duration_; }
  TextField* priceField() const { return price_; }
  QWidget* fields() const { return fields_; }
  void showErrors(const TemplateRowErrors& errors);
  void setEditable(bool editable);

 private:
  TemplateRow& row_;
  QCheckBox* tick_;
  TextField* name_;
  TextField* duration_;
  TextField* price_;
  QWidget* fields_;
};
