// The survey editor: the survey's general values and its questions, each in a card with its
// options. A change adds, drops or updates only the card or option row it concerns, so a field
// the user is typing in is never rebuilt and keeps its focus and caret.
#pragma once

#include "core/customers/survey_editor.h"
#include "core/json.h"
#include "ui/form_kit.h"

#include <QDialog>
#include <QFrame>
#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

class AuthService;
class FieldBinder;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// One answer option: its label, order and points, and the × that removes it.
class SurveyOptionRow : public QWidget {
  Q_OBJECT
 public:
  SurveyOptionRow(OptDraft& draft, QWidget* parent = nullptr);
  const OptDraft* draft() const { return draft_; }
  QLineEdit* labelField() const { return label_; }
  QLineEdit* orderField() const { return order_; }
  QLineEdit* pointsField() const { return points_; }
  QToolButton* removeButton() const { return remove_; }
  // Stops writing into the draft (before the draft goes) and leaves.
  void retire();

 signals:
  void removeRequested(SurveyOptionRow* row);

 private:
  OptDraft* draft_;
  FieldBinder* binder_;
  QLineEdit* label_;
  QLineEdit* order_;
  QLineEdit* points_;
  QToolButton* remove_;
};

// One question: caption and delete icon, its text, order, two selectors, the required box and,
// for a choice answer, its options.
class QuestionCard : public QFrame {
  Q_OBJECT
 public:
  QuestionCard(QDraft& draft, int index, QWidget* parent = nullptr);
  const QDraft* draft() const { return draft_; }
  // The caption follows the card's place in the list.
  void setIndex(int index);
  void retire();

  QLabel* caption() const { return caption_; }
  QToolButton* removeButton() const { return remove_; }
  QLineEdit* textField() const { return text_; }
  QLineEdit* orderField() const { return order_; }
  ElidingComboBox* typeChoice() const { return type_; }
  ElidingComboBox* answerChoice() const { return answer_; }
  QCheckBox* requiredBox() const { return required_; }
  QWidget* optionsSection() const { return options_; }
  QPushButton* addOptionButton() const { return addOption_; }
  QList<SurveyOptionRow*> optionRows() const { return rows_; }
  SurveyOptionRow* rowOf(const OptDraft* option) const;
  // Its controls in the order Tab should visit them.
  QList<QWidget*> tabChain() const;

 signals:
  void removeRequested(QuestionCard* card);
  // An option row came or went.
  void rowsChanged();

 private:
  void addRow(OptDraft& option);
  void removeRow(SurveyOptionRow* row);
  void refresh();

  QDraft* draft_;
  FieldBinder* binder_;
  QLabel* caption_;
  QToolButton* remove_;
  QLineEdit* text_;
  QLineEdit* order_;
  ElidingComboBox* type_;
  ElidingComboBox* answer_;
  QCheckBox* required_;
  QWidget* options_;
  QVBoxLayout* optionList_;
  QPushButton* addOption_;
  QList<SurveyOptionRow*> rows_;
};

class SurveyFormDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kWidth = 900;

  // survey: as GET /surveys/<id> gave it; none for a new survey.
  SurveyFormDialog(AuthService& auth, std::optional<Json> survey, QWidget* parent = nullptr);

  // "Kaydet": checks, sends once, and closes with true after the server took it.
  QCoro::Task<void> save();
  const SurveyFormDialogState& state() const { return state_; }

  QString title() const;
  QToolButton* headerCloseButton() const { return headerClose_; }
  QLineEdit* titleField() const { return title_; }
  QLineEdit* orderField() const { return order_; }
  QCheckBox* activeBox() const { return active_; }
  QPlainTextEdit* descriptionField() const { return desc_; }
  QLabel* countLabel() const { return count_; }
  QPushButton* addQuestionButton() const { return addQuestion_; }
  QList<QuestionCard*> cards() const { return cards_; }
  QLabel* errorLabel() const { return error_; }
  QString error() const;
  QPushButton* closeButton() const { return close_; }
  QPushButton* saveButton() const { return save_; }
  QScrollArea* scrollArea() const { return scroll_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QuestionCard* addCard(QDraft& question);
  void removeCard(QuestionCard* card);
  // Tab follows what is shown, top to bottom, also through the cards and rows added later.
  void orderTabs();
  // Scrolls the body so that the widget shows.
  void bringIntoView(QWidget* widget);
  void refresh();

  AuthService& auth_;
  SurveyFormDialogState state_;
  QToolButton* headerClose_;
  QWidget* body_;
  QLineEdit* title_;
  QLineEdit* order_;
  QCheckBox* active_;
  QPlainTextEdit* desc_;
  QLabel* count_;
  QPushButton* addQuestion_;
  QVBoxLayout* cardList_;
  QList<QuestionCard*> cards_;
  QLabel* error_;
  QPushButton* close_;
  QPushButton* save_;
  QScrollArea* scroll_;
};

// Shows the editor over parent, modal (a click outside does not close it); true once it saved.
QCoro::Task<bool> showSurveyFormDialog(AuthService& auth, QWidget* parent, std::optional<Json> survey);
