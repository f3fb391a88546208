// What the calendar blocks page decides, without widgets: the rows it lists, the staff it offers,
// the body that closes a span, the moment a picker writes, and which load's answer counts.
#pragma once

#include "core/json.h"
#include "core/action_key.h"
#include "core/list_load.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>
#include <utility>

namespace BusinessToolsTexts {
inline const QString calendarMode = QStringLiteral("calendar");
inline const QString title = QStringLiteral("İzin / tatil ve takvim blokajları");
inline const QString note =
    QStringLiteral("Blokajlar hem online hem panel randevularını engeller. Mevcut randevular otomatik iptal edilmez.");
inline const QString wholeBusiness = QStringLiteral("Tüm işletme");
inline const QString retry = QStringLiteral("Yükle / tekrar dene");
inline const QString close = QStringLiteral("Aralığı kapat");
inline const QString remove = QStringLiteral("Kaldır");
}  // namespace BusinessToolsTexts

// What a load brings: the reply of GET /calendar-blocks and the staff of GET /staff.
struct BusinessToolsLists {
  std::optional<Json> blocksReply;  // none until a load succeeded
  Json staff = Json::array();
};

class BusinessToolsScreenState {
 public:
  static constexpr int kReasonLimit = 200;
  static constexpr int kPickerDaysAhead = 730;

  bool busy = false;
  // The key of a new block's POST.
  ActionKey addKey;
  std::optional<qint64> blockStaffId;  // none: the whole business

  // The lists of the last load that succeeded. Its error, or a change's, stays up while the page
  // loads again, until that load's outcome.
  ListLoad<BusinessToolsLists>& load() { return load_; }
  const std::optional<QString>& error() const { return load_.error(); }
  const std::optional<Json>& blocksReply() const { return load_.records().blocksReply; }
  const Json& staff() const { return load_.records().staff; }
  // The two replies of a load, in the order they are asked; a blocks reply that is no object lists none.
  static std::optional<BusinessToolsLists> read(std::pair<Json, Json> blocksAndStaff);

  // The staff the drop-down offers after "Tüm işletme": members whose id reads as a whole number.
  Json offeredStaff() const;
  Json blocks() const;  // the listed blocks, empty before the first load

  // Row texts: "<reason> · <staff_name or Tüm işletme>" and "<starts_at> → <ends_at>".
  static QString rowTitle(const Json& block);
  static QString rowSubtitle(const Json& block);
  // The removal's path; none when the block has no id.
  static std::optional<QString> removePath(const Json& block);

  // "Aralığı kapat": staff_id (null for the whole business, key present), then the fields as typed.
  Json addBody(const QString& startsAt, const QString& endsAt, const QString& reason) const;

  // The days the date picker offers: from one day before `now` to 730 days after it.
  static std::pair<QDate, QDate> pickerRange(const QDateTime& now);
  static QTime pickerStartTime() { return QTime(9, 0); }
  // "yyyy-MM-dd HH:mm:00".
  static QString pickedText(QDate day, QTime time);
  // "12/200".
  static QString counterText(const QString& reason);

 private:
  ListLoad<BusinessToolsLists> load_{{}, OnFailure::keepRecords, LoadStart::loading, OnReload::keepError};
};
