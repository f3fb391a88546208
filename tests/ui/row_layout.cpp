// The declared row layout of record lists: the slots' widths, the parts' centring, the header
// labels over their slots and the areas a tap acts on.
#include "support/runner/test_main.h"
#include "support/ui/widgets.h"
#include "theme/app_theme.h"
#include "tenvalo_app.h"
#include "ui/elided_label.h"
#include "ui/record_list.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

namespace {

using Spans = QList<QPair<int, int>>;  // x, width of each slot

QList<RowPart> noParts(const Json&) { return {}; }

RowSlot slotOf(RowSlot::Width width, int size, int gap, const QString& header = {}) {
  return {.width = width, .size = size, .header = header, .gap = gap, .parts = noParts};
}

Spans spansOf(const RowLayout& layout, int width) {
  Spans out;
  for (const RowLayout::Span& span : layout.spans(width)) out << qMakePair(span.x, span.width);
  return out;
}

// A name over its chip; "Düzenle" and a delete icon beside each other in a 140 cell.
RowLayout namedRows(RowAction tap = RowAction::none) {
  return {.columns = {{.header = "Ad",
                       .flow = RowSlot::stacked,
                       .spacing = 6,
                       .parts =
                           [](const Json& r) {
                             return QList<RowPart>{RowParts::name(json::text(r, "name")),
                                                   RowParts::chip(json::flag(r, "is_active"))};
                           }},
                      {.width = RowSlot::fixed,
                       .size = 140,
                       .header = "İşlemler",
                       .gap = 12,
                       .spacing = 4,
                       .parts =
                           [](const Json&) {
                             return QList<RowPart>{
                                 RowParts::button("Düzenle", "edit", ButtonTone::primary, RowAction::edit),
                                 RowParts::icon("delete_outline", QColor(), "Sil", RowAction::remove)};
                           }}},
          .tap = tap};
}

}  // namespace

Q_DECLARE_METATYPE(RowLayout)

class RowLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  void slotsShareTheWidth_data() {
    QTest::addColumn<RowLayout>("layout");
    QTest::addColumn<int>("width");
    QTest::addColumn<Spans>("spans");
    QTest::newRow("free width, 140 cell, icon of 24")
        << RowLayout{.columns = {slotOf(RowSlot::fill, 1, 0), slotOf(RowSlot::fixed, 140, 12),
                                 slotOf(RowSlot::icon, 24, 0)}}
        << 600 << Spans{{0, 408}, {420, 140}, {560, 40}};
    QTest::newRow("three parts to one before a 140 cell")
        << RowLayout{.columns = {slotOf(RowSlot::fill, 3, 0), slotOf(RowSlot::fill, 1, 12),
                                 slotOf(RowSlot::fixed, 140, 0)}}
        << 600 << Spans{{0, 336}, {348, 112}, {460, 140}};
    QTest::newRow("the last share takes the odd pixel")
        << RowLayout{.columns = {slotOf(RowSlot::fill, 1, 0), slotOf(RowSlot::fill, 1, 0)}} << 601
        << Spans{{0, 300}, {300, 301}};
    QTest::newRow("two icons at the end")
        << RowLayout{.columns = {slotOf(RowSlot::fill, 1, 0), slotOf(RowSlot::icon, 24, 16),
                                 slotOf(RowSlot::icon, 24, 0)}}
        << 600 << Spans{{0, 504}, {520, 40}, {560, 40}};
    QTest::newRow("narrower than the fixed slots")
        << RowLayout{.columns = {slotOf(RowSlot::fill, 1, 0), slotOf(RowSlot::fixed, 140, 0)}} << 100
        << Spans{{0, 0}, {0, 140}};
  }
  void slotsShareTheWidth() {
    QFETCH(RowLayout, layout);
    QFETCH(int, width);
    QFETCH(Spans, spans);
    QCOMPARE(spansOf(layout, width), spans);
  }

  // A cell is as wide as its parts, whatever the record; the fill takes the rest.
  void aCellIsAsWideAsItsParts() {
    const RowPart edit = RowParts::button("Düzenle", "edit", ButtonTone::amber, RowAction::edit);
    const RowLayout layout{.columns = {slotOf(RowSlot::fill, 1, 0),
                                       {.width = RowSlot::cell, .gap = 12, .spacing = 4, .parts = [](const Json&) {
                                          return QList<RowPart>{
                                              RowParts::button("Düzenle", "edit", ButtonTone::amber, RowAction::edit),
                                              RowParts::icon("delete_outline", QColor(), "Sil", RowAction::remove)};
                                        }}}};
    const int cell = edit.rect.width() + 4 + 36;
    QCOMPARE(spansOf(layout, 700), (Spans{{0, 700 - 12 - cell}, {700 - cell, cell}}));
  }

  // Beside each other every part is centred in the row; a stacked block is centred as a whole,
  // its parts one under the other. A text beside a chip takes what the chip leaves, and the chip
  // stands right after the text.
  void partsAreCentredInTheRow() {
    const Json record = {{"name", "Lavanta Kozmetik"}, {"is_active", 1}};
    const RowPaint row = namedRows().lay(record, 600);
    QCOMPARE(row.texts(), (QStringList{"Lavanta Kozmetik", "Aktif", "Düzenle"}));
    const RowPart& name = row.parts[0];
    const RowPart& chip = row.parts[1];
    const int block = name.rect.height() + 6 + chip.rect.height();
    QCOMPARE(row.height, std::max({block, row.parts[2].rect.height(), row.parts[3].rect.height()}));
    QCOMPARE(name.rect.top(), (row.height - block) / 2);
    QCOMPARE(chip.rect.top(), name.rect.bottom() + 1 + 6);
    QCOMPARE(name.rect.left(), 0);
    QCOMPARE(chip.rect.left(), 0);
    for (int i : {2, 3}) QVERIFY2(qAbs(row.parts[i].rect.center().y() - row.height / 2) <= 1, qPrintable(row.parts[i].text));
    QCOMPARE(row.parts[2].rect.left(), 600 - 140);
    QCOMPARE(row.parts[3].rect.left(), row.parts[2].rect.right() + 1 + 4);

    const RowLayout beside{.columns = {{.spacing = 8, .parts = [](const Json& r) {
                                          return QList<RowPart>{RowParts::name(json::text(r, "name")),
                                                                RowParts::chip(json::flag(r, "is_active"))};
                                        }}}};
    const Json longName = {{"name", "Merkez Depo Kat İki Arka Oda Raf Sistemi Yedek"}, {"is_active", 0}};
    const RowPaint wrapped = beside.lay(longName, 300);
    const RowPart& text = wrapped.parts[0];
    const RowPart& state = wrapped.parts[1];
    QVERIFY(text.rect.height() > QFontMetrics(text.font).height());  // wrapped onto further lines
    QCOMPARE(state.rect.left(), text.rect.right() + 1 + 8);
    QVERIFY(state.rect.right() < 300);
    QCOMPARE(state.rect.top(), (wrapped.height - state.rect.height()) / 2);
    QCOMPARE(text.rect.height(), wrapped.height);
  }

  // The header row's labels stand over the slots that carry one, at the slots' left edges.
  void headerLabelsStandOverTheirSlots_data() {
    QTest::addColumn<RowLayout>("layout");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<int>>("slotOfLabel");
    QTest::newRow("brands") << namedRows() << QStringList{"Ad", "İşlemler"} << QList<int>{0, 1};
    QTest::newRow("three columns")
        << RowLayout{.columns = {slotOf(RowSlot::fill, 3, 0, "Ürün Kategori Adı"), slotOf(RowSlot::fill, 1, 12, "Durumu"),
                                 slotOf(RowSlot::fixed, 140, 0, "İşlemler")}}
        << QStringList{"Ürün Kategori Adı", "Durumu", "İşlemler"} << QList<int>{0, 1, 2};
    QTest::newRow("a slot without a label")
        << RowLayout{.columns = {slotOf(RowSlot::fill, 1, 0, "Ad"), slotOf(RowSlot::icon, 24, 0),
                                 slotOf(RowSlot::fixed, 100, 0, "Durum")}}
        << QStringList{"Ad", "Durum"} << QList<int>{0, 2};
    QTest::newRow("no labels") << RowLayout{.columns = {slotOf(RowSlot::fill, 1, 0)}} << QStringList{} << QList<int>{};
  }
  void headerLabelsStandOverTheirSlots() {
    QFETCH(RowLayout, layout);
    QFETCH(QStringList, labels);
    QFETCH(QList<int>, slotOfLabel);
    for (int width : {420, 900}) {
      const QList<HeaderCell> header = layout.header(width);
      const QList<RowLayout::Span> spans = layout.spans(width);
      QStringList shown;
      for (int i = 0; i < header.size(); ++i) {
        shown << header[i].label;
        QCOMPARE(header[i].x, spans[slotOfLabel.value(i)].x);
      }
      QCOMPARE(shown, labels);
      QCOMPARE(layout.hasHeader(), !labels.isEmpty());
    }
  }

  // A tap acts on the part under it: on the parts with an action, or on the row when the row has
  // a tap of its own; pressing on one part and releasing on another does nothing.
  void tapsActWhereThePartsAre_data() {
    QTest::addColumn<int>("rowTap");
    QTest::newRow("row without a tap") << int(RowAction::none);
    QTest::newRow("row that edits") << int(RowAction::edit);
  }
  void tapsActWhereThePartsAre() {
    QFETCH(int, rowTap);
    RecordListView list;
    list.setRowLayout(namedRows(RowAction(rowTap)));
    list.setRecords(Json::array({{{"name", "Ada"}, {"is_active", 1}}, {{"name", "Bora"}, {"is_active", 0}}}));
    testenv::showAt(&list, {700, 400});
    QSignalSpy taps(&list, &RecordListView::actionTriggered);
    for (int row : {0, 1}) {
      const QRect edit = list.actionRect(row, RowAction::edit);
      const QRect remove = list.actionRect(row, RowAction::remove);
      QVERIFY(!edit.isEmpty() && !remove.isEmpty());
      // The areas are the laid-out parts, placed in the row's box.
      const QRect item = list.visualRect(list.model()->index(row, 0));
      QCOMPARE(edit.size(), list.rowPaint(row).parts[2].rect.size());
      QCOMPARE(edit.left() - item.left(), RecordListView::kPaddingX + list.spans()[1].x);
      QVERIFY(!edit.intersects(remove));
      QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, edit.center());
      QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, remove.center());
      // The name is no button: it gives the row's own tap.
      QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, item.topLeft() + QPoint(RecordListView::kPaddingX + 4, item.height() / 3));
      QTest::mousePress(list.viewport(), Qt::LeftButton, {}, edit.center());
      QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, remove.center());
    }
    QList<QPair<int, int>> got;
    for (const QList<QVariant>& tap : taps) got << qMakePair(tap[0].toInt(), int(tap[1].value<RowAction>()));
    QList<QPair<int, int>> want;
    for (int row : {0, 1}) {
      want << qMakePair(row, int(RowAction::edit)) << qMakePair(row, int(RowAction::remove));
      if (RowAction(rowTap) != RowAction::none) want << qMakePair(row, rowTap);
    }
    QCOMPARE(got, want);
  }

  // A wrapped text with a most of lines is as tall as the lines it shows, never more; a text that
  // goes on past them ends its last line with "…".
  void wrappedTextKeepsToItsLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("cut");
    QTest::newRow("one line") << "Kısa" << 1 << false;
    QTest::newRow("two paragraphs") << "Randevu\nMerhaba" << 2 << false;
    QTest::newRow("goes on") << QString("Merhaba {Ad}, ").repeated(30) << 3 << true;
    QTest::newRow("many paragraphs") << "a\nb\nc\nd\ne" << 3 << true;
  }
  void wrappedTextKeepsToItsLines() {
    QFETCH(QString, text);
    QFETCH(int, lines);
    QFETCH(bool, cut);
    RowPart part = RowParts::text(text, AppTheme::font(), Qt::black, true);
    part.maxLines = 3;
    RowParts::fitText(part, 240);
    const QFontMetrics fm(part.font);
    QCOMPARE(part.rect.height(), qMax(fm.height(), lines * fm.lineSpacing()));
    QVERIFY(part.rect.width() <= 240);
    const QStringList shown = clampedLines(text, part.font, 240, 3);
    QCOMPARE(int(shown.size()), lines);
    QCOMPARE(shown.last().endsWith(QStringLiteral("…")), cut);
  }

  // A one-line text is drawn pixel for pixel as Qt draws the text its metrics cut to the box:
  // whole when it fits, with the ellipsis when not, at the same height in boxes of either parity.
  void oneLineTextDrawsAsQtCutsIt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("weight");
    QTest::addColumn<int>("width");
    QTest::newRow("a name that fits") << "Ayşe Kaya 12" << int(QFont::Normal) << 180;
    QTest::newRow("dotted capitals") << "İĞÜŞÖÇ ığüşöç" << int(QFont::Bold) << 150;
    QTest::newRow("an amount at its width") << "₺1.250,00" << int(QFont::Bold) << -1;
    QTest::newRow("one pixel short") << "₺1.250,00" << int(QFont::Bold) << -2;
    QTest::newRow("a subtitle cut") << "#12 · 18.12.2026 14:05 · Nakit · Ödendi" << int(QFont::Normal) << 120;
    QTest::newRow("blanks at both ends") << " baş ve son " << int(QFont::DemiBold) << 200;
    QTest::newRow("nothing") << "" << int(QFont::Normal) << 50;
    QTest::newRow("no room") << "Can" << int(QFont::Normal) << 1;
  }
  void oneLineTextDrawsAsQtCutsIt() {
    QFETCH(QString, text);
    QFETCH(int, weight);
    QFETCH(int, width);
    const QFont font = AppTheme::font(AppTheme::Type::body, QFont::Weight(weight));
    // -1: exactly as wide as the text, -2: a pixel narrower
    if (width < 0) width = QFontMetrics(font).horizontalAdvance(text) + 1 + width;
    for (const QRect box : {QRect(5, 0, width, 44), QRect(5, 3, width, 17)}) {
      RowPart part = RowParts::text(text, font, QColor(20, 20, 20), false);
      part.rect = box;
      QImage drawn(box.right() + 10, 60, QImage::Format_ARGB32_Premultiplied);
      drawn.fill(Qt::white);
      QImage expected = drawn;
      {
        QPainter p(&drawn);
        paintRowPart(p, part, false, false);
      }
      {
        QPainter p(&expected);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(part.ink);
        p.setFont(font);
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width()));
      }
      QVERIFY2(drawn == expected, qPrintable(QStringLiteral("box %1x%2").arg(box.width()).arg(box.height())));
    }
  }
};

TENVALO_TEST_MAIN(RowLayoutTest)
#include "row_layout.moc"
