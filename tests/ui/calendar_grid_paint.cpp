// What the painted grid shows must follow its content, zoom and clock, whatever it keeps painted.
#include "core/clock.h"
#include "core/release.h"
#include "support/runner/test_main.h"
#include "support/ui/shot.h"
#include "tenvalo_app.h"
#include "theme/app_theme.h"
#include "views/calendar/block_tooltip.h"
#include "views/calendar/calendar_grid.h"

#include <QImage>

#include <cmath>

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

// A crowded day in both columns: overlapping blocks of every status, struck ones, long names that
// are elided, and a name the UI font has no glyphs for.
Json crowdedDay() {
  static const char* statuses[] = {"pending", "confirmed", "completed", "cancelled", "no_show", "waiting"};
  static const char* names[] = {"Ayşe Yılmaz", "Çağla Öztürk Şenocak Gündoğdu Karaağaçlı", "Ümit", "李小龍"};
  Json list = Json::array();
  for (int i = 0; i < 160; ++i) {
    const int minute = 8 * 60 + (i * 7) % (11 * 60);
    const int length = 15 + (i * 11) % 60;
    const auto at = [](int m) {
      return QStringLiteral("2026-12-16 %1:%2:00")
          .arg(m / 60, 2, 10, QLatin1Char('0'))
          .arg(m % 60, 2, 10, QLatin1Char('0'));
    };
    Json a = Json::object();
    a["id"] = i + 1;
    a["staff_id"] = 1 + i % 2;
    a["status"] = statuses[i % 6];
    a["customer_name"] = names[i % 4];
    a["service_name"] = i % 3 ? "Saç Kesimi" : "Manikür ve pedikür, uzun seans";
    a["service_color"] = "#0EA5E9";
    a["starts_at"] = json::str(at(minute));
    a["ends_at"] = json::str(at(minute + length));
    list.push_back(a);
  }
  return list;
}

// Zeynep's appointments, in list order, as "HH:mm-HH:mm" on kDay.
Json zeynepsDay(const QStringList& spans) {
  Json list = Json::array();
  for (const QString& span : spans) {
    Json a = oneAppointment("", "")[0];
    a["id"] = list.size() + 1;
    a["starts_at"] = json::str("2026-12-16 " + span.section('-', 0, 0) + ":00");
    a["ends_at"] = json::str("2026-12-16 " + span.section('-', 1, 1) + ":00");
    list.push_back(a);
  }
  return list;
}

// The grid as the tests look at it: 900 × 600 and shown.
class ShownGrid : public CalendarGridView {
 public:
  ShownGrid() {
    resize(900, 600);
    show();
  }
};

}  // namespace

