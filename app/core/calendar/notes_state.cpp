/*
 * Keeps the selected note, the loaded list and the editors in step. A finished load goes through
 * settle and a click through select; both return an EditorFill telling the editors to keep,
 * replace or clear their text. Saving goes the other way: beginCreate and beginEdit build the body
 * and start the matching FormSave. The selection is only an id, looked up in the current list when
 * the note itself is needed.
 */
#include "core/calendar/notes_state.h"

#include "core/server_time.h"

Json NotesScreenState::selected() const {
  if (!selectedId) return nullptr;
  for (const auto& note : notes())
    if (json::id(note) == selectedId) return note;
  return nullptr;
}

QString NotesScreenState::rowTitle(const Json& note) {
  const QString title = json::text(note, "title");
  return title.isEmpty() ? NotesTexts::untitled : title;
}

QString NotesScreenState::rowBody(const Json& note) {
  const QString body = json::text(note, "body");
  return body.isEmpty() ? NotesTexts::noBody : body;
}

QString NotesScreenState::dateOf(const Json& note) {
  // The choice rests on presence alone: an updated_at that is sent but does not parse gives "",
  // not created_at.
  const char* key = json::isPresent(note, "updated_at") ? "updated_at" : "created_at";
  const auto at = parseServerDateTime(json::text(note, key));
  return at ? at->toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
}

std::optional<Query> NotesScreenState::query() const {
  const QString q = searchText.trimmed();
  if (q.isEmpty()) return std::nullopt;
  return Query{{QStringLiteral("q"), q}};
}

EditorFill NotesScreenState::fillFrom(const Json& note) const {
  return {EditorFill::fill, json::text(note, "title"), json::text(note, "body")};
}

std::optional<Json> NotesScreenState::read(const Json& reply) { return json::objects(reply, "notes"); }

EditorFill NotesScreenState::settle(std::optional<qint64> keepSelected) {
  const Json& notes = this->notes();
  // An id passed in wins over the current selection, but becomes the selection only if the list
  // contains it.
  const std::optional<qint64> keep = keepSelected ? keepSelected : selectedId;
  if (keep) {
    for (const auto& note : notes) {
      if (json::id(note) == keep) {
        selectedId = keep;
        return fillFrom(note);
      }
    }
  }
  if (notes.empty()) {
    selectedId.reset();
    return {EditorFill::clear, {}, {}};
  }
  // Notes exist but not the wanted one, for example when a search hides it: selection and editor
  // text stay, so beginEdit still addresses that note.
  return {};
}

EditorFill NotesScreenState::select(qint64 id) {
  selectedId = id;
  const Json note = selected();
  // An id that is not listed stays selected with blank editors, hence fill and not clear.
  return note.is_null() ? EditorFill{EditorFill::fill, {}, {}} : fillFrom(note);
}

Json NotesScreenState::createBody() { return Json{{"title", json::str(NotesTexts::untitled)}, {"body", ""}}; }

Json NotesScreenState::saveBody(const QString& title, const QString& body) {
  // Only the title is trimmed: "  " is sent as "Yeni Not", while the body keeps its blanks.
  const QString trimmed = title.trimmed();
  return Json{{"title", json::str(trimmed.isEmpty() ? NotesTexts::untitled : trimmed)}, {"body", json::str(body)}};
}

std::optional<Json> NotesScreenState::beginCreate() {
  return creating.begin(SaveMethod::post, QStringLiteral("/notes"), createBody());
}

std::optional<Json> NotesScreenState::beginEdit(const QString& title, const QString& body) {
  // This guard must precede selectedPath, which would otherwise give "/notes/0".
  if (!selectedId) return std::nullopt;
  return editing.begin(SaveMethod::put, selectedPath(), saveBody(title, body));
}

std::optional<qint64> NotesScreenState::createdId(const Json& reply) {
  return json::id(json::member(reply, "note"));
}

QString NotesScreenState::selectedPath() const {
  return QStringLiteral("/notes/") + QString::number(selectedId.value_or(0));
}
