// One day's appointments, read from the reply once into plain records and shared read-only by the
// calendar page, its grid and the new-appointment dialog: a day of thousands is never copied.
#pragma once

#include "core/calendar/calendar_grid.h"
#include "core/json.h"
#include "core/server_time.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct DayAppointment {
  std::optional<qint64> id;
  std::optional<qint64> staffId;
  std::optional<WallClock> starts;  // absent when the text does not read
  std::optional<WallClock> ends;
  QString status;
  CalendarGrid::StatusLook look;
  QString customer;
  QString service;
  QString staffName;
  QString phone;
  QString notes;
  std::optional<QString> price;  // as sent
  // Which of customer, service, staff name and notes were sent (null ones were not).
  enum Sent : quint8 { customerSent = 1, serviceSent = 2, staffSent = 4, notesSent = 8 };
  quint8 sent = 0;
};

using DayAppointments = std::shared_ptr<const std::vector<DayAppointment>>;
// Positions in a day's list, e.g. what a search lets through; null stands for all of them.
using ShownAppointments = std::shared_ptr<const std::vector<int>>;

namespace DayList {

DayAppointment read(const Json& appointment);
// The objects of a list (anything else is skipped); an empty day when it is no list.
DayAppointments fromList(const Json& list);
// The "appointments" list of a GET /appointments reply.
inline DayAppointments fromReply(const Json& reply) { return fromList(json::member(reply, "appointments")); }
// A shared empty day.
const DayAppointments& none();

// Reads a day's list entry by entry while its reply is parsed (json::parse with a sink), giving
// what fromList gives for the same list without holding the list's tree.
// Each entry is taken member by member, so no entry is built as a value.
class Reader : public json::ListSink {
 public:
  void restart() override;
  void add(Json&& entry) override;
  bool byMember() const override { return true; }
  int slot(std::string_view member) const override;
  void take(int slot, Json&& value) override;
  void take(int slot, const std::string& text) override;
  void entryEnds() override;
  DayAppointments day() const { return day_; }
  static constexpr int kFields = 13;  // the members read

 private:
  std::shared_ptr<std::vector<DayAppointment>> day_ = std::make_shared<std::vector<DayAppointment>>();
  struct Reading;
  static constexpr size_t kMaxShared = 4096;

  std::array<Json, kFields> fields_;  // the entry being read; what is not in sent_ is stale
  quint32 sent_ = 0;
  std::unordered_map<std::string, QString> texts_;  // this reply's texts, by their bytes
};

}  // namespace DayList
