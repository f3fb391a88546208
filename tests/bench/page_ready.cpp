// The day calendar against the speed of its data. The stand-in (a child process) holds days of
// 100, 1,000, 5,000 and 10,000 appointments; for each the floor is a plain loopback fetch of that
// day with the app's client and JSON library, in this process. Beside it: the page from an empty
// day to that day, from another day of as many to it, and the new-appointment dialog opened over
// it, each until its first frame is painted; for the page, also the window's own frame alone.
// The floor keeps its tree until its clock stops: freeing it is no part of a fetch. Medians;
// resident memory after the 5,000-row day, once the days it replaced are freed.
#include "kit/bench_kit.h"
#include "core/async.h"
#include "core/calendar/calendar_state.h"
#include "core/clock.h"
#include "core/release.h"
#include "support/await.h"
#include "support/stand_in_server.h"
#include "support/test_env.h"
#include "tenvalo_app.h"
#include "views/calendar/appointment_create_dialog.h"
#include "views/calendar/appointments_screen.h"
#include "views/calendar/calendar_grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QDate kEmptyDay(2031, 3, 1);
constexpr int kSizes[] = {100, 1000, 5000, 10000};

// Two days of each size: the first one, and the one after it.
QDate dayOf(int sizeIndex, int second) { return kEmptyDay.addDays(10 + 2 * sizeIndex + second); }

bool addDays(const QString& file) {
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-days"));
  db.setDatabaseName(file);
  if (!db.open()) return false;
  bool ok = db.transaction();
  {
    QSqlQuery staff(QStringLiteral("SELECT id FROM staff WHERE firm_id = 1 AND can_take_appointments = 1"), db);
    QList<int> staffIds;
    while (staff.next()) staffIds << staff.value(0).toInt();
    static const char* statuses[] = {"pending", "confirmed", "arrived", "completed", "cancelled", "no_show"};
    QSqlQuery appointment(db);
    appointment.prepare(QStringLiteral(
        "INSERT INTO appointments (firm_id, customer_id, staff_id, service_id, starts_at, ends_at, status, price_kurus,"
        " notes) VALUES (1, 1, :staff, 1, :starts, :ends, :status, 35050, 'Kısa not')"));
    for (int s = 0; s < int(std::size(kSizes)) && ok && !staffIds.isEmpty(); ++s) {
      for (int second = 0; second < 2 && ok; ++second) {
        const QString day = dayOf(s, second).toString(QStringLiteral("yyyy-MM-dd"));
        for (int i = 0; i < kSizes[s] && ok; ++i) {
          const int minute = 8 * 60 + (i * 7) % (12 * 60 - 30);
          const int length = 15 + (i * 11) % 60;
          const auto at = [&day](int m) {
            return QStringLiteral("%1 %2:%3:00")
                .arg(day)
                .arg(m / 60, 2, 10, QLatin1Char('0'))
                .arg(m % 60, 2, 10, QLatin1Char('0'));
          };
          appointment.bindValue(QStringLiteral(":staff"), staffIds[i % staffIds.size()]);
          appointment.bindValue(QStringLiteral(":starts"), at(minute));
          appointment.bindValue(QStringLiteral(":ends"), at(std::min(minute + length, 20 * 60)));
          appointment.bindValue(QStringLiteral(":status"), QString::fromLatin1(statuses[i % 6]));
          ok = appointment.exec();
        }
      }
    }
    if (!ok) std::fprintf(stderr, "page_ready: fixtures failed: %s\n", qPrintable(appointment.lastError().text()));
  }
  ok = ok && db.commit();
  db.close();
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("bench-days"));
  return ok;
}

// What a fetch of the day costs without the page: the request, the reply read and parsed into a
// tree. The tree goes to `kept`, to be freed after the clock stops.
QCoro::Task<void> fetchDay(ApiClient& client, const QObject* owner, Query query, Json* kept, bool* done) {
  *kept = co_await client.get(owner, QStringLiteral("/appointments"), query);
  *done = true;
}

using bench::spinUntil;

struct Shown {
  double window = 0;  // the window's next frame, which paints what changed
  double grid = 0;    // and then the whole grid rendered into an image
};

// Until the page shows `day` with its list: the window's frame, then the whole grid painted once.
Shown pageTo(AppointmentsScreen& page, QDate day, QImage& frame) {
  bool answered = false;
  const auto connection =
      QObject::connect(&page, &AppointmentsScreen::loadAnswered, [&](QDate d) { answered = answered || d == day; });
  QElapsedTimer t;
  t.start();
  page.shiftDay(int(page.selectedDay().daysTo(day)));
  if (!spinUntil([&] { return answered && !page.loading(); }, 60000))
    std::fprintf(stderr, "page_ready: %s did not load\n", qPrintable(day.toString()));
  QCoreApplication::sendPostedEvents(page.window(), QEvent::UpdateRequest);
  Shown shown;
  shown.window = t.nsecsElapsed() / 1e6;
  page.grid()->render(&frame);
  shown.grid = t.nsecsElapsed() / 1e6;
  QObject::disconnect(connection);
  return shown;
}

