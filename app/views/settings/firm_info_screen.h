// The firm's own record: its data and social links, the weekly working hours and the address,
// in three tabs; "Kaydet" sends it back whole and has the session read the firm again.
#pragma once

#include "core/settings/firm_info.h"
#include "ui/page_context.h"

#include <QHash>
#include <QWidget>

#include <QCoro/QCoroTask>

class AuthService;
class BusyButton;
class FieldBinder;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class ResultStack;
class TextLimit;
class ToggleSwitch;
class UrlImage;

class FirmInfoScreen : public QWidget {
  Q_OBJECT
 public:
  explicit FirmInfoScreen(const PageContext& context, QWidget* parent = nullptr);

  QCoro::Task<void> load();
  QCoro::Task<void> save();

  const FirmInfoState& state() const { return state_; }
  bool isLoading() const { return state_.loading; }
  bool isSaving() const { return state_.saving(); }
  QPushButton* backButton() const { return back_; }
  BusyButton* saveButton() const { return save_; }
  QLabel* titleLabel() const { return title_; }
  ResultStack* content() const { return content_; }
  QTabWidget* tabs() const { return tabs_; }
  // A text key's field in the first tab (QLineEdit or QPlainTextEdit), or in the address tab.
  QWidget* field(const char* key) const;
  QWidget* addressTabField(const char* key) const;
  QPlainTextEdit* exportBox() const { return export_; }
  QLabel* exportLabel() const { return exportLabel_; }
  UrlImage* logoPreview() const { return logo_; }
  // The controls of a day's card, "1" to "7".
  ToggleSwitch* daySwitch(const QString& day) const;
  QLabel* dayStatus(const QString& day) const;
  QLineEdit* openField(const QString& day) const;
  QLineEdit* closeField(const QString& day) const;

 private:
  QWidget* infoTab();
  QWidget* hoursTab();
  QWidget* addressTab();
  QWidget* dayCard(const QString& day, QWidget* parent);
  QWidget* textField(const char* key, const QString& hint, int lines, QWidget* parent, bool inAddressTab = false);
  void fillHours();
  void showDay(const QString& day);
  void refreshLogo();
  void refreshSave();

  struct DayControls {
    ToggleSwitch* open;
    QLabel* status;
    QWidget* times;
    QLineEdit* from;
    QLineEdit* to;
  };

  AuthService& auth_;
  FirmInfoState state_;
  QPushButton* back_;
  BusyButton* save_;
  QLabel* title_;
  ResultStack* content_;
  QTabWidget* tabs_;
  FieldBinder* binder_;
  QHash<QString, QWidget*> fields_;
  QHash<QString, QWidget*> addressFields_;
  QLineEdit* logoField_ = nullptr;
  UrlImage* logo_ = nullptr;
  QPlainTextEdit* export_ = nullptr;
  TextLimit* exportLimit_ = nullptr;
  QLabel* exportLabel_ = nullptr;
  QHash<QString, DayControls> days_;
};
