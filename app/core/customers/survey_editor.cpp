/*
 * Turns a survey record into editable drafts and the drafts back into one nested JSON body.
 * Reading runs from the dialog state through QDraft::fromMap to OptDraft::fromMap, and writing
 * takes the same path through the toJson methods. Orders and points stay plain text while they are
 * edited and become numbers only when the body is built. That step reports no failure, so
 * beginSave checks the title and the points first.
 */
#include "core/customers/survey_editor.h"

#include "core/customers/surveys.h"
#include "core/list_page.h"

#include <algorithm>
#include <cmath>

namespace {

// An order field: the text as a whole number (blanks around it allowed), 1 when it is not one.
qint64 orderOf(const QString& typed) { return json::integer(Json(json::str(typed))).value_or(1); }

// The text as received, even when it is no whole number: "abc" shows as it is and goes out as 1.
// Only a missing or null value starts as "1".
QString orderText(const Json& record) { return json::optionalText(record, "sort_order").value_or(QStringLiteral("1")); }

Json trimmedText(const QString& text) { return json::str(text.trimmed()); }

// A whole number goes out as one (10, not 10.0).
Json number(double value) {
  // The limit keeps the cast within qint64. It also stops an infinity, which equals its own floor.
  // 2.5 fails the first test and stays a fraction.
  if (value == std::floor(value) && std::fabs(value) < 1e15) return Json(static_cast<qint64>(value));
  return Json(value);
}

// Finds the draft by its address, not its content, so two drafts with equal texts are never
// confused. Removal destroys the draft, so the caller's pointer must not be used afterwards.
template <typename Draft>
int removeFrom(std::vector<std::unique_ptr<Draft>>& drafts, const Draft* draft) {
  const auto it = std::find_if(drafts.begin(), drafts.end(), [draft](const auto& d) { return d.get() == draft; });
  if (it == drafts.end()) return -1;
  // Taken before the erase, which makes the iterator invalid.
  const int index = int(it - drafts.begin());
  drafts.erase(it);
  return index;
}

}  // namespace

const QList<SurveyChoice>& surveyQuestionTypes() {
  static const QList<SurveyChoice> choices = {
      {QStringLiteral("general"), QStringLiteral("Genel")},
      {QStringLiteral("satisfaction"), QStringLiteral("Memnuniyet")},
      {QStringLiteral("service"), QStringLiteral("Hizmet")},
  };
  return choices;
}

const QList<SurveyChoice>& surveyAnswerTypes() {
  static const QList<SurveyChoice> choices = {
      {QStringLiteral("choice"), QStringLiteral("Seçenekli")},
      {QStringLiteral("text"), QStringLiteral("Metin")},
      {QStringLiteral("rating"), QStringLiteral("Puan")},
  };
  return choices;
}

int surveyChoiceIndex(const QList<SurveyChoice>& choices, const QString& code) {
  for (int i = 0; i < choices.size(); ++i)
    if (choices[i].code == code) return i;
  return -1;
}

OptDraft::OptDraft(qint64 order) : order(QString::number(order)) {}

std::unique_ptr<OptDraft> OptDraft::fromMap(const Json& option) {
  auto draft = std::make_unique<OptDraft>(json::integerOr(option, "sort_order", 1));
  draft->label = json::text(option, "label");
  // Replaces the number given to the constructor, so that a stored order which is no whole number
  // is still shown as it came.
  draft->order = orderText(option);
  draft->points = json::optionalText(option, "points").value_or(QString());
  return draft;
}

Json OptDraft::toJson() const {
  // Anything but a readable amount becomes null, blank and invalid text alike. "10" goes out as
  // 10, "2.5" as 2.5.
  const TypedAmount read = readPoints();
  return Json{{"label", trimmedText(label)},
              {"sort_order", orderOf(order)},
              {"points", read.status == TypedAmount::Ok ? number(read.value) : Json(nullptr)}};
}

QDraft::QDraft(qint64 sort) : order(QString::number(sort)) { options_.push_back(std::make_unique<OptDraft>(1)); }

std::unique_ptr<QDraft> QDraft::fromMap(const Json& question) {
  auto draft = std::make_unique<QDraft>(json::integerOr(question, "sort_order", 1));
  draft->text = json::text(question, "question_text");
  draft->order = orderText(question);
  draft->questionType = json::optionalText(question, "question_type").value_or(QStringLiteral("general"));
  draft->answerType = json::optionalText(question, "answer_type").value_or(QStringLiteral("choice"));
  draft->required = json::flag(question, "is_required");
  // The constructor has already put in an empty option. Without this, it would stand before the
  // stored ones.
  draft->options_.clear();
  // Entries that are no objects are skipped, so a list holding only such entries counts as empty
  // below.
  for (const Json& option : json::objects(question, "options")) draft->options_.push_back(OptDraft::fromMap(option));
  if (draft->options_.empty()) draft->options_.push_back(std::make_unique<OptDraft>(1));
  return draft;
}

