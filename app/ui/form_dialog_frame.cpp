/*
 * Builds a frameless dialog that paints its own rounded ground, header strip and divider, while
 * child widgets supply the title, the fields, the error line and the footer buttons. The dialog
 * takes its size from that content until a window fit moves the body into a scroll area. A press
 * on save first asks the field binder for a refusal, then accepts at once or emits saveRequested,
 * depending on the mode. The error line is shared by the binder's refusals and the form's own
 * messages, so a flag records which of the two is showing.
 */
#include "ui/form_dialog_frame.h"

#include "core/list_page.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/containers.h"
#include "ui/field_binder.h"
#include "ui/form_kit.h"
#include "ui/form_send.h"
#include "ui/label.h"
#include "ui/list_save_step.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kRadius = 12;
constexpr int kCloseGlyph = 20;  // the title bar's close icon

}  // namespace

// With a role, the bar needs WA_StyledBackground as well: a QWidget subclass without its own
// paintEvent draws no style sheet background otherwise. An empty role leaves the bar see-through,
// which FormDialogFrame uses to paint the strip beneath it.
DialogTitleBar::DialogTitleBar(const QString& title, QWidget* parent, const QString& role) : QWidget(parent) {
  setObjectName(QStringLiteral("titleBar"));
  if (!role.isEmpty()) {
    setProperty("role", role);
    setAttribute(Qt::WA_StyledBackground);
  }
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(AppTheme::Space::xl + AppTheme::Space::xs, AppTheme::Space::lg, AppTheme::Space::lg,
                          AppTheme::Space::lg);
  title_ = plainLabel(title, this, QStringLiteral("onPrimary"));
  title_->setObjectName(QStringLiteral("dialogTitle"));
  title_->setFont(AppTheme::font(AppTheme::Type::lead, QFont::Bold));
  row->addWidget(title_, 1);
  close_ = iconButton(QStringLiteral("close"), ListPageTexts::close, AppTheme::light().onPrimary, this);
  close_->setObjectName(QStringLiteral("titleClose"));
  // White on the blue bar, under the pointer too.
  close_->setProperty("tone", QStringLiteral("onPrimary"));
  row->addWidget(close_);
  connect(close_, &QToolButton::clicked, this, &DialogTitleBar::closeRequested);
}

QPushButton* dialogButton(DialogButtonKind kind, QWidget* parent) {
  const auto& c = AppTheme::light();
  const bool save = kind == DialogButtonKind::save;
  QPushButton* button = badgeButton(save ? ListPageTexts::save : ListPageTexts::close,
                                    save ? QStringLiteral("save") : QStringLiteral("close"),
                                    save ? ButtonTone::teal : ButtonTone::danger, save ? c.teal : c.danger, parent);
  button->setObjectName(save ? QStringLiteral("saveButton") : QStringLiteral("closeButton"));
  return button;
}

FormDialogFrame::FormDialogFrame(const QString& title, Saving saving, bool withCloseButton, QWidget* parent, Look look)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), mode_(saving), look_(look), binder_(new FieldBinder(this)) {
  setProperty("role", QStringLiteral("formDialog"));
  setAttribute(Qt::WA_TranslucentBackground);
  keepRoundedShape(this, kRadius);
  setWindowTitle(title);
  setFixedWidth(kWidth);

  auto* root = root_ = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  // The dialog is held at the layout's size hint, so it grows and shrinks as rows or the error
  // line come and go. The header's fixed width keeps that hint from falling below the frame's
  // width.
  root->setSizeConstraint(QLayout::SetFixedSize);

  // The frame paints the bar itself, inside its rounded shape.
  header_ = new DialogTitleBar(title, this, QString());
  header_->setFixedWidth(kWidth);
  if (look == Look::light) {
    AppTheme::setRole(header_->titleLabel(), QStringLiteral("heavyTitle"));
    header_->closeButton()->setIcon(AppTheme::icon(QStringLiteral("close"), AppTheme::light().text, kCloseGlyph));
  }
  root->addWidget(header_);
  connect(header_, &DialogTitleBar::closeRequested, this, &QDialog::reject);

  auto* bodyBox = bodyBox_ = new QWidget(this);
  body_ = new QVBoxLayout(bodyBox);
  body_->setContentsMargins(20, 18, 20, 18);
  body_->setSpacing(14);
  root->addWidget(bodyBox);
  error_ = plainLabel(QString(), bodyBox, QStringLiteral("error"));
  error_->setObjectName(QStringLiteral("dialogError"));
  error_->setWordWrap(true);
  error_->hide();
  // The fields go above the error text.
  body_->addWidget(error_);

  divider_ = new QWidget(this);
  divider_->setFixedHeight(1);
  root->addWidget(divider_);

  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(20, 12, 20, 14);
  footer->setSpacing(10);
  footer->addStretch(1);
  if (withCloseButton) {
    if (look == Look::light) {
      close_ = textButton(ListPageTexts::close, this);
      close_->setObjectName(QStringLiteral("closeButton"));
    } else {
      close_ = dialogButton(DialogButtonKind::close, this);
    }
    footer->addWidget(close_);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  }
  if (look == Look::light) {
    save_ = filledButton(ListPageTexts::save, QString(), ButtonTone::primary, this);
    save_->setObjectName(QStringLiteral("saveButton"));
  } else {
    save_ = dialogButton(DialogButtonKind::save, this);
  }
  // "…" while saving must not shrink the button under the pointer.
  save_->setMinimumWidth(save_->sizeHint().width());
  footer->addWidget(save_);
  root->addLayout(footer);
  connect(save_, &QPushButton::clicked, this, &FormDialogFrame::onSave);
  // As in every dialog of the app: Enter in a field presses no button.
  keepEnterFromButtons(this);
}

