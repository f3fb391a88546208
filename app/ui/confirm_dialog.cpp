#include "ui/confirm_dialog.h"

#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/label.h"
#include "ui/modal.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Dims the window under the question; a press on it dismisses the question.
// A window-modal dialog would swallow clicks outside it, so the dialog is non-modal and
// this cover keeps the page from being used meanwhile.
class Barrier : public QWidget {
public:
  Barrier(QWidget* window, QDialog* dialog) : QWidget(window), dialog_(dialog) {
    setObjectName(QStringLiteral("confirmBarrier"));
    window->installEventFilter(this);
    setGeometry(window->rect());
    raise();
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return false;
  }
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    if (dialog_) dialog_->reject();
  }
  void paintEvent(QPaintEvent*) override {
    // Black at about a third, dark enough to mark the page as out of reach.
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 0x55));
  }

private:
  QPointer<QDialog> dialog_;
};

}  // namespace

QCoro::Task<bool> confirmAction(QWidget* parent, QString title, QString question, QString verb) {
  auto* dialog = new QDialog(parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(title);
  dialog->setObjectName(QStringLiteral("confirmDialog"));
  dialog->setMinimumWidth(320);
  dialog->setMaximumWidth(480);

  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(24, 22, 24, 16);
  layout->setSpacing(14);
  QLabel* heading = plainLabel(title, dialog);
  heading->setFont(AppTheme::font(13, QFont::DemiBold));
  heading->setWordWrap(true);
  layout->addWidget(heading);
  QLabel* text = plainLabel(question, dialog, QStringLiteral("secondary"));
  text->setWordWrap(true);
  layout->addWidget(text);

  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* cancel = textButton(ConfirmTexts::cancel, dialog);
  cancel->setObjectName(QStringLiteral("confirmCancel"));
  auto* accept = filledButton(verb, dialog);
  accept->setObjectName(QStringLiteral("confirmAccept"));
  accept->setDefault(true);
  row->addWidget(cancel);
  row->addWidget(accept);
  layout->addLayout(row);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(accept, &QPushButton::clicked, dialog, &QDialog::accept);

  QPointer<Barrier> barrier;
  if (parent) {
    barrier = new Barrier(parent->window(), dialog);
    barrier->show();
  }
  auto finished = dialogFinished(dialog);
  dialog->setWindowModality(Qt::NonModal);
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  const int result = co_await std::move(finished);
  delete barrier.data();
  co_return result == QDialog::Accepted;
}
