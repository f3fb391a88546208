// A labelled line edit with an optional error line and a password mode with an eye toggle.
#pragma once

#include <QString>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;

class TextField : public QWidget {
  Q_OBJECT
 public:
  explicit TextField(const QString& label = {}, QWidget* parent = nullptr);

  QLineEdit* lineEdit() const { return edit_; }
  QString text() const;
  void setText(const QString& text);

  void setLabel(const QString& label);
  QString label() const;
  // Grey text inside the empty field.
  void setHint(const QString& hint);

  // Red line under the field; empty hides it.
  void setError(const QString& error);
  QString error() const;

  // Password mode: the text shows as "•", with an eye button at the end that reveals it unless
  // the field is dots only.
  void setPasswordMode(bool on, bool withEye = true);
  bool isObscured() const { return obscured_; }
  void setObscured(bool obscured);
  // The eye button's action (null outside password mode).
  QAction* eyeAction() const { return eye_; }

 signals:
  void textChanged(const QString& text);
  void returnPressed();
  void obscuredChanged(bool obscured);

 private:
  void refreshEye();

  QLabel* label_;
  QLineEdit* edit_;
  QLabel* error_;
  QAction* eye_ = nullptr;
  bool obscured_ = false;
};
