// The business's public booking page as it sets it up: whether it is open, its link, the reviews
// and the picture gallery it shows; and the pictures of the demo gallery, served without a session.
#include "http/router.h"
#include "routes/routes.h"
#include "server.h"
#include "store/records.h"
#include "store/schema.h"

#include <QHash>

namespace tenvalo::server {

namespace {

// What refusals call the members of this area's bodies.
const FieldLabels bookingPageFields = {
    {"online_booking_enabled", "Online randevu"},
    {"require_booking_approval", "Randevu onayı"},
    {"customer_name", "Müşteri adı"},
    {"comment", "Yorum"},
    {"rating", "Puan"},
    {"is_approved", "Onay"},
    {"is_active", "Durum"},
    {"title", "Başlık"},
    {"image_url", "Görsel URL"},
};

// Lengths are counted in UTF-16 units, as QString does, so an emoji usually takes two. The same
// constants go into the refusal texts, which keeps the stated limit and the checked one equal.
constexpr qsizetype longestReviewerName = 120;
constexpr qsizetype longestReviewComment = 2000;
constexpr qsizetype longestPictureTitle = 200;
constexpr qsizetype longestPictureUrl = 2000;

const QString reviewMissing = QStringLiteral("Yorum bulunamadı.");
const QString pictureMissing = QStringLiteral("Görsel bulunamadı.");
// Ends in a slash because the slug is appended directly.
const QString bookingPagePath = QStringLiteral("/randevu/");
// Has to match the path the pictures are served under: storedPictureAddress uses it to recognise
// links to this server.
const QString galleryMediaPath = QStringLiteral("/media/gallery/");

// ---- settings

// The firm's name in lower-case ASCII words joined by "-": "Demo Güzellik Salonu" gives
// "demo-guzellik-salonu".
QString bookingSlugOf(const QString& name) {
  // Both cases map straight to the lower-case ASCII letter, since this table is consulted before
  // the branch that calls toLower(). Letters are given by code point and the table is built once.
  static const QHash<QChar, QLatin1String> turkish = {
      {QChar(0x00E7), QLatin1String("c")}, {QChar(0x00C7), QLatin1String("c")}, {QChar(0x011F), QLatin1String("g")},
      {QChar(0x011E), QLatin1String("g")}, {QChar(0x0131), QLatin1String("i")}, {QChar(0x0130), QLatin1String("i")},
      {QChar(0x00F6), QLatin1String("o")}, {QChar(0x00D6), QLatin1String("o")}, {QChar(0x015F), QLatin1String("s")},
      {QChar(0x015E), QLatin1String("s")}, {QChar(0x00FC), QLatin1String("u")}, {QChar(0x00DC), QLatin1String("u")},
      {QChar(0x00E2), QLatin1String("a")}, {QChar(0x00EE), QLatin1String("i")}, {QChar(0x00FB), QLatin1String("u")}};
  QString slug;
  // Remembers that a separator is due without writing it. "A & B!" gives "a-b": the three
  // characters in the middle set the flag once, and the one at the end is never followed by a
  // letter that would write the hyphen.
  bool gap = false;
  for (const QChar c : name) {
    QString part;
    // A letter neither in the table nor in ASCII counts as a separator, so "Café X" becomes
    // "caf-x".
    if (const auto it = turkish.constFind(c); it != turkish.constEnd())
      part = *it;
    else if (c.unicode() < 128 && c.isLetterOrNumber())
      part = c.toLower();
    if (part.isEmpty()) {
      gap = true;
      continue;
    }
    // The empty check keeps a name that starts with a symbol from giving a leading hyphen.
    if (gap && !slug.isEmpty()) slug += QLatin1Char('-');
    gap = false;
    slug += part;
  }
  // The cut comes before any suffix for a taken link, so a finished slug can be longer than 60.
  return slug.left(60);
}

// The business's row, made on first use with a link from its name at that moment: renaming the
// business later keeps the link its customers already have.
void ensureBookingRow(Request& req, const FirmScope& scope) {
  // The usual case ends here without opening a transaction.
  if (scope.first(QStringLiteral("SELECT 1 FROM online_booking_settings WHERE firm_id = :firm_id"))) return;
  req.db().transaction([&] {
    // Asked again inside the transaction, because another request may have made the row since the
    // first look; a second insert would break the primary key on firm_id.
    if (scope.first(QStringLiteral("SELECT 1 FROM online_booking_settings WHERE firm_id = :firm_id"))) return;
    const auto name = scope.first(QStringLiteral("SELECT name FROM firms WHERE id = :firm_id"));
    QString slug = bookingSlugOf(name ? name->value(0).toString() : QString());
    // A name without a single usable character, such as "***", leaves nothing to build a link
    // from.
    if (slug.isEmpty()) slug = QStringLiteral("firma");
    // Goes through the database and not the scope, because the link must be unique across all
    // firms. If "salon" is taken, firm 12 gets "salon-12".
    if (req.db().first(QStringLiteral("SELECT 1 FROM online_booking_settings WHERE booking_slug = :slug"),
                       {{":slug", slug}}))
      slug += QStringLiteral("-%1").arg(scope.firmId());
    req.db().exec(QStringLiteral("INSERT INTO online_booking_settings (firm_id, booking_slug) VALUES (:firm, :slug)"),
                  {{":firm", scope.firmId()}, {":slug", slug}});
  });
}

// Makes the row if it is missing, so even a plain read of the settings can write once; that is why
// the row can be used below without a check.
ordered_json bookingSettingsJson(Request& req, const FirmScope& scope) {
  ensureBookingRow(req, scope);
  const auto row = scope.first(QStringLiteral("SELECT online_booking_enabled, require_booking_approval, booking_slug"
                                              " FROM online_booking_settings WHERE firm_id = :firm_id"));
  // Only the slug is stored. The full link is put together for each reply, so it follows the
  // server's current address.
  return {{"online_booking_enabled", row->value(0).toLongLong()},
          {"require_booking_approval", row->value(1).toLongLong()},
          {"booking_path", utf8(req.server().ownAddress() + bookingPagePath + row->value(2).toString())}};
}

Reply bookingSettings(Request& req) { return ok({{"settings", bookingSettingsJson(req, req.scope())}}); }

// The two switches only; the link is the server's to make.
Reply saveBookingSettings(Request& req) {
  const FirmScope scope = req.scope();
  const Body body = req.body(bookingPageFields);
  // Has to come before the read below, which takes the row's existence for granted.
  ensureBookingRow(req, scope);
  const auto row = scope.first(QStringLiteral("SELECT online_booking_enabled, require_booking_approval"
                                              " FROM online_booking_settings WHERE firm_id = :firm_id"));
  // A switch missing from the body falls back to its stored value, so the page can send just one
  // of the two.
  const bool enabled = body.flag("online_booking_enabled", row->value(0).toInt() == 1);
  const bool approval = body.flag("require_booking_approval", row->value(1).toInt() == 1);
  req.db().transaction([&] {
    scope.query(QStringLiteral("UPDATE online_booking_settings SET online_booking_enabled = :enabled,"
                               " require_booking_approval = :approval WHERE firm_id = :firm_id"),
                {{":enabled", enabled ? 1 : 0}, {":approval", approval ? 1 : 0}});
  });
  return ok({{"settings", bookingSettingsJson(req, scope)}}, QStringLiteral("Ayarlar kaydedildi"));
}

// ---- reviews

const QString reviewSelect = QStringLiteral(
    "SELECT id, customer_name, comment, rating, is_approved, is_active, created_at FROM online_reviews"
    " WHERE firm_id = :firm_id");

Reply reviewList(Request& req) {
  // A missing filter, an empty one and "all" list the same reviews; any other unknown word is
  // refused rather than ignored.
  const QString filter = req.queryValue(QStringLiteral("filter")).value_or(QString()).trimmed();
  QString sql = reviewSelect;
  if (filter == QLatin1String("approved"))
    sql += QStringLiteral(" AND is_approved = 1");
  else if (filter == QLatin1String("pending"))
    sql += QStringLiteral(" AND is_approved = 0");
  else if (!filter.isEmpty() && filter != QLatin1String("all"))
    throw ApiError(status::invalid, QStringLiteral("Yorum filtresi geçersiz (approved, pending)."));
  // Newest first; the id settles the order of reviews with the same created_at, so the list does
  // not change between calls.
  Rows rows = req.scope().query(sql + QStringLiteral(" ORDER BY created_at DESC, id DESC"));
  return ok({{"reviews", rowsJson(rows)}});
}

// A review's checked contents. The two flags are read separately because their fallback differs
// between create and update.
struct ReviewValues {
  QString name;
  QString comment;
  qint64 rating;
};

ReviewValues readReview(const Body& body) {
  // The rating starts at 0 and is filled in after the text checks, so problems with name or
  // comment are reported first.
  ReviewValues values{body.textOr("customer_name").trimmed(), body.textOr("comment").trimmed(), 0};
  if (values.name.isEmpty() || values.comment.isEmpty())
    throw ApiError(status::invalid, QStringLiteral("Ad ve yorum gerekli"));
  if (values.name.size() > longestReviewerName)
    throw ApiError(status::invalid, QStringLiteral("Müşteri adı en fazla %1 karakter olabilir.").arg(longestReviewerName));
  if (values.comment.size() > longestReviewComment)
    throw ApiError(status::invalid, QStringLiteral("Yorum en fazla %1 karakter olabilir.").arg(longestReviewComment));
  // A missing rating becomes 0, which the range check below refuses, so one check covers both
  // cases.
  values.rating = body.optionalInteger("rating").value_or(0);
  if (values.rating < 1 || values.rating > 5) throw ApiError(status::invalid, QStringLiteral("Puan 1 ile 5 arasında olmalı."));
  return values;
}

// Uses the select of the list, so the reply to a write has the same members as a list entry.
ordered_json storedReview(const FirmScope& scope, qint64 id) {
  return rowJson(scope.first(reviewSelect + QStringLiteral(" AND id = :id"), {{":id", id}}));
}

Reply createReview(Request& req) {
  const FirmScope scope = req.scope();
  const Body body = req.body(bookingPageFields);
  const ReviewValues values = readReview(body);
  // A new review waits for approval unless the body says otherwise, but is active from the start.
  const bool approved = body.flag("is_approved", false);
  const bool active = body.flag("is_active", true);
  qint64 id = 0;
  req.db().transaction([&] {
    // created_at is left to the column's default, the time of the insert.
    id = req.db().insert(
        QStringLiteral("INSERT INTO online_reviews (firm_id, customer_name, comment, rating, is_approved, is_active)"
                       " VALUES (:firm, :name, :comment, :rating, :approved, :active)"),
        {{":firm", scope.firmId()},
         {":name", values.name},
         {":comment", values.comment},
         {":rating", values.rating},
         {":approved", approved ? 1 : 0},
         {":active", active ? 1 : 0}});
  });
  return ok({{"id", id}, {"review", storedReview(scope, id)}}, QStringLiteral("Yorum eklendi"));
}

Reply updateReview(Request& req) {
  const FirmScope scope = req.scope();
  const qint64 id = req.id();
  // Must stay ahead of the read of the stored flags, which uses the row without checking that it
  // exists.
  if (!scope.owns(QStringLiteral("online_reviews"), id)) throw ApiError(status::notFound, reviewMissing);
  const Body body = req.body(bookingPageFields);
  const ReviewValues values = readReview(body);
  const auto stored = scope.first(
      QStringLiteral("SELECT is_approved, is_active FROM online_reviews WHERE id = :id AND firm_id = :firm_id"),
      {{":id", id}});
  // A flag that is not sent keeps its stored value, so editing the text of an approved review does
  // not send it back to pending.
  const bool approved = body.flag("is_approved", stored->value(0).toInt() == 1);
  const bool active = body.flag("is_active", stored->value(1).toInt() == 1);
  req.db().transaction([&] {
    // created_at is not touched, so an edited review keeps its place in the list.
    scope.query(QStringLiteral("UPDATE online_reviews SET customer_name = :name, comment = :comment, rating = :rating,"
                               " is_approved = :approved, is_active = :active WHERE id = :id AND firm_id = :firm_id"),
                {{":id", id},
                 {":name", values.name},
                 {":comment", values.comment},
                 {":rating", values.rating},
                 {":approved", approved ? 1 : 0},
                 {":active", active ? 1 : 0}});
  });
  return ok({{"review", storedReview(scope, id)}}, QStringLiteral("Yorum güncellendi"));
}

// Removed for good: the page deletes without asking, as the business expects of its own reviews.
Reply deleteBookingRecord(Request& req, const QString& table, const QString& missing, const QString& done) {
  const FirmScope scope = req.scope();
  const qint64 id = req.id();
  req.db().transaction([&] {
    // A table name cannot be bound, so it is joined into the statement; callers must pass a fixed
    // name from the code and never text from a request. The id is bound, and the firm condition
    // turns another firm's record into zero rows and so into the refusal.
    if (scope.query(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE id = :id AND firm_id = :firm_id"),
                    {{":id", id}})
            .numRowsAffected() == 0)
      throw ApiError(status::notFound, missing);
  });
  return ok({}, done);
}

Reply deleteReview(Request& req) {
  return deleteBookingRecord(req, QStringLiteral("online_reviews"), reviewMissing, QStringLiteral("Yorum silindi"));
}

// ---- gallery

// Pictures of this server are stored by their path, so their links follow the port it runs on.
QString pictureAddress(const Request& req, const QString& stored) {
  // A stored value that starts with "/" gets the current address in front; a full link to another
  // site passes unchanged.
  return stored.startsWith(QLatin1Char('/')) ? req.server().ownAddress() + stored : stored;
}

QString storedPictureAddress(const Request& req, const QString& sent) {
  // The reverse of pictureAddress: a link made of the own address and "/media/gallery/salon.bmp"
  // is stored as "/media/gallery/salon.bmp". The match is exact, so a link with another port or a
  // path outside the gallery is kept in full.
  const QString own = req.server().ownAddress();
  return sent.startsWith(own + galleryMediaPath) ? sent.mid(own.size()) : sent;
}

ordered_json pictureJson(const Request& req, const Rows& row) {
  // A title stored as NULL is sent as JSON null, not as an empty text. The indexes follow the
  // column order of pictureSelect.
  return {{"id", row.value(0).toLongLong()},
          {"title", row.value(1).isNull() ? ordered_json() : ordered_json(utf8(row.value(1).toString()))},
          {"image_url", utf8(pictureAddress(req, row.value(2).toString()))},
          {"is_active", row.value(3).toLongLong()}};
}

const QString pictureSelect =
    QStringLiteral("SELECT id, title, image_url, is_active FROM online_gallery WHERE firm_id = :firm_id");

Reply galleryList(Request& req) {
  Rows rows = req.scope().query(pictureSelect + QStringLiteral(" ORDER BY id"));
  ordered_json list = ordered_json::array();
  while (rows.next()) list.push_back(pictureJson(req, rows));
  return ok({{"items", std::move(list)}});
}

// The title is a QVariant so that a missing one can be bound as NULL; the address is already in
// the form it is stored in.
struct PictureValues {
  QVariant title;
  QString imageUrl;
};

PictureValues readPicture(const Request& req, const Body& body) {
  const QString title = body.textOr("title").trimmed();
  const QString url = body.textOr("image_url").trimmed();
  if (url.isEmpty()) throw ApiError(status::invalid, QStringLiteral("Görsel URL gerekli"));
  // A bare path is refused even though paths are stored: replies give full links, so a page that
  // sends back what it received passes here and is shortened again below.
  if (!url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
      !url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
    throw ApiError(status::invalid, QStringLiteral("Görsel adresi http:// veya https:// ile başlamalı."));
  // Measured on the address as sent, before the own part is cut off.
  if (url.size() > longestPictureUrl)
    throw ApiError(status::invalid, QStringLiteral("Görsel adresi en fazla %1 karakter olabilir.").arg(longestPictureUrl));
  if (title.size() > longestPictureTitle)
    throw ApiError(status::invalid, QStringLiteral("Başlık en fazla %1 karakter olabilir.").arg(longestPictureTitle));
  // An invalid QVariant binds as NULL, so an empty title on an update clears the stored one.
  return {title.isEmpty() ? QVariant() : QVariant(title), storedPictureAddress(req, url)};
}

// Gives JSON null if the picture has gone by the time it is read back.
ordered_json storedPicture(const Request& req, const FirmScope& scope, qint64 id) {
  Rows row = scope.query(pictureSelect + QStringLiteral(" AND id = :id"), {{":id", id}});
  return row.next() ? pictureJson(req, row) : ordered_json();
}

Reply createPicture(Request& req) {
  const FirmScope scope = req.scope();
  const Body body = req.body(bookingPageFields);
  const PictureValues values = readPicture(req, body);
  const bool active = body.flag("is_active", true);
  qint64 id = 0;
  req.db().transaction([&] {
    id = req.db().insert(QStringLiteral("INSERT INTO online_gallery (firm_id, title, image_url, is_active)"
                                        " VALUES (:firm, :title, :url, :active)"),
                         {{":firm", scope.firmId()}, {":title", values.title}, {":url", values.imageUrl},
                          {":active", active ? 1 : 0}});
  });
  return ok({{"id", id}, {"item", storedPicture(req, scope, id)}}, QStringLiteral("Görsel eklendi"));
}

Reply updatePicture(Request& req) {
  const FirmScope scope = req.scope();
  const qint64 id = req.id();
  // Guards the read of the stored flag below, which uses the row unchecked.
  if (!scope.owns(QStringLiteral("online_gallery"), id)) throw ApiError(status::notFound, pictureMissing);
  const Body body = req.body(bookingPageFields);
  const PictureValues values = readPicture(req, body);
  const auto stored =
      scope.first(QStringLiteral("SELECT is_active FROM online_gallery WHERE id = :id AND firm_id = :firm_id"),
                  {{":id", id}});
  // Without the member a hidden picture stays hidden; creating one defaults to active instead.
  const bool active = body.flag("is_active", stored->value(0).toInt() == 1);
  req.db().transaction([&] {
    scope.query(QStringLiteral("UPDATE online_gallery SET title = :title, image_url = :url, is_active = :active"
                               " WHERE id = :id AND firm_id = :firm_id"),
                {{":id", id}, {":title", values.title}, {":url", values.imageUrl}, {":active", active ? 1 : 0}});
  });
  return ok({{"item", storedPicture(req, scope, id)}}, QStringLiteral("Görsel güncellendi"));
}

Reply deletePicture(Request& req) {
  return deleteBookingRecord(req, QStringLiteral("online_gallery"), pictureMissing, QStringLiteral("Görsel silindi"));
}

// ---- the demo gallery's pictures

// An uncompressed 24-bit bitmap of a diagonal blend between two colours: every image reader takes
// it, and it needs no file on disk.
QByteArray blendedBitmap(int width, int height, quint32 from, quint32 to) {
  // Each bitmap row fills a multiple of four bytes: a width of 5 needs 15 bytes and takes 16, a
  // width of 320 needs 960 and gets no padding.
  const int rowBytes = (width * 3 + 3) & ~3;
  // For 320 by 240 this is 960 * 240 = 230400 bytes, and the whole picture is 54 more.
  const quint32 pixelBytes = quint32(rowBytes * height);
  QByteArray out;
  // Writes the lowest byte first, as the format demands, whatever the byte order of the machine:
  // put(40, 4) gives 28 00 00 00 in hexadecimal.
  const auto put = [&out](quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xFF));
  };
  out.append("BM");
  // The file header: total size, a reserved field, and the offset of the pixels, which is 14 bytes
  // of file header plus 40 of the header that follows.
  put(54 + pixelBytes, 4);
  put(0, 4);
  put(54, 4);
  // The second header starts with its own length. The fields have fixed places and widths, so the
  // order and the byte counts of these calls cannot change.
  put(40, 4);
  put(quint32(width), 4);
  // A positive height means the rows are stored from the bottom up, so y = 0 below is the lowest
  // row and the blend starts in the lower left corner.
  put(quint32(height), 4);
  // One colour plane, 24 bits per pixel, no compression.
  put(1, 2);
  put(24, 2);
  put(0, 4);
  put(pixelBytes, 4);
  // Resolution in pixels per metre, across and down, about 72 per inch; the two zeros after it say
  // that there is no palette.
  put(2835, 4);
  put(2835, 4);
  put(0, 4);
  put(0, 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Runs from 0 in the first corner to 255 in the opposite one: x + y reaches at most 319 +
      // 239 = 558, which is 320 + 240 - 2. The two sides must add up to more than 2, or the
      // division is by zero.
      const int t = (x + y) * 255 / (width + height - 2);
      // Blue, green, red: the bitmap's order of the bytes of 0xRRGGBB.
      for (int shift : {0, 8, 16}) {
        const int a = int((from >> shift) & 0xFF);
        const int b = int((to >> shift) & 0xFF);
        // Signed arithmetic, because a channel may fall. The red of salon.bmp goes from 249 to
        // 124: at t = 255 this is 249 - 125 = 124, exactly the second colour.
        out.append(char(a + (b - a) * t / 255));
      }
    }
    // Adds nothing when the row already ends on a multiple of four.
    out.append(QByteArray(rowBytes - width * 3, '\0'));
  }
  return out;
}

