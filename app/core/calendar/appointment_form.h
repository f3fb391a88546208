// What the new-appointment dialog decides, without widgets: the offered staff, the staff member and
// start in force, the service line, the checks before saving, the body that creates the booking and
// the save itself (on the shared form save: its flag, its error and its POST's key).
#pragma once

#include "core/calendar/day_appointments.h"
#include "core/calendar/time_slots.h"
#include "core/form_save.h"
#include "core/json.h"
#include "core/money.h"
#include "core/query.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace AppointmentTexts {
inline const QString chooseService = QStringLiteral("Hizmet seçin");
inline const QString chooseStaff = QStringLiteral("Personel seçin");
inline const QString chooseCustomer = QStringLiteral("Müşteri seçin veya yeni müşteri ekleyin");
inline const QString newCustomerNameRequired = QStringLiteral("Yeni müşteri adı gerekli");
inline const QString choosePackage = QStringLiteral("Satılacak paketi seçin");
inline const QString noFreeSlot = QStringLiteral("Seçilen gün için uygun saat yok");
inline const QString slotTaken = QStringLiteral("Seçilen saat dolu, başka bir saat seçin");
inline const QString newCustomerNameMissing = QStringLiteral("Yeni müşteri için isim yazın");
inline const QString newCustomerOfferSuffix = QStringLiteral("” — Yeni müşteri oluştur");
inline const QString billingSingle = QStringLiteral("single");
inline const QString billingSellPackage = QStringLiteral("sell_package");
// Sent as the phone of a new customer when none was typed.
inline const QString placeholderPhone = QStringLiteral("05000000000");
}  // namespace AppointmentTexts

// The one editable service row.
struct ServiceLine {
  QString label;
  int minutes = 30;
  Kurus price;
  double vatRate = 0;  // percent
  std::optional<qint64> staffId;
  QDateTime time;
};

// Which typed amounts of the line did not read as numbers; such a form is not sent.
struct UnreadableAmounts {
  bool minutes = false;
  bool price = false;
  bool vatRate = false;
  bool any() const { return minutes || price || vatRate; }
};

// What follows from the state at one moment: recomputed after every change.
struct SettledChoice {
  Json offeredStaff = Json::array();  // members with a readable id
  std::optional<qint64> staffId;      // the staff member in force
  QList<QDateTime> freeSlots;         // free starts of that member on the chosen day
  std::optional<QDateTime> start;     // the start in force; absent without a slot
};

class AppointmentCreateDialogState : public FormSave {
 public:
  static constexpr int kDefaultMinutes = 30;

  // The calendar's staff, its day's appointments, the preset member and start.
  AppointmentCreateDialogState(Json staff, DayAppointments appointments, std::optional<qint64> staffId,
                               QDateTime startsAt);

  // Handed in, never changed.
  Json staff = Json::array();
  DayAppointments appointments = DayList::none();
  QDate calendarDay;

  Json services = Json::array();
  Json packages = Json::array();
  std::optional<qint64> customerId;
  std::optional<QString> customerName;
  bool newCustomer = false;
  std::optional<qint64> serviceId;
  std::optional<qint64> staffId;
  QDate appointmentDate;
  QDateTime starts;
  std::optional<ServiceLine> line;
  QString billingType = AppointmentTexts::billingSingle;
  std::optional<qint64> packageId;
  QString customerText;
  QString phoneText;
  QString notesText;
  UnreadableAmounts unreadable;

  // The customer search: the customers found for the text in the field, and whether a search runs.
  Json results = Json::array();
  bool searching = false;
  // The registered customer's packages that have sessions left for the chosen service.
  Json customerPackages = Json::array();

  // Appointments of a day other than the calendar's, once loaded.
  DayAppointments otherDayAppointments;
  QDate otherDay;

  // The services and active packages the dialog opens with; the first service is chosen unless one
  // was already. Until they came (or failed) the form shows its progress and does not save.
  void takeCatalogue(const Json& servicesReply, const Json& packagesReply, const QDateTime& now);
  void catalogueFailed(QString message);
  bool loading() const { return loading_; }

