// Satisfaction surveys: a survey with its questions, and a choice question's options. The tree is
// stored as the editor sends it; only the title is required.
#include "routes/surveys.h"

#include "http/router.h"
#include "routes/fields.h"
#include "routes/routes.h"
#include "store/records.h"
#include "store/schema.h"

#include <cmath>
#include <limits>
#include <vector>

namespace tenvalo::server {

namespace {

// What refusals call the members of this area's bodies.
const FieldLabels surveyFields = {
    {"title", "Başlık"},
    {"description", "Açıklama"},
    {"sort_order", "Sıra"},
    {"is_active", "Durum"},
    {"questions", "Sorular"},
    {"question_text", "Soru"},
    {"question_type", "Soru türü"},
    {"answer_type", "Cevap türü"},
    {"is_required", "Zorunluluk"},
    {"options", "Seçenekler"},
    {"label", "Seçenek"},
    {"points", "Puan"},
};

// One text serves both a survey that does not exist and one that belongs to another business, so a
// caller cannot tell the two cases apart.
const QString surveyMissing = QStringLiteral("Anket bulunamadı");

struct OptionDraft {
  QString label;
  // Stored and sent back as plain data. Reading a survey orders its options by their place in the
  // sent list, not by this number.
  qint64 sortOrder = 1;
  QVariant points;  // null, a whole number or a decimal
};

// The two type fields are free text: readQuestion checks them against no list, and options are
// kept whatever the answer type is. readQuestion fills the fields by position, so swapping two of
// the same type here would swap their values without a compile error.
struct QuestionDraft {
  QString text;
  qint64 sortOrder = 1;
  QString questionType;
  QString answerType;
  bool required = false;
  std::vector<OptionDraft> options;
};

// What a body sets. A member that is missing (or null, where null is no value) is not set.
struct SurveyDraft {
  // Trimmed, and not empty once readSurvey has returned.
  QString title;
  // Needed beside the value because a null description is itself something to store. This flag
  // tells "clear it" from "leave it as it is".
  bool hasDescription = false;
  QVariant description;  // null for none
  std::optional<qint64> sortOrder;
  std::optional<bool> active;
  // Three states matter on an update: no value leaves the stored questions alone, an empty list
  // removes them all, and a filled list replaces them.
  std::optional<std::vector<QuestionDraft>> questions;
};

// Runs read; a refusal names where in the tree it happened.
template <typename Read>
auto at(const QString& where, Read read) -> decltype(read()) {
  try {
    return read();
  } catch (const ApiError& refused) {
    // The status stays and the place goes in front, so nested calls build a path from the inside
    // out. If the third option of the second question has text for its points, the inner call
    // makes "3. seçenek: Puan bir sayı ya da boş olmalı." and the outer one turns that into "2.
    // soru: 3. seçenek: Puan bir sayı ya da boş olmalı." Exceptions of other types pass through
    // unchanged.
    throw ApiError(refused.status, where + refused.message);
  }
}

// The list member key of object; none when it is missing or null.
const ordered_json* listMember(const ordered_json& object, const char* key, const QString& refused) {
  // The pointer returned leads into object itself, so it may be used only while that JSON lives
  // and is not changed.
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  if (!it->is_array()) throw ApiError(status::invalid, refused);
  return &*it;
}

QVariant pointsOf(const ordered_json& option) {
  // Missing and null both give a null QVariant, which is stored as SQL NULL; zero stays a real
  // value of 0.
  const auto it = option.find("points");
  if (it == option.end() || it->is_null()) return {};
  if (it->is_number_integer()) return QVariant::fromValue(it->get<qint64>());
  if (it->is_number_unsigned()) return QVariant::fromValue(double(it->get<quint64>()));
  if (it->is_number_float() && std::isfinite(it->get<double>())) return QVariant::fromValue(it->get<double>());
  throw ApiError(status::invalid, QStringLiteral("Puan bir sayı ya da boş olmalı."));
}

OptionDraft readOption(const ordered_json& entry) {
  if (!entry.is_object()) throw ApiError(status::invalid, QStringLiteral("Seçenek bir nesne olmalı."));
  // Body reads the label and the order, while pointsOf gets the raw entry because it must see
  // which kind of JSON number was sent.
  const Body option(entry, surveyFields);
  // A braced list is evaluated from left to right, so when several members are bad the refusal is
  // about the first of them in this order.
  return {option.textOr("label"), option.optionalInteger("sort_order").value_or(1), pointsOf(entry)};
}

QuestionDraft readQuestion(const ordered_json& entry, int number) {
  const QString where = QStringLiteral("%1. soru: ").arg(number);
  // The whole question is read inside at, so refusals of its own members and those of its options
  // both carry the question's number.
  return at(where, [&] {
    if (!entry.is_object()) throw ApiError(status::invalid, QStringLiteral("Soru bir nesne olmalı."));
    const Body question(entry, surveyFields);
    // The text is neither trimmed nor required, so a question with an empty text is accepted. The
    // values follow the field order of QuestionDraft.
    QuestionDraft draft{question.textOr("question_text"),
                        question.optionalInteger("sort_order").value_or(1),
                        question.textOr("question_type", QStringLiteral("general")),
                        question.textOr("answer_type", QStringLiteral("choice")),
                        question.flag("is_required", false),
                        {}};
    if (const ordered_json* options = listMember(entry, "options", QStringLiteral("Seçenekler bir liste olmalı."))) {
      // Numbers start at 1 because they are shown to the user in refusals.
      int optionNumber = 0;
      for (const ordered_json& option : *options) {
        ++optionNumber;
        draft.options.push_back(
            at(QStringLiteral("%1. seçenek: ").arg(optionNumber), [&] { return readOption(option); }));
      }
    }
    return draft;
  });
}

// Creating fills every gap with a default, so the draft is complete. Otherwise gaps stay unset and
// updateSurvey leaves those columns alone. The title is required in both cases, so even an update
// that just switches is_active has to send it.
SurveyDraft readSurvey(const Body& body, bool creating) {
  SurveyDraft draft;
  draft.title = body.textOr("title").trimmed();
  if (draft.title.isEmpty()) throw ApiError(status::invalid, QStringLiteral("Anket başlığı gerekli"));
  // A key that is present counts as set whatever its value, so an update can clear the
  // description. Creating has no older value to keep and counts it as set too.
  draft.hasDescription = creating || body.json().contains("description");
  const QString description = body.textOr("description").trimmed();
  // A text of nothing but spaces is trimmed to empty and stored as NULL, so the column does not
  // mix NULL and '' for "no description".
  draft.description = description.isEmpty() ? QVariant() : QVariant(description);
  draft.sortOrder = body.optionalInteger("sort_order");
  // The test keeps an absent flag unset. Without it the fallback of true would switch a passive
  // survey back on with each update that leaves is_active out.
  if (body.has("is_active")) draft.active = body.flag("is_active", true);
  if (creating) {
    draft.sortOrder = draft.sortOrder.value_or(1);
    draft.active = draft.active.value_or(true);
  }
  // A null list counts as missing here, so on an update "questions": null keeps the stored
  // questions while "questions": [] deletes them.
  if (const ordered_json* questions =
          listMember(body.json(), "questions", QStringLiteral("Sorular bir liste olmalı."))) {
    draft.questions.emplace();
    int number = 0;
    for (const ordered_json& question : *questions) draft.questions->push_back(readQuestion(question, ++number));
  } else if (creating) {
    // insertSurvey reads the list without testing for it, so a new survey without questions must
    // still get an empty one.
    draft.questions.emplace();
  }
  return draft;
}

// Checks no ownership and opens no transaction of its own. The callers see to both: insertSurvey
// has just made the survey, and updateSurvey has just changed it under the business's id.
void insertQuestions(Database& db, qint64 surveyId, const std::vector<QuestionDraft>& questions) {
  // Counts from 1 in list order and is stored apart from sort_order. If two questions are sent
  // with sort_order 5 and 2, they get positions 1 and 2 and are read back in that order.
  qint64 position = 0;
  for (const QuestionDraft& question : questions) {
    const qint64 questionId =
        db.insert(QStringLiteral("INSERT INTO survey_questions (survey_id, position, question_text, sort_order,"
                                 " question_type, answer_type, is_required) VALUES (:survey, :position, :text, :sort,"
                                 " :type, :answer, :required)"),
                  {{":survey", surveyId},
                   {":position", ++position},
                   {":text", question.text},
                   {":sort", question.sortOrder},
                   {":type", question.questionType},
                   {":answer", question.answerType},
                   {":required", question.required ? 1 : 0}});
    // Starts again for each question, since an option's position has meaning only within its own
    // question.
    qint64 optionPosition = 0;
    for (const OptionDraft& option : question.options) {
      db.insert(QStringLiteral("INSERT INTO survey_options (question_id, position, label, sort_order, points)"
                               " VALUES (:question, :position, :label, :sort, :points)"),
                {{":question", questionId},
                 {":position", ++optionPosition},
                 {":label", option.label},
                 {":sort", option.sortOrder},
                 {":points", option.points}});
    }
  }
}

// Needs a draft read with creating set to true, because the question list is dereferenced
// unchecked. The survey row goes in first, as its new id is what the questions refer to.
qint64 insertSurvey(Database& db, qint64 firmId, const SurveyDraft& draft) {
  qint64 id = 0;
  db.transaction([&] {
    id = db.insert(QStringLiteral("INSERT INTO surveys (firm_id, title, description, sort_order, is_active)"
                                  " VALUES (:firm, :title, :description, :sort, :active)"),
                   {{":firm", firmId},
                    {":title", draft.title},
                    {":description", draft.description},
                    {":sort", draft.sortOrder.value_or(1)},
                    {":active", draft.active.value_or(true) ? 1 : 0}});
    insertQuestions(db, id, *draft.questions);
  });
  return id;
}

// Options, then questions, of one survey of this business.
void removeQuestions(const FirmScope& scope, qint64 surveyId) {
  const Params survey = {{":survey", surveyId}};
  // Options must go first: they are found through their question rows, so once those were deleted
  // this subquery would match nothing. Both statements also test the firm, so the id of another
  // business's survey deletes nothing.
  scope.query(
      QStringLiteral("DELETE FROM survey_options WHERE question_id IN (SELECT q.id FROM survey_questions q"
                     " JOIN surveys s ON s.id = q.survey_id WHERE q.survey_id = :survey AND s.firm_id = :firm_id)"),
      survey);
  scope.query(QStringLiteral("DELETE FROM survey_questions WHERE survey_id IN (SELECT id FROM surveys"
                             " WHERE id = :survey AND firm_id = :firm_id)"),
              survey);
}

// Keeps whole numbers and decimals apart on the way out: a stored 10 is sent as 10 and a stored
// 2.5 as 2.5. The null test comes first because toLongLong would turn a null into 0.
ordered_json numberJson(const QVariant& value) {
  if (value.isNull()) return nullptr;
  if (value.typeId() == QMetaType::Double) return value.toDouble();
  return value.toLongLong();
}

// Flags as the editor sends them, 1 or 0.
const QString surveyColumns = QStringLiteral(
    "s.id, s.title, s.description, s.sort_order, s.is_active,"
    " (SELECT COUNT(*) FROM survey_questions q WHERE q.survey_id = s.id) AS question_count");

// The survey with its questions and their options, each in the order they were sent.
ordered_json surveyJson(const FirmScope& scope, qint64 id) {
  // surveyColumns names its table by the alias s, so a statement that uses it has to say FROM
  // surveys s.
  std::optional<QSqlRecord> row =
      scope.first(QStringLiteral("SELECT ") + surveyColumns +
                      QStringLiteral(" FROM surveys s WHERE s.id = :id AND s.firm_id = :firm_id"),
                  {{":id", id}});
  if (!row) throw ApiError(status::notFound, surveyMissing);
  ordered_json survey = rowJson(*row);

  // Made an array explicitly, since a default JSON value is null and a survey without questions
  // should send [].
  ordered_json questions = ordered_json::array();
  std::vector<qint64> questionIds;
  Rows stored = scope.query(
      QStringLiteral("SELECT q.id, q.question_text, q.sort_order, q.question_type, q.answer_type, q.is_required"
                     " FROM survey_questions q JOIN surveys s ON s.id = q.survey_id"
                     " WHERE q.survey_id = :id AND s.firm_id = :firm_id ORDER BY q.position, q.id"),
      {{":id", id}});
  while (stored.next()) {
    // Kept in step with the questions array: index i in both is the same question. The ids serve
    // the matching below and are not sent.
    questionIds.push_back(stored.value(0).toLongLong());
    questions.push_back({{"question_text", utf8(stored.value(1).toString())},
                         {"sort_order", stored.value(2).toLongLong()},
                         {"question_type", utf8(stored.value(3).toString())},
                         {"answer_type", utf8(stored.value(4).toString())},
                         {"is_required", stored.value(5).toLongLong()},
                         {"options", ordered_json::array()}});
  }
  // One query fetches the options of all the questions. Its order must begin with the same
  // q.position, q.id as the query above, as the loop below only moves forward.
  Rows options = scope.query(
      QStringLiteral("SELECT o.question_id, o.label, o.sort_order, o.points FROM survey_options o"
                     " JOIN survey_questions q ON q.id = o.question_id JOIN surveys s ON s.id = q.survey_id"
                     " WHERE q.survey_id = :id AND s.firm_id = :firm_id ORDER BY q.position, q.id, o.position, o.id"),
      {{":id", id}});
  // Walks both lists once. With questions 7, 8 and 9 and option rows for 7, 7 and 9, the index
  // stays at 0 for two rows and then moves past 1 to 2; question 8 keeps the empty options array
  // it was given.
  size_t current = 0;
  while (options.next()) {
    const qint64 questionId = options.value(0).toLongLong();
    while (current < questionIds.size() && questionIds[current] != questionId) ++current;
    if (current == questionIds.size()) break;  // never: both lists follow the same order
    questions[current]["options"].push_back({{"label", utf8(options.value(1).toString())},
                                             {"sort_order", options.value(2).toLongLong()},
                                             {"points", numberJson(options.value(3))}});
  }
  survey["questions"] = std::move(questions);
  return survey;
}

// updateSurvey calls this before it reads the body, so an unknown id is answered with not found
// even when the body is bad as well.
qint64 ownedSurvey(Request& req, const FirmScope& scope) {
  const qint64 id = req.id();
  if (!scope.owns(QStringLiteral("surveys"), id)) throw ApiError(status::notFound, surveyMissing);
  return id;
}

// The surveys by their order, then id; the counts are over every survey of the business, whatever
// the filter.
Reply surveyList(Request& req) {
  const FirmScope scope = req.scope();
  QString sql =
      QStringLiteral("SELECT ") + surveyColumns + QStringLiteral(" FROM surveys s WHERE s.firm_id = :firm_id");
  Params params;
  // Tests whether a filter was given, not its value: a filter of false still enters the branch and
  // lists the passive surveys.
  if (const std::optional<bool> active = stateFilter(req)) {
    sql += QStringLiteral(" AND s.is_active = :active");
    params.emplace_back(QStringLiteral(":active"), *active ? 1 : 0);
  }
  Rows rows = scope.query(sql + QStringLiteral(" ORDER BY s.sort_order, s.id"), params);
  ordered_json surveys = rowsJson(rows);

  // An aggregate without GROUP BY gives one row even for a business with no surveys, so counts is
  // read without a test. COUNT skips the NULL that CASE gives for passive surveys. Three surveys,
  // two of them active, with 5, 4 and 0 questions give 3, 2 and 9.
  const std::optional<QSqlRecord> counts = scope.first(QStringLiteral(
      "SELECT COUNT(*), COUNT(CASE WHEN is_active = 1 THEN 1 END),"
      " (SELECT COUNT(*) FROM survey_questions q JOIN surveys s ON s.id = q.survey_id WHERE s.firm_id = :firm_id)"
      " FROM surveys WHERE firm_id = :firm_id"));
  ordered_json stats = {{"total", counts->value(0).toLongLong()},
                        {"active", counts->value(1).toLongLong()},
                        {"questions", counts->value(2).toLongLong()}};
  return ok({{"surveys", std::move(surveys)}, {"stats", std::move(stats)}});
}

Reply surveyDetail(Request& req) {
  const FirmScope scope = req.scope();
  // surveyJson throws the not-found refusal itself, so no ownership check is needed first.
  return ok({{"survey", surveyJson(scope, req.id())}});
}

Reply createSurvey(Request& req) {
  const FirmScope scope = req.scope();
  const qint64 id = insertSurvey(req.db(), scope.firmId(), readSurvey(req.body(surveyFields), true));
  // The survey is read back from the database, so the reply shows what was stored, defaults
  // included.
  return ok({{"id", id}, {"survey", surveyJson(scope, id)}}, QStringLiteral("Anket eklendi"));
}

// The keys sent change; a "questions" list replaces every question and option, in one step.
Reply updateSurvey(Request& req) {
  const FirmScope scope = req.scope();
  const qint64 id = ownedSurvey(req, scope);
  const SurveyDraft draft = readSurvey(req.body(surveyFields), false);
  // The title clause is there in every case, so the SET list cannot be empty. Each further clause
  // is added together with its value: a body with a title and is_active false gives "title =
  // :title, is_active = :active" with :active bound to 0.
  QStringList sets = {QStringLiteral("title = :title")};
  Params values = {{":id", id}, {":title", draft.title}};
  if (draft.hasDescription) {
    sets << QStringLiteral("description = :description");
    values.emplace_back(QStringLiteral(":description"), draft.description);
  }
  if (draft.sortOrder) {
    sets << QStringLiteral("sort_order = :sort");
    values.emplace_back(QStringLiteral(":sort"), *draft.sortOrder);
  }
  if (draft.active) {
    sets << QStringLiteral("is_active = :active");
    values.emplace_back(QStringLiteral(":active"), *draft.active ? 1 : 0);
  }
  Database& db = req.db();
  db.transaction([&] {
    // SQLite counts the rows matched, even when the new values equal the old ones, so saving
    // without a change is not taken for a missing survey. Zero means that no survey of this
    // business has the id, and the throw comes before any question is touched.
    if (scope
            .query(QStringLiteral("UPDATE surveys SET ") + sets.join(QStringLiteral(", ")) +
                       QStringLiteral(" WHERE id = :id AND firm_id = :firm_id"),
                   values)
            .numRowsAffected() == 0)
      throw ApiError(status::notFound, surveyMissing);
    if (draft.questions) {
      // The old rows are deleted rather than matched with the new ones, so questions and options
      // get new ids with each list sent. The survey keeps its own id.
      removeQuestions(scope, id);
      insertQuestions(db, id, *draft.questions);
    }
  });
  return ok({{"survey", surveyJson(scope, id)}}, QStringLiteral("Anket güncellendi"));
}

Reply deleteSurvey(Request& req) {
  const FirmScope scope = req.scope();
  const qint64 id = req.id();
  req.db().transaction([&] {
    // Runs before the survey is known to belong to the business. That works because its statements
    // test the firm themselves; after the survey row was gone, their lookups through surveys would
    // find nothing.
    removeQuestions(scope, id);
    if (scope.query(QStringLiteral("DELETE FROM surveys WHERE id = :id AND firm_id = :firm_id"), {{":id", id}})
            .numRowsAffected() == 0)
      throw ApiError(status::notFound, surveyMissing);
  });
  return ok({}, QStringLiteral("Anket silindi"));
}

}  // namespace

qint64 addSurvey(Database& db, qint64 firmId, const ordered_json& body) {
  // The same reading as for the POST route, so the same defaults and refusals apply. A bad body
  // throws ApiError here too, which a caller outside a request has to expect.
  return insertSurvey(db, firmId, readSurvey(Body(body, surveyFields), true));
}

// PUT changes only the keys that were sent, apart from the title, which it requires.
void registerSurveyRoutes(Router& router) {
  router.get(QStringLiteral("/api/surveys"), surveyList);
  router.post(QStringLiteral("/api/surveys"), createSurvey);
  router.get(QStringLiteral("/api/surveys/<id>"), surveyDetail);
  router.put(QStringLiteral("/api/surveys/<id>"), updateSurvey);
  router.remove(QStringLiteral("/api/surveys/<id>"), deleteSurvey);
}

// The statements have to run in list order, as each index needs its table to exist. The defaults
// repeat those of readSurvey and readQuestion, so a change to one belongs in the other. NUMERIC
// lets SQLite keep points as an integer or a real, which is the difference numberJson reads back.
QStringList surveyTables() {
  return {
      // Questions and options keep the order they were sent in (position); points are a
      // whole number, a decimal or null, as sent.
      QStringLiteral("CREATE TABLE surveys ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " title TEXT NOT NULL,"
                     " description TEXT,"
                     " sort_order INTEGER NOT NULL DEFAULT 1,"
                     " is_active INTEGER NOT NULL DEFAULT 1,"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral("CREATE INDEX surveys_firm ON surveys(firm_id)"),
      QStringLiteral("CREATE TABLE survey_questions ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " survey_id INTEGER NOT NULL REFERENCES surveys(id) ON DELETE CASCADE,"
                     " position INTEGER NOT NULL,"
                     " question_text TEXT NOT NULL DEFAULT '',"
                     " sort_order INTEGER NOT NULL DEFAULT 1,"
                     " question_type TEXT NOT NULL DEFAULT 'general',"
                     " answer_type TEXT NOT NULL DEFAULT 'choice',"
                     " is_required INTEGER NOT NULL DEFAULT 0)"),
      QStringLiteral("CREATE INDEX survey_questions_survey ON survey_questions(survey_id, position)"),
      QStringLiteral("CREATE TABLE survey_options ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " question_id INTEGER NOT NULL REFERENCES survey_questions(id) ON DELETE CASCADE,"
                     " position INTEGER NOT NULL,"
                     " label TEXT NOT NULL DEFAULT '',"
                     " sort_order INTEGER NOT NULL DEFAULT 1,"
                     " points NUMERIC)"),
      QStringLiteral("CREATE INDEX survey_options_question ON survey_options(question_id, position)"),
  };
}

}  // namespace tenvalo::server
