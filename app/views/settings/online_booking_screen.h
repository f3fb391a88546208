// Online booking: the two switches and the public link, then the customer reviews and the picture
// gallery in two tabs, each saved or deleted at once.
#pragma once

#include "core/list_load.h"
#include "core/action_key.h"
#include "core/settings/online_booking.h"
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
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class RecordListView;
class ResultStack;
class TextClipboard;
class ToggleSwitch;

class OnlineBookingScreen : public QWidget {
  Q_OBJECT
 public:
  enum Tab { reviewsTab = 0, galleryTab = 1 };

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

  bool isLoading() const { return loading_; }
  bool isBusy() const { return busy_ > 0; }
  Tab tab() const { return tab_; }
  const QString& filter() const { return filter_; }
  const OnlineBookingSettings& settings() const { return settings_; }
  const Json& reviews() const { return reviews_; }
  const Json& gallery() const { return gallery_; }
  ResultStack* body() const { return body_; }
  ToggleSwitch* bookingSwitch() const { return bookingSwitch_; }
  ToggleSwitch* approvalSwitch() const { return approvalSwitch_; }
  QWidget* linkRow() const { return linkRow_; }
  QLabel* linkLabel() const { return link_; }
  QPushButton* copyButton() const { return copy_; }
  BusyButton* saveButton() const { return save_; }
  QPushButton* reviewsTabButton() const { return reviewsTabButton_; }
  QPushButton* galleryTabButton() const { return galleryTabButton_; }
  QComboBox* filterChoice() const { return filterChoice_; }
  QPushButton* addButton() const { return add_; }
  RecordListView* reviewList() const { return reviewList_; }
  ResultStack* reviewResult() const { return reviewResult_; }
  ResultStack* galleryResult() const { return galleryResult_; }
  // The picture rows as shown: one widget a picture, its thumbnail and buttons inside.
  QList<QWidget*> galleryRows() const;
  // The dialog while it is open (tests and the fault soak answer it).
  FormDialogFrame* openDialog() const { return dialog_; }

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
  // Shows a form's dialog; once it has closed with its save button, the form's body is read (none:
  // `refused` shows in a snack bar), sent and the tab reloaded. A failure shows in a snack bar.
  QCoro::Task<void> runForm(FormDialogFrame* dialog, std::function<std::optional<Json>()> readBody, QString refused,
                            QString path, bool isNew);

  AuthService& auth_;
  TextClipboard* clipboard_;
  OnlineBookingSettings settings_;
  Json reviews_ = Json::array();
  Json gallery_ = Json::array();
  bool loading_ = true;
  bool emptyDismissed_ = false;
  QString filter_ = QStringLiteral("all");
  Tab tab_ = reviewsTab;
  Generation reviewLoads_;
  Generation galleryLoads_;
  bool savingSettings_ = false;
  bool formOpen_ = false;
  int busy_ = 0;  // loads and writes under way

  ResultStack* body_;
  ToggleSwitch* bookingSwitch_;
  ToggleSwitch* approvalSwitch_;
  QWidget* linkRow_;
  QLabel* link_;
  QPushButton* copy_;
  BusyButton* save_;
  QPushButton* reviewsTabButton_;
  QPushButton* galleryTabButton_;
  QComboBox* filterChoice_;
  QPushButton* add_;
  QStackedWidget* lists_;
  RecordListView* reviewList_;
  ResultStack* reviewResult_;
  ResultStack* galleryResult_;
  QVBoxLayout* galleryColumn_;
  QList<QWidget*> galleryRows_;
  QPointer<FormDialogFrame> dialog_;
  ReviewForm reviewForm_;
  GalleryForm galleryForm_;
  ActionKey createKey_;
};
