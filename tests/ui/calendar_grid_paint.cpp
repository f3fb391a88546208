// What the painted grid shows must follow its content, zoom and clock, whatever it keeps painted.
#include "core/clock.h"
#include "tenvalo_app.h"
#include "views/calendar/calendar_grid.h"

#include <QImage>
#include <QTest>
#include <QToolTip>

namespace {

const QDate kDay(2026, 12, 16);

Json staff() { return *json::parse(R"([{"id":1,"full_name":"Zeynep"},{"id":2,"full_name":"Elif"}])"); }

Json oneAppointment(const char* start, const char* end) {
  Json a =
      *json::parse(R"({"id":7,"staff_id":1,"status":"confirmed","customer_name":"Ayşe","service_color":"#10B981"})");
  a["starts_at"] = start;
  a["ends_at"] = end;
  Json list = Json::array();
  list.push_back(a);
  return list;
}

QColor pixelAt(CalendarGridBody* body, QPoint at) { return body->grab().toImage().pixelColor(at); }

}  // namespace

class CalendarGridPaint : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }
  void init() { Clock::setNowForTests(QDateTime(kDay, QTime(7, 0))); }
  void cleanup() { Clock::setNowForTests(std::nullopt); }

  void newContentIsPaintedNotAnOlderPicture() {
    CalendarGridView view;
    view.resize(900, 600);
    view.show();
    view.setContent(staff(), oneAppointment("2026-12-16 10:00:00", "2026-12-16 11:00:00"), kDay);
    CalendarGridBody* body = view.body();
    QCOMPARE(body->blocks().size(), size_t(1));
    const QPoint inside = body->blocks()[0].rect.toRect().bottomRight() - QPoint(6, 6);
    const QPoint sameRowOtherColumn = inside + QPoint(240, 0);  // Elif's empty cell
    const QColor empty = pixelAt(body, sameRowOtherColumn);
    const QColor block = pixelAt(body, inside);
    QVERIFY(block != empty);

    view.setContent(staff(), Json::array(), kDay);  // the block is gone
    QCOMPARE(pixelAt(body, inside), empty);

    view.setContent(staff(), oneAppointment("2026-12-16 10:00:00", "2026-12-16 11:00:00"), kDay);
    view.setZoom(1.5);  // rows grow: the block moves down and grows
    const QRect zoomed = body->blocks()[0].rect.toRect();
    QVERIFY(zoomed.bottom() > inside.y() + 6);
    QCOMPARE(pixelAt(body, zoomed.bottomRight() - QPoint(6, 6)), block);
  }

  void theMinuteTickMovesTheLine() {
    CalendarGridView view;
    view.resize(900, 600);
    view.show();
    view.setContent(staff(), Json::array(), kDay);
    CalendarGridBody* body = view.body();
    const auto lineAt = [&] { return QPoint(400, int(*body->nowLineTop()) + 5); };
    view.setNow(QDateTime(kDay, QTime(9, 0)));
    const QPoint first = lineAt();
    const QColor line = pixelAt(body, first);
    view.setNow(QDateTime(kDay, QTime(10, 0)));
    const QPoint second = lineAt();
    QVERIFY(second.y() > first.y() + 10);
    QCOMPARE(pixelAt(body, second), line);
    QVERIFY(pixelAt(body, first) != line);  // nothing of the old line is left behind
  }

  void tooltipShowsServerTextsAsWritten() {
    CalendarGridView view;
    view.resize(900, 600);
    view.show();
    Json list = oneAppointment("2026-12-16 10:00:00", "2026-12-16 11:00:00");
    list[0]["customer_name"] = "<b>Ayşe</b>";
    view.setContent(staff(), list, kDay);
    CalendarGridBody* body = view.body();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::mouseMove(body, body->blocks()[0].rect.center().toPoint());
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 3000);
    QVERIFY(QToolTip::text().contains("&lt;b&gt;Ayşe&lt;/b&gt;"));
    QToolTip::hideText();
  }
};

QTEST_MAIN(CalendarGridPaint)
#include "calendar_grid_paint.moc"
