// What both sale dialogs are built from: the information strip, the payment panel with its tiles,
// a cart line, and the run of a sale's server calls that ends in a paid invoice.
#pragma once

#include "core/async.h"
#include "core/money.h"
#include "core/outcome.h"
#include "core/sales/sales_api.h"
#include "services/auth_service.h"
#include "ui/view_guard.h"

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class DialogTitleBar;
class RecordListView;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QToolButton;
class Spinner;

// A strip with an information icon, its text and a close icon. Strong: violet ground with white
// icon and text; light: pale ground, blue icon and dark text.
class InfoBanner : public QFrame {
  Q_OBJECT
 public:
  InfoBanner(const QString& text, bool strong, QWidget* parent = nullptr);
  QString text() const;
  QToolButton* closeButton() const { return close_; }

 signals:
  void closed();

 private:
  QLabel* text_;
  QToolButton* close_;
};

// "KLASİK ÖDEME" and one tile a payment method. A tap pays at once with the tile's code; while
// busy no tile reacts and a small progress indicator stands under them.
class PaymentPanel : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kWidth = 230;

  explicit PaymentPanel(bool allowBalance, QWidget* parent = nullptr);
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  // The tile of a method's code, or null when it is not offered.
  QPushButton* tile(const QString& code) const;
  QStringList titles() const;

 signals:
  void payRequested(const QString& method);

 private:
  QPushButton* payTile(const QString& icon, const QString& title, const QString& caption, const QColor& colour,
                       const QString& code);

  bool busy_ = false;
  QList<QPushButton*> tiles_;
  Spinner* spinner_;
};

// The frame of a sale dialog: the blue header with its close icon, a left column that takes what
// the payment panel leaves, the panel at the right, and room for an information strip above or
// under both. Not closed by a tap outside, nor by any way while a payment runs.
class SaleDialogFrame : public QDialog {
  Q_OBJECT
 public:
  enum class BannerPlace { top, bottom };

  SaleDialogFrame(const QString& title, QSize size, bool allowBalance, QWidget* parent);

  void reject() override;

  // The size the dialog asks for, as far as the host window has room for it.
  QSize wantedSize() const { return wanted_; }
  DialogTitleBar* titleBar() const { return titleBar_; }
  PaymentPanel* paymentPanel() const { return panel_; }
  InfoBanner* infoBanner() const { return banner_; }
  // The cart's lines as rows: the name, a grey line under it and a red delete icon.
  RecordListView* cartView() const { return cart_; }
  QLabel* totalLabel() const { return total_; }
  QLabel* errorLabel() const { return error_; }

 protected:
  // Centred over the host window, never larger than it.
  void showEvent(QShowEvent* event) override;
  // Whether the dialog may close now.
  virtual bool canClose() const = 0;
  QVBoxLayout* leftColumn() const { return left_; }
  // The strip, closed for the life of the dialog by its close icon (onClosed records it).
  void addInfoBanner(const QString& text, bool strong, BannerPlace place, std::function<void()> onClosed);
  // The cart's lines at the end of the left column; under the column, outside its scrolling,
  // "Toplam: …" right-aligned in bold and the red error under it. A tap on a line's delete icon calls onRemove with its index.
  void addCartArea(std::function<void(int line)> onRemove);
  struct CartLine {
    QString name;
    QString detail;
  };
  // The lines to show; their delete icons act only when removable. The list is as high as them.
  void showCart(const QList<CartLine>& lines, bool removable);
  // While a payment runs the tiles are locked and the header's close icon too.
  void refreshFrame(bool busy, Kurus total, const std::optional<QString>& error);
  // A list of search results: each row a title with a grey line under it.
  static QListWidget* resultsList(const char* name, int maxHeight);
  // As high as its rows, up to the height it was made with; hidden without rows.
  static void fitResults(QListWidget* list);

 private:
  QSize wanted_;
  DialogTitleBar* titleBar_;
  PaymentPanel* panel_;
  InfoBanner* banner_ = nullptr;
  QVBoxLayout* root_;
  QVBoxLayout* left_;
  QVBoxLayout* foot_;
  RecordListView* cart_ = nullptr;
  bool cartRemovable_ = true;
  QLabel* total_ = nullptr;
  QLabel* error_ = nullptr;
};


namespace SaleRun {
// Sends the calls the sale's state asks for, one after another, handing each reply back, until it
// asks for none. True when the invoice ended paid. Ends quietly when owner goes meanwhile; its
// reads end with it.
template <typename State>
QCoro::Task<bool> pay(const QObject* owner, AuthService& auth, State& state, std::function<void()> refresh) {
  while (const std::optional<SaleRequest> request = state.nextRequest()) {
    const Outcome<Json> reply = co_await awaiting(owner, outcomeOf(SalesApi::send(auth.client(), owner, *request)));
    if (!reply)
      state.stepFailed(*reply.failure, reply.status);
    else
      state.stepDone(*reply);
    refresh();
  }
  co_return state.payment.finished();
}
}  // namespace SaleRun