// A picture is only a name and two colours; its pixels are computed when it is asked for.
struct DemoPicture {
  const char* name;
  quint32 from;  // 0xRRGGBB
  quint32 to;
};

// The names are the last part of the address under which each picture is served, so stored gallery
// paths stop working if one is changed.
constexpr DemoPicture demoPictures[] = {
    {"salon.bmp", 0xF9A8D4, 0x7C3AED},
    {"bakim.bmp", 0xFDE68A, 0xF97316},
    {"manikur.bmp", 0xA7F3D0, 0x0F766E},
};

Reply galleryPicture(Request& req) {
  // The name is only compared with the table and does not become a file path; anything but an
  // exact match ends in not found.
  const QString name = req.params.value(QStringLiteral("name"));
  for (const DemoPicture& picture : demoPictures) {
    if (name == QLatin1String(picture.name))
      return fileReply(QByteArrayLiteral("image/bmp"), blendedBitmap(320, 240, picture.from, picture.to));
  }
  throw ApiError(status::notFound, pictureMissing);
}

}  // namespace

// The part in angle brackets names the parameter a handler reads, as galleryPicture does with
// "name". Only the picture route is registered as open.
void registerOnlineBookingRoutes(Router& router) {
  router.get(QStringLiteral("/api/online-booking/settings"), bookingSettings);
  router.put(QStringLiteral("/api/online-booking/settings"), saveBookingSettings);
  router.get(QStringLiteral("/api/online-booking/reviews"), reviewList);
  router.post(QStringLiteral("/api/online-booking/reviews"), createReview);
  router.put(QStringLiteral("/api/online-booking/reviews/<id>"), updateReview);
  router.remove(QStringLiteral("/api/online-booking/reviews/<id>"), deleteReview);
  router.get(QStringLiteral("/api/online-booking/gallery"), galleryList);
  router.post(QStringLiteral("/api/online-booking/gallery"), createPicture);
  router.put(QStringLiteral("/api/online-booking/gallery/<id>"), updatePicture);
  router.remove(QStringLiteral("/api/online-booking/gallery/<id>"), deletePicture);
  // Pictures are fetched by an image loader that sends no token, as a public page's would be.
  router.get(QStringLiteral("/media/gallery/<name>"), galleryPicture, openRoute);
}

