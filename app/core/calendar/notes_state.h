// What the notes page decides, without widgets: how a note reads in its row, which note is
// selected after a load, what the editors then hold, and the bodies it sends.
#pragma once

#include "core/json.h"
#include "core/action_key.h"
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

  Json notes = Json::array();  // of the last successful load
  std::optional<qint64> selectedId;
  bool loading = true;
  bool saving = false;
  // The key of "Yeni Not"'s POST: its body never changes, so only a lost reply keeps it.
  ActionKey createKey;
  std::optional<QString> error;
  QString searchText;  // in force
  bool searchOpen = false;

  // The selected note of the current list; null when none is selected or it is not listed.
  Json selected() const;

  static QString rowTitle(const Json& note);
  static QString rowBody(const Json& note);
  // updated_at, else created_at, as "dd.MM.yyyy HH:mm"; "" when it does not read.
  static QString dateOf(const Json& note);

  // GET /notes: "q" only for a search text that is not blank.
  std::optional<Query> query() const;

  // A load marks itself the newest; only the newest one's answer is taken.
  int beginLoad();
  bool isNewest(int load) const { return loads_.isNewest(load); }
  // The list of a reply and the selection it settles: the kept id when listed, nothing on an
  // empty list, else unchanged.
  EditorFill takeLoad(const Json& reply, std::optional<qint64> keepSelected);
  void failLoad(const QString& message);

  EditorFill select(qint64 id);
  // After a deletion: nothing selected (the editors keep their text until a load settles).
  void unselect() { selectedId.reset(); }

  static Json createBody();
  static Json saveBody(const QString& title, const QString& body);
  // The id of POST /notes's "note"; none when it does not read.
  static std::optional<qint64> createdId(const Json& reply);
  QString selectedPath() const;  // "/notes/<id>"

 private:
  EditorFill fillFrom(const Json& note) const;
  Generation loads_;
};
