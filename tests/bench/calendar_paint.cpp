// Paint cost of a crowded day: 30 staff columns with 40 appointments each.
#include "kit/bench_kit.h"
#include "core/calendar/calendar_state.h"
#include "core/clock.h"
#include "tenvalo_app.h"
#include "views/calendar/calendar_grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kStaff = 30;
constexpr int kPerStaff = 40;
const QDate kDay(2024, 3, 12);

Json staffReply() {
  Json staff = Json::array();
  for (int i = 1; i <= kStaff; ++i)
    staff.push_back(
        {{"id", i}, {"full_name", json::str(QStringLiteral("Personel Numara %1").arg(i))}, {"is_active", 1}});
  return {{"success", true}, {"staff", staff}};
}

Json dayReply() {
  static const char* statuses[] = {"pending", "confirmed", "arrived", "completed", "cancelled", "no_show", "waiting"};
  Json list = Json::array();
  int id = 1;
  for (int s = 1; s <= kStaff; ++s) {
    for (int k = 0; k < kPerStaff; ++k) {
      // 40 starts spread over the day, some overlapping, some short.
      const int start = 8 * 60 + k * 18;
      const int length = 10 + (k * 7) % 50;
      const auto at = [](int minute) {
        return json::str(QDateTime(kDay, QTime(minute / 60 % 24, minute % 60)).toString("yyyy-MM-dd HH:mm:ss"));
      };
      list.push_back({{"id", id++},
                      {"staff_id", s},
                      {"starts_at", at(start)},
                      {"ends_at", at(start + length)},
                      {"status", statuses[k % 7]},
                      {"customer_name", "Müşteri Adı Soyadı Uzun Bir İsim"},
                      {"service_name", "Saç Kesimi ve Fön"},
                      {"staff_name", "Personel"},
                      {"price", 350},
                      {"service_color", "#0EA5E9"},
                      {"notes", "Not"}});
    }
  }
  return {{"success", true}, {"appointments", list}};
}

Json visibleStaff(const Json& reply) {
  const Json kept = CalendarState::keptStaff(reply);
  return CalendarState::visibleStaff(kept, CalendarState::allIds(kept));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TenvaloApp::prepareApplication();
  Clock::setNowForTests(QDateTime(kDay, QTime(13, 0)));

  const Json staff = staffReply();
  const Json day = dayReply();
  CalendarGridView view;
  view.resize(1248, 600);
  view.show();
  QApplication::processEvents();
  QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);

  // From parsed replies to a painted grid.
  std::vector<double> firstFrame;
  for (int run = 0; run < 15; ++run) {
    QElapsedTimer t;
    t.start();
    const Json kept = CalendarState::keptStaff(staff);
    const Json visible = CalendarState::visibleStaff(kept, CalendarState::allIds(kept));
    view.setContent(visible, DayList::fromReply(day), {}, kDay);
    view.setNow(Clock::now());
    view.render(&frame);
    firstFrame.push_back(t.nsecsElapsed() / 1e6);
  }

  // Repaint of the visible part, as a scroll or the minute tick causes.
  std::vector<double> frames;
  for (int run = 0; run < 100; ++run) {
    QElapsedTimer t;
    t.start();
    view.render(&frame);
    frames.push_back(t.nsecsElapsed() / 1e6);
  }

  // Scroll frames that need new tiles: the view walks the whole body in steps of a third of itself,
  // so most frames paint some tiles afresh, and the walk passes the tile cache's bound.
  QScrollBar* across = view.scrollArea()->horizontalScrollBar();
  QScrollBar* down = view.scrollArea()->verticalScrollBar();
  // The first frame after a new layout paints every visible tile and is the first painted grid
  // measured above, not a scroll frame: it is drawn before the walk starts.
  std::vector<double> scrollFrames;
  for (int pass = 0; pass < 2; ++pass) {
    across->setValue(0);
    down->setValue(0);
    view.setContent(visibleStaff(staff), DayList::fromReply(day), {}, kDay);
    view.render(&frame);
    for (int y = 0; y <= down->maximum(); y += view.height() / 3)
      for (int x = 0; x <= across->maximum(); x += view.width() / 3) {
        if (x == 0 && y == 0) continue;
        across->setValue(x);
        down->setValue(y);
        QElapsedTimer t;
        t.start();
        view.render(&frame);
        scrollFrames.push_back(t.nsecsElapsed() / 1e6);
      }
  }

  // The whole body at once (every block, 7272 × 1152 pixels), for comparison.
  CalendarGridBody* body = view.body();
  QImage whole(body->size(), QImage::Format_ARGB32_Premultiplied);
  std::vector<double> wholeFrames;
  for (int run = 0; run < 10; ++run) {
    QElapsedTimer t;
    t.start();
    body->render(&whole);
    wholeFrames.push_back(t.nsecsElapsed() / 1e6);
  }

  std::printf("calendar_paint: %d staff x %d appointments (%zu blocks drawn)\n", kStaff, kPerStaff,
              body->blocks().size());
  std::printf("calendar_paint: reply to first painted grid, median %.2f ms\n", bench::median(firstFrame));
  std::printf("calendar_paint: paint per frame (%dx%d view), median %.2f ms (target < 8 ms)\n", view.width(),
              view.height(), bench::median(frames));
  std::printf(
      "calendar_paint: scroll frame with new tiles, median %.2f ms, slowest %.2f ms over %zu frames "
      "(target < 8 ms, none over 12 ms)\n",
      bench::median(scrollFrames), *std::max_element(scrollFrames.begin(), scrollFrames.end()), scrollFrames.size());
  std::printf("calendar_paint: whole body %dx%d, median %.2f ms\n", body->width(), body->height(), bench::median(wholeFrames));
  return 0;
}
