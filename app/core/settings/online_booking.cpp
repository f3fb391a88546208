/*
 * Covers the online booking page from its replies to the bodies and paths of its writes. The page
 * opens in two steps: the settings are taken first, and the opening state ends only when the
 * caller reports it or a failure is set. After that the open tab decides which list is loaded,
 * with which path and query, and how its reply is read. The review and gallery forms are filled
 * from a record and give back a body, or none when a required text is blank; whether they hold an
 * id chooses between creating and editing.
 */
#include "core/settings/online_booking.h"

#include "services/api_exception.h"

#include <algorithm>

namespace {

const QString reviewsPath = QStringLiteral("/online-booking/reviews");
const QString galleryPath = QStringLiteral("/online-booking/gallery");

// Without an id this is the path of the whole collection, where a new record is posted; with id 12
// it ends in "/12".
QString withId(const QString& base, std::optional<qint64> id) {
  return id ? base + QLatin1Char('/') + QString::number(*id) : base;
}

}  // namespace

std::optional<OnlineBookingSettings> OnlineBookingSettings::fromReply(const Json& reply) {
  const Json& settings = json::member(reply, "settings");
  if (!settings.is_object()) return std::nullopt;
  return OnlineBookingSettings{json::flag(settings, "online_booking_enabled"),
                               json::flag(settings, "require_booking_approval"), json::text(settings, "booking_path")};
}

Json OnlineBookingSettings::body() const {
  return Json{{"online_booking_enabled", bookingEnabled ? 1 : 0}, {"require_booking_approval", requireApproval ? 1 : 0}};
}

Query reviewsQuery(const QString& filter) {
  if (filter == QLatin1String("approved") || filter == QLatin1String("pending"))
    return {{QStringLiteral("filter"), filter}};
  return {};
}

QString reviewStars(const Json& review) {
  const qint64 rating = json::integer(review, "rating").value_or(0);
  // Clamped while still 64 bits wide, so a huge rating cannot wrap when narrowed to int. A rating
  // of 7 gives five stars and -1 gives none.
  return QString(int(std::clamp<qint64>(rating, 0, 5)), QChar(0x2605));
}

QString reviewSubtitle(const Json& review) { return reviewStars(review) + QStringLiteral("  ") + json::text(review, "comment"); }

QString galleryTitle(const Json& item) {
  const QString title = json::text(item, "title");
  return title.isEmpty() ? OnlineBookingTexts::untitledImage : title;
}

ReviewForm ReviewForm::of(const std::optional<Json>& review) {
  // A new review takes the member defaults: rating 5, approved and no id.
  if (!review) return {};
  ReviewForm form;
  form.customerName = json::text(*review, "customer_name");
  form.comment = json::text(*review, "comment");
  const auto rating = json::integer(*review, "rating");
  // A rating outside 1 to 5 is replaced by 5, not clamped as in reviewStars(). A review with
  // rating 0 shows no stars in the list, yet its form opens with 5 and saving sends 5.
  form.rating = rating && *rating >= 1 && *rating <= 5 ? int(*rating) : 5;
  form.approved = json::flag(*review, "is_approved");
  // A record without an id is saved as a new one, since both the path and the method follow from
  // it.
  form.id = json::id(*review);
  return form;
}

std::optional<Json> ReviewForm::body() const {
  const QString name = customerName.trimmed();
  const QString text = comment.trimmed();
  if (name.isEmpty() || text.isEmpty()) return std::nullopt;
  // is_active is always sent as 1, whatever the edited record held.
  return Json{{"customer_name", json::str(name)},
              {"comment", json::str(text)},
              {"rating", rating},
              {"is_approved", approved ? 1 : 0},
              {"is_active", 1}};
}

QString ReviewForm::path() const { return withId(reviewsPath, id); }

GalleryForm GalleryForm::of(const std::optional<Json>& item) {
  if (!item) return {};
  return GalleryForm{json::text(*item, "title"), json::text(*item, "image_url"), json::id(*item)};
}

std::optional<Json> GalleryForm::body() const {
  const QString url = imageUrl.trimmed();
  // Only the address is required; a blank title is sent as null.
  if (url.isEmpty()) return std::nullopt;
  const QString t = title.trimmed();
  return Json{{"title", t.isEmpty() ? Json(nullptr) : Json(json::str(t))}, {"image_url", json::str(url)}, {"is_active", 1}};
}

QString GalleryForm::path() const { return withId(galleryPath, id); }

std::optional<Json> BookingFormSave::beginSave(std::optional<Json> body, const QString& path, bool isNew,
                                               const QString& refused) {
  // Tested before the body, so a second press during a save does not set the refused input's error
  // over it.
  if (saving()) return std::nullopt;
  if (!body) return refuse(refused);
  return begin(isNew ? SaveMethod::post : SaveMethod::put, path, std::move(*body));
}

std::optional<QString> reviewDeletePath(const Json& review) {
  const auto id = json::id(review);
  // Without this check withId() would return the collection's path, and the delete would be sent
  // there.
  if (!id) return std::nullopt;
  return withId(reviewsPath, id);
}

std::optional<QString> galleryDeletePath(const Json& item) {
  const auto id = json::id(item);
  if (!id) return std::nullopt;
  return withId(galleryPath, id);
}

bool OnlineBookingState::takeSettings(const Json& reply) {
  const std::optional<OnlineBookingSettings> read = OnlineBookingSettings::fromReply(reply);
  // Settings that are no object cannot be shown or saved.
  if (!read) {
    failOpening(ApiTexts::unreadable);
    return false;
  }
  // The page still counts as opening here, because the open tab's list follows; opened() ends it.
  settings = *read;
  return true;
}

void OnlineBookingState::failOpening(QString message) {
  // Lowered together with setting the message, so a failed opening does not go on counting as
  // under way.
  opening_ = false;
  openingError_ = std::move(message);
}

bool OnlineBookingState::chooseTab(BookingTab tab) {
  if (tab == tab_) return false;
  tab_ = tab;
  // A closed empty result would otherwise stay closed on the tab now shown.
  emptyClosed_ = false;
  return true;
}

// The result refers to this object's own load, so it must not outlive the state. It also carries
// the tab, so the reply can be read for the list that was asked for even if the user has changed
// tabs since.
OnlineBookingState::TabList OnlineBookingState::openList() {
  if (tab_ == BookingTab::gallery) return {tab_, gallery_, galleryPath, std::nullopt};
  return {tab_, reviews_, reviewsPath, reviewsQuery(filter_)};
}

std::optional<Json> OnlineBookingState::readList(BookingTab tab, const Json& reply) {
  return json::objects(reply, tab == BookingTab::gallery ? "items" : "reviews");
}

namespace {
std::optional<Json> bookingRecordAt(const Json& list, int row) {
  // A negative row is refused before the cast to size_t, which would turn it into a huge index.
  if (row < 0 || row >= int(list.size())) return std::nullopt;
  return list[size_t(row)];
}
}  // namespace

std::optional<Json> OnlineBookingState::review(int row) const { return bookingRecordAt(reviews(), row); }
std::optional<Json> OnlineBookingState::picture(int row) const { return bookingRecordAt(gallery(), row); }

ResultState OnlineBookingState::listResult(BookingTab tab) const {
  const Json& list = tab == BookingTab::gallery ? gallery() : reviews();
  // Loading and failure are passed as false, so only the rows and the closed flag decide the
  // result.
  return resultState(false, false, !list.empty(), emptyClosed_);
}
