/*
 * Reads survey records and counters for the surveys page and describes that page to the list
 * frame. The frame's readRecords leads to SurveysScreenState::read, which takes the list from the
 * reply, sorts it and keeps the counters. The direction is applied during that read, so turning it
 * shows with the next one.
 */
#include "core/customers/surveys.h"

#include <algorithm>

const QList<ActiveFilterEntry>& surveyFilterEntries() {
  static const QList<ActiveFilterEntry> entries = {
      {QStringLiteral("Hepsi"), QString()},
      {ListPageTexts::active, QStringLiteral("1")},
      {ListPageTexts::passive, QStringLiteral("0")},
  };
  return entries;
}

namespace SurveyRecord {

QString title(const Json& survey) { return json::text(survey, "title"); }

// The value is read through its text, so 3 and "3" are the same key. 2.5 is no whole number and
// counts as 0, ahead of 1 when ascending.
qint64 sortKey(const Json& survey) { return json::integerOr(survey, "sort_order", 0); }

bool isActive(const Json& survey) { return json::flag(survey, "is_active"); }

QString subtitle(const Json& survey) {
  // Only the count falls back to "0". A missing order leaves nothing after "Sıra: ".
  const QString count = json::optionalText(survey, "question_count").value_or(QStringLiteral("0"));
  return QStringLiteral("Sıra: ") + json::text(survey, "sort_order") + QStringLiteral(" · ") + count +
         QStringLiteral(" soru · ") + ListRecord::stateText(survey);
}

QString detailPath(const Json& survey) { return ListRecord::updatePath(kSurveysPath, survey); }

QString deletePath(const Json& survey) {
  return kSurveysPath + QLatin1Char('/') + QString::number(ListRecord::deleteId(survey).value_or(0));
}

}  // namespace SurveyRecord

namespace SurveyStats {

QString tile(const Json& stats, const char* key) {
  return json::optionalText(stats, key).value_or(QStringLiteral("0"));
}

QString summary(const Json& stats) {
  return QStringLiteral("Toplam %1 aktif kayıtlı anketinizi buradan yönetebilirsiniz")
      .arg(json::integerOr(stats, "active", 0));
}

}  // namespace SurveyStats

std::optional<Json> surveyOfDetail(const Json& reply) {
  // member answers null for a missing key and for a reply that is no object, so the one test below
  // covers both.
  const Json& survey = json::member(reply, "survey");
  if (!survey.is_object()) return std::nullopt;
  return survey;
}

void SurveysScreenState::sort(Json& surveys, bool ascending) {
  // Surveys with equal keys keep the reply's order in both directions. Descending swaps the
  // operands instead of negating the result, since a comparison that is true for equal keys would
  // break the sort's rules. Keys 2, 1, 2 become 2, 2, 1 with the first 2 still in front.
  std::stable_sort(surveys.begin(), surveys.end(), [ascending](const Json& a, const Json& b) {
    const qint64 ka = SurveyRecord::sortKey(a);
    const qint64 kb = SurveyRecord::sortKey(b);
    return ascending ? ka < kb : kb < ka;
  });
}

std::optional<Json> SurveysScreenState::read(const Json& reply) {
  std::optional<Json> surveys = readRecordList(reply, "surveys");
  // Leaves before the counters are touched, so they keep matching the last list that could be
  // read.
  if (!surveys) return std::nullopt;
  sort(*surveys, ascending_);
  const Json& stats = json::member(reply, "stats");
  // Earlier counters are dropped even when the reply has none, and the tiles then read "0".
  stats_ = stats.is_object() ? stats : Json::object();
  return surveys;
}

// The spec's reader holds a reference to state, so state must outlive every copy of the spec.
ListPageSpec surveysPage(SurveysScreenState& state) {
  return {.title = QString(),
          .newButton = SurveyTexts::newSurvey,
          .path = kSurveysPath,
          .listKey = "surveys",
          .confirmTitle = SurveyTexts::confirmTitle,
          .confirmQuestion = SurveyTexts::confirmQuestion,
          .confirmCancel = SurveyTexts::cancel,
          .filter = ListFilterSpec{surveyFilterEntries(), QString(), activeQuery},
          .deletePath = [](const Json& survey) -> std::optional<QString> { return SurveyRecord::deletePath(survey); },
          .newButtonAt = ListPageSpec::NewButtonAt::titleRow,
          .filterAt = ListPageSpec::FilterAt::overResult,
          .emptyResult = SurveyTexts::nothingFound,
          .readRecords = [&state](const Json& reply) { return state.read(reply); }};
}
