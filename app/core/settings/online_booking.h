// Online booking: the two switches and the public link, the reviews and the gallery pictures with
// the bodies their dialogs send.
#pragma once

#include "core/json.h"
#include "core/query.h"

#include <QString>

#include <optional>

namespace OnlineBookingTexts {
inline const QString saved = QStringLiteral("Ayarlar kaydedildi");
inline const QString linkCopied = QStringLiteral("Randevu linki kopyalandı");
inline const QString reviewRequired = QStringLiteral("Ad ve yorum gerekli");
inline const QString imageRequired = QStringLiteral("Görsel URL gerekli");
inline const QString untitledImage = QStringLiteral("Görsel");
}  // namespace OnlineBookingTexts

struct OnlineBookingSettings {
  bool bookingEnabled = true;
  bool requireApproval = false;
  QString bookingPath;  // empty: no link row

  // From the reply of GET /online-booking/settings; absent when "settings" is not an object.
  static std::optional<OnlineBookingSettings> fromReply(const Json& reply);
  // PUT /online-booking/settings: the two flags as 1 or 0, never the link.
  Json body() const;
};

// The query of GET /online-booking/reviews: "approved" or "pending"; no key for "all".
Query reviewsQuery(const QString& filter);

// The rating as "★" signs: the rating's text as a whole number, none for 0 or less or unreadable,
// at most five.
QString reviewStars(const Json& review);
// The stars, two blanks, the comment.
QString reviewSubtitle(const Json& review);
// The title, or "Görsel" when it is missing or empty.
QString galleryTitle(const Json& item);

struct ReviewForm {
  QString customerName;
  QString comment;
  int rating = 5;
  bool approved = true;
  std::optional<qint64> id;

  // A new review, or an existing one's values: rating 5 when it does not read as 1 to 5.
  static ReviewForm of(const std::optional<Json>& review);
  // {customer_name, comment, rating, is_approved, is_active}; absent when name or comment is blank.
  std::optional<Json> body() const;
  // POST /online-booking/reviews or PUT /online-booking/reviews/<id>.
  QString path() const;
};

struct GalleryForm {
  QString title;
  QString imageUrl;
  std::optional<qint64> id;

  static GalleryForm of(const std::optional<Json>& item);
  // {title (null when blank), image_url, is_active}; absent when the address is blank.
  std::optional<Json> body() const;
  QString path() const;
};

// DELETE /online-booking/reviews/<id> or /online-booking/gallery/<id>; absent without an id.
std::optional<QString> reviewDeletePath(const Json& review);
std::optional<QString> galleryDeletePath(const Json& item);