class CalendarGridPaint : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }
  void init() { Clock::setNowForTests(QDateTime(kDay, QTime(7, 0))); }
  void cleanup() { Clock::setNowForTests(std::nullopt); }

  void newContentIsPaintedNotAnOlderPicture() {
    ShownGrid view;
    view.setContent(staff(), DayList::fromList(oneAppointment("2026-12-16 10:00:00", "2026-12-16 11:00:00")), {}, kDay);
    CalendarGridBody* body = view.body();
    QCOMPARE(body->blocks().size(), size_t(1));
    const QPoint inside = body->blocks()[0].rect.toRect().bottomRight() - QPoint(6, 6);
    const QPoint sameRowOtherColumn = inside + QPoint(240, 0);  // Elif's empty cell
    const QColor empty = pixelAt(body, sameRowOtherColumn);
    const QColor block = pixelAt(body, inside);
    QVERIFY(block != empty);

    view.setContent(staff(), DayList::none(), {}, kDay);  // the block is gone
    QCOMPARE(pixelAt(body, inside), empty);

    view.setContent(staff(), DayList::fromList(oneAppointment("2026-12-16 10:00:00", "2026-12-16 11:00:00")), {}, kDay);
    view.setZoom(1.5);  // rows grow: the block moves down and grows
    const QRect zoomed = body->blocks()[0].rect.toRect();
    QVERIFY(zoomed.bottom() > inside.y() + 6);
    QCOMPARE(pixelAt(body, zoomed.bottomRight() - QPoint(6, 6)), block);
  }

  void blocksArePaintedWhereverTheyLie_data() {
    QTest::addColumn<qint64>("staffId");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    // 1.6 pixels a minute from 08:00: 10:30 to 11:30 spans y 241..335, across a 256-pixel band.
    QTest::newRow("first column, across a band edge") << qint64(1) << "2026-12-16 10:30:00"
                                                      << "2026-12-16 11:30:00";
    QTest::newRow("second column") << qint64(2) << "2026-12-16 08:30:00"
                                   << "2026-12-16 09:30:00";
    QTest::newRow("last hour") << qint64(2) << "2026-12-16 19:00:00"
                               << "2026-12-16 20:00:00";
  }
  void blocksArePaintedWhereverTheyLie() {
    QFETCH(qint64, staffId);
    QFETCH(QString, start);
    QFETCH(QString, end);
    ShownGrid view;
    Json list = oneAppointment("2026-12-16 10:00:00", "2026-12-16 11:00:00");
    list[0]["staff_id"] = staffId;
    list[0]["starts_at"] = json::str(start);
    list[0]["ends_at"] = json::str(end);
    view.setContent(staff(), DayList::fromList(list), {}, kDay);
    CalendarGridBody* body = view.body();
    QCOMPARE(body->blocks().size(), size_t(1));
    const QImage image = body->grab().toImage();
    const QRect block = body->blocks()[0].rect.toRect();
    const QColor fill = image.pixelColor(block.bottomRight() - QPoint(6, 6));
    // Both ends of the block, on either side of any tile edge, and nothing of it in the other column.
    QCOMPARE(image.pixelColor(block.topRight() + QPoint(-6, 14)), fill);
    QCOMPARE(image.pixelColor(block.center().x() + 60, block.bottom() - 4), fill);
    const int otherColumn = staffId == 1 ? 240 : -240;
    QVERIFY(image.pixelColor(block.bottomRight() - QPoint(6, 6) + QPoint(otherColumn, 0)) != fill);
  }

  void tilesPaintedTogetherMatchTilesPaintedOneByOne() {
    // A frame that needs many tiles paints them on several threads; one tile at a time is painted
    // here alone. Both must give the same pixels.
    ShownGrid view;
    const DayAppointments day = DayList::fromList(crowdedDay());
    view.setContent(staff(), day, {}, kDay);
    CalendarGridBody* body = view.body();
    QVERIFY(body->blocks().size() > 100);
    const QImage together = body->grab().toImage();

    view.setContent(staff(), DayList::fromList(crowdedDay()), {}, kDay);  // a new layout paints every tile again
    QImage alone(together.size(), together.format());
    alone.setDevicePixelRatio(together.devicePixelRatio());
    alone.fill(Qt::black);
    const int bandHeight = 128;
    for (int top = 0; top < body->height(); top += bandHeight) {
      QList<QRect> tiles = {QRect(0, top, CalendarGrid::kTimeColumnWidth, bandHeight)};
      for (int column = 0; column < body->staffCount(); ++column)
        tiles << QRect(CalendarGrid::kTimeColumnWidth + column * CalendarGrid::kStaffColumnWidth, top,
                       CalendarGrid::kStaffColumnWidth, bandHeight);
      for (const QRect& tile : tiles) body->render(&alone, tile.topLeft(), QRegion(tile & body->rect()));
    }
    QCOMPARE(alone, together);
  }

  // A new day lets the old one go, records, blocks and texts: a long day's once the freeing thread
  // has run, a short one's at once.
  void aNewDayLetsTheOldOneGo() {
    ShownGrid view;
    const Json crowded = crowdedDay();
    for (const int count : {1200, 3}) {
      std::weak_ptr<const std::vector<DayAppointment>> old;
      {
        Json list = Json::array();
        for (int i = 0; i < count; ++i) list.push_back(crowded[size_t(i) % crowded.size()]);
        const DayAppointments day = DayList::fromList(list);
        old = day;
        view.setContent(staff(), day, {}, kDay);
      }
      QCOMPARE(view.body()->blocks().size(), size_t(count));
      view.body()->grab();  // the blocks' texts are made
      view.setContent(staff(), DayList::fromList(oneAppointment("2026-12-16 10:00:00", "2026-12-16 11:00:00")), {},
                      kDay);
      if (count < int(release::kLargeList)) QVERIFY(old.expired());
      release::waitForFreed();
      QVERIFY(old.expired());
    }
  }

  void aFrameWithMoreTilesThanAreKeptIsWhole() {
    // Thirty-one columns of nine bands: more tiles than the cache keeps, all in one frame.
    Json many = Json::array();
    for (int id = 1; id <= 30; ++id) {
      Json member = Json::object();
      member["id"] = id;
      member["full_name"] = "Personel " + std::to_string(id);
      many.push_back(member);
    }
    ShownGrid view;
    view.setContent(many, DayList::fromList(oneAppointment("2026-12-16 08:30:00", "2026-12-16 09:30:00")), {}, kDay);
    CalendarGridBody* body = view.body();
    QVERIFY(body->width() / CalendarGrid::kStaffColumnWidth * (body->height() / 128) > 192);
    const QImage image = body->grab().toImage();
    const QRect block = body->blocks()[0].rect.toRect();

    CalendarGridView two;  // the same block in a grid of two columns
    two.resize(900, 600);
    two.setContent(staff(), DayList::fromList(oneAppointment("2026-12-16 08:30:00", "2026-12-16 09:30:00")), {}, kDay);
    const QImage reference = two.body()->grab().toImage();
    QCOMPARE(image.pixelColor(block.center()), reference.pixelColor(block.center()));
    QCOMPARE(image.pixelColor(block.center() + QPoint(CalendarGrid::kStaffColumnWidth, 0)),
             reference.pixelColor(block.center() + QPoint(CalendarGrid::kStaffColumnWidth, 0)));
    QCOMPARE(image.pixelColor(20, 10), reference.pixelColor(20, 10));  // the time column's first band
    QCOMPARE(image.pixelColor(body->width() - 10, body->height() - 30),
             reference.pixelColor(reference.width() - 10, reference.height() - 30));
  }

  void headerFollowsTheOffsetAndItsNames() {
    CalendarGridHeader header;
    header.resize(600, CalendarGrid::kHeaderHeight);
    header.setNames({"ZEYNEP", "ELİF", "BURAK", "AYŞE"});  // wider than the header
    const QImage atStart = header.grab().toImage();
    header.setOffset(CalendarGrid::kStaffColumnWidth);
    const QImage scrolled = header.grab().toImage();
    QVERIFY(scrolled != atStart);
    // The picture moves by the offset, whole: the names' cells and the lines between them.
    const int shift = CalendarGrid::kStaffColumnWidth;
    for (int x = 0; x + shift < atStart.width(); x += 7)
      for (int y = 0; y < atStart.height(); y += 5)
        QCOMPARE(scrolled.pixelColor(x, y), atStart.pixelColor(x + shift, y));
    // New names are painted, not the old picture.
    header.setNames({"ZEYNEP", "MERVE", "BURAK", "AYŞE"});
    QVERIFY(header.grab().toImage() != scrolled);
    // Beyond the last column the header is plain.
    header.setOffset(10000);
    const QImage end = header.grab().toImage();
    QCOMPARE(end.pixelColor(end.width() - 5, 10), AppTheme::light().card);
  }

  void blocksHaveRoundCornersAndSharpEdges() {
    // 10:03 starts at a fraction of a pixel (y 293.8); the block's edges still fall on whole pixels.
    ShownGrid view;
    view.setContent(staff(), DayList::fromList(oneAppointment("2026-12-16 10:03:00", "2026-12-16 11:00:00")), {}, kDay);
    CalendarGridBody* body = view.body();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage image = body->grab().toImage();
    const QRectF exact = body->blocks()[0].rect;
    QVERIFY(exact.top() != std::floor(exact.top()));
    const QRect block(QPoint(qRound(exact.left()), qRound(exact.top())),
                      QPoint(qRound(exact.right()) - 1, qRound(exact.bottom()) - 1));
    const int middle = block.center().x();
    const QColor fill = image.pixelColor(middle, block.top() + 30);
    QCOMPARE(image.pixelColor(middle, block.top()), fill);
    QCOMPARE(image.pixelColor(middle, block.bottom()), fill);
    QVERIFY(image.pixelColor(middle, block.top() - 1) != fill);
    QVERIFY(image.pixelColor(middle, block.bottom() + 1) != fill);
    QCOMPARE(image.pixelColor(block.left(), block.center().y()), fill);
    QCOMPARE(image.pixelColor(block.right(), block.center().y()), fill);
    // Radius 6: the corner pixels are outside the curve, six pixels in is inside it.
    const QColor cell = image.pixelColor(block.right() + 2, block.top() + 30);
    for (const QPoint corner : {block.topLeft(), block.topRight(), block.bottomLeft(), block.bottomRight()})
      QCOMPARE(image.pixelColor(corner), cell);
    QCOMPARE(image.pixelColor(block.topLeft() + QPoint(6, 6)), fill);
    QCOMPARE(image.pixelColor(block.bottomRight() - QPoint(6, 6)), fill);
  }

  void aBlockShowsWhereTwoLaterOnesDoNotLieOverIt() {
    // A, 10:00 to 11:00, lies 192 to 286 pixels down; B, 10:20 to 10:40, 224 to 254.
    ShownGrid view;
    CalendarGridBody* body = view.body();
    const auto paint = [&](const QStringList& spans) {
      view.setContent(staff(), DayList::fromList(zeynepsDay(spans)), {}, kDay);
      return body->grab().toImage();
    };
    const QImage a = paint({"10:00-11:00"});
    const QImage b = paint({"10:20-10:40"});
    const QImage aUnderB = paint({"10:00-11:00", "10:20-10:40"});
    const QImage twoB = paint({"10:20-10:40", "10:20-10:40"});
    const QImage aUnderTwoB = paint({"10:00-11:00", "10:20-10:40", "10:20-10:40"});
    const QRect blockB = body->blocks()[1].rect.toRect();
    const QPoint middleOfB = blockB.center() + QPoint(60, 0);  // clear of the text
    // Under one later block A shows through its fill; under two it is out of sight.
    QVERIFY(aUnderB.pixelColor(middleOfB) != b.pixelColor(middleOfB));
    QCOMPARE(aUnderTwoB.pixelColor(middleOfB), twoB.pixelColor(middleOfB));
    // In B's corners A shows, and above and below B it is painted as alone, its lines and all.
    QVERIFY(aUnderTwoB.pixelColor(blockB.topLeft()) != twoB.pixelColor(blockB.topLeft()));
    QVERIFY(aUnderTwoB.pixelColor(blockB.bottomRight()) != twoB.pixelColor(blockB.bottomRight()));
    const QRect column(CalendarGrid::kTimeColumnWidth, 0, CalendarGrid::kStaffColumnWidth, a.height());
    const QRect aboveB(column.left(), 0, column.width(), blockB.top());
    const QRect belowB(column.left(), blockB.bottom() + 1, column.width(), column.height() - blockB.bottom() - 1);
    QCOMPARE(aUnderTwoB.copy(aboveB), a.copy(aboveB));
    QCOMPARE(aUnderTwoB.copy(belowB), a.copy(belowB));
  }

  void blockNameSitsOnItsLine() {
    // The name's ink starts at the block's inset and its top lies where the font puts it.
    ShownGrid view;
    view.setContent(staff(), DayList::fromList(oneAppointment("2026-12-16 10:00:00", "2026-12-16 11:00:00")), {}, kDay);
    CalendarGridBody* body = view.body();
    const QImage image = body->grab().toImage();
    const QRect block = body->blocks()[0].rect.toRect();
    const QColor fill = image.pixelColor(block.right() - 6, block.bottom() - 6);
    QRect ink;
    for (int y = block.top() + 3; y < block.top() + 24; ++y)  // inside the corners' curve
      for (int x = block.left() + 6; x < block.right() - 8; ++x)
        if (const QColor c = image.pixelColor(x, y); c.lightness() > fill.lightness() + 60) ink |= QRect(x, y, 1, 1);
    QVERIFY(!ink.isEmpty());
    QFont font = AppTheme::font(AppTheme::Type::caption, QFont::ExtraBold);
    const QFontMetricsF metrics(font);
    const QRectF glyphs = metrics.tightBoundingRect(QStringLiteral("Ayşe"));
    const double lineTop = body->blocks()[0].rect.top() + 6 +
                           (AppTheme::px(AppTheme::Type::caption) * 1.2 -
                            QFontMetricsF(AppTheme::font(AppTheme::Type::caption, QFont::Normal)).height()) /
                               2;
    QVERIFY2(qAbs(ink.left() - (block.left() + 8 + glyphs.left())) <= 1.5, qPrintable(QString::number(ink.left())));
    QVERIFY2(qAbs(ink.top() - (lineTop + metrics.ascent() + glyphs.top())) <= 1.5,
             qPrintable(QString::number(ink.top())));
    QVERIFY2(qAbs(ink.width() - glyphs.width()) <= 2, qPrintable(QString::number(ink.width())));
  }

  void rowLinesFollowTheZoom() {
    // Rows of 30 minutes at 1.6 pixels a minute: the first line under 08:00 is at y 47, and at
    // zoom 1.5 at y 71. Lines painted for one scale must not stay for another.
    ShownGrid view;
    view.setContent(staff(), DayList::none(), {}, kDay);
    CalendarGridBody* body = view.body();
    const QPoint oldLine(150, 47), newLine(150, 71);
    const QColor cell = pixelAt(body, QPoint(150, 30));
    const QColor line = pixelAt(body, oldLine);
    QVERIFY(line != cell);
    QCOMPARE(pixelAt(body, newLine), cell);
    view.setZoom(1.5);
    QCOMPARE(pixelAt(body, oldLine), cell);
    QCOMPARE(pixelAt(body, newLine), line);
    view.setZoom(1.0);
    QCOMPARE(pixelAt(body, oldLine), line);
  }

  void theMinuteTickMovesTheLine() {
    ShownGrid view;
    view.setContent(staff(), DayList::none(), {}, kDay);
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
    ShownGrid view;
    Json list = oneAppointment("2026-12-16 10:00:00", "2026-12-16 11:00:00");
    list[0]["customer_name"] = "<b>Ayşe</b>";
    view.setContent(staff(), DayList::fromList(list), {}, kDay);
    CalendarGridBody* body = view.body();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::mouseMove(body, body->blocks()[0].rect.center().toPoint());
    QTRY_VERIFY(body->tooltip()->isVisible());
    QVERIFY(body->tooltip()->text().startsWith("<b>Ayşe</b>\n"));
    // Away from the block, the tooltip goes.
    QTest::mouseMove(body, body->blocks()[0].rect.topLeft().toPoint() + QPoint(240, 0));
    QVERIFY(!body->tooltip()->isVisible());
  }

  // A dark box (#1E293B) with corners of radius 8 and white 12-pixel text, lines 1.35 apart.
  void blockTooltipLook() {
    QWidget owner;
    BlockTooltip tip(&owner);
    QCOMPARE(tip.font().pixelSize(), 12);
    tip.showText("Ayşe\n0532\nSaç Kesimi\nZeynep\n10:00 – 11:00\nDurum: Onaylandı", QPoint(100, 100), 8000);
    testenv::shot(&tip, "calendar_block_tooltip");
    const QImage image = tip.grab().toImage();
    QCOMPARE(image.pixelColor(image.width() / 2, 0).name(), QString("#1e293b"));
    // Radius 8: the top row is still outside the curve four pixels in (radius 6 would be inside).
    for (int x = 0; x <= 4; ++x) QVERIFY2(image.pixelColor(x, 0).alpha() < 128, qPrintable(QString::number(x)));
    QVERIFY(image.pixelColor(8, 0).alpha() > 128);

    // Each further line adds 1.35 × 12 pixels.
    tip.showText("a\nb", QPoint(100, 100), 8000);
    const int two = tip.sizeHint().height();
    tip.showText("a\nb\nc\nd\ne\nf", QPoint(100, 100), 8000);
    const double perLine = (tip.sizeHint().height() - two) / 4.0;
    QVERIFY2(qAbs(perLine - 16.2) <= 0.25, qPrintable(QString::number(perLine)));
  }

  void blockColours_data() {
    QTest::addColumn<QByteArray>("appointment");
    QTest::addColumn<QString>("fill");  // #RRGGBB
    QTest::addColumn<int>("alpha");
    QTest::addColumn<bool>("darkText");
    const int open = qRound(0.92 * 255);
    QTest::newRow("pending") << QByteArray(R"({"status":"pending"})") << "#f97316" << open << false;
    QTest::newRow("confirmed") << QByteArray(R"({"status":"confirmed"})") << "#16a34a" << open << false;
    QTest::newRow("arrived") << QByteArray(R"({"status":"arrived"})") << "#16a34a" << open << false;
    QTest::newRow("completed") << QByteArray(R"({"status":"completed"})") << "#0f766e" << open << false;
    QTest::newRow("cancelled") << QByteArray(R"({"status":"cancelled"})") << "#e0e0e0" << 255 << true;
    QTest::newRow("no_show") << QByteArray(R"({"status":"no_show"})") << "#e0e0e0" << 255 << true;
    QTest::newRow("other status takes the service colour")
        << QByteArray("{\"status\":\"waiting\",\"service_color\":\"#0EA5E9\",\"staff_color\":\"#111111\"}") << "#0ea5e9"
        << open << false;
    QTest::newRow("missing status") << QByteArray(R"({"staff_color":"111111"})") << "#111111" << open << false;
    QTest::newRow("empty service colour does not fall back")
        << QByteArray("{\"status\":\"\",\"service_color\":\"\",\"staff_color\":\"#111111\"}") << "#2f6bff" << open
        << false;
    QTest::newRow("unreadable colour gives the default")
        << QByteArray(R"({"status":"x","service_color":"zz"})") << "#2f6bff" << open << false;
    QTest::newRow("null service colour falls back")
        << QByteArray("{\"status\":\"x\",\"service_color\":null,\"staff_color\":\"#111111\"}") << "#111111" << open
        << false;
  }
  void blockColours() {
    QFETCH(QByteArray, appointment);
    QFETCH(QString, fill);
    QFETCH(int, alpha);
    QFETCH(bool, darkText);
    const Json a = Json::parse(appointment.toStdString());
    const BlockColors colors = blockColors(CalendarGrid::appointmentStatusColor(json::text(a, "status"), a));
    QCOMPARE(colors.fill.name(), fill);
    QCOMPARE(colors.fill.alpha(), alpha);
    if (darkText) {
      QCOMPARE(colors.text, QColor(0, 0, 0, qRound(0.87 * 255)));
      QCOMPARE(colors.timeText, QColor(0, 0, 0, qRound(0.45 * 255)));
    } else {
      QCOMPARE(colors.text, QColor(Qt::white));
      QCOMPARE(colors.timeText, QColor(255, 255, 255, qRound(0.9 * 255)));
    }
  }
};

TENVALO_TEST_MAIN(CalendarGridPaint)
#include "calendar_grid_paint.moc"
