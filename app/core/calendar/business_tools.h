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

class BusinessToolsScreenState {
 public:
  static constexpr int kReasonLimit = 200;
  static constexpr int kPickerDaysAhead = 730;

  std::optional<Json> blocksReply;  // none until a load succeeded
  Json staff = Json::array();
  bool busy = false;
  // The key of a new block's POST.
  ActionKey addKey;
  std::optional<QString> error;
  std::optional<qint64> blockStaffId;  // none: the whole business

  // The staff the drop-down offers after "Tüm işletme": members whose id reads as a whole number.
  Json offeredStaff() const;
  Json blocks() const;  // the listed blocks, empty before the first load

  // A load marks itself the newest; only the newest one's answer is taken.
  int beginLoad() { return loads_.next(); }
  bool isNewest(int load) const { return loads_.isNewest(load); }
  void takeLoad(const Json& blocksReply, const Json& staffReply);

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
  Generation loads_;
};
