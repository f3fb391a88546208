// What the notes page decides, without widgets: how a note reads in its row, which note is
// selected after a load, what the editors then hold, and the bodies it sends.
#pragma once

#include "core/json.h"
#include "core/form_save.h"
#include "core/list_load.h"
#include "core/query.h"

#include <QString>

#include <optional>

namespace NotesTexts {
inline const QString untitled = QStringLiteral("Yeni Not");
inline const QString noBody = QStringLiteral("İçerik yok");
inline const QString saved = QStringLiteral("Not kaydedildi");
inline const QString emptyHeading = QStringLiteral("Henüz hiç not girilmedi");
inline const QString emptyLine = QStringLiteral("İlk notunuzu oluşturmak için aşağıdaki butona tıklayın.");
inline const QString firstNote = QStringLiteral("+ İlk Notu Oluştur");
inline const QString pickHeading = QStringLiteral("Detayları görüntülemek için soldan bir not seçin");
inline const QString pickLine =
    QStringLiteral("Sol panelden bir not seçerek içeriğini görüntüleyebilir ve düzenleyebilirsiniz.");
}  // namespace NotesTexts

// What the title and body editors do after a change of the selection.
struct EditorFill {
  enum Kind { keep, fill, clear };
  Kind kind = keep;
  QString title;
  QString body;
};

class NotesScreenState {
 public:
  static constexpr int kSideBySideWidth = 900;

  std::optional<qint64> selectedId;
  // "Yeni Not"'s POST: its body never changes, so only a lost reply keeps its key.
  FormSave creating;
  // The selected note's PUT.
  FormSave editing;
  QString searchText;  // in force

  // The notes of the last successful load (kept behind a failure), the loading flag and the error.
  ListLoad<Json>& load() { return load_; }
  const Json& notes() const { return load_.records(); }
  bool loading() const { return load_.loading(); }
  const std::optional<QString>& error() const { return load_.error(); }
  bool searchOpen = false;

  // The selected note of the current list; null when none is selected or it is not listed.
  Json selected() const;

  static QString rowTitle(const Json& note);
  static QString rowBody(const Json& note);
  // updated_at, else created_at, as "dd.MM.yyyy HH:mm"; "" when it does not read.
  static QString dateOf(const Json& note);

  // GET /notes: "q" only for a search text that is not blank.
  std::optional<Query> query() const;

  // The notes of a reply: its "notes" objects (missing or no list: none).
  static std::optional<Json> read(const Json& reply);
  // The selection a finished load settles: the kept id (else the current one) when listed,
  // nothing on an empty list, else unchanged.
  EditorFill settle(std::optional<qint64> keepSelected);

  EditorFill select(qint64 id);
  // After a deletion: nothing selected (the editors keep their text until a load settles).
  void unselect() { selectedId.reset(); }

  static Json createBody();
  static Json saveBody(const QString& title, const QString& body);
  // POST /notes with createBody(); none while one runs.
  std::optional<Json> beginCreate();
  // PUT of the selected note (selectedPath()) with saveBody(); none without a selection or while
  // one runs.
  std::optional<Json> beginEdit(const QString& title, const QString& body);
  // The id of POST /notes's "note"; none when it does not read.
  static std::optional<qint64> createdId(const Json& reply);
  QString selectedPath() const;  // "/notes/<id>"

 private:
  EditorFill fillFrom(const Json& note) const;
  ListLoad<Json> load_{Json::array()};
};
