/*
 * Builds the five views of the account page and runs their requests. The password, profile and
 * notes views start coroutines with startDetached and send through auth_.client(); the reply comes
 * back as an Outcome whose failure is tested as a value. The two forms raise busy_ before they
 * wait and drop it after the reply is handled, so a second press in between does nothing. The
 * notes view draws itself from state_ alone: load() changes the state and then calls refresh().
 * The social and firm views send nothing.
 */
#include "views/session/account_sections.h"

#include "core/async.h"
#include "core/outcome.h"
#include "core/session/account_forms.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/containers.h"
#include "ui/elided_label.h"
#include "ui/form_kit.h"
#include "ui/label.h"
#include "ui/list_save_step.h"
#include "ui/modal.h"
#include "ui/snack_bar.h"
#include "ui/spinner.h"
#include "ui/text_field.h"
#include "ui/view_guard.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shared by the fields and by the strip that holds a form's button, so both end at the same edge
// however wide the page is.
constexpr int kFormMaxWidth = 520;
constexpr int kNoteLines = 4;

// A section's column: its title on top, then what the section adds.
QVBoxLayout* sectionColumn(QWidget* section, const QString& title) {
  namespace Space = AppTheme::Space;
  // Installs the layout on the section itself, and a widget takes only one layout, so call this
  // once and only for a widget that has none yet. The column has no stretch at its end: the caller
  // adds one after its last widget, or the spare height would be spread between the title and the
  // fields.
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(Space::xxl, Space::xl, Space::xxl, Space::xl);
  column->setSpacing(Space::lg);
  column->addWidget(headingLabel(title, section));
  return column;
}

// Caps the width but adds the field to no layout; the caller does that. This differs from
// rightAligned, which puts its button into the column itself.
TextField* field(const QString& label, QWidget* parent, bool hidden = false) {
  auto* f = new TextField(label, parent);
  f->setMaximumWidth(kFormMaxWidth);
  if (hidden) f->setPasswordMode(true, false);
  return f;
}

// The form's button at the right end of the fields.
QPushButton* rightAligned(QVBoxLayout* column, const QString& text, QWidget* parent) {
  auto* button = filledButton(text, parent);
  // The button sits in a strip with the fields' cap, with a stretch before it. In a space 900
  // pixels wide the fields and the strip both get 520, so the button ends where the fields end and
  // not at the edge of the page.
  auto* holder = new QWidget(parent);
  holder->setMaximumWidth(kFormMaxWidth);
  auto* inner = new QHBoxLayout(holder);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->addStretch(1);
  inner->addWidget(button);
  column->addWidget(holder);
  return button;
}

}  // namespace

// ---- ChangePasswordForm

