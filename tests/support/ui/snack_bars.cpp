#include "support/ui/snack_bars.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <vector>

namespace testenv {

namespace {

struct Shown {
  QPointer<QWidget> window;
  QString testFunction;
  QString dataTag;
  QString text;
};

std::vector<Shown>& record() {
  static std::vector<Shown> shown;
  return shown;
}

QString currentFunction() { return QString::fromLatin1(QTest::currentTestFunction()); }
QString currentTag() { return QString::fromLatin1(QTest::currentDataTag()); }

// Notes each bar once, when it is polished or shown: a bar over a window that is not on screen is
// polished but gets no show event.
class SnackBarRecorder : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if ((event->type() == QEvent::Show || event->type() == QEvent::Polish) &&
        watched->objectName() == QLatin1String("tenvaloSnackBar") && !watched->property(kNoted).toBool()) {
      auto* bar = qobject_cast<QLabel*>(watched);
      if (bar && !bar->text().isEmpty()) {
        bar->setProperty(kNoted, true);
        record().push_back({bar->window(), currentFunction(), currentTag(), bar->text()});
      }
    }
    return false;
  }

 private:
  static constexpr const char* kNoted = "testSnackBarNoted";
};

void startRecording() {
  // Some tests run on a plain QCoreApplication: qApp would be a downcast to QApplication there.
  QCoreApplication* app = QCoreApplication::instance();
  app->installEventFilter(new SnackBarRecorder(app));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startRecording)

QStringList snackBarsShown(const QWidget* anyWidgetInWindow) {
  QStringList texts;
  if (!anyWidgetInWindow) return texts;
  const QWidget* window = anyWidgetInWindow->window();
  const QString function = currentFunction();
  const QString tag = currentTag();
  for (const Shown& shown : record())
    if (shown.window == window && shown.testFunction == function && shown.dataTag == tag) texts << shown.text;
  return texts;
}

QString lastSnackBar(const QWidget* anyWidgetInWindow) {
  const QStringList texts = snackBarsShown(anyWidgetInWindow);
  return texts.isEmpty() ? QString() : texts.last();
}

}  // namespace testenv
