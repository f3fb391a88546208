// The company parameters as one form: the tabs and their rows are laid out from the row
// descriptions of core/settings, each row bound to the state by its kind. Switches and drop-downs
// write the state on the user's change only; number and rate fields keep their text until a save.
#pragma once

#include "core/settings/company_settings.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class BusyButton;
class FieldBinder;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class ToggleSwitch;

class SettingsForm : public QWidget {
  Q_OBJECT
 public:
  explicit SettingsForm(CompanySettingsState& state, QWidget* parent = nullptr);

  // Lays every row out again from the state (after a load); the tab shown stays.
  void rebuild();
  // A typed number that does not read, pointed at (its tab forward, marked and focused), with the
  // refusal naming it; none when every one reads.
  std::optional<QString> refuseUnreadable();
  // While saving, every tab's "Kaydet" is busy.
  void setSaving(bool saving);

  QTabWidget* tabs() const { return tabs_; }
  // The controls of one row by its key; null when the shown rows have none.
  ToggleSwitch* switchFor(const char* key) const;
  QComboBox* choiceFor(const char* key) const;
  QLineEdit* numberFor(const char* key) const;
  // The controls of a currency row by its code.
  QLineEdit* rateFor(const QString& code) const;
  ToggleSwitch* currencySwitch(const QString& code) const;
  QToolButton* rateRefreshButton(const QString& code) const;
  // The labels of the currency rows, in order.
  QStringList currencyLabels() const;
  const QList<BusyButton*>& saveButtons() const { return saves_; }

 signals:
  void saveRequested();
  // A text to show in a snack bar (a currency's manual refresh).
  void notice(const QString& text);

 private:
  QWidget* rowFor(const SettingRow& row, QWidget* parent);
  void addCurrencyRows(QVBoxLayout* column, QWidget* parent);
  template <typename T>
  T* control(const char* kind, const QString& key) const;
  void keep(QWidget* control);

  CompanySettingsState& state_;
  QTabWidget* tabs_;
  QList<QVBoxLayout*> columns_;  // the rows of each tab
  QList<BusyButton*> saves_;
  QHash<QString, QWidget*> controls_;  // the shown rows' controls by object name
  QStringList currencyLabels_;
  FieldBinder* binder_ = nullptr;
  bool saving_ = false;
};