void QDraft::chooseQuestionType(const std::optional<QString>& code) {
  questionType = code.value_or(QStringLiteral("general"));
}

void QDraft::chooseAnswerType(const std::optional<QString>& code) { answerType = code.value_or(QStringLiteral("choice")); }

OptDraft& QDraft::addOption() {
  // The order comes from the count, not from the orders in use: when 1, 2, 3 loses its first
  // option, the next one added is 3 again.
  options_.push_back(std::make_unique<OptDraft>(qint64(options_.size()) + 1));
  return *options_.back();
}

int QDraft::removeOption(const OptDraft* option) { return removeFrom(options_, option); }

Json QDraft::toJson() const {
  // The array follows the drafts' positions. A typed order changes only "sort_order", not the
  // place in the list.
  Json options = Json::array();
  for (const auto& option : options_) options.push_back(option->toJson());
  return Json{{"question_text", trimmedText(text)},
              {"sort_order", orderOf(order)},
              {"question_type", json::str(questionType)},
              {"answer_type", json::str(answerType)},
              {"is_required", required ? 1 : 0},
              {"options", std::move(options)}};
}

// The base reads the record's address by reference, so the survey is still whole for the reads
// below.
SurveyFormDialogState::SurveyFormDialogState(std::optional<Json> survey) : FormSave(kSurveysPath, survey) {
  if (survey) {
    title = json::text(*survey, "title");
    desc = json::text(*survey, "description");
    order = orderText(*survey);
    // A stored survey without the flag opens as inactive. The default of true holds only for a new
    // one.
    active = json::flag(*survey, "is_active");
    for (const Json& question : json::objects(*survey, "questions")) questions_.push_back(QDraft::fromMap(question));
  } else {
    order = QStringLiteral("1");
  }
  // The editor opens with at least one question. Removal has no such floor: with all questions
  // gone, the body carries an empty list.
  if (questions_.empty()) questions_.push_back(std::make_unique<QDraft>(1));
}

QDraft& SurveyFormDialogState::addQuestion() {
  questions_.push_back(std::make_unique<QDraft>(qint64(questions_.size()) + 1));
  return *questions_.back();
}

int SurveyFormDialogState::removeQuestion(const QDraft* question) { return removeFrom(questions_, question); }

int SurveyFormDialogState::indexOf(const QDraft* question) const {
  for (size_t i = 0; i < questions_.size(); ++i)
    if (questions_[i].get() == question) return int(i);
  return -1;
}

// Walks questions and options in the same order as beginSave, so the option returned is the one
// the refusal names.
const OptDraft* SurveyFormDialogState::unreadablePoints() const {
  for (const auto& question : questions_)
    for (const auto& option : question->options())
      if (option->readPoints().status == TypedAmount::Invalid) return option.get();
  return nullptr;
}

std::optional<Json> SurveyFormDialogState::beginSave() {
  // Comes before the checks, so a second press during a save leaves the error text alone as well.
  if (saving()) return std::nullopt;
  if (title.trimmed().isEmpty()) return refuse(SurveyEditorTexts::titleRequired);
  // Options hidden by the answer type are checked too, because the body sends them and their
  // unreadable points would silently become null. The first bad one ends the search, and refuse
  // leaves the saving flag down, so the user can correct it and save again.
  for (size_t q = 0; q < questions_.size(); ++q) {
    const auto& options = questions_[q]->options();
    for (size_t o = 0; o < options.size(); ++o)
      if (options[o]->readPoints().status == TypedAmount::Invalid)
        return refuse(invalidNumberText(SurveyEditorTexts::pointsName(int(q) + 1, int(o) + 1)));
  }
  return begin(body());
}

Json SurveyFormDialogState::body() const {
  // A blank description is sent as null, while blank question and option texts go out as empty
  // strings.
  const QString description = desc.trimmed();
  Json questions = Json::array();
  for (const auto& question : questions_) questions.push_back(question->toJson());
  return Json{{"title", trimmedText(title)},
              {"description", description.isEmpty() ? Json(nullptr) : Json(json::str(description))},
              {"sort_order", orderOf(order)},
              {"is_active", active ? 1 : 0},
              {"questions", std::move(questions)}};
}
