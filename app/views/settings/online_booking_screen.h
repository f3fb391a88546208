// Online booking: the two switches and the public link, then the customer reviews and the picture
// gallery in two tabs, each saved or deleted at once.
#pragma once

#include "core/settings/online_booking.h"
#include "ui/form_kit.h"
#include "ui/page_context.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AuthService;
class BusyButton;
class FormDialogFrame;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class RecordListView;
class ResultStack;
class TextClipboard;
class ToggleSwitch;

class OnlineBookingScreen : public QWidget {
  Q_OBJECT
 public:
  using Tab = BookingTab;
  static constexpr Tab reviewsTab = BookingTab::reviews;
  static constexpr Tab galleryTab = BookingTab::gallery;

  explicit OnlineBookingScreen(const PageContext& context, QWidget* parent = nullptr);
  ~OnlineBookingScreen() override;

  QCoro::Task<void> bootstrap();
  QCoro::Task<void> loadTab();
  QCoro::Task<void> saveSettings();
  QCoro::Task<void> openReviewForm(std::optional<Json> review = std::nullopt);
  QCoro::Task<void> openGalleryForm(std::optional<Json> item = std::nullopt);
  QCoro::Task<void> deleteReview(int row);
  QCoro::Task<void> deleteGallery(int row);
  void copyLink();
  void chooseTab(Tab tab);
  void chooseFilter(const QString& filter);

  // Where the link is copied: the system's clipboard unless a test gives its own.
  void setClipboard(TextClipboard* clipboard);

  const OnlineBookingState& state() const { return state_; }
  bool isLoading() const { return state_.opening(); }
  bool isBusy() const { return state_.isBusy(); }
  Tab tab() const { return state_.tab(); }
  const QString& filter() const { return state_.filter(); }
  const OnlineBookingSettings& settings() const { return state_.settings; }
  const Json& reviews() const { return state_.reviews(); }
  const Json& gallery() const { return state_.gallery(); }
  ResultStack* body() const { return body_; }
  ToggleSwitch* bookingSwitch() const { return bookingSwitch_; }
  ToggleSwitch* approvalSwitch() const { return approvalSwitch_; }
  QWidget* linkRow() const { return linkRow_; }
  QLabel* linkLabel() const { return link_; }
  QPushButton* copyButton() const { return copy_; }
  BusyButton* saveButton() const { return save_; }
  QPushButton* reviewsTabButton() const { return reviewsTabButton_; }
  QPushButton* galleryTabButton() const { return galleryTabButton_; }
  ElidingComboBox* filterChoice() const { return filterChoice_; }
  QPushButton* addButton() const { return add_; }
  RecordListView* reviewList() const { return reviewList_; }
  ResultStack* reviewResult() const { return reviewResult_; }
  ResultStack* galleryResult() const { return galleryResult_; }
  // The picture rows as shown: one widget a picture, its thumbnail and buttons inside.
  QList<QWidget*> galleryRows() const;
  // The dialog while it is open (tests and the fault soak answer it).
  FormDialogFrame* openDialog() const { return dialog_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* settingsCard();
  QWidget* contentCard();
  void fillSettings();
  void refreshTab();
  void refreshLists();
  void fillGallery();
  QCoro::Task<void> removeAt(std::optional<QString> path);
  // The dialogs, their fields bound to the form of the record under edit.
  FormDialogFrame* reviewDialog();
  FormDialogFrame* galleryDialog();
  // Shows a form's dialog; once it has closed with its save button, the form's save begins (none:
  // `refused` shows in a snack bar), is sent and the tab reloaded. A failure shows in a snack bar.
  QCoro::Task<void> runForm(FormDialogFrame* dialog, std::function<std::optional<Json>(const QString& refused)> begin,
                            QString refused);

  AuthService& auth_;
  TextClipboard* clipboard_;
  OnlineBookingState state_;

  ResultStack* body_;
  ToggleSwitch* bookingSwitch_;
  ToggleSwitch* approvalSwitch_;
  QWidget* linkRow_;
  QLabel* link_;
  QPushButton* copy_;
  BusyButton* save_;
  QPushButton* reviewsTabButton_;
  QPushButton* galleryTabButton_;
  ElidingComboBox* filterChoice_;
  QPushButton* add_;
  QStackedWidget* lists_;
  QWidget* contentCard_ = nullptr;
  QScrollArea* cardsScroll_ = nullptr;
  RecordListView* reviewList_;
  ResultStack* reviewResult_;
  ResultStack* galleryResult_;
  QVBoxLayout* galleryColumn_;
  QList<QWidget*> galleryRows_;
  QPointer<FormDialogFrame> dialog_;
};
