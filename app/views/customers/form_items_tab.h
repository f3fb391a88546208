// The customer form's fourth tab: the customer's own headings and questions, added through two
// small dialogs and removed with one click. The list changes tile by tile, so a change never
// takes the focus or the caret from another tile or field.
#pragma once

#include "core/customers/form_items.h"
#include "ui/form_kit.h"

#include <QDialog>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// A small dialog's frame: the blue title bar with its close icon, the content, then "İptal" and
// "Kaydet". The close icon and "İptal" reject it, "Kaydet" accepts it.
class SmallFormDialog : public QDialog {
  Q_OBJECT
 public:
  SmallFormDialog(const QString& title, QWidget* parent);
  QVBoxLayout* content() const { return content_; }
  QToolButton* closeButton() const { return close_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* saveButton() const { return save_; }

 private:
  QVBoxLayout* content_;
  QToolButton* close_;
  QPushButton* cancel_;
  QPushButton* save_;
};

class HeadingDialog : public SmallFormDialog {
  Q_OBJECT
 public:
  explicit HeadingDialog(QWidget* parent);
  QLineEdit* titleField() const { return title_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* title_;
};

class QuestionDialog : public SmallFormDialog {
  Q_OBJECT
 public:
  // The heading choices are the ones of the moment the dialog opens.
  QuestionDialog(const QStringList& headings, QWidget* parent);
  const QuestionDraft& draft() const { return draft_; }
  QLineEdit* questionField() const { return question_; }
  ElidingComboBox* answerTypeChoice() const { return answerType_; }
  ElidingComboBox* headingChoice() const { return heading_; }
  QCheckBox* requiredBox() const { return required_; }

 private:
  QuestionDraft draft_;
  QLineEdit* question_;
  ElidingComboBox* answerType_;
  ElidingComboBox* heading_;
  QCheckBox* required_;
};

class FormItemsTab : public QWidget {
  Q_OBJECT
 public:
  // Edits schema in place; the customer form owns it.
  FormItemsTab(QList<FormItem>& schema, QWidget* parent = nullptr);

  QCoro::Task<void> addHeading();
  QCoro::Task<void> addQuestion();
  void removeItem(int index);
  // After the schema was replaced wholesale (a load).
  void rebuild();

  QPushButton* addQuestionButton() const { return addQuestion_; }
  QPushButton* addHeadingButton() const { return addHeading_; }
  QWidget* emptyView() const { return empty_; }
  QList<QWidget*> tiles() const;
  // The texts a tile shows: title, then what is under it.
  static QStringList tileTexts(QWidget* tile);
  static QToolButton* tileDeleteButton(QWidget* tile);

 private:
  QWidget* makeTile(const FormItem& item);
  void append(const FormItem& item);
  void refreshEmpty();

  QList<FormItem>& schema_;
  bool dialogOpen_ = false;
  QPushButton* addQuestion_;
  QPushButton* addHeading_;
  QWidget* empty_;
  QVBoxLayout* items_;
  QScrollArea* scroll_;
};
