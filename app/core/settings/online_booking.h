// Online booking: the two switches and the public link, the reviews and the gallery pictures with
// the bodies their dialogs send.
#pragma once

#include "core/json.h"
#include "core/form_save.h"
#include "core/list_load.h"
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

// The save of the review or the gallery form, one at a time until the reload after it. One for
// both forms and all their openings, so a new record's POST retried after a time-out keeps its key.
class BookingFormSave : public FormSave {
 public:
  // Nothing while one runs; a form's refused input (`body` none) sets `refused` as the error; else
  // the saving flag goes up and the body is returned, to `path`: a new record's POST keyed, an
  // edit's PUT.
  std::optional<Json> beginSave(std::optional<Json> body, const QString& path, bool isNew, const QString& refused);
  // The review or gallery form's body to its path.
  template <typename Form>
  std::optional<Json> beginSave(const Form& form, const QString& refused) {
    return beginSave(form.body(), form.path(), !form.id, refused);
  }
  void saved() { endSave(); }
};

// The page's two lists, in the order of their tabs.
enum class BookingTab { reviews = 0, gallery = 1 };

// What the page holds between its widgets: the settings as the switches leave them, the open tab and
// the review filter, each list's load, the form under edit and what is under way.
class OnlineBookingState {
 public:
  // The page opens on its settings and then the open tab's list: the progress shows until both have
  // answered, a failure of the settings in place of the page.
  bool opening() const { return opening_; }
  ResultState pageResult() const { return resultState(opening_, openingError_.has_value(), true); }
  const std::optional<QString>& openingError() const { return openingError_; }
  // The settings' reply; false, and the page shows "Sunucu yanıtı okunamadı", when it holds none.
  bool takeSettings(const Json& reply);
  void failOpening(QString message);
  void opened() { opening_ = false; }

  OnlineBookingSettings settings;

  BookingTab tab() const { return tab_; }
  // False when that tab is already open. Each tab shows its empty result afresh.
  bool chooseTab(BookingTab tab);
  const QString& filter() const { return filter_; }
  // No value is "all".
  void chooseFilter(const QString& filter) { filter_ = filter.isEmpty() ? QStringLiteral("all") : filter; }

  // The open tab's list: its load, path and query.
  struct TabList {
    BookingTab tab;
    ListLoad<Json>& load;
    QString path;
    std::optional<Query> query;  // the reviews' filter; none for the gallery
  };
  TabList openList();
  // The records of a list's reply: the gallery's "items", the reviews' "reviews" (objects only).
  static std::optional<Json> readList(BookingTab tab, const Json& reply);
  // A load of a list ended with its records: the empty result shows again.
  void listLoaded() { emptyClosed_ = false; }

  const Json& reviews() const { return reviews_.records(); }
  const Json& gallery() const { return gallery_.records(); }
  // The record of a row; none out of range.
  std::optional<Json> review(int row) const;
  std::optional<Json> picture(int row) const;
  // The rows or the closable empty result: closing it holds for both lists until a load ends.
  ResultState listResult(BookingTab tab) const;
  void closeEmpty() { emptyClosed_ = true; }

  ReviewForm reviewForm;
  GalleryForm galleryForm;
  bool savingSettings = false;
  bool formOpen = false;  // one form at a time, until its dialog has closed
  int busy = 0;           // writes and the settings' load under way
  BookingFormSave formSave;
  // While a write, a form's save, the settings' load or a list's newest load runs.
  bool isBusy() const { return busy > 0 || formSave.saving() || reviews_.loading() || gallery_.loading(); }

 private:
  bool opening_ = true;
  std::optional<QString> openingError_;
  BookingTab tab_ = BookingTab::reviews;
  QString filter_ = QStringLiteral("all");
  bool emptyClosed_ = false;
  // Neither list loads before the page asks for it.
  ListLoad<Json> reviews_{Json::array(), OnFailure::keepRecords, LoadStart::asked};
  ListLoad<Json> gallery_{Json::array(), OnFailure::keepRecords, LoadStart::asked};
};