// The firm is the key of the settings table, so a firm has at most one row, and UNIQUE on the slug
// backs the check in ensureBookingRow. A row made there names only firm and slug, so booking
// starts enabled and without approval. The index on the reviews matches the list's firm condition
// and its order by time.
QStringList onlineBookingTables() {
  return {
      QStringLiteral("CREATE TABLE online_booking_settings ("
                     " firm_id INTEGER PRIMARY KEY REFERENCES firms(id) ON DELETE CASCADE,"
                     " online_booking_enabled INTEGER NOT NULL DEFAULT 1,"
                     " require_booking_approval INTEGER NOT NULL DEFAULT 0,"
                     " booking_slug TEXT NOT NULL UNIQUE)"),
      QStringLiteral("CREATE TABLE online_reviews ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " customer_name TEXT NOT NULL,"
                     " comment TEXT NOT NULL,"
                     " rating INTEGER NOT NULL,"
                     " is_approved INTEGER NOT NULL DEFAULT 0,"
                     " is_active INTEGER NOT NULL DEFAULT 1,"
                     " created_at TEXT NOT NULL DEFAULT " TENVALO_LOCAL_NOW ")"),
      QStringLiteral("CREATE INDEX online_reviews_firm ON online_reviews(firm_id, created_at)"),
      QStringLiteral("CREATE TABLE online_gallery ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " firm_id INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,"
                     " title TEXT,"
                     " image_url TEXT NOT NULL,"
                     " is_active INTEGER NOT NULL DEFAULT 1)"),
      QStringLiteral("CREATE INDEX online_gallery_firm ON online_gallery(firm_id)"),
  };
}

}  // namespace tenvalo::server