ChangePasswordForm::ChangePasswordForm(AuthService& auth, QWidget* parent) : QWidget(parent), auth_(auth) {
  setObjectName(QStringLiteral("changePasswordForm"));
  // The form's own layout holds just the scroll view, without margins, so the section's column
  // goes on an inner body. Low windows then scroll the three fields instead of squeezing them.
  auto* body = new QWidget;
  body->setProperty("role", QStringLiteral("surface"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(verticalScroll(body, this));
  QVBoxLayout* column = sectionColumn(body, QStringLiteral("Şifre Değiştir"));
  current_ = field(QStringLiteral("Mevcut Şifre"), body, true);
  new_ = field(QStringLiteral("Yeni Şifre"), body, true);
  repeat_ = field(QStringLiteral("Yeni Şifre (Tekrar)"), body, true);
  for (TextField* f : {current_, new_, repeat_}) column->addWidget(f);
  save_ = rightAligned(column, QStringLiteral("Güncelle"), body);
  column->addStretch(1);

  // Return walks through the fields in the order they are filled in, and only the last one sends.
  // It shares save() with the button, so both ways meet the same busy check.
  connect(current_, &TextField::returnPressed, this, [this] { new_->setFocus(); });
  connect(new_, &TextField::returnPressed, this, [this] { repeat_->setFocus(); });
  connect(repeat_, &TextField::returnPressed, this, [this] { startDetached(save()); });
  connect(save_, &QPushButton::clicked, this, [this] { startDetached(save()); });
}

// The disabled button alone would not stop a second request, because Return in the repeat field
// calls save() without it. The flag covers that path, so the two have to change together.
void ChangePasswordForm::setBusy(bool busy) {
  busy_ = busy;
  save_->setEnabled(!busy);
}

QCoro::Task<void> ChangePasswordForm::save() {
  if (busy_) co_return;
  // An empty result means there is no body to send. The method leaves before setBusy(true), so
  // nothing has to be undone and the typed text stays for another try.
  const auto body = AccountForms::passwordChange(current_->text(), new_->text(), repeat_->text());
  if (!body) {
    SnackBar::show(this, AccountTexts::passwordsDiffer);
    co_return;
  }
  setBusy(true);
  const Outcome<Json> changed =
      co_await awaiting(this, outcomeOf(auth_.client().post(QStringLiteral("/auth/change-password"), *body)));
  if (changed) {
    // Cleared only once the server has accepted the change. After a failure the three entries
    // stay, so the user can correct one and send again.
    for (TextField* f : {current_, new_, repeat_}) f->setText(QString());
    SnackBar::show(this, AccountTexts::passwordChanged);
  } else {
    SnackBar::show(this, *changed.failure);
  }
  setBusy(false);
}

// ---- SocialInfo

SocialInfo::SocialInfo(QWidget* parent) : QWidget(parent) {
  using namespace AppTheme;
  setObjectName(QStringLiteral("socialInfo"));
  QVBoxLayout* column = sectionColumn(this, QStringLiteral("Sosyal Medya"));
  auto* intro = plainLabel(QStringLiteral("İşletmenizin sosyal medya bağlantılarını buradan yönetebilirsiniz."), this,
                           QStringLiteral("secondary"));
  intro->setWordWrap(true);
  column->addWidget(intro);
  for (const AccountForms::SocialLink& link : AccountForms::socialLinks()) {
    auto* connectText = plainLabel(QStringLiteral("Bağla"), nullptr, QStringLiteral("primary"));
    connectText->setFont(AppTheme::font(Type::body, QFont::Bold));
    QPushButton* row = rowButton(iconLabel(link.icon, light().primary, 22), link.name, connectText, this);
    row->setMaximumWidth(kFormMaxWidth);
    // The notice is made now and kept in the lambda by value. The link is only a reference into
    // the list being walked, and the click comes long after this loop has ended.
    connect(row, &QPushButton::clicked, this, [this, notice = link.notice()] { SnackBar::show(this, notice); });
    column->addWidget(row);
    rows_.append(row);
  }
  column->addStretch(1);
}

// ---- AccountForm

AccountForm::AccountForm(AuthService& auth, QWidget* parent) : QWidget(parent), auth_(auth) {
  setObjectName(QStringLiteral("accountForm"));
  QVBoxLayout* column = sectionColumn(this, QStringLiteral("Hesabım"));
  username_ = plainLabel(QString(), this, QStringLiteral("secondary"));
  role_ = plainLabel(QString(), this, QStringLiteral("secondary"));
  column->addWidget(username_);
  column->addWidget(role_);
  name_ = field(QStringLiteral("Ad Soyad"), this);
  email_ = field(QStringLiteral("E-posta"), this);
  phone_ = field(QStringLiteral("Telefon"), this);
  // Set once: e-mail and phone start from the stored user too, so saving the name keeps them.
  const AccountForms::ProfileFields start = AccountForms::profileFields(auth_.storedUser());
  name_->setText(auth_.user() ? auth_.user()->fullName : QString());
  email_->setText(start.email);
  phone_->setText(start.phone);
  for (TextField* f : {name_, email_, phone_}) {
    column->addWidget(f);
    connect(f, &TextField::returnPressed, this, [this] { startDetached(save()); });
  }
  save_ = rightAligned(column, QStringLiteral("Kaydet"), this);
  column->addStretch(1);
  connect(save_, &QPushButton::clicked, this, [this] { startDetached(save()); });
  connect(&auth_, &AuthService::changed, this, &AccountForm::refreshSession);
  refreshSession();
}

// Runs once from the constructor and then on each AuthService::changed. It touches the two
// read-only lines and leaves the fields alone, so a session change does not overwrite a name the
// user is still typing. Without a user the prefixes stay, followed by nothing.
void AccountForm::refreshSession() {
  const auto& user = auth_.user();
  username_->setText(QStringLiteral("Kullanıcı: ") + (user ? user->username : QString()));
  role_->setText(QStringLiteral("Rol: ") + (user ? user->roleLabel : QString()));
}

void AccountForm::setBusy(bool busy) {
  busy_ = busy;
  save_->setEnabled(!busy);
}

// Return in any of the three fields and the button all lead here, so the flag is tested first. A
// reply can end in three ways: a failed request, a reply without a "user" object, or a stored
// profile. All three run on to setBusy(false), so a new branch must not return early.
QCoro::Task<void> AccountForm::save() {
  if (busy_) co_return;
  setBusy(true);
  QCoro::Task<Json> saving = auth_.client().put(QStringLiteral("/auth/profile"),
                                                AccountForms::profile(name_->text(), email_->text(), phone_->text()));
  const Outcome<Json> reply = co_await awaiting(this, outcomeOf(std::move(saving)));
  if (!reply) {
    SnackBar::show(this, *reply.failure);
  } else if (const Json& user = json::member(*reply, "user"); !user.is_object()) {
    SnackBar::show(this, ApiTexts::unreadable);
  } else {
    // The session takes over the user as the server returned it, not the text of the fields. The
    // reference points into reply, which has to stay alive until this call is done.
    auth_.refreshFromUserJson(user);
    SnackBar::show(this, AccountTexts::profileSaved);
  }
  setBusy(false);
}

// ---- NotesPanel

NotesPanel::NotesPanel(AuthService& auth, QWidget* parent) : QWidget(parent), auth_(auth) {
  using namespace AppTheme;
  setObjectName(QStringLiteral("notesPanel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(Space::xxl, Space::xl, Space::xxl, Space::xl);
  column->setSpacing(Space::lg);
  auto* header = new QHBoxLayout;
  header->addWidget(headingLabel(QStringLiteral("Notlarım"), this), 1);
  add_ = filledButton(QStringLiteral("Not Ekle"), this);
  add_->setIcon(AppTheme::icon(QStringLiteral("add"), light().onPrimary, 18));
  header->addWidget(add_);
  column->addLayout(header);

  // The three pages are alternatives: spinner, "no notes" text and list. refresh() picks one of
  // them from state_, and no other place switches the page.
  body_ = new QStackedWidget(this);
  progress_ = makeCentredSpinner(body_);
  empty_ = plainLabel(AccountTexts::noNotes, body_, QStringLiteral("secondary"));
  empty_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  auto* listBody = new QWidget;
  listBody->setProperty("role", QStringLiteral("surface"));
  auto* listColumn = new QVBoxLayout(listBody);
  listColumn->setContentsMargins(0, 0, 0, 0);
  // The rows have a layout of their own inside listColumn. refresh() empties only this inner one,
  // so the stretch below it survives and keeps a short list at the top.
  list_ = new QVBoxLayout;
  list_->setSpacing(0);
  listColumn->addLayout(list_);
  listColumn->addStretch(1);
  listView_ = verticalScroll(listBody, body_);
  body_->addWidget(progress_);
  body_->addWidget(empty_);
  body_->addWidget(listView_);
  column->addWidget(body_, 1);

  connect(add_, &QPushButton::clicked, this, [this] { startDetached(add()); });
  refresh();
  startDetached(load());
}

// QList::value gives null for a row outside the list, negative ones included, so such a row yields
// an empty string instead of an out-of-range access.
QString NotesPanel::rowTitle(int row) const { return rowTitles_.value(row) ? rowTitles_[row]->text() : QString(); }
QString NotesPanel::rowSubtitle(int row) const {
  // Reads the full text, since the label is built with a limit of three lines.
  return rowSubtitles_.value(row) ? rowSubtitles_[row]->fullText() : QString();
}

// Rebuilds each row from state_.notes. The three lists hold plain pointers to widgets in the old
// rows, so they are emptied together with the layout and refilled in step: index 2 in each list
// belongs to the third note.
void NotesPanel::refresh() {
  using namespace AppTheme;
  clearLayout(list_);
  rowTitles_.clear();
  rowSubtitles_.clear();
  removeButtons_.clear();
  for (const Json& note : state_.notes) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, Space::md, 0, Space::md);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    auto* title = plainLabel(AccountForms::noteTitle(note), row);
    title->setFont(AppTheme::font(Type::body, QFont::Bold));
    auto* subtitle = new ClampedLabel(AccountForms::noteSubtitle(note), 3, row);
    subtitle->setProperty("role", QStringLiteral("secondary"));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    auto* bin = iconButton(QStringLiteral("delete_outline"), QStringLiteral("Sil"), light().danger, row);
    // The lambda holds its own copy of the note. A reference would point into state_.notes, which
    // load() replaces while the button may still be there.
    connect(bin, &QToolButton::clicked, this, [this, note] { startDetached(remove(note)); });
    line->addWidget(bin, 0, Qt::AlignVCenter);
    // Tests for an earlier row, so it must come before the append below. Three notes get two
    // dividers, and one note gets none.
    if (!rowTitles_.isEmpty()) list_->addWidget(makeDivider());
    list_->addWidget(row);
    // Shown only after addWidget has given the row a parent; a widget shown without one would open
    // as a window of its own.
    row->show();
    rowTitles_.append(title);
    rowSubtitles_.append(subtitle);
    removeButtons_.append(bin);
  }
  if (state_.loading)
    body_->setCurrentWidget(progress_);
  else if (state_.notes.empty())
    body_->setCurrentWidget(empty_);
  else
    body_->setCurrentWidget(listView_);
}

// The first refresh() puts up the spinner and the second takes it down. On failure state_.notes is
// left as it was, so the earlier list comes back, or the empty text if there was none.
QCoro::Task<void> NotesPanel::load() {
  state_.loading = true;
  refresh();
  const Outcome<Json> reply = co_await awaiting(this, outcomeOf(auth_.client().get(this, QStringLiteral("/notes"))));
  if (reply)
    state_.notes = json::objects(*reply, "notes");
  else
    SnackBar::show(this, *reply.failure);
  // Cleared before the redraw, because refresh() tests loading first and would otherwise keep the
  // spinner even with notes at hand.
  state_.loading = false;
  refresh();
}

// The flag is up from before the dialog opens until the note is taken or has failed, so a second
// press opens no second dialog. Each way out has to lower it: the cancelled dialog, the failed
// callback and the confirmed callback.
QCoro::Task<void> NotesPanel::add() {
  if (state_.adding) co_return;
  state_.adding = true;
  auto* dialog = new QDialog(this);
  dialog->setObjectName(QStringLiteral("newNoteDialog"));
  dialog->setWindowTitle(QStringLiteral("Yeni Not"));
  auto* column = new QVBoxLayout(dialog);
  column->setSpacing(AppTheme::Space::lg);
  auto* heading = plainLabel(QStringLiteral("Yeni Not"), dialog);
  heading->setFont(AppTheme::font(AppTheme::Type::title, QFont::Bold));
  column->addWidget(heading);
  auto* title = new TextField(QStringLiteral("Başlık"), dialog);
  title->setObjectName(QStringLiteral("noteTitle"));
  column->addWidget(title);
  column->addWidget(plainLabel(QStringLiteral("Not"), dialog, QStringLiteral("secondary")));
  auto* text = new QPlainTextEdit(dialog);
  text->setObjectName(QStringLiteral("noteBody"));
  text->setTabChangesFocus(true);
  // Fixes the box at four text lines plus room at the top and bottom. With a line spacing of 18
  // pixels that is 72 plus twice Space::xl.
  text->setFixedHeight(kNoteLines * text->fontMetrics().lineSpacing() + 2 * AppTheme::Space::xl);
  column->addWidget(text);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = textButton(QStringLiteral("İptal"), dialog);
  auto* save = filledButton(QStringLiteral("Kaydet"), dialog);
  buttons->addWidget(cancel);
  buttons->addWidget(save);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  connect(save, &QPushButton::clicked, dialog, &QDialog::accept);
  keepEnterFromButtons(dialog);
  dialog->resize(420, dialog->sizeHint().height());

  // The fields are read only from a dialog that was accepted and is still there.
  const QPointer<QDialog> shown(dialog);
  const int result = co_await awaiting(this, openModal(dialog));
  // deleteLater waits for the event loop, so title and text, which are children of the dialog, can
  // still be read below. Deleting at once would leave both pointers dangling. No co_await may come
  // between here and those reads.
  if (shown) shown->deleteLater();
  if (!shown || result != QDialog::Accepted) {
    state_.adding = false;
    co_return;
  }
  // Both texts lose the white space at their ends only: a title typed as "  Kasa " is sent as
  // "Kasa", and line breaks inside the note stay.
  Json body = Json::object();
  body["title"] = json::str(title->text().trimmed());
  body["body"] = json::str(text->toPlainText().trimmed());
  // A taken note frees "Not Ekle" at once, while the list loads again.
  QCoro::Task<void> saving = runListSave(
      {.page = this,
       .body = std::move(body),
       .send = keyedPost(auth_.client(), state_.addKey, QStringLiteral("/notes")),
       .reload = [this] { return load(); },
       .key = &state_.addKey,
       .failed =
           [this](const Outcome<Json>& failure) {
             SnackBar::show(this, *failure.failure);
             state_.adding = false;
           },
       .confirmed = [this](const Json&) { state_.adding = false; }});
  // The callbacks and the key pointer refer to this panel and not to locals of this method. The
  // key is kept in state_, so it outlasts a single call of add().
  co_await awaiting(this, std::move(saving));
}

// The row is not taken out locally. After a successful removal the list is fetched again, so what
// is shown is what the server holds.
QCoro::Task<void> NotesPanel::remove(Json note) {
  QCoro::Task<Json> removing = auth_.client().del(QStringLiteral("/notes/") + json::text(note, "id"));
  const Outcome<Json> removed = co_await awaiting(this, outcomeOf(std::move(removing)));
  // A failed removal leaves the list as it was, without a message.
  if (removed) co_await load();
}

// ---- ChangeFirm

ChangeFirm::ChangeFirm(AuthService& auth, QWidget* parent) : QWidget(parent) {
  using namespace AppTheme;
  // The firm is read once, here. The service is not kept and no signal is connected, so the labels
  // show the business that was active when the view was built.
  setObjectName(QStringLiteral("changeFirm"));
  QVBoxLayout* column = sectionColumn(this, QStringLiteral("İşletme Değiştir"));
  auto* row = new QFrame(this);
  row->setProperty("role", QStringLiteral("panel"));
  row->setMaximumWidth(kFormMaxWidth);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(Space::lg, Space::md, Space::lg, Space::md);
  line->setSpacing(Space::lg);
  line->addWidget(iconLabel(QStringLiteral("storefront"), light().primary, 24, row));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(Space::xxs);
  name_ = plainLabel(AccountForms::firmTitle(auth.firm()), row);
  name_->setFont(AppTheme::font(Type::body, QFont::Bold));
  subtitle_ = plainLabel(AccountForms::firmSubtitle(auth.firm()), row, QStringLiteral("secondary"));
  texts->addWidget(name_);
  texts->addWidget(subtitle_);
  line->addLayout(texts, 1);
  line->addWidget(plainLabel(QStringLiteral("Aktif"), row, QStringLiteral("activeChip")));
  column->addWidget(row);
  auto* later = plainLabel(QStringLiteral("Birden fazla işletme bağlama yakında eklenecek. Şimdilik tek işletme "
                                          "hesabıyla çalışıyorsunuz."),
                           this, QStringLiteral("secondary"));
  later->setWordWrap(true);
  column->addWidget(later);
  column->addStretch(1);
}
