// Integrations with outside services: the five categories as chips, the offered providers of the
// chosen one as a grid of cards, and the dialog that sets one up or applies for it.
#pragma once

#include "core/settings/integrations.h"
#include "ui/page_context.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class AuthService;
class FormDialogFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QScrollArea;
class ResultStack;

class IntegrationsScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kGridGap = 14;

  explicit IntegrationsScreen(const PageContext& context, QWidget* parent = nullptr);

  QCoro::Task<void> load();
  // A chip was tapped: its category becomes the current one and loads.
  void chooseCategory(const QString& code);
  QCoro::Task<void> configure(Json integration);
  QCoro::Task<void> addAccounting();

  // A provider code's icon and colour; any other code takes the SMS bubble in the app's blue.
  static QString iconFor(const QString& code);
  static QColor iconColor(const QString& code);

  const IntegrationsScreenState& state() const { return state_; }
  ResultStack* body() const { return body_; }
  QList<QPushButton*> chips() const { return chips_; }
  // The cards in the grid's order, each with its button.
  QList<QWidget*> cards() const { return cards_; }
  QPushButton* cardButton(int index) const;
  int columns() const { return columns_; }
  QLabel* sectionTitle() const { return sectionTitle_; }
  QPushButton* headerAddButton() const { return headerAdd_; }
  QWidget* accountingEmpty() const { return accountingEmpty_; }
  QPushButton* emptyAddButton() const { return emptyAdd_; }
  // The dialog while it is open (tests and the fault soak answer it).
  FormDialogFrame* openDialog() const { return dialog_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void fillGrid();
  void layOutGrid();
  QWidget* card(const Json& integration, QWidget* parent);
  QWidget* accountingEmptyView();
  FormDialogFrame* dialogFor(IntegrationDialogState& state);

  AuthService& auth_;
  IntegrationsScreenState state_;
  std::optional<IntegrationDialogState> dialogState_;
  bool configuring_ = false;
  int columns_ = 0;

  QList<QPushButton*> chips_;
  ResultStack* body_;
  QWidget* sectionRow_;
  QLabel* sectionTitle_;
  QPushButton* headerAdd_;
  QStackedWidget* views_;
  QScrollArea* gridScroll_ = nullptr;
  QWidget* gridHost_;
  QGridLayout* grid_;
  QList<QWidget*> cards_;
  QWidget* accountingEmpty_;
  QPushButton* emptyAdd_;
  QPointer<FormDialogFrame> dialog_;
};
