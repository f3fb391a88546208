/*
 * Pins down the geometry of the day grid, from appointment JSON to rectangles, tones, hover text,
 * hit tests and scroll offsets. Appointments are built as JSON by appointmentAt, read through
 * DayList and laid out against kColumns; hitTest and BlockCovers are then asked about the
 * resulting blocks. The numbers share one scale: the time column is 72 pixels wide, a staff column
 * 240, and a minute 1.6 pixels high at zoom 1, so the window from 08:00 to 20:00 is 720 × 1.6 =
 * 1152 high. List order matters, as a later block lies on top of an earlier one.
 */
#include "core/argb.h"
#include "core/calendar/calendar_grid.h"
#include "core/calendar/day_appointments.h"
#include "support/json_text.h"
#include "support/runner/test_main.h"

using namespace CalendarGrid;

// addColumn and QFETCH carry these types in a QVariant, which needs them known as metatypes; the
// macro has to stand in the global namespace.
Q_DECLARE_METATYPE(CalendarGrid::BlockTone)
Q_DECLARE_METATYPE(std::optional<quint32>)

namespace {

// appointmentAt writes this same day out as text, so the two have to change together.
const QDate kDay(2024, 3, 12);

// An appointment of staff 2 (the second of columns 1, 2, 3) on kDay from `from` to `to` ("HH:mm").
Json appointmentAt(const QString& from, const QString& to, Json extra = Json::object()) {
  Json a = {{"id", 7},
            {"staff_id", 2},
            {"starts_at", json::str("2024-03-12 " + from + ":00")},
            {"ends_at", json::str("2024-03-12 " + to + ":00")},
            {"status", "confirmed"},
            {"customer_name", "Ayşe Yılmaz"},
            {"service_name", "Saç Kesimi"}};
  // Fields in extra replace those above or join them, so a case can swap the staff id or a time,
  // or set a field to null.
  for (auto it = extra.begin(); it != extra.end(); ++it) a[it.key()] = it.value();
  return a;
}

// The place in this list is the column: staff 2 is at index 1, so its column starts at 72 + 240.
const std::vector<std::optional<qint64>> kColumns = {1, 2, 3};

// Two blocks laid out alike.
QStringList twice(const QString& span) { return {span, span}; }

// A block from 10:00 to 11:00 in the second column, then blocks laid out after it ("HH:mm-HH:mm",
// or with "@3" in staff 3's column).
std::vector<Block> blocksUnder(const QStringList& later) {
  // The first entry is the block under test and stays at index 0 after the layout. It is 60 × 1.6
  // - 2 = 94 pixels high.
  Json list = Json::array({appointmentAt("10:00", "11:00")});
  for (const QString& span : later) {
    // The times are the part before '@'. Any '@' selects staff 3; the digit after it is not read.
    const QStringList times = span.section('@', 0, 0).split('-');
    list.push_back(appointmentAt(times[0], times[1], span.contains('@') ? parsed(R"({"staff_id":3})") : Json::object()));
  }
  return layoutBlocks(*DayList::fromList(list), kColumns, Scale{});
}
}  // namespace

class CalendarGridTest : public QObject {
  Q_OBJECT
 private slots:
  void blockPlacement_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("height");  // as drawn
    QTest::addColumn<bool>("service");
    QTest::addColumn<bool>("times");