// The header is set too, because the layout's hint decides the size. Call this before the first
// fitToWindow, which releases both widths; a later fit would leave them fixed.
void FormDialogFrame::setFrameWidth(int width) {
  setFixedWidth(width);
  header_->setFixedWidth(width);
}

void FormDialogFrame::addField(const QString& label, QWidget* field, bool required) {
  if (!firstField_) firstField_ = field;
  addRow(labelledField(label, required, field));
}

// The error line's index is looked up anew for each row, so rows keep the order they were added
// in: after two rows it is at 2, the third row goes in there and the error moves to 3.
void FormDialogFrame::addRow(QWidget* row) { body_->insertWidget(body_->indexOf(error_), row); }

void FormDialogFrame::fitToWindow(const WindowFit& fit) {
  fit_ = fit;
  if (!scroll_) {
    // The fixed size must go first, or the layout would undo the size the fit gives. This block
    // runs once; later calls just store the new fit and size the dialog again.
    root_->setSizeConstraint(QLayout::SetDefaultConstraint);
    setMinimumWidth(0);
    setMaximumWidth(QWIDGETSIZE_MAX);
    header_->setMinimumWidth(0);
    header_->setMaximumWidth(QWIDGETSIZE_MAX);
    const int at = root_->indexOf(bodyBox_);
    root_->removeWidget(bodyBox_);
    bodyBox_->setProperty("role", QStringLiteral("surface"));
    scroll_ = verticalScroll(bodyBox_, this);
    scroll_->setObjectName(QStringLiteral("dialogBody"));
    root_->insertWidget(at, scroll_, 1);
  }
  refit();
}

// The callback adds up header, body, divider and footer for a given width. The footer is found as
// the root layout's last item, so nothing may be added after it.
void FormDialogFrame::refit() {
  if (!fit_) return;
  ::fitToWindow(this, *fit_, [this](int width) {
    // The content's height at the width it gets (wrapped texts included).
    const int body = body_->hasHeightForWidth() ? body_->heightForWidth(width) : bodyBox_->sizeHint().height();
    return header_->sizeHint().height() + body + divider_->height() +
           root_->itemAt(root_->count() - 1)->sizeHint().height();
  });
}

// The send step keeps references to save and to the client, so both must stay alive until the task
// has finished.
QCoro::Task<void> FormDialogFrame::sendSave(AuthService& auth, const FormSave& save, Json body,
                                            std::function<void(const Outcome<Json>&)> onFailure) {
  ApiClient& client = auth.client();
  return runListSave(
      {.page = this,
       .body = std::move(body),
       .send = [&client, &save](const Json& sent) { return sendFormSave(client, save, sent); },
       .failed = std::move(onFailure),
       .confirmed =
           [this](const Json&) {
             if (isVisible()) accept();
           }});
}

// Clearing the flag first marks the text as the form's own; onSave sets it again after its call.
// An empty string still shows the line, since it takes a missing value to hide it.
void FormDialogFrame::setError(const std::optional<QString>& text) {
  refusalShown_ = false;
  error_->setText(text.value_or(QString()));
  error_->setVisible(text.has_value());
  // In a scrolling body the message is brought into view once it is laid out.
  if (scroll_ && text)
    QTimer::singleShot(0, this, [this] {
      if (error_->isVisible()) scroll_->ensureWidgetVisible(error_);
    });
}

// Visibility counts the dialog too, so a text set before the dialog is shown reads as empty until
// then.
QString FormDialogFrame::error() const { return error_->isVisible() ? error_->text() : QString(); }

void FormDialogFrame::setSaving(bool saving) {
  saving_ = saving;
  save_->setText(saving ? ListPageTexts::saving : ListPageTexts::save);
}

QString FormDialogFrame::title() const { return header_->titleLabel()->text(); }

// The binder is asked in both modes, so an unreadable amount keeps a page-side dialog open as
// well.
void FormDialogFrame::onSave() {
  // An amount that does not read is never sent, nor taken as its default; the form points at it.
  if (const std::optional<QString> refusal = binder_->refuseUnreadable()) {
    setError(refusal);
    refusalShown_ = true;
    return;
  }
  // Mended: the refusal goes; the form's own errors are its own to clear.
  if (refusalShown_) setError(std::nullopt);
  refusalShown_ = false;
  if (mode_ == Saving::pageSide) {
    accept();
    return;
  }
  // One save at a time: further taps while one runs do nothing.
  if (!saving_) emit saveRequested();
}

void FormDialogFrame::paintEvent(QPaintEvent*) {
  // Rounded corners need the window's own shape; the header strip takes the top of it.
  const auto& c = AppTheme::light();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
  // The clip comes before the fills so that they are cut at the corners. QRect::bottom() is one
  // less than top plus height: a header 56 high at 0 has bottom 55, and the added 1 gives a strip
  // of 56.
  p.setClipPath(shape);
  p.fillRect(rect(), c.card);
  p.fillRect(QRect(0, 0, width(), header_->geometry().bottom() + 1), look_ == Look::light ? c.primaryFill : c.primary);
  p.fillRect(divider_->geometry(), c.border);
}

// The focus reason matters to guardWheel: OtherFocusReason does not count as the user's, so a
// wheel turn over a guarded first field still scrolls the form. Without a fit, a 560 by 300 dialog
// over a window centred at (500, 400) goes to (220, 250).
void FormDialogFrame::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Typing starts in the first field.
  if (firstField_) firstField_->setFocus(Qt::OtherFocusReason);
  // Centred over the window it belongs to.
  if (fit_) {
    refit();
  } else if (QWidget* owner = parentWidget()) {
    const QRect area = owner->window()->geometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
}
