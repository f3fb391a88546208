// The page kit: the result stack's states and the page scaffold's parts.
#include "support/runner/test_main.h"
#include "support/ui/widgets.h"
#include "tenvalo_app.h"
#include "ui/page_scaffold.h"
#include "ui/result_stack.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

Q_DECLARE_METATYPE(ResultState)
Q_DECLARE_METATYPE(ResultStack::EmptyLook)

class PageKitTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TenvaloApp::prepareApplication(); }

  // The flags of a load, in the order that decides, and the one view the stack then shows.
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