// The dialog opened over the page until its first frame with the services in.
double openDialog(AppointmentsScreen& page) {
  QElapsedTimer t;
  t.start();
  startDetached(page.openCreate());
  AppointmentCreateDialog* dialog = nullptr;
  const bool ready = spinUntil(
      [&] {
        dialog = page.findChild<AppointmentCreateDialog*>();
        return dialog && dialog->isVisible() && !dialog->isLoading();
      },
      60000);
  if (!ready) return -1;
  QImage frame(dialog->size(), QImage::Format_ARGB32_Premultiplied);
  dialog->render(&frame);
  const double ms = t.nsecsElapsed() / 1e6;
  dialog->reject();
  if (!QTest::qWaitFor([&] { return !page.findChild<AppointmentCreateDialog*>(); }, 10000))
    qFatal("the dialog did not close");
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TenvaloApp::prepareApplication();
  bench::SeededServer served("page_ready", addDays);
  if (!served.ready()) return 1;
  AuthService* const auth = &served.auth();

  Clock::setNowForTests(QDateTime(kEmptyDay, QTime(13, 0)));
  const int runs = bench::runs();
  double rssAt5000 = 0;
  {
    AppointmentsScreen page(PageContext{PanelPage::appointments, *auth});
    page.resize(1280, 720);
    page.show();
    if (!QTest::qWaitFor([&] { return !page.loading(); }, 60000)) qFatal("the demo day did not load");
    const double rssDemo = bench::residentMegabytes();
    QImage frame(page.grid()->size(), QImage::Format_ARGB32_Premultiplied);
    // "window": until the window's frame with the day is painted; the other two go on to render the
    // whole grid (header, scroll bars and all) into an image, which the app itself never does.
    std::printf("page_ready: %6s %9s %17s %17s %17s %12s\n", "N", "floor ms", "empty to N ms (x)", "N to N ms (x)",
                "window ms (x)", "dialog ms");
    // Sizes named on the command line run alone (e.g. one size under a profiler).
    QList<int> only;
    for (const QString& arg : QCoreApplication::arguments().mid(1)) only << arg.toInt();
    for (int s = 0; s < int(std::size(kSizes)); ++s) {
      if (!only.isEmpty() && !only.contains(kSizes[s])) continue;
      std::vector<double> floor, fromEmpty, fromFull, window, dialog;
      size_t rows = 0;
      for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        bool fetched = false;
        Json kept;
        startDetached(fetchDay(auth->client(), &page, CalendarState::dayQuery(dayOf(s, 0)), &kept, &fetched));
        // A fetch still running would later write to this run's locals.
        if (!spinUntil([&] { return fetched; }, 60000)) qFatal("page_ready: the fetch did not end");
        floor.push_back(t.nsecsElapsed() / 1e6);
        rows = json::member(kept, "appointments").size();
        kept = Json();
        pageTo(page, kEmptyDay, frame);
        const Shown emptyToN = pageTo(page, dayOf(s, 0), frame);
        fromEmpty.push_back(emptyToN.grid);
        window.push_back(emptyToN.window);
        pageTo(page, dayOf(s, 1), frame);
        fromFull.push_back(pageTo(page, dayOf(s, 0), frame).grid);
        if (run < 3) dialog.push_back(openDialog(page));
      }
      if (rows != size_t(kSizes[s])) std::fprintf(stderr, "page_ready: the day has %zu rows\n", rows);
      const double f = bench::median(floor);
      std::printf("page_ready: %6d %9.1f %9.1f (%4.2fx) %9.1f (%4.2fx) %9.1f (%4.2fx) %12.1f\n", kSizes[s], f,
                  bench::median(fromEmpty), bench::median(fromEmpty) / f, bench::median(fromFull), bench::median(fromFull) / f, bench::median(window),
                  bench::median(window) / f, bench::median(dialog));
      std::fflush(stdout);
      if (kSizes[s] == 5000) {
        release::waitForFreed();
        rssAt5000 = bench::residentMegabytes();
      }
    }
    std::printf("page_ready: resident memory %.1f MB on an empty day, %.1f MB after the 5,000-row day\n", rssDemo,
                rssAt5000);
  }
  testenv::settle();
  return 0;
}