  // The search field's text changed: the trimmed text to search for when it has two letters or more;
  // a shorter text clears the results.
  std::optional<QString> editCustomerText(const QString& text);
  // A search's reply counts only while its text is still in the field and no customer is settled.
  bool stillAsking(const QString& query) const;
  // The search answered: true when it found nobody, and the typed name becomes a new customer.
  bool takeResults(const QString& query, const Json& reply);
  // The search failed: its message shows where the save's does.
  void searchFailed(QString message);
  // "“<text>” — Yeni müşteri oluştur" under the results: for a text of two letters or more, once its
  // search has answered, unless a result has exactly that name (case aside).
  bool offersNewCustomer() const;
  QString newCustomerOfferText() const;
  // A result chosen: the customer is settled, the search and the error cleared. False out of range.
  bool pickCustomer(int index);
  // The typed name as a new customer, the error cleared; the refusal (also the error) when no name
  // is typed.
  std::optional<QString> startNewCustomer();
  void clearCustomer();

  // What the usable packages are fetched for: the registered customer and the service, with the
  // query; none without a registered customer.
  struct PackagesAsk {
    qint64 customerId;
    std::optional<qint64> serviceId;
    Query query;
  };
  std::optional<PackagesAsk> customerPackagesAsk() const;
  // The entries with sessions left (a failed fetch: none), kept only while that customer and service
  // are still chosen.
  bool takeCustomerPackages(const PackagesAsk& ask, const std::optional<Json>& reply);

  static QString serviceLabel(const Json& service);
  // The member's name up to the first blank.
  static QString firstName(const Json& member);

  Json selectedService() const;  // null when none is chosen or found
  Json staffById(std::optional<qint64> id) const;
  Json staffForService() const;  // offered staff, handed-in order

  // Recomputes the staff member and the start in force and writes them back.
  SettledChoice settle(const QDateTime& now);
  // The line from the selected service; none without one.
  void syncLineFromService();
  // The service drop-down: clears the package, settles the staff, builds the line.
  void onServiceChanged(std::optional<qint64> id);
  void removeLine();
  void chooseStaff(qint64 id);
  void chooseStart(const QDateTime& slot);
  // Keeps the chosen hour and minute on the new day.
  void pickDate(QDate day);
  void choosePackage(qint64 id);

  // The line's typed inputs. True when the text changed the line (the totals follow).
  bool editMinutes(const QString& text);
  bool editPrice(const QString& text);
  bool editVatRate(const QString& text);
  // What an amount input starts with: rounded to no decimals.
  static QString amountInputText(double value);
  static QString amountInputText(Kurus amount) { return amountInputText(amount.lira()); }

  int minutes() const { return line ? line->minutes : kDefaultMinutes; }
  Kurus unitPrice() const { return line ? line->price : Kurus(); }
  Kurus vatAmount() const;
  Kurus grandTotal() const;

  // The booked time to test the chosen day against; null while another day's are not loaded.
  // Worked out once per list, not per slot.
  const TimeSlots::BusySpans* busySpans() const;
  bool needsDayAppointments() const { return busySpans() == nullptr; }
  void setDayAppointments(QDate day, DayAppointments list);

  Json packagesForService() const;
  // "10 seans · 1500 ₺" with the values as sent.
  static QString packageSubtitle(const Json& package);

  // The first check that fails, in the order the form reports them; none when it may be sent.
  std::optional<QString> saveRefusal(const SettledChoice& settled) const;
  // The POST /appointments body; only meaningful when saveRefusal is none.
  Json requestBody(const SettledChoice& settled) const;

  // A save runs from the click until it ends: its checks, which may first wait for the chosen
  // day's bookings, then its POST. A click starts one unless the lists are loading or one runs.
  bool startSubmit();
  bool submitting() const { return checking_ || saving(); }
  // The checks need the chosen day's bookings first: the ones that need none passed.
  bool waitsForDay(const SettledChoice& settled) const;
  // The day's bookings did not come (their failure shows, or another day was chosen meanwhile):
  // the save ends unsent.
  void dropSubmit() { checking_ = false; }
  // The checks: a refusal shows and ends the save unsent; for an amount that does not read,
  // `nameUnreadable` may give the refusal that names its field. Else the saving flag goes up, the
  // error goes, and the POST's body comes with its key (requestKey()).
  std::optional<Json> beginSave(const SettledChoice& settled,
                                const std::function<std::optional<QString>()>& nameUnreadable = {});
  // The appointment was made: a further create is a new action.
  void saved() { endSave(); }

 private:
  bool loading_ = true;
  bool checking_ = false;
  TimeSlots::BusySpans calendarBusy_;
  TimeSlots::BusySpans otherDayBusy_;
};
