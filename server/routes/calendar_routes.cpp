/*
 * Keeps two things for a business: spans of closed calendar time and a notebook. Each handler
 * takes the firm scope from the request and runs its reads, changes and deletes through it, so a
 * row of another business counts as not found. Input is checked in full before a row is written,
 * and a refusal leaves as an ApiError. After a write the row is read back with the same select the
 * list uses, so both answers have one shape. Blocks are only added and removed, while notes can
 * also be edited.
 */
#include "http/router.h"
#include "routes/routes.h"
#include "store/dates.h"
#include "store/records.h"
#include "store/schema.h"

namespace tenvalo::server {

namespace {

// What refusals call the members of this area's bodies.
const FieldLabels calendarFields = {
    {"staff_id", "Personel"},
    {"starts_at", "Başlangıç saati"},
    {"ends_at", "Bitiş saati"},
    {"reason", "Açıklama"},
    {"title", "Başlık"},
    {"body", "Not metni"},
};

// Both limits count QString units after trimming; a text of exactly 200 still passes.
constexpr int longestBlockReason = 200;
constexpr int longestNoteTitle = 200;
const QString untitledNote = QStringLiteral("Yeni Not");

// ---- calendar blocks

const QString blockSelect = QStringLiteral(
    "SELECT b.id, b.staff_id, b.starts_at, b.ends_at, b.reason, st.full_name AS staff_name, b.created_at"
    " FROM calendar_blocks b LEFT JOIN staff st ON st.id = b.staff_id"
    " WHERE b.firm_id = :firm_id");

Reply blockList(Request& req) {
  // The select ends inside its WHERE clause, so callers can append ORDER BY or a further AND. The
  // LEFT JOIN keeps blocks without a staff member, whose staff_name is then null. Blocks with the
  // same start follow in order of id.
  Rows rows = req.scope().query(blockSelect + QStringLiteral(" ORDER BY b.starts_at, b.id"));
  return ok({{"blocks", rowsJson(rows)}});
}

// Reads one end of a block and refuses, in this order, an empty text, one that is no date and
// time, and a date off the calendar. "what" only words the refusals: "Bitiş" gives "Bitiş zamanı
// seçin."
QDateTime blockTime(const Body& body, const char* key, const QString& what) {
  const QString text = body.textOr(key).trimmed();
  if (text.isEmpty()) throw ApiError(status::invalid, QStringLiteral("%1 zamanı seçin.").arg(what));
  const QDateTime at = wallClock(text);
  if (!at.isValid())
    throw ApiError(status::invalid,
                   QStringLiteral("%1 zamanı geçersiz, yyyy-MM-dd HH:mm:ss biçiminde olmalı.").arg(what));
  if (!onCalendar(at.date())) throw ApiError(status::invalid, offCalendarMessage(what + QStringLiteral(" zamanı")));
  return at;
}

// Closes time for one member, or for the whole business when staff_id is null. The key must be
// there: a body that forgot it does not close every calendar by accident. Existing appointments in
// the span stay as they are; new bookings there are refused.
Reply createBlock(Request& req) {
  const FirmScope scope = req.scope();
  const Body body = req.body(calendarFields);
  if (!body.json().contains("staff_id"))
    throw ApiError(status::invalid, QStringLiteral("Personel ya da tüm işletme seçin."));
  const std::optional<qint64> staffId = body.optionalInteger("staff_id");
  // Catches a staff_id that is sent and not null but yields no number. Without this such a body
  // would pass for null and close the whole business.
  if (!staffId && !body.json()["staff_id"].is_null())
    throw ApiError(status::invalid, QStringLiteral("Personel bulunamadı."));
  const QDateTime starts = blockTime(body, "starts_at", QStringLiteral("Başlangıç"));
  const QDateTime ends = blockTime(body, "ends_at", QStringLiteral("Bitiş"));
  // Equal times are refused too: 10:00 to 10:00 would be a block without length, 10:00 to 10:01
  // passes.
  if (ends <= starts) throw ApiError(status::invalid, QStringLiteral("Bitiş zamanı başlangıçtan sonra olmalı."));
  const QString reason = body.textOr("reason").trimmed();
  if (reason.size() > longestBlockReason)
    throw ApiError(status::invalid, QStringLiteral("Açıklama en fazla %1 karakter olabilir.").arg(longestBlockReason));
  // The foreign key only proves that the staff row exists; this check proves that it belongs to
  // this business.
  if (staffId && !scope.owns(QStringLiteral("staff"), *staffId))
    throw ApiError(status::invalid, QStringLiteral("Personel bulunamadı."));

  const qint64 id = req.db().insert(QStringLiteral("INSERT INTO calendar_blocks (firm_id, staff_id, starts_at, ends_at,"
                                                   " reason) VALUES (:firm, :staff, :starts, :ends, :reason)"),
                                    {{":firm", scope.firmId()},
                                     {":staff", nullable(staffId)},
                                     {":starts", starts.toString(dateTimeFormat)},
                                     {":ends", ends.toString(dateTimeFormat)},
                                     {":reason", reason}});
  // Read back rather than built from the input, since created_at and staff_name come from the
  // database.
  return ok({{"block", rowJson(scope.first(blockSelect + QStringLiteral(" AND b.id = :id"), {{":id", id}}))}},
            QStringLiteral("Blokaj eklendi"));
}

Reply removeBlock(Request& req) {
  const FirmScope scope = req.scope();
  const qint64 id = req.id();
  // Checked first because the DELETE alone would answer success for an id that matches nothing.
  // The DELETE still names the firm itself.
  if (!scope.owns(QStringLiteral("calendar_blocks"), id))
    throw ApiError(status::notFound, QStringLiteral("Blokaj bulunamadı."));
  scope.query(QStringLiteral("DELETE FROM calendar_blocks WHERE id = :id AND firm_id = :firm_id"), {{":id", id}});
  return ok({}, QStringLiteral("Blokaj kaldırıldı"));
}

// ---- notes

const QString noteSelect =
    QStringLiteral("SELECT id, title, body, created_at, updated_at FROM notes WHERE firm_id = :firm_id");

// Reads the stored note, so the answer carries the timestamps the database set.
ordered_json noteJson(const FirmScope& scope, qint64 id) {
  return rowJson(scope.first(noteSelect + QStringLiteral(" AND id = :id"), {{":id", id}}));
}

// Newest change first. "q" matches title or body, case aside (language-independent mapping, so it
// also holds for letters beyond ASCII, which SQLite's LIKE would not fold).
Reply noteList(Request& req) {
  // Times have whole seconds, so notes saved within the same second fall back to the higher id
  // first. The search below filters this list in memory and keeps its order.
  Rows rows = req.scope().query(noteSelect + QStringLiteral(" ORDER BY updated_at DESC, id DESC"));
  ordered_json all = rowsJson(rows);
  const QString q = req.queryValue(QStringLiteral("q")).value_or(QString()).trimmed().toLower();
  // A missing "q" and one of blanks only both mean no search.
  if (q.isEmpty()) return ok({{"notes", std::move(all)}});
  ordered_json found = ordered_json::array();
  for (auto& note : all) {
    // get throws on a null value; title and body are NOT NULL columns, so they always hold text
    // here. Both are copied out before the note is moved into the result.
    const QString title = fromUtf8(note["title"].get<std::string>()).toLower();
    const QString text = fromUtf8(note["body"].get<std::string>()).toLower();
    if (title.contains(q) || text.contains(q)) found.push_back(std::move(note));
  }
  return ok({{"notes", std::move(found)}});
}

// The title trimmed ("Yeni Not" when nothing is left), the body as typed.
std::pair<QString, QString> noteValues(const Body& body) {
  QString title = body.textOr("title").trimmed();
  // The default is set after trimming and before the length check, so a title of blanks is stored
  // as "Yeni Not" and never as an empty one.
  if (title.isEmpty()) title = untitledNote;
  if (title.size() > longestNoteTitle)
    throw ApiError(status::invalid, QStringLiteral("Başlık en fazla %1 karakter olabilir.").arg(longestNoteTitle));
  return {title, body.textOr("body")};
}

Reply createNote(Request& req) {
  const FirmScope scope = req.scope();
  const auto [title, text] = noteValues(req.body(calendarFields));
  // created_at and updated_at are left to their column defaults, so a new note sorts to the top of
  // the list at once.
  const qint64 id =
      req.db().insert(QStringLiteral("INSERT INTO notes (firm_id, title, body) VALUES (:firm, :title, :body)"),
                      {{":firm", scope.firmId()}, {":title", title}, {":body", text}});
  return ok({{"id", id}, {"note", noteJson(scope, id)}}, QStringLiteral("Not eklendi"));
}

// The id from the path, once it is known to be a note of this business. An unknown id and another
// firm's id get the same answer.
qint64 ownedNote(Request& req, const FirmScope& scope) {
  const qint64 id = req.id();
  if (!scope.owns(QStringLiteral("notes"), id)) throw ApiError(status::notFound, QStringLiteral("Not bulunamadı."));
  return id;
}

Reply updateNote(Request& req) {
  const FirmScope scope = req.scope();
  // Comes before the body is read, so a missing note is reported as such even when the body is
  // faulty.
  const qint64 id = ownedNote(req, scope);
  const auto [title, text] = noteValues(req.body(calendarFields));
  // Both columns are written on every save: the body replaces the note, it does not patch it. The
  // year-first time format lets updated_at sort correctly as text, so it must stay as it is.
  scope.query(QStringLiteral("UPDATE notes SET title = :title, body = :body,"
                             " updated_at = strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')"
                             " WHERE id = :id AND firm_id = :firm_id"),
              {{":id", id}, {":title", title}, {":body", text}});
  return ok({{"note", noteJson(scope, id)}}, QStringLiteral("Not kaydedildi"));
}

Reply removeNote(Request& req) {
  const FirmScope scope = req.scope();
  const qint64 id = ownedNote(req, scope);
  scope.query(QStringLiteral("DELETE FROM notes WHERE id = :id AND firm_id = :firm_id"), {{":id", id}});
  return ok({}, QStringLiteral("Not silindi"));
}

}  // namespace

void registerCalendarRoutes(Router& router) {
  router.get(QStringLiteral("/api/calendar-blocks"), blockList);
  router.post(QStringLiteral("/api/calendar-blocks"), createBlock);
  // There is no route to change a block; moving one means removing it and adding another.
  router.remove(QStringLiteral("/api/calendar-blocks/<id>"), removeBlock);
  router.get(QStringLiteral("/api/notes"), noteList);
  router.post(QStringLiteral("/api/notes"), createNote);
  router.put(QStringLiteral("/api/notes/<id>"), updateNote);
  router.remove(QStringLiteral("/api/notes/<id>"), removeNote);
}

QStringList calendarBlockTables() {
  // Deleting a staff member deletes that member's blocks. SET NULL would be wrong here, as it
  // would turn them into blocks of the whole business. The index follows the list: one firm, by
  // start.
  return {
      // staff_id null closes the time of the whole business.
      QStringLiteral("CREATE TABLE calendar_blocks ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " staff_id INTEGER REFERENCES staff(id) ON DELETE CASCADE,"
                     " starts_at TEXT NOT NULL,"
                     " ends_at TEXT NOT NULL,"
                     " reason TEXT NOT NULL DEFAULT '',"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral("CREATE INDEX calendar_blocks_firm ON calendar_blocks(firm_id, starts_at)"),
  };
}

QStringList noteTables() {
  // The index serves the list query, which picks one firm and sorts by updated_at.
  return {
      // The notebook of a business; updated_at moves with every save and orders the list.
      QStringLiteral("CREATE TABLE notes ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " title TEXT NOT NULL DEFAULT '',"
                     " body TEXT NOT NULL DEFAULT '',"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ","
                     " updated_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral("CREATE INDEX notes_firm_updated ON notes(firm_id, updated_at)"),
  };
}

}  // namespace tenvalo::server
