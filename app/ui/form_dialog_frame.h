// The add and edit dialog of the list pages: a blue header with its close icon, the fields under
// their labels, a divider and a footer of tinted buttons. Its result is true only through "Kaydet".
#pragma once

#include "core/form_save.h"
#include "core/json.h"
#include "core/outcome.h"
#include "ui/modal.h"

#include <QDialog>
#include <QPushButton>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class AuthService;
class FieldBinder;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// The blue bar over every dialog of the app: its title in bold white and a close icon. With a role
// the bar paints its own background from the sheet; with none the dialog paints under it (a
// dialog that draws its own rounded shape).
class DialogTitleBar : public QWidget {
  Q_OBJECT
 public:
  explicit DialogTitleBar(const QString& title, QWidget* parent = nullptr, const QString& role = QStringLiteral("titleBar"));

  QLabel* titleLabel() const { return title_; }
  QToolButton* closeButton() const { return close_; }

 signals:
  void closeRequested();

 private:
  QLabel* title_;
  QToolButton* close_;
};

// The two footer buttons: "Kapat" on pale red, "Kaydet" on pale teal, each with its icon in a
// coloured square.
enum class DialogButtonKind { close, save };
QPushButton* dialogButton(DialogButtonKind kind, QWidget* parent = nullptr);

class FormDialogFrame : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kWidth = 560;

  // Page-side: "Kaydet" closes the dialog with true at once and the page checks and sends.
  // Dialog-side: "Kaydet" emits saveRequested; the dialog saves, shows its failures in red and
  // closes itself after success.
  enum class Saving { pageSide, dialogSide };

  // Standard: the blue bar with its white title and the footer's tinted "Kapat" and "Kaydet".
  // Light: a light blue bar with the title in heavy dark type, a text button "Kapat" and a filled
  // "Kaydet".
  enum class Look { standard, light };

  FormDialogFrame(const QString& title, Saving saving, bool withCloseButton, QWidget* parent = nullptr,
                  Look look = Look::standard);

  // A frame narrower or wider than kWidth.
  void setFrameWidth(int width);
  // Adds a field under its label; a required field's label ends in a red " *".
  void addField(const QString& label, QWidget* field, bool required = false);
  // Binds the fields to the form's state. "Kaydet" is refused, with the binder's refusal in the
  // error line, while a bound amount does not read.
  FieldBinder& binder() const { return *binder_; }
  // Adds a row of its own (a check box, a row of fields) under the fields added so far.
  void addRow(QWidget* row);

  // A dialog of its own size, fitted to its window (only as tall as its content unless the fit
  // fills the height); the body scrolls between the header and the footer.
  void fitToWindow(const WindowFit& fit);
  // Sizes the dialog again after its content changed (a load ended); nothing without a fit.
  void refit();
  QScrollArea* bodyScroll() const { return scroll_; }

  // A dialog-side save of the body the form just began: POST with its key for a new record, PUT
  // for an existing one. Once the server took it the dialog closes with true (unless it was
  // closed meanwhile); a failure goes to onFailure with the call's outcome.
  QCoro::Task<void> sendSave(AuthService& auth, const FormSave& save, Json body,
                             std::function<void(const Outcome<Json>&)> onFailure);

  // The red text under the fields; none hides it.
  void setError(const std::optional<QString>& text);
  QString error() const;
  // While saving, "Kaydet" reads "…" and does nothing.
  void setSaving(bool saving);
  bool isSaving() const { return saving_; }

  QString title() const;
  QToolButton* headerCloseButton() const { return header_->closeButton(); }
  QPushButton* closeButton() const { return close_; }  // null without "Kapat"
  QPushButton* saveButton() const { return save_; }
  QLabel* errorLabel() const { return error_; }

 signals:
  void saveRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void onSave();

  Saving mode_;
  Look look_;
  bool saving_ = false;
  bool refusalShown_ = false;  // the error line shows the binder's refusal
  DialogTitleBar* header_;
  FieldBinder* binder_;
  QVBoxLayout* root_;
  QWidget* bodyBox_;
  QVBoxLayout* body_;
  QScrollArea* scroll_ = nullptr;
  std::optional<WindowFit> fit_;
  QLabel* error_;
  QWidget* divider_;
  QWidget* firstField_ = nullptr;
  QPushButton* close_ = nullptr;
  QPushButton* save_;
};
