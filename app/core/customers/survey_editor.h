// The survey editor without widgets: the survey's general values and its questions with their
// options, read from the survey the editor is given and written back as one nested body.
//
// Questions and options are held by pointer and change one at a time (add, remove, edit in place),
// so a view keeps one editor per draft and adds or drops only the one that changed: what the user
// is typing into is never rebuilt. A draft's address stays the same for as long as it lives.
#pragma once

#include "core/form_save.h"
#include "core/json.h"
#include "core/money.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace SurveyEditorTexts {
inline const QString titleNew = QStringLiteral("Yeni Anket");
inline const QString titleEdit = QStringLiteral("Anket Düzenle");
inline const QString general = QStringLiteral("1. Genel Bilgiler");
inline const QString surveyTitle = QStringLiteral("Anket Başlığı");
inline const QString surveyTitleHint = QStringLiteral("Örn: Müşteri Memnuniyeti Araştırması 2024");
inline const QString order = QStringLiteral("Sıra");
inline const QString active = QStringLiteral("Aktif");
inline const QString description = QStringLiteral("Açıklama");
inline const QString descriptionHint = QStringLiteral("Anketin amacı ve kapsamı hakkında kısa bilgi...");
inline const QString questionsHeading = QStringLiteral("2. Sorular ve Cevaplar");
inline const QString addQuestion = QStringLiteral("Soru Ekle");
inline const QString questionText = QStringLiteral("Soru Metni");
inline const QString questionTextHint = QStringLiteral("Ürünümüzü ne sıklıkla kullanıyorsunuz?");
inline const QString questionOrder = QStringLiteral("Soru Sırası");
inline const QString questionType = QStringLiteral("Soru Tipi");
inline const QString answerType = QStringLiteral("Cevap Tipi");
inline const QString required = QStringLiteral("Zorunlu Soru");
inline const QString optionsHeading = QStringLiteral("CEVAP SEÇENEKLERİ");
inline const QString addOption = QStringLiteral("Seçenek Ekle");
inline const QString optionHint = QStringLiteral("Cevap seçeneği");
inline const QString points = QStringLiteral("Puan");
inline const QString titleRequired = QStringLiteral("Anket başlığı gerekli");
// An option's points as a refusal names them ("2. soru, 1. seçenek puanı"), counted from 1.
inline QString pointsName(int question, int option) {
  return QStringLiteral("%1. soru, %2. seçenek puanı").arg(question).arg(option);
}
}  // namespace SurveyEditorTexts

// One entry of a selector: the code sent and the label shown.
struct SurveyChoice {
  QString code;
  QString label;
};
// "general" "Genel", "satisfaction" "Memnuniyet", "service" "Hizmet".
const QList<SurveyChoice>& surveyQuestionTypes();
// "choice" "Seçenekli", "text" "Metin", "rating" "Puan".
const QList<SurveyChoice>& surveyAnswerTypes();
// The entry of code in choices; -1 for a code of the server that the table does not list (the
// selector then shows no entry, and the code is sent back as it came).
int surveyChoiceIndex(const QList<SurveyChoice>& choices, const QString& code);

// An answer option: three texts, sent as typed (trimmed) except the order and the points.
class OptDraft {
 public:
  explicit OptDraft(qint64 order);
  static std::unique_ptr<OptDraft> fromMap(const Json& option);

  QString label;
  QString order;
  QString points;

  // Blank points are none (null); other text reads as a number or is refused.
  TypedAmount readPoints() const { return readTypedAmount(points); }
  // {"label", "sort_order", "points"}; points that do not read go out as null, so check them first.
  Json toJson() const;
};

// An editable question with its options.
class QDraft {
 public:
  // An empty question of that order: "general", "choice", not required, one option of order 1.
  explicit QDraft(qint64 sort = 1);
  // A question of the survey; one that comes without options gets one new option.
  static std::unique_ptr<QDraft> fromMap(const Json& question);

  QString text;
  QString order;
  QString questionType = QStringLiteral("general");
  QString answerType = QStringLiteral("choice");
  bool required = false;

  // A selector's choice; one without a value stores "general" or "choice".
  void chooseQuestionType(const std::optional<QString>& code);
  void chooseAnswerType(const std::optional<QString>& code);
  int questionTypeIndex() const { return surveyChoiceIndex(surveyQuestionTypes(), questionType); }
  int answerTypeIndex() const { return surveyChoiceIndex(surveyAnswerTypes(), answerType); }
  // The options show only for "choice"; the others keep them and still send them.
  bool showsOptions() const { return answerType == QLatin1String("choice"); }

  const std::vector<std::unique_ptr<OptDraft>>& options() const { return options_; }
  // "Seçenek Ekle": appended with the order of the option count before it plus one.
  OptDraft& addOption();
  // The option's × : removed at once. Its former position, or -1 when it is not of this question.
  int removeOption(const OptDraft* option);

  // {"question_text", "sort_order", "question_type", "answer_type", "is_required", "options"}.
  Json toJson() const;

 private:
  std::vector<std::unique_ptr<OptDraft>> options_;
};

class SurveyFormDialogState : public FormSave {
 public:
  // With a survey (as GET /surveys/<id> gave it) the editor edits it; without, it makes a new one.
  explicit SurveyFormDialogState(std::optional<Json> survey = std::nullopt);

  QString title;
  QString desc;
  QString order;
  bool active = true;

  QString dialogTitle() const { return isEdit() ? SurveyEditorTexts::titleEdit : SurveyEditorTexts::titleNew; }

  const std::vector<std::unique_ptr<QDraft>>& questions() const { return questions_; }
  // "Soru Ekle": appended with the order of the question count before it plus one.
  QDraft& addQuestion();
  // The question's delete icon: removed at once, nothing renumbered. Its former position, or -1.
  int removeQuestion(const QDraft* question);
  int indexOf(const QDraft* question) const;
  // A card's caption: "Soru " and its position counted from 1.
  static QString caption(int index) { return QStringLiteral("Soru %1").arg(index + 1); }
  // "<n> Soru Eklendi".
  QString countText() const { return QStringLiteral("%1 Soru Eklendi").arg(questions_.size()); }

  // The first option whose points do not read as a number, for the view to point at; none when all read.
  const OptDraft* unreadablePoints() const;
  // "Kaydet": nothing while a save is under way. A blank title sets "Anket başlığı gerekli", points
  // that do not read "Geçerli bir sayı girin.", and nothing is to be sent. Otherwise the saving flag
  // is set, the error cleared and the body returned: POST /surveys for a new survey, PUT
  // /surveys/<the id's text> for an edit. After a failure everything typed stays.
  std::optional<Json> beginSave();
  // {"title", "description", "sort_order", "is_active", "questions"}, as beginSave sends it.
  Json body() const;

 private:
  std::vector<std::unique_ptr<QDraft>> questions_;
};
