/*
 * Lays out a card with an icon, a name over a caption, a clear button and a phone field below, and
 * switches it between two looks. The constructor leaves the icon and texts blank, so showCustomer
 * must run before the card says anything. The card keeps no customer beyond what it shows: presses
 * and typing go out as signals, and whoever listens decides what follows.
 */
#include "ui/customer_card.h"

#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

CustomerCard::CustomerCard(const QString& phoneHint, QWidget* parent) : QFrame(parent) {
  using namespace AppTheme;
  setObjectName(QStringLiteral("customerCard"));
  setProperty("role", QStringLiteral("toneCard"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(Space::lg, Space::md, Space::sm, Space::md);
  column->setSpacing(Space::sm);
  auto* head = new QHBoxLayout;
  head->setSpacing(Space::md);
  icon_ = new QLabel;
  icon_->setFixedSize(22, 22);
  head->addWidget(icon_, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  // A long name wraps in a narrow column rather than widening it.
  name_ = plainLabel(QString());
  name_->setObjectName(QStringLiteral("customerName"));
  name_->setFont(AppTheme::font(Type::body, QFont::Bold));
  name_->setWordWrap(true);
  caption_ = plainLabel(QString(), nullptr, QStringLiteral("secondary"));
  caption_->setObjectName(QStringLiteral("customerKind"));
  caption_->setFont(AppTheme::font(Type::caption));
  caption_->setWordWrap(true);
  texts->addWidget(name_);
  texts->addWidget(caption_);
  head->addLayout(texts, 1);
  clear_ = iconButton(QStringLiteral("close"), QStringLiteral("Kaldır"), light().mutedText);
  clear_->setObjectName(QStringLiteral("clearCustomer"));
  connect(clear_, &QToolButton::clicked, this, &CustomerCard::clearRequested);
  head->addWidget(clear_, 0, Qt::AlignTop);
  // The column already belongs to the card, so adding the row makes the card the parent of the
  // widgets in it.
  column->addLayout(head);
  phone_ = new QLineEdit;
  phone_->setObjectName(QStringLiteral("phoneField"));
  phone_->setPlaceholderText(phoneHint);
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  // textEdited comes from the user's typing only, so a number put in with setText does not emit
  // phoneEdited.
  connect(phone_, &QLineEdit::textEdited, this, &CustomerCard::phoneEdited);
  column->addWidget(phone_);
}

void CustomerCard::showCustomer(const QString& name, bool registered) {
  const auto& c = AppTheme::light();
  AppTheme::setStyleProperty(this, "tone", registered ? QStringLiteral("info") : QStringLiteral("warning"));
  icon_->setPixmap(AppTheme::iconPixmap(registered ? QStringLiteral("person") : QStringLiteral("person_add"),
                                        registered ? c.infoIcon : c.warningIcon, 22));
  name_->setText(name);
  caption_->setText(registered ? CustomerCardTexts::registered : CustomerCardTexts::toRegister);
  // Hiding keeps the text: a number typed for a new customer is still in the field after a
  // registered one is shown.
  phone_->setVisible(!registered);
}

void CustomerCard::setLocked(bool locked) {
  clear_->setEnabled(!locked);
  phone_->setEnabled(!locked);
}
