/*
 * Edits a message template in a form of type, title, body and active box, with buttons that put
 * tags into the body. The form object holds the values: the type reaches it through a signal
 * handler, the other fields through the binder of the base class. An event filter on the body
 * remembers whether the user has been in it, and insertTag() uses that to decide whether the caret
 * position counts.
 */
#include "views/messaging/message_template_dialog.h"

#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/field_binder.h"
#include "ui/flow_layout.h"
#include "ui/form_kit.h"
#include "ui/label.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace MT = MessageTemplateTexts;

MessageTemplateDialog::MessageTemplateDialog(const std::optional<Json>& record, QWidget* parent)
    : FormDialogFrame(record ? MT::dialogEdit : MT::dialogNew, Saving::pageSide, true, parent),
      form_(MessageTemplateForm::from(record)) {
  type_ = new ElidingComboBox;
  type_->setObjectName(QStringLiteral("typeChoice"));
  for (const MessageType& type : messageTypeLabels()) type_->addItem(type.label, type.code);
  // Set before the signal is connected, so showing the stored type does not count as a choice by
  // the user.
  type_->setCurrentIndex(form_.typeIndex());
  connect(type_, &ElidingComboBox::currentIndexChanged, this, [this](int index) {
    const QString code = type_->itemData(index).toString();
    // An entry with an empty code, or index -1 when nothing is current, becomes no type at all.
    form_.chooseType(code.isEmpty() ? std::nullopt : std::optional<QString>(code));
  });
  addField(MT::typeLabel.trimmed(), type_, true);

  title_ = new QLineEdit;
  title_->setObjectName(QStringLiteral("titleField"));
  title_->setPlaceholderText(MT::titleHint);
  addField(MT::titleLabel.trimmed(), title_, true);

  body_ = multiLineField(MT::bodyHint, 5);
  body_->setObjectName(QStringLiteral("bodyField"));
  body_->installEventFilter(this);
  // Mouse presses arrive at the viewport, while keys and focus go to the edit itself, so both need
  // the filter.
  body_->viewport()->installEventFilter(this);
  addField(MT::bodyLabel.trimmed(), body_, true);

  auto* tags = new QWidget;
  auto* column = new QVBoxLayout(tags);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::Space::sm);
  auto* heading = plainLabel(MT::tagsHeading);
  heading->setFont(AppTheme::font(AppTheme::Type::body, QFont::Bold));
  column->addWidget(heading);
  auto* note = plainLabel(MT::tagsNote, nullptr, QStringLiteral("secondary"));
  note->setFont(AppTheme::font(AppTheme::Type::caption));
  note->setWordWrap(true);
  column->addWidget(note);
  auto* buttons = new QWidget;
  auto* flow = new FlowLayout(buttons, AppTheme::Space::md, AppTheme::Space::md);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const QString& tag : templateTags()) {
    QPushButton* button = filledButton(tag, buttons);
    setFilledLook(button, {}, ButtonTone::primaryStrong);
    // "scale", not "size": the sheet would read the widget's own size property under that name.
    AppTheme::setStyleProperty(button, "scale", QStringLiteral("small"));
    // A press leaves the caret in the body, where the tag went.
    button->setFocusPolicy(Qt::TabFocus);
    flow->addWidget(button);
    tags_ << button;
    connect(button, &QPushButton::clicked, this, [this, tag] { insertTag(tag); });
  }
  column->addWidget(buttons);
  addRow(tags);

  active_ = new QCheckBox(MT::activeBox);
  active_->setObjectName(QStringLiteral("activeBox"));
  addRow(active_);

  // Bound last, since the binder needs the finished widgets.
  binder().text(title_, form_.title);
  binder().text(body_, form_.body);
  binder().check(active_, form_.active);
}

void MessageTemplateDialog::insertTag(const QString& tag) {
  const QTextCursor caret = body_->textCursor();
  // The pair -1 and -1 says that the caret was never placed. Otherwise a selection from 3 to 7
  // gives 3 and 7, and a bare caret gives the same number twice.
  const int start = bodyHadCaret_ ? caret.selectionStart() : -1;
  const int end = bodyHadCaret_ ? caret.selectionEnd() : -1;
  // The leading colons reach the free function, which this method's name would otherwise hide.
  const TagInsertion inserted = ::insertTag(body_->toPlainText(), start, end, tag);
  // One edit of the whole text, so a single undo takes the tag back out.
  QTextCursor edit(body_->document());
  edit.select(QTextCursor::Document);
  edit.insertText(inserted.text);
  // The offset counts in the new text, so it can be set only after the text has been replaced.
  edit.setPosition(inserted.caret);
  body_->setTextCursor(edit);
  // The focus event this causes passes through eventFilter() and sets bodyHadCaret_, so the next
  // tag goes where this one left the caret.
  body_->setFocus(Qt::OtherFocusReason);
}

bool MessageTemplateDialog::eventFilter(QObject* watched, QEvent* event) {
  // The body has had the caret once the user focused it, typed in it or pressed in it.
  const QEvent::Type type = event->type();
  if ((watched == body_ || watched == body_->viewport()) &&
      (type == QEvent::FocusIn || type == QEvent::KeyPress || type == QEvent::MouseButtonPress ||
       type == QEvent::InputMethod))
    bodyHadCaret_ = true;
  // The filter just watches: the base class decides whether the event goes on, so typing and
  // clicking work as usual.
  return FormDialogFrame::eventFilter(watched, event);
}
