// The page kit: the result stack's states, the page scaffold's parts and the data table.
#include "core/money.h"
#include "core/release.h"
#include "theme/app_theme.h"
#include "support/runner/test_main.h"
#include "support/ui/data_table.h"
#include "support/ui/widgets.h"
#include "tenvalo_app.h"
#include "ui/containers.h"
#include "ui/json_table.h"
#include "ui/page_scaffold.h"
#include "ui/record_list.h"
#include "ui/result_stack.h"

#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

const QStringList kHeads{"TC Kimlik No", "Adı Soyadı", "Bakiye", "Durumu", "İşlemler", ""};

Json person(const char* name, double balance, bool active) {
  return {{"full_name", name}, {"identity_no", "12345678901"}, {"balance", balance}, {"is_active", active}};
}

// A table of every cell kind over two records, shown in a window.
struct Table {
  JsonTableModel model{{
      Column{.header = kHeads[0], .shown = [](const Json& r) { return json::text(r, "identity_no"); }, .width = 120},
      Column{.header = kHeads[1], .kind = CellKind::link,
             .shown = [](const Json& r) { return json::text(r, "full_name"); }, .width = 220, .action = "open"},
      Column{.header = kHeads[2], .kind = CellKind::money,
             .shown = [](const Json& r) { return lira(json::member(r, "balance").get<double>()); },
             .raw = [](const Json& r) { return QVariant(json::member(r, "balance").get<double>()); }, .width = 110},
      Column{.header = kHeads[3], .kind = CellKind::chip,
             .shown = [](const Json& r) { return json::flag(r, "is_active") ? QStringLiteral("Aktif") : QStringLiteral("Pasif"); },
             .raw = [](const Json& r) { return QVariant(json::flag(r, "is_active")); },
             .tone = [](const Json& r) { return json::flag(r, "is_active") ? ButtonTone::teal : ButtonTone::neutral; }, .width = 90},
      Column{.header = kHeads[4], .kind = CellKind::button, .shown = [](const Json&) { return QStringLiteral("Düzenle"); },
             .icon = "edit", .width = 130, .action = "edit"},
      Column{.header = kHeads[5], .kind = CellKind::iconButton, .shown = [](const Json&) { return QStringLiteral("Sil"); },
             .icon = "delete_outline", .stretch = true, .action = "remove"},
  }};
  CellDelegate* delegate = new CellDelegate(&model);
  std::unique_ptr<QTableView> view;

  Table() {
    model.setRecords(std::make_shared<const Json>(
        Json::array({person("Ayşe Kaya", -1234.5, true), person("Banu Er", 0, false)})));
    view.reset(makeDataTable(&model, delegate, 56));
    testenv::showAt(view.get(), {900, 400});
  }
};

}  // namespace

Q_DECLARE_METATYPE(ResultState)
Q_DECLARE_METATYPE(ResultStack::EmptyLook)

class PageKitTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // The flags of a load, in the order that decides, and the one view the stack then shows.
  // A notice of limited width centred in a wide column: its wrapped text gets every line it needs
  // at the notice's own width.
  void aCentredBoxGivesItsWrappedTextItsLines_data() {
    QTest::addColumn<int>("boxWidth");
    QTest::newRow("narrow") << 260;
    QTest::newRow("half") << 480;
  }
  void aCentredBoxGivesItsWrappedTextItsLines() {
    QFETCH(int, boxWidth);
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    column->addStretch(1);
    auto* box = new QWidget;
    box->setMaximumWidth(boxWidth);
    auto* inside = new QVBoxLayout(box);
    QLabel* text = new QLabel(QStringLiteral("Henüz kayıt yok. Yeni bir kayıt ekleyerek başlayın; eklenen her kayıt "
                                             "bu listede görünür ve buradan düzenlenebilir."));
    text->setWordWrap(true);
    inside->addWidget(text);
    addCentred(column, box);
    column->addStretch(1);
    testenv::showAt(&page, {1000, 600});
    QVERIFY(testenv::showsAllLines(text, 2));
    QVERIFY(box->width() <= boxWidth);
    QVERIFY(qAbs(box->geometry().center().x() - page.rect().center().x()) <= 1);
  }

  void resultStackShowsTheStateTheLoadDecides_data() {
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<bool>("records");
    QTest::addColumn<bool>("emptyClosed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("loading") << true << true << true << false << "progress";
    QTest::newRow("failed") << false << true << true << false << "error";
    QTest::newRow("records") << false << false << true << true << "content";
    QTest::newRow("empty") << false << false << false << false << "empty";
    QTest::newRow("empty closed") << false << false << false << true << "nothing";
  }
  void resultStackShowsTheStateTheLoadDecides() {
    QFETCH(bool, loading);
    QFETCH(bool, failed);
    QFETCH(bool, records);
    QFETCH(bool, emptyClosed);
    QFETCH(QString, shown);
    auto* content = new QLabel(QStringLiteral("kayıtlar"));
    ResultStack stack(content, QStringLiteral("Gösterilecek Sonuç Bulunamadı!"),
                      ResultStack::EmptyLook::closableBanner);
    stack.resize(600, 400);
    stack.show();
    stack.showState(resultState(loading, failed, records, emptyClosed), QStringLiteral("Liste alınamadı"));
    const QMap<QString, QWidget*> views{{"progress", stack.progressView()},
                                        {"error", stack.errorView()},
                                        {"content", content},
                                        {"empty", stack.banner()},
                                        {"nothing", stack.nothingView()}};
    QCOMPARE(stack.shown(), views.value(shown));
    for (auto it = views.cbegin(); it != views.cend(); ++it) QCOMPARE(it.value()->isVisible(), it.key() == shown);
    if (shown == "error") QCOMPARE(stack.errorLabel()->text(), QStringLiteral("Liste alınamadı"));
  }

  // "Tekrar Dene" is there only when the page offers it, and then it runs the page's retry.
  void theFailureOffersTekrarDeneOnlyWhenGiven() {
    ResultStack stack(new QLabel, QStringLiteral("Müşteri bulunamadı"), ResultStack::EmptyLook::note);
    stack.resize(600, 400);
    stack.show();
    stack.showState(ResultState::error, QStringLiteral("Yetkiniz yok"));
    QVERIFY(!stack.retryButton());
    for (auto* button : stack.errorView()->findChildren<QPushButton*>()) QVERIFY(!button->isVisible());
    int retries = 0;
    stack.setRetry([&] { ++retries; });
    QPushButton* retry = stack.retryButton();
    QVERIFY(retry && retry->isVisible());
    QCOMPARE(retry->text(), QStringLiteral("Tekrar Dene"));
    QTest::mouseClick(retry, Qt::LeftButton);
    QCOMPARE(retries, 1);
  }

  // A one-line cell whose text holds line breaks draws it whole on its line, as the text with blanks
  // for the breaks, never as lines squeezed into one line's height.
  void aOneLineCellShowsItsLineBreaksAsBlanks_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("two lines") << "Satır bir\nSatır iki";
    QTest::newRow("three lines, Windows breaks") << "Bir\r\nİki\r\nÜç";
  }
  void aOneLineCellShowsItsLineBreaksAsBlanks() {
    QFETCH(QString, text);
    const auto drawn = [](const QString& shown) {
      RowPart part = RowParts::text(shown, RowParts::nameFont(), Qt::black, false);
      RowParts::fitText(part, 300);
      part.rect.moveTo(0, 12);
      QImage image(320, 40, QImage::Format_ARGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      paintRowPart(painter, part, false, false);
      return image;
    };
    QString oneLine = text;
    oneLine.replace(QStringLiteral("\r\n"), QStringLiteral("  ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QCOMPARE(drawn(text), drawn(oneLine));
  }

  // A chip's, a filled button's or an avatar's label lands on the very pixels QPainter::drawText
  // gives it, the first time and when drawn again; a label with an ampersand, or one wider than its
  // box (which drawText clips), too.
  void aCentredLabelDrawsAsDrawTextDoes_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("narrower");  // pixels taken off the part's width
    QTest::newRow("chip") << "chip" << "Aktif" << 0;
    QTest::newRow("chip, Turkish letters") << "chip" << "Çığ Şöğüt İade" << 0;
    QTest::newRow("chip, ampersand") << "chip" << "Ödeme & İade" << 0;
    QTest::newRow("chip wider than its box") << "chip" << "Düzenle" << 30;
    QTest::newRow("filled button") << "filled" << "Görüntüle" << 0;
    QTest::newRow("avatar") << "avatar" << "Ş" << 0;
  }
  void aCentredLabelDrawsAsDrawTextDoes() {
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(int, narrower);
    const auto part = [&](const QString& label) {
      RowPart p = kind == "chip"     ? RowParts::chip(label, ButtonTone::teal)
                  : kind == "filled" ? RowParts::filledButton(label, RowAction::none)
                                     : RowParts::avatar(label, QColor(40, 90, 200), 36);
      p.rect.setWidth(p.rect.width() - narrower);
      p.rect.moveTo(7, 9);
      return p;
    };
    const RowPart drawn = part(text);
    const auto image = [&](const std::function<void(QPainter&)>& paint) {
      QImage out(drawn.rect.right() + 20, drawn.rect.bottom() + 20, QImage::Format_ARGB32_Premultiplied);
      out.fill(Qt::white);
      QPainter painter(&out);
      paint(painter);
      return out;
    };
    // The part's ground without a label, and the label over it by drawText.
    RowPart ground = part(text);
    ground.text.clear();
    const QImage expected = image([&](QPainter& p) {
      paintRowPart(p, ground, false, false);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(drawn.ink);
      p.setFont(drawn.font);
      p.drawText(drawn.rect, Qt::AlignCenter, text);
    });
    for (int time = 0; time < 2; ++time)
      QCOMPARE(image([&](QPainter& p) { paintRowPart(p, drawn, false, false); }), expected);
  }

  // The title's height follows its text, its font and the width it is given: after a longer
  // title, a shorter one, a larger font and a narrower page it is as tall as a plain label of
  // the same text measures at its width.
  void theTitleWrapsToEachChange_data() {
    QTest::addColumn<QString>("change");
    for (const char* change : {"longer text", "shorter text", "larger font", "narrower page"})
      QTest::newRow(change) << QString::fromLatin1(change);
  }
  void theTitleWrapsToEachChange() {
    QFETCH(QString, change);
    PageScaffold page(QStringLiteral("Müşteriler"));
    page.addBesideTitle(new QLabel(QStringLiteral("(12)")));
    page.addTool(new QLineEdit);
    page.setContent(new QLabel(QStringLiteral("kayıtlar")));
    testenv::showAt(&page, {900, 500});
    QLabel* title = page.titleLabel();
    const QString summary = QStringLiteral("Bu dönemin satışları, iadeleri, tahsilatları ve kasadaki nakit, kart ile "
                                           "havale toplamları bir arada");
    const auto fits = [&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QLabel plain(title->text());
      plain.setWordWrap(true);
      plain.setFont(title->font());
      plain.setStyleSheet(QString());
      plain.ensurePolished();
      // At the width it has, and at widths asked before the change as well.
      for (const int width : {title->width(), 160, 420})
        if (title->heightForWidth(width) != plain.heightForWidth(width)) return false;
      return title->height() >= title->heightForWidth(title->width());
    };
    QVERIFY(fits());
    const int oneLine = title->height();
    title->setText(summary);
    if (change == "shorter text") {
      QVERIFY(fits());
      title->setText(QStringLiteral("Kasa"));
    } else if (change == "larger font") {
      title->setText(QStringLiteral("Müşteriler"));
      QVERIFY(fits());
      QFont larger = title->font();
      if (larger.pixelSize() > 0)
        larger.setPixelSize(larger.pixelSize() * 2);
      else
        larger.setPointSizeF(larger.pointSizeF() * 2);
      title->setFont(larger);
    } else if (change == "narrower page") {
      QVERIFY(fits());
      page.resize(600, 500);
    }
    QVERIFY(fits());
    if (change == "longer text" || change == "narrower page") QVERIFY(title->height() > oneLine);
    if (change == "shorter text") QCOMPARE(title->height(), oneLine);
  }

  void theEmptyResultLooks_data() {
    QTest::addColumn<ResultStack::EmptyLook>("look");
    QTest::addColumn<bool>("banner");
    QTest::addColumn<bool>("closable");
    QTest::newRow("closable banner") << ResultStack::EmptyLook::closableBanner << true << true;
    QTest::newRow("banner") << ResultStack::EmptyLook::banner << true << false;
    QTest::newRow("note") << ResultStack::EmptyLook::note << false << false;
  }
  void theEmptyResultLooks() {
    QFETCH(ResultStack::EmptyLook, look);
    QFETCH(bool, banner);
    QFETCH(bool, closable);
    ResultStack stack(new QLabel, QStringLiteral("Gösterilecek Sonuç Bulunamadı!"), look);
    stack.resize(600, 400);
    stack.show();
    stack.showState(ResultState::empty);
    QVERIFY(stack.emptyView()->isVisible());
    QCOMPARE(bool(stack.banner()), banner);
    const QString text = banner ? stack.banner()->text() : qobject_cast<QLabel*>(stack.emptyView())->text();
    QCOMPARE(text, QStringLiteral("Gösterilecek Sonuç Bulunamadı!"));
    QCOMPARE(banner && stack.banner()->closeButton() != nullptr, closable);
    if (!closable) return;
    QSignalSpy closed(&stack, &ResultStack::emptyClosed);
    QTest::mouseClick(stack.banner()->closeButton(), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
  }

  // Each cell kind: the text it shows and the value an export reads (the shown text unless the
  // column gives its own).
  void tableCellsShowAndExport_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QVariant>("raw");
    QTest::newRow("text") << 0 << "12345678901" << QVariant(QStringLiteral("12345678901"));
    QTest::newRow("link") << 1 << "Ayşe Kaya" << QVariant(QStringLiteral("Ayşe Kaya"));
    QTest::newRow("money") << 2 << "-₺1.234,50" << QVariant(-1234.5);
    QTest::newRow("chip") << 3 << "Aktif" << QVariant(true);
    QTest::newRow("button") << 4 << "Düzenle" << QVariant(QStringLiteral("Düzenle"));
    QTest::newRow("icon button") << 5 << "Sil" << QVariant(QStringLiteral("Sil"));
  }
  void tableCellsShowAndExport() {
    QFETCH(int, column);
    QFETCH(QString, shown);
    QFETCH(QVariant, raw);
    Table t;
    QCOMPARE(t.model.columnCount(), 6);
    QCOMPARE(t.model.shown(0, column), shown);
    QCOMPARE(t.model.raw(0, column), raw);
    QCOMPARE(t.model.index(0, column).data().toString(), shown);
    QCOMPARE(t.model.index(0, column).data(JsonTableModel::kRawRole), raw);
    QCOMPARE(t.model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), kHeads[column]);
  }

  // The headings' row is as tall and as wide as Qt's own header measures it, after each kind of
  // change: new rows under the same columns, fewer rows, none, other columns with a heading of two
  // lines, another font.
  void theHeadingsRowMeasuresAsQtsOwn_data() {
    QTest::addColumn<QString>("change");
    for (const char* change : {"same columns", "fewer rows", "no rows", "two-line heading", "larger font"})
      QTest::newRow(change) << QString::fromLatin1(change);
  }
  void theHeadingsRowMeasuresAsQtsOwn() {
    QFETCH(QString, change);
    Table t;
    // A fresh header of Qt's own, in a table styled as the kit's, measures what is there now.
    const auto same = [&] {
      QTableView plain;
      plain.setProperty("role", QStringLiteral("dataTable"));
      plain.setModel(&t.model);
      plain.horizontalHeader()->setFont(t.view->horizontalHeader()->font());
      testenv::showAt(&plain, {900, 400});
      return t.view->horizontalHeader()->sizeHint() == plain.horizontalHeader()->sizeHint();
    };
    QVERIFY(same());
    if (change == "same columns")
      t.model.setRecords(std::make_shared<const Json>(Json::array({person("Cem Ak", 5, true), person("Deniz Su", 0, true),
                                                                   person("Ece Bal", 1, false)})));
    else if (change == "fewer rows")
      t.model.setRecords(std::make_shared<const Json>(Json::array({person("Cem Ak", 5, true)})));
    else if (change == "no rows")
      t.model.setRecords(std::make_shared<const Json>(Json::array()));
    else if (change == "two-line heading")
      t.model.setColumns({Column{.header = QStringLiteral("Toplam\nTutar"), .shown = [](const Json&) { return QString(); }},
                          Column{.header = QStringLiteral("Ad"), .shown = [](const Json&) { return QString(); }}},
                         std::make_shared<const Json>(Json::array({person("Cem Ak", 5, true)})));
    else
      t.view->horizontalHeader()->setFont(AppTheme::font(AppTheme::Type::title, QFont::Bold));
    QVERIFY(same());
  }

  // A click on a button, an icon button or a link's text asks for the column's action; a click
  // on a text cell, or beside a link's text, asks for nothing.
  void aClickOnACellAsksForItsAction_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("action");  // empty: no part of the cell acts
    QTest::newRow("button") << 4 << "edit";
    QTest::newRow("icon button") << 5 << "remove";
    QTest::newRow("link") << 1 << "open";
    QTest::newRow("text") << 0 << "";
    QTest::newRow("chip") << 3 << "";
  }
  void aClickOnACellAsksForItsAction() {
    QFETCH(int, column);
    QFETCH(QString, action);
    Table t;
    QSignalSpy asked(t.delegate, &CellDelegate::actionTriggered);
    QCOMPARE(testenv::clickCell(t.view.get(), 1, column), !action.isEmpty());
    if (action.isEmpty()) {
      const QRect cell = t.view->visualRect(t.model.index(1, column));
      QTest::mouseClick(t.view->viewport(), Qt::LeftButton, {}, cell.center());
      QCOMPARE(asked.count(), 0);
      return;
    }
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked[0][0].toInt(), 1);
    QCOMPARE(asked[0][1].toString(), action);
  }

  void aClickBesideALinksTextAsksForNothing() {
    Table t;
    QSignalSpy asked(t.delegate, &CellDelegate::actionTriggered);
    const QRect cell = t.view->visualRect(t.model.index(0, 1));
    QTest::mouseClick(t.view->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
    QCOMPARE(asked.count(), 0);
  }

  // A name that fits its link column is drawn whole: the names below were cut to "Kemal Yılm…"
  // in a 180 px column when the painted width was the text's rounded advance.
  void aLinkThatFitsIsDrawnWhole_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("ı") << "Kemal Yılmaz";
    QTest::newRow("ş") << "Gizem Şimşek";
    QTest::newRow("ü ş") << "Deniz Güneş";
    QTest::newRow("ı, short") << "Hülya Aydın";
  }
  void aLinkThatFitsIsDrawnWhole() {
    QFETCH(QString, name);
    JsonTableModel model{{Column{.header = kHeads[1], .kind = CellKind::link,
                                 .shown = [](const Json& r) { return json::text(r, "full_name"); }, .width = 180,
                                 .action = "open"}}};
    model.setRecords(std::make_shared<const Json>(Json::array({person(name.toUtf8().constData(), 0, true)})));
    CellDelegate delegate(&model);
    const RowPart part = delegate.cellPart(QRect(0, 0, 180, 56), model.index(0, 0));
    QCOMPARE(QFontMetrics(part.font).elidedText(part.text, Qt::ElideRight, part.rect.width()), name);
    QVERIFY(delegate.actionRect(QRect(0, 0, 180, 56), model.index(0, 0)).width() < part.rect.width());
  }

  // A page may lend the model rows it owns itself; the model must not read them once their owner
  // is gone, nor free them as if they were its own (the sanitizer tree reads this).
  void lentRowsAreNeverReadAfterTheirOwner() {
    auto model = std::make_unique<JsonTableModel>(
        QList<Column>{Column{.header = kHeads[1], .shown = [](const Json& r) { return json::text(r, "full_name"); }}});
    {
      Json rows = Json::array();
      for (std::size_t i = 0; i < release::kLargeList; ++i) rows.push_back(person("Ayşe Kaya", 0, true));
      model->setRecords(std::shared_ptr<const Json>(std::shared_ptr<void>(), &rows));
      QCOMPARE(model->rowCount(), int(release::kLargeList));
      model->setRecords(std::shared_ptr<const Json>(std::shared_ptr<void>(), &rows));
    }
    model.reset();
    release::waitForFreed();
  }

  // Each row is laid out once for a width: painting again, the pointer's moves and hit tests read
  // that layout; a new width or new records lay the rows out anew.
  void rowsAreLaidOutOncePerWidth() {
    RecordListView list;
    int built = 0;
    // Counts the rows laid out: a cell slot's width reads the parts of an empty record too.
    list.setRowLayout({.columns = {{.parts = [&](const Json& record) {
                                      if (!record.is_null()) ++built;
                                      return QList<RowPart>{
                                          RowParts::text(json::text(record, "name"), AppTheme::font(), QColor(), false)};
                                    }},
                                   {.width = RowSlot::icon, .size = 20, .parts = [](const Json&) {
                                      return QList<RowPart>{RowParts::icon(QStringLiteral("edit"), QColor(),
                                                                           QStringLiteral("Düzenle"), RowAction::edit)};
                                    }}}});
    Json records = Json::array();
    for (const char* name : {"Ada", "Bora", "Cem", "Deniz", "Ece"}) records.push_back({{"name", name}});
    list.resize(600, 400);
    list.setRecords(records);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QTRY_VERIFY(built >= 5);
    QCoreApplication::processEvents();
    const int laidOut = built;

    list.viewport()->repaint();
    for (int row = 0; row < 5; ++row) {
      const QRect edit = list.actionRect(row, RowAction::edit);
      QVERIFY(!edit.isEmpty());
      QTest::mouseMove(list.viewport(), edit.center());
      QCOMPARE(list.rowTexts(row).value(0), QString::fromUtf8(json::text(records[size_t(row)], "name").toUtf8()));
    }
    list.viewport()->repaint();
    QCOMPARE(built, laidOut);

    list.resize(500, 400);
    QTRY_COMPARE(built, laidOut + 5);
    list.setRecords(records);
    QTRY_COMPARE(built, laidOut + 10);
    list.viewport()->repaint();
    QCOMPARE(built, laidOut + 10);
  }

  // "Geri Dön" first, then the page's buttons; the title, what stands beside it and the tools in
  // one row above the content, which takes the card's spare height.
  void scaffoldPlacesItsParts() {
    int backs = 0;
    PageScaffold page(QStringLiteral("Markalar"));
    QPushButton* back = page.addBackButton([&] { ++backs; });
    QPushButton* add = page.addHeaderButton(QStringLiteral("Yeni Marka Ekle"), QStringLiteral("add"), ButtonTone::primary);
    auto* count = new QLabel(QStringLiteral("(3)"));
    page.addBesideTitle(count);
    auto* search = new QLineEdit;
    page.addTool(search);
    auto* content = new QLabel(QStringLiteral("kayıtlar"));
    page.setContent(content);
    page.resize(1000, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(back->text(), QStringLiteral("Geri Dön"));
    QVERIFY(back->x() < add->x());
    QCOMPARE(page.titleLabel()->text(), QStringLiteral("Markalar"));
    const auto centreY = [](QWidget* w) { return w->mapTo(w->window(), w->rect().center()).y(); };
    QVERIFY(qAbs(centreY(count) - centreY(page.titleLabel())) <= 2);
    QVERIFY(count->x() > page.titleLabel()->x());
    QVERIFY(search->x() > count->x());
    QVERIFY(search->mapTo(&page, QPoint(search->width(), 0)).x() > page.width() / 2);  // at the row's end
    QVERIFY(content->mapTo(&page, QPoint()).y() > search->mapTo(&page, QPoint(0, search->height())).y());
    QVERIFY(content->height() > page.height() / 2);
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(backs, 1);
  }
};

TENVALO_TEST_MAIN(PageKitTest)
#include "page_kit.moc"