    // The top is the minutes since 08:00 × 1.6 + 1 and the height is the minutes × 1.6 - 2, so one
    // pixel stays free at each end. Here the part from 08:00 to 08:30 counts: top 1, height 48 - 2
    // = 46.
    QTest::newRow("07:30-08:30 is cut to the window") << "07:30"
                                                      << "08:30" << 1.0 << true << 1.0 << 46.0 << true << false;
    QTest::newRow("07:00-07:45 before the window") << "07:00"
                                                   << "07:45" << 1.0 << false << 0.0 << 0.0 << false << false;
    QTest::newRow("20:00-21:00 after the window") << "20:00"
                                                  << "21:00" << 1.0 << false << 0.0 << 0.0 << false << false;
    QTest::newRow("19:30-20:30 reaches the bottom") << "19:30"
                                                    << "20:30" << 1.0 << true << 1105.0 << 46.0 << true << false;
    QTest::newRow("end equal to start") << "10:00"
                                        << "10:00" << 1.0 << false << 0.0 << 0.0 << false << false;
    QTest::newRow("end before start") << "11:00"
                                      << "10:30" << 1.0 << false << 0.0 << 0.0 << false << false;
    // 10 × 1.6 - 2 would be 14, which is raised to the least height of 20.
    QTest::newRow("10 minutes: least height, name only") << "09:00"
                                                         << "09:10" << 1.0 << true << 97.0 << 20.0 << false << false;
    QTest::newRow("30 minutes: name and service") << "09:00"
                                                  << "09:30" << 1.0 << true << 97.0 << 46.0 << true << false;
    // 45 × 1.6 - 2 = 70 is high enough for the times, while the 46 of the row above is not.
    QTest::newRow("45 minutes: also the times") << "09:00"
                                                << "09:45" << 1.0 << true << 97.0 << 70.0 << true << true;
    // At zoom 1.5 a minute is 2.4 pixels: top 60 × 2.4 + 1 = 145, height 30 × 2.4 - 2 = 70. The
    // times appear as they do for 45 minutes at zoom 1, so what is written follows the height in
    // pixels, not the duration.
    QTest::newRow("zoom scales the height") << "09:00"
                                            << "09:30" << 1.5 << true << 145.0 << 70.0 << true << true;
  }
  void blockPlacement() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(double, zoom);
    QFETCH(bool, drawn);
    const auto block = appointmentBlock(DayList::read(appointmentAt(from, to)), kColumns, Scale{zoom, 1.0});
    QCOMPARE(block.has_value(), drawn);
    // Without a block there is no rectangle to compare, so the remaining columns of such a row are
    // not read.
    if (!drawn) return;
    QFETCH(double, top);
    QFETCH(double, height);
    QFETCH(bool, service);
    QFETCH(bool, times);
    // The second column starts at 72 + 240, and 4 pixels stay free on each side, which leaves 240
    // - 8 = 232 for the width.
    QCOMPARE(block->rect.left(), 72.0 + 240 + 4);
    QCOMPARE(block->rect.width(), 232.0);
    QCOMPARE(block->rect.top(), top);
    QCOMPARE(block->rect.height(), height);
    QCOMPARE(block->showService, service);
    QCOMPARE(block->showTimes, times);
  }

  // Cutting the rectangle to the window must not touch the written times. The block writes its
  // dash without blanks, the tooltip with them.
  void clampedBlockKeepsItsOwnTimes() {
    const auto block = appointmentBlock(DayList::read(appointmentAt("07:30", "08:30")), kColumns, Scale{});
    QVERIFY(block);
    QCOMPARE(block->times, QString("07:30–08:30"));
    QVERIFY(tooltipText(DayList::read(appointmentAt("07:30", "08:30"))).contains("07:30 – 08:30"));
  }

  void blockNeedsAVisibleColumnAndReadableTimes_data() {
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<int>("left");  // -1: not drawn
    // The text "3" reads as id 3, the third column, which starts two columns of 240 past the time
    // column.
    QTest::newRow("staff id as text") << QByteArray(R"({"staff_id":"3"})") << 72 + 480 + 4;
    QTest::newRow("staff not among the columns") << QByteArray(R"({"staff_id":9})") << -1;
    QTest::newRow("no staff id") << QByteArray(R"({"staff_id":null})") << -1;
    QTest::newRow("T between date and time") << QByteArray(R"({"starts_at":"2024-03-12T09:00:00"})") << 72 + 240 + 4;
    QTest::newRow("start does not read") << QByteArray(R"({"starts_at":"yarın"})") << -1;
    QTest::newRow("no end") << QByteArray(R"({"ends_at":null})") << -1;
    QTest::newRow("runs past midnight") << QByteArray(
                                               R"({"starts_at":"2024-03-12 23:00:00","ends_at":"2024-03-13 01:00:00"})")
                                        << -1;
  }
  void blockNeedsAVisibleColumnAndReadableTimes() {
    QFETCH(QByteArray, extra);
    QFETCH(int, left);
    const auto block = appointmentBlock(
        DayList::read(appointmentAt("09:00", "10:00", Json::parse(extra.toStdString()))), kColumns, Scale{});
    // No block counts as -1, a value no drawn block can have, since the leftmost one starts at 72
    // + 4.
    QCOMPARE(block ? int(block->rect.left()) : -1, left);
  }

  // The status picks the block's tone; the view gives each tone its colour (ui_calendar_grid_paint).
  void statusLook_data() {
    QTest::addColumn<QByteArray>("appointment");
    QTest::addColumn<QString>("label");
    QTest::addColumn<BlockTone>("tone");
    QTest::addColumn<QString>("own");  // AARRGGBB of the appointment's colour; empty for the default
    QTest::addColumn<bool>("struck");
    QTest::newRow("pending") << QByteArray(R"({"status":"pending"})") << "Durum: Onay bekliyor" << BlockTone::pending
                             << "" << false;
    QTest::newRow("confirmed") << QByteArray(R"({"status":"confirmed"})") << "Durum: Onaylandı" << BlockTone::confirmed
                               << "" << false;
    QTest::newRow("arrived") << QByteArray(R"({"status":"arrived"})") << "Durum: Geldi" << BlockTone::confirmed << ""
                             << false;
    QTest::newRow("completed") << QByteArray(R"({"status":"completed"})") << "Durum: Tamamlandı" << BlockTone::completed
                               << "" << false;
    QTest::newRow("cancelled") << QByteArray(R"({"status":"cancelled"})") << "Durum: İptal" << BlockTone::closed << ""
                               << true;
    QTest::newRow("no_show") << QByteArray(R"({"status":"no_show"})") << "Durum: Gelmedi" << BlockTone::closed << ""
                             << true;
    // A status without a tone of its own is labelled as it came, and the block takes the
    // appointment's colour, where service_color goes before staff_color.
    QTest::newRow("other status takes the service colour")
        << QByteArray("{\"status\":\"waiting\",\"service_color\":\"#0EA5E9\",\"staff_color\":\"#111111\"}")
        << "Durum: waiting" << BlockTone::own << "ff0ea5e9" << false;
    QTest::newRow("missing status") << QByteArray(R"({"staff_color":"111111"})") << "Durum: " << BlockTone::own
                                    << "ff111111" << false;
    // An empty service_color still counts as given, so staff_color is not asked and the default
    // colour stays. The rows around this one show that a missing or null one does fall back.
    QTest::newRow("empty service colour does not fall back")
        << QByteArray("{\"status\":\"\",\"service_color\":\"\",\"staff_color\":\"#111111\"}")
        << "Durum: " << BlockTone::own << "" << false;
    QTest::newRow("null service colour falls back")
        << QByteArray("{\"status\":\"x\",\"service_color\":null,\"staff_color\":\"#111111\"}") << "Durum: x"
        << BlockTone::own << "ff111111" << false;
  }
  void statusLook() {
    QFETCH(QByteArray, appointment);
    QFETCH(QString, label);
    QFETCH(BlockTone, tone);
    QFETCH(QString, own);
    QFETCH(bool, struck);
    const Json a = Json::parse(appointment.toStdString());
    const StatusLook look = appointmentStatusColor(json::text(a, "status"), a);
    QCOMPARE(statusLabel(json::text(a, "status")), label);
    QCOMPARE(look.tone, tone);
    // number() writes lower case and no leading zeros. The expected texts have eight digits
    // because their alpha is ff.
    QCOMPARE(look.own ? QString::number(*look.own, 16) : QString(), own);
    QCOMPARE(look.struck, struck);
  }

  void colourTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<quint32>>("argb");  // none: the default colour
    // Six digits are RRGGBB and get a full alpha of FF in front.
    QTest::newRow("with #") << "#0EA5E9" << std::optional<quint32>(0xFF0EA5E9);
    QTest::newRow("without #") << "0EA5E9" << std::optional<quint32>(0xFF0EA5E9);
    QTest::newRow("eight digits are AARRGGBB") << "800EA5E9" << std::optional<quint32>(0x800EA5E9);
    QTest::newRow("# anywhere is dropped") << "#80#0EA5E9" << std::optional<quint32>(0x800EA5E9);
    QTest::newRow("not hexadecimal") << "zz" << std::optional<quint32>();
    QTest::newRow("empty") << "" << std::optional<quint32>();
    // No alpha is added here, and the digits are not doubled as in the short form of CSS: the text
    // is the plain number 0xABC, with alpha 0.
    QTest::newRow("three digits read as they are") << "abc" << std::optional<quint32>(0x00000ABC);
    // Nine digits make a 33-bit number here; keeping the low 32 bits drops the leading 1.
    QTest::newRow("beyond 32 bits the lowest count") << "1FF0EA5E9" << std::optional<quint32>(0xFF0EA5E9);
  }
  void colourTexts() {
    QFETCH(QString, text);
    QFETCH(std::optional<quint32>, argb);
    QCOMPARE(argbFromText(text), argb);
  }

  void tooltipLines_data() {
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("tooltip");
    // These are the lines that the fields of appointmentAt give. Phone and staff go in between
    // them, while price and notes come after the status.
    const QString head = "Ayşe Yılmaz\nSaç Kesimi\n09:00 – 09:30\nDurum: Onaylandı";
    QTest::newRow("only what is there") << QByteArray("{}") << head;
    QTest::newRow("phone and staff in their places")
        << QByteArray(R"({"customer_phone":"0532 000 00 00","staff_name":"Elif"})")
        << "Ayşe Yılmaz\n0532 000 00 00\nSaç Kesimi\nElif\n09:00 – 09:30\nDurum: Onaylandı";
    QTest::newRow("price as sent") << QByteArray(R"({"price":350})") << head + "\nÜcret: 350 ₺";
    // The price is not turned into a number and back, so 350.50 keeps its last zero.
    QTest::newRow("price as text") << QByteArray(R"({"price":"350.50"})") << head + "\nÜcret: 350.50 ₺";
    QTest::newRow("null price adds nothing") << QByteArray(R"({"price":null})") << head;
    QTest::newRow("notes") << QByteArray(R"({"notes":"Boya istiyor"})") << head + "\nNot: Boya istiyor";
    // The label makes this line more than blanks, so it stays with the three blanks behind it. The
    // blank name below would be a line of its own and goes.
    QTest::newRow("blank notes still add the line") << QByteArray(R"({"notes":"   "})") << head + "\nNot:    ";
    QTest::newRow("empty notes add nothing") << QByteArray(R"({"notes":""})") << head;
    QTest::newRow("blank name line dropped")
        << QByteArray(R"({"customer_name":"  "})") << "Saç Kesimi\n09:00 – 09:30\nDurum: Onaylandı";
  }
  void tooltipLines() {
    QFETCH(QByteArray, extra);
    QFETCH(QString, tooltip);
    QCOMPARE(tooltipText(DayList::read(appointmentAt("09:00", "09:30", Json::parse(extra.toStdString())))), tooltip);
  }

  void nowLine_data() {
    QTest::addColumn<int>("dayOffset");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<double>("top");  // -1: no line
    QTest::newRow("07:59") << 0 << QTime(7, 59) << -1.0;
    // The line's top lies 4 pixels above its minute, so 08:00 gives -4. No whole minute gives -1,
    // which leaves that value free to mean no line.
    QTest::newRow("08:00") << 0 << QTime(8, 0) << -4.0;
    // From 08:00 to 12:30 is 270 minutes, so the top is 432 - 4 = 428. Counting the 59 seconds
    // would move it down by about 1.6 pixels.
    QTest::newRow("12:30:59 ignores seconds") << 0 << QTime(12, 30, 59) << 270 * 1.6 - 4;
    // The end of the window still has a line; one minute later there is none.
    QTest::newRow("20:00 at the bottom edge") << 0 << QTime(20, 0) << 1152.0 - 4;
    QTest::newRow("20:01") << 0 << QTime(20, 1) << -1.0;
    QTest::newRow("another day") << 1 << QTime(12, 0) << -1.0;
  }
  void nowLine() {
    QFETCH(int, dayOffset);
    QFETCH(QTime, time);
    QFETCH(double, top);
    const auto line = nowLineTop(QDateTime(kDay, QTime(0, 0)), QDateTime(kDay.addDays(dayOffset), time), Scale{});
    QCOMPARE(line.value_or(-1.0), top);
  }

  void scrollToNowCases_data() {
    QTest::addColumn<int>("dayOffset");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("offset");  // -1: does not scroll
    QTest::newRow("07:59 does not scroll") << 0 << QTime(7, 59) << -1;
    // 30 × 1.6 = 48 is less than the 120 kept above the line, so 48 - 120 = -72 is held at 0.
    QTest::newRow("08:30 stays at the top") << 0 << QTime(8, 30) << 0;
    // 120 minutes × 1.6 = 192, less 120, is 72.
    QTest::newRow("10:00 brings now 120 below the top") << 0 << QTime(10, 0) << 72;
    // 720 × 1.6 - 120 = 1032 is past the largest offset, the 600 passed in below, and is held
    // there.
    QTest::newRow("20:00 goes to the end") << 0 << QTime(20, 0) << 600;
    // After the window there is no now line, yet the page still goes to its end, while before
    // 08:00 it does not move.
    QTest::newRow("20:01 goes to the end") << 0 << QTime(20, 1) << 600;
    QTest::newRow("another day never scrolls") << -1 << QTime(10, 0) << -1;
  }
  void scrollToNowCases() {
    QFETCH(int, dayOffset);
    QFETCH(QTime, time);
    QFETCH(int, offset);
    const auto target =
        scrollToNowOffset(QDateTime(kDay, QTime(0, 0)), QDateTime(kDay.addDays(dayOffset), time), Scale{}, 600);
    QCOMPARE(target.value_or(-1), offset);
  }

  void overlappingBlocksHitTheLaterOne() {
    const Json list = Json::array({appointmentAt("09:00", "10:00", parsed(R"({"id":1})")),
                                   appointmentAt("09:30", "10:30", parsed(R"({"id":2})")),
                                   appointmentAt("13:00", "13:30", parsed(R"({"staff_id":9})"))});
    const auto blocks = layoutBlocks(*DayList::fromList(list), kColumns, Scale{});
    // Staff 9 has no column, so the third appointment gives no block.
    QCOMPARE(blocks.size(), size_t(2));
    // The 48 pixels are the 30 minutes between the two starts. Overlapping blocks are not narrowed
    // to sit side by side.
    QCOMPARE(blocks[0].rect, blocks[1].rect.translated(0, -48));  // same column, full width
    const double x = 72 + 240 + 100;
    // The blocks span 97 to 191 and 145 to 239 pixels. The point at 156 lies in both and goes to
    // the later one; the one at 106 below lies in the first alone.
    const Hit overlap = hitTest({x, 60 * 1.6 + 60}, blocks, 3, Scale{});
    QCOMPARE(overlap.kind, Hit::BlockHit);
    QCOMPARE(blocks[size_t(overlap.block)].index, 1);
    const Hit earlierOnly = hitTest({x, 60 * 1.6 + 10}, blocks, 3, Scale{});
    QCOMPARE(blocks[size_t(earlierOnly.block)].index, 0);
  }

  // The first block of each case lies under the later ones; which part of it stays in sight. Its
  // three lines lie 6..19.2, 19.2..32.4 and 32.4..45.6 pixels below its top.
  void blocksUnderLaterOnes_data() {
    QTest::addColumn<QStringList>("later");  // "HH:mm-HH:mm", or with "@3" in staff 3's column
    QTest::addColumn<double>("inkSlack");
    QTest::addColumn<int>("covered");
    QTest::addColumn<int>("lines");
    const auto n = int(Covered::none), t = int(Covered::text), w = int(Covered::whole);
    QTest::newRow("alone") << QStringList{} << 0.0 << n << 0;
    // A part counts as hidden where at least two later blocks lie over it. This one spans the
    // whole block and still hides nothing.
    QTest::newRow("one later block hides nothing") << QStringList{"09:30-11:30"} << 0.0 << n << 0;
    // The last value has one bit for each line, 1, 2 and 4 from the top, so 7 means all three.
    QTest::newRow("the same span twice") << twice("10:00-11:00") << 0.0 << w << 7;
    QTest::newRow("two longer ones") << QStringList{"09:30-11:30", "09:00-12:00"} << 0.0 << w << 7;
    // Measured from the first block's top, the three span -48 to 62, 48 to 142 and -96 to 190. No
    // two of them cover it all, but every pixel from 0 to 94 lies under at least two.
    QTest::newRow("three that lie twice over all of it")
        << QStringList{"09:30-10:40", "10:30-11:30", "09:00-12:00"} << 0.0 << w << 7;
    // The upper pair ends at 46 and the lower one starts at 48. The lines end at 45.6, so all text
    // is hidden, but the strip between the pairs keeps the block from being covered whole.
    QTest::newRow("two pairs that touch leave their gap")
        << (twice("09:30-10:30") + twice("10:30-11:30")) << 0.0 << t << 7;
    QTest::newRow("two over its lines only") << twice("09:30-10:30") << 0.0 << t << 7;
    // 10:02 starts 2 × 1.6 = 3.2 pixels down, above the first line at 6, so a strip without text
    // is all that shows.
    QTest::newRow("two over all but the space above its lines") << twice("10:02-11:30") << 0.0 << t << 7;
    // The end lies 15 × 1.6 - 2 = 22 pixels down, past the end of the first line at 19.2 but short
    // of the second's at 32.4.
    QTest::newRow("two over its first line") << twice("09:30-10:15") << 0.0 << n << 1;
    // The end lies at 14 × 1.6 - 2 = 20.4. That covers the line itself but not the 2 pixels of
    // slack below it, up to 21.2, so the line still counts as visible.
    QTest::newRow("two over its first line, not the ink below it") << twice("09:30-10:14") << 2.0 << n << 0;
    // The start lies at 11 × 1.6 = 17.6, above the second line at 19.2, so the bits are 2 + 4.
    QTest::newRow("two over its last two lines") << twice("10:11-11:30") << 0.0 << n << 6;
    // With the slack the second line reaches up to 17.2, above the start at 17.6, and stays
    // visible. The third, now from 30.4, is still hidden.
    QTest::newRow("two over its last two lines, not the ink above them") << twice("10:11-11:30") << 2.0 << n << 4;
    // The two overlap from 40 to 46, which is a part of the third line, 32.4 to 45.6. A line
    // hidden in part does not count.
    QTest::newRow("one over its lines, one below them") << QStringList{"09:30-10:30", "10:25-11:30"} << 0.0 << n
                                                        << 0;
    QTest::newRow("two below its lines") << twice("10:30-11:00") << 0.0 << n << 0;
    QTest::newRow("two in another column") << twice("10:00-11:00@3") << 0.0 << n << 0;
  }
  void blocksUnderLaterOnes() {
    QFETCH(QStringList, later);
    QFETCH(double, inkSlack);
    QFETCH(int, covered);
    QFETCH(int, lines);
    const auto blocks = blocksUnder(later);
    // The cases reckon with three text lines, so the block has to be high enough to show its
    // times.
    QVERIFY(blocks.front().showTimes);
    // The 0 is the corner size, so later blocks cover right up to their edges here. 6 and 13.2 are
    // the start of the first line and the height of a line.
    const BlockCovers covers(blocks, 0, 6, 13.2, inkSlack);
    QCOMPARE(int(covers.covered(0)), covered);
    QCOMPARE(int(covers.hiddenLines(0)), lines);
  }

  // What of the same block is filled, as spans below its top (it is 94 pixels high), when later
  // blocks show what is under their 6-pixel corners.
  void blockFilledWhereItShows_data() {
    QTest::addColumn<QStringList>("later");
    QTest::addColumn<QString>("shown");
    QTest::newRow("alone") << QStringList{} << "0-94";
    QTest::newRow("one over its middle") << QStringList{"10:20-10:40"} << "0-94";
    // 10:20 to 10:40 lies 32 to 62 pixels down; less its corners, 38 to 56.
    QTest::newRow("two over its middle") << twice("10:20-10:40") << "0-38 56-94";
    // The pair starts 48 pixels down and covers from 54, past its upper corners. Its lower corners
    // lie beyond the block's end at 94.
    QTest::newRow("two over its end") << twice("10:30-11:30") << "0-54";
    // Less their corners the two span 22 to 72 and 54 to 104; the part they share, 54 to 72, is
    // left unfilled.
    QTest::newRow("two that overlap from 54 to 72") << QStringList{"10:10-10:50", "10:30-11:10"} << "0-54 72-94";
    QTest::newRow("two over all of it") << twice("09:00-12:00") << "";
    QTest::newRow("two in another column") << twice("10:00-11:00@3") << "0-94";
  }
  void blockFilledWhereItShows() {
    QFETCH(QStringList, later);
    QFETCH(QString, shown);
    const auto blocks = blocksUnder(later);
    const BlockCovers covers(blocks, 6, 6, 13.2);
    QStringList spans;
    for (const auto& [top, bottom] : covers.shown(0))
      spans << QStringLiteral("%1-%2").arg(top - blocks[0].rect.top()).arg(bottom - blocks[0].rect.top());
    QCOMPARE(spans.join(' '), shown);
    // The two answers have to agree: a block covered whole has no span left to fill, and one with
    // no span left is covered whole.
    QCOMPARE(covers.covered(0) == Covered::whole, shown.isEmpty());
    for (size_t i = 1; i < blocks.size(); ++i) QVERIFY(!covers.shown(i).empty());  // what lies on top shows
  }

  void hitOutsideBlocks_data() {
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::newRow("first cell") << QPointF(73, 0) << int(Hit::CellHit) << 0 << 0;
    // The point is 485 pixels into the columns, and 485 / 240 gives column 2. 1151 / 48 gives row
    // 23, the last half hour.
    QTest::newRow("third column, 19:30") << QPointF(72 + 480 + 5, 1151) << int(Hit::CellHit) << 2 << 23;
    QTest::newRow("time column") << QPointF(40, 200) << int(Hit::Nothing) << -1 << -1;
    QTest::newRow("right of the columns") << QPointF(72 + 720 + 1, 200) << int(Hit::Nothing) << -1 << -1;
    // The bottom edge itself is already outside the grid, although the now line is still drawn for
    // 20:00.
    QTest::newRow("below the grid") << QPointF(100, 1152) << int(Hit::Nothing) << -1 << -1;
  }
  void hitOutsideBlocks() {
    QFETCH(QPointF, point);
    QFETCH(int, kind);
    QFETCH(int, column);
    QFETCH(int, row);
    const Hit hit = hitTest(point, {}, 3, Scale{});
    QCOMPARE(int(hit.kind), kind);
    QCOMPARE(hit.column, column);
    QCOMPARE(hit.row, row);
  }

  void cellsAndRows() {
    QCOMPARE(rowLabel(0), QString("08:00"));
    QCOMPARE(rowLabel(1), QString("08:30"));
    QCOMPARE(rowLabel(23), QString("19:30"));
    // Rows are half hours counted from 08:00, so row 3 starts 90 minutes later.
    QCOMPARE(cellStart(kDay, 3), QDateTime(kDay, QTime(9, 30)));
    QCOMPARE(gridWidth(4), 72 + 960);
  }

  void fitRule_data() {
    QTest::addColumn<double>("panel");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("perMinute");
    QTest::addColumn<double>("content");
    // 48 pixels of the panel are not available to the grid. The rest, spread over 720 minutes, is
    // about 1.878 pixels a minute.
    const double fitting = (1400.0 - 48) / 720;
    QTest::newRow("tall panel stretches zoom 1") << 1400.0 << 1.0 << fitting << 1352.0;
    // 1.6 × 0.85 = 1.36 is below the fitting 1.878, so the grid is stretched to fill the panel
    // just as at zoom 1.
    QTest::newRow("zooming out changes nothing once it fits") << 1400.0 << 0.85 << fitting << 1352.0;
    // 1.6 × 1.3 = 2.08 is above the fitting 1.878, so the zoom decides and the content grows to
    // 1497.6, past the 1352 available.
    QTest::newRow("zooming in beyond the fitting scale") << 1400.0 << 1.3 << 1.6 * 1.3 << 1.6 * 1.3 * 720;
    QTest::newRow("short panel scrolls at the zoom's scale") << 600.0 << 1.0 << 1.6 << 1152.0;
    // 1.6 × 0.7 × 720 = 806.4 is more than the 240 available, so the grid keeps the zoom's scale
    // and scrolls.
    QTest::newRow("tiny panel keeps 240 available") << 100.0 << 0.7 << 1.6 * 0.7 << 1.6 * 0.7 * 720;
  }
  void fitRule() {
    QFETCH(double, panel);
    QFETCH(double, zoom);
    QFETCH(double, perMinute);
    QFETCH(double, content);
    const double available = availableHeight(panel);
    // The fit is worked out for one zoom, so a new zoom or panel height needs a new fit in the
    // Scale.
    const Scale scale{zoom, fitFor(zoom, available)};
    QVERIFY(qAbs(scale.perMinute() - perMinute) < 1e-9);
    QVERIFY(qAbs(contentHeight(available, scale) - content) < 1e-6);
  }

  void fitToleranceAndZoomSteps() {
    // A fit that moves by 0.019 is let pass, while 0.021 counts as a change, and so does a drop.
    QVERIFY(!fitChanged(1.0, 1.019));
    QVERIFY(fitChanged(1.0, 1.021));
    QVERIFY(fitChanged(1.2, 1.0));
    double zoom = 1.0;
    // Each step is 0.15: 1.0, 0.85, 0.7, and the third step stays at the lower limit.
    for (int i = 0; i < 3; ++i) zoom = steppedZoom(zoom, -1);
    QCOMPARE(zoom, 0.7);
    // Ten steps up from 0.7 would reach 2.2. The seventh gives 1.75 and the eighth is held at the
    // upper limit of 1.8.
    for (int i = 0; i < 10; ++i) zoom = steppedZoom(zoom, 1);
    QCOMPARE(zoom, 1.8);
    QVERIFY(qAbs(steppedZoom(1.0, 1) - 1.15) < 1e-9);
  }
};

TENVALO_TEST_GUILESS_MAIN(CalendarGridTest)
#include "calendar_grid.moc"
