// What the appointment detail dialog decides, without widgets: the cells it shows from the
// detail, the typed amounts, the staff choice, when it may save, the update it sends and the save
// itself (on the shared form save: its flag and its error).
#pragma once

#include "core/form_save.h"
#include "core/json.h"
#include "core/money.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace AppointmentDetailTexts {
inline const QString title = QStringLiteral("Müşteri Randevusu Onayla");
inline const QString loadFailed = QStringLiteral("Randevu yüklenemedi");
inline const QString pending = QStringLiteral("pending");
inline const QString cancelled = QStringLiteral("cancelled");
inline const QString startUnreadable =
    QStringLiteral("Randevunun başlangıç zamanı okunamadı; randevu güncellenemez ve onaylanamaz.");
}  // namespace AppointmentDetailTexts

// "Kadın", "Erkek", "Diğer", else "Bilinmiyor".
QString genderLabel(const QString& gender);

class AppointmentConfirmDialogState : public FormSave {
 public:
  AppointmentConfirmDialogState() = default;
  // The appointment as the calendar listed it (only its id is read) and the calendar's staff.
  AppointmentConfirmDialogState(const Json& appointment, const Json& staff);

  qint64 appointmentId = 0;
  Json offeredStaff = Json::array();  // members with a readable id, in the calendar's order
  std::optional<Json> detail;
  QString status = AppointmentDetailTexts::pending;
  std::optional<qint64> staffId;
  QDateTime starts;
  bool startsReadable = false;  // false: `starts` is the moment of loading, never to be saved
  Kurus price;
  double vatRate = 0;  // percent
  int quantity = 1;
  QString notesText;
  bool priceUnreadable = false;  // the price input holds text that is no number

  QString path() const;  // "/appointments/<id>"

  // Takes the detail of GET /appointments/<id>; `now` stands in for an unreadable start.
  void applyDetail(const Json& appointment, const QDateTime& now);
  // The detail did not come or did not read: its message shows where the save's does.
  void detailFailed(QString message);
  // Until the detail came (or failed) the dialog shows its progress.
  bool loading() const { return loading_; }

  bool offersConfirm() const { return status == AppointmentDetailTexts::pending; }
  // "Güncelle" and "Onayla": a start that did not read is never sent as the current time.
  bool canSave() const { return detail.has_value() && startsReadable; }
  // Why "Güncelle" and "Onayla" are off with the detail shown; none when they may be used.
  std::optional<QString> saveBlocked() const;

  // The cells, the service label and the start's day and time as shown.
  QString customerName() const;
  QString customerPhone() const;
  QString gender() const;
  QString dayText() const;
  QString timeText() const;
  QString onlineText() const;
  QString serviceLabel() const;

  // The typed inputs; true when the value changed (the totals follow). The text stays as typed.
  bool editPrice(const QString& text);
  bool editVatRate(const QString& text);
  bool editQuantity(const QString& text);
  void chooseStaff(qint64 id) { staffId = id; }
  // The row of the chosen member in offeredStaff; -1 when none matches.
  int staffRow() const;

  Kurus vatAmount() const;
  Kurus total() const { return price + vatAmount(); }

  // Why the update may not be sent; none when it may.
  std::optional<QString> saveRefusal() const;
  // The PUT body, keys in the order the server reads them.
  Json updateBody() const;
  static Json cancelBody();

  // "Güncelle" and "Onayla": none while a save runs or the form may not save. A refusal shows and
  // nothing is sent; for a price that does not read, `nameUnreadable` may give the refusal that
  // names its field. Else the saving flag goes up, the error goes, and the PUT's body comes.
  std::optional<Json> beginSave(const std::function<std::optional<QString>()>& nameUnreadable = {});
  // The server took the update: closing the dialog reports a change, whatever the confirmation does.
  void updateTaken() { changed_ = true; }
  bool changed() const { return changed_; }
  QString confirmPath() const;  // the POST that follows the update for "Onayla"
  // The cancellation: none while a save runs; else the saving flag goes up and the PATCH's body
  // comes (to savePath()), the last message still shown until it answers.
  std::optional<Json> beginCancel();

 private:
  bool loading_ = true;
  bool changed_ = false;
};
