/*
 * Edits one firm record on three tabs, with state_ holding the values that are shown and sent.
 * load() has state_ take in the server's reply and then fills the controls from it; edits flow
 * back into state_ through binder_ and the handlers set up in the tab builders, and save() sends
 * the body that state_ prepares. Four address values appear on two tabs and are mirrored, so
 * infoTab() has to run before addressTab(), which looks up the fields the first one registered.
 * refreshSave() must follow each change of the loading or saving state.
 */
#include "views/settings/firm_info_screen.h"

#include "core/async.h"
#include "core/outcome.h"
#include "services/api_exception.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/containers.h"
#include "ui/field_binder.h"
#include "ui/form_kit.h"
#include "ui/form_send.h"
#include "ui/label.h"
#include "ui/page_scaffold.h"
#include "ui/phone_prefix.h"
#include "ui/result_stack.h"
#include "ui/snack_bar.h"
#include "ui/text_limit.h"
#include "ui/toggle_switch.h"
#include "ui/url_image.h"
#include "ui/view_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int kFirmColumnsAbove = 640;
constexpr int kFirmColumnGap = 24;
constexpr int kLogoHeight = 64;
constexpr double kLogoWidest = 4.0;
constexpr int kFirmTimeWidth = 110;
constexpr int kFirmDayHeight = 64;

const QString kFirmDayOpen = QStringLiteral("Açık");
const QString kFirmDayClosed = QStringLiteral("Kapalı");

// Typing in one of two fields that edit the same value shows in the other.
void mirrorField(QLineEdit* a, QLineEdit* b) {
  // One pass connects a to b and the other b to a, so it doesn't matter which of the two is typed
  // in.
  for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}})
    QObject::connect(from, &QLineEdit::textChanged, to, [to](const QString& text) {
      // Ends the echo: typing "Ank" in one field sets the other, whose own signal then finds equal
      // text and stops. It also keeps the cursor in the typed field from jumping to the end, which
      // setText() would cause.
      if (to->text() != text) to->setText(text);
    });
}
void mirrorField(QPlainTextEdit* a, QPlainTextEdit* b) {
  for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}})
    QObject::connect(from, &QPlainTextEdit::textChanged, to, [from, to] {
      // This textChanged carries no text, so it is read from the sender.
      const QString text = from->toPlainText();
      // The comparison is essential here: setPlainText() signals even when the text is the same,
      // so without it the two boxes would set each other endlessly. It would also reset the cursor
      // and the undo history.
      if (to->toPlainText() != text) to->setPlainText(text);
    });
}

}  // namespace

FirmInfoScreen::FirmInfoScreen(const PageContext& context, QWidget* parent)
    : QWidget(parent), auth_(context.auth), binder_(new FieldBinder(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* scaffold = new PageScaffold(QStringLiteral("Firma Bilgileri"), this);
  layout->addWidget(scaffold);
  back_ = scaffold->addBackButton(context.back);
  title_ = scaffold->titleLabel();
  save_ = new BusyButton(QStringLiteral("Kaydet"));
  save_->setObjectName(QStringLiteral("saveButton"));
  setFilledLook(save_, QStringLiteral("save"), ButtonTone::primary);
  scaffold->addTool(save_);
  connect(save_, &QPushButton::clicked, this, [this] { startDetached(save()); });

  tabs_ = new QTabWidget;
  tabs_->setObjectName(QStringLiteral("firmTabs"));
  tabs_->setDocumentMode(true);
  tabs_->setUsesScrollButtons(true);
  tabs_->tabBar()->setExpanding(false);
  const QColor ink = AppTheme::light().primary;
  tabs_->addTab(infoTab(), AppTheme::icon(QStringLiteral("business"), ink, 18), QStringLiteral("Firma Bilgileri"));
  tabs_->addTab(hoursTab(), AppTheme::icon(QStringLiteral("schedule"), ink, 18), QStringLiteral("Çalışma Saatleri"));
  tabs_->addTab(addressTab(), AppTheme::icon(QStringLiteral("place"), ink, 18), QStringLiteral("Adres Bilgileri"));
  content_ = new ResultStack(tabs_, QString(), ResultStack::EmptyLook::note);
  scaffold->setContent(content_);

  title_->hide();
  content_->showState(ResultState::progress);
  refreshSave();
  startDetached(load());
}

// ------------------------------------------------------------------------------------------ tabs

QWidget* FirmInfoScreen::textField(const char* key, const QString& hint, int lines, QWidget* parent,
                                   bool inAddressTab) {
  QWidget* control = nullptr;
  // The line count picks the control type: 1 gives a QLineEdit, anything above it a
  // QPlainTextEdit. Callers cast the result on that basis.
  if (lines > 1) {
    QPlainTextEdit* box = multiLineField(hint, lines, parent);
    binder_->text(box, state_.text(key));
    control = box;
  } else {
    auto* edit = new QLineEdit(parent);
    edit->setPlaceholderText(hint);
    binder_->text(edit, state_.text(key));
    control = edit;
  }
  // The suffix keeps object names apart when a key is on both tabs: "city" here becomes
  // "city_address" there. The two maps still use the plain key.
  control->setObjectName(QString::fromLatin1(key) + (inAddressTab ? QStringLiteral("_address") : QString()));
  (inAddressTab ? addressFields_ : fields_).insert(QString::fromLatin1(key), control);
  return control;
}

QWidget* FirmInfoScreen::infoTab() {
  auto* tab = new QWidget;
  QVBoxLayout* column = formTabColumn(tab);
  // Labels are read as UTF-8 and may hold Turkish letters, but keys are read as Latin-1 and should
  // stay plain ASCII.
  struct Entry {
    const char* label;
    const char* key;
    QString hint;
    int lines = 1;
  };
  const Entry left[] = {
      {"Firma Bilgileri", "name", QStringLiteral("Firma adı")},
      {"Firma E-Posta Adres", "email", QStringLiteral("ornek@firma.com")},
      {"İl", "city", QStringLiteral("İstanbul")},
      {"Vergi Dairesi", "tax_office", QString()},
      {"Adres", "address", QString(), 3},
      {"Facebook Url", "facebook_url", QStringLiteral("https://facebook.com/kullaniciadi")},
      {"Instagram Url", "instagram_url", QStringLiteral("https://instagram.com/kullaniciadi")},
  };
  const Entry right[] = {
      {"Firma Telefon Numarası", "phone", QStringLiteral("5xx xxx xx xx")},
      {"Çalışma Alanınız", "business_field", QStringLiteral("Berber, Kuaför, Klinik...")},
      {"İlçe", "district", QStringLiteral("İlçe")},
      {"Mahalle", "neighborhood", QStringLiteral("Mahalle")},
      {"Vergi Numarası", "tax_number", QString()},
      {"Firma Hakkında", "description", QString(), 3},
      {"Twitter Url", "twitter_url", QStringLiteral("https://twitter.com/kullaniciadi")},
  };
  auto* columns = new ResponsiveRow(kFirmColumnsAbove, kFirmColumnGap, tab);
  for (const auto* side : {std::begin(left), std::begin(right)}) {
    auto* half = new QWidget(columns);
    auto* fields = new QVBoxLayout(half);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(14);
    // Only a pointer to the first entry is known here, so both arrays must have exactly seven
    // entries, and the 7 has to change along with them.
    for (const Entry* e = side; e != side + 7; ++e) {
      QWidget* control = textField(e->key, e->hint, e->lines, half);
      // The unchecked casts for "phone" and "email" hold because both entries keep the default of
      // one line, for which textField() makes a QLineEdit. Giving either more lines would break
      // them.
      if (qstrcmp(e->key, "phone") == 0) {
        auto* phone = static_cast<QLineEdit*>(control);
        phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        // The country code stands before the number and is no part of it.
        new PhonePrefix(phone);
      } else if (qstrcmp(e->key, "email") == 0) {
        static_cast<QLineEdit*>(control)->setInputMethodHints(Qt::ImhEmailCharactersOnly);
      }
      fields->addWidget(labelledField(QString::fromUtf8(e->label), false, control));
    }
    fields->addStretch(1);
    columns->addField(half);
  }
  column->addWidget(columns);

  logoField_ = new QLineEdit(tab);
  logoField_->setObjectName(QStringLiteral("logo"));
  logoField_->setPlaceholderText(QStringLiteral("Logo seçiniz / görsel URL"));
  logoField_->addAction(AppTheme::icon(QStringLiteral("image"), AppTheme::light().mutedText, 18),
                        QLineEdit::TrailingPosition);
  binder_->text(logoField_, state_.text("logo"));
  // Made without textField() but registered like its fields, so field("logo") finds it too.
  fields_.insert(QStringLiteral("logo"), logoField_);
  column->addWidget(labelledField(QStringLiteral("Logo (URL)"), false, logoField_));
  // The preview follows the address once it is typed out (Enter or leaving the field).
  connect(logoField_, &QLineEdit::editingFinished, this, &FirmInfoScreen::refreshLogo);
  logo_ = new UrlImage(QSize(kLogoHeight, kLogoHeight), AppTheme::Radius::lg, tab, kLogoWidest);
  logo_->setObjectName(QStringLiteral("logoPreview"));
  column->addWidget(logo_, 0, Qt::AlignLeft);

  exportLabel_ = plainLabel(FirmInfoTexts::exportLabel(0), tab);
  exportLabel_->setObjectName(QStringLiteral("exportLabel"));
  exportLabel_->setFont(AppTheme::font(AppTheme::Type::body, QFont::DemiBold));
  column->addWidget(exportLabel_);
  export_ = multiLineField(QStringLiteral("Dışa aktarım metnini giriniz..."), 5, tab);
  export_->setObjectName(QStringLiteral("export_text"));
  fields_.insert(QStringLiteral("export_text"), export_);
  // This box isn't bound through binder_; its edits arrive by the signal below, and load() has to
  // fill it separately.
  exportLimit_ = new TextLimit(export_, FirmInfoTexts::exportTextLimit);
  connect(exportLimit_, &TextLimit::edited, this, [this](const QString& text) {
    state_.text("export_text") = text;
    // size() counts UTF-16 units, so a letter such as "ş" adds 1 and most emoji add 2 or more.
    exportLabel_->setText(FirmInfoTexts::exportLabel(int(text.size())));
    refreshLogo();
  });
  column->addWidget(export_);
  column->addStretch(1);
  return verticalScroll(tab, tabs_);
}

QWidget* FirmInfoScreen::hoursTab() {
  auto* tab = new QWidget;
  QVBoxLayout* column = formTabColumn(tab);
  column->addWidget(headingLabel(QStringLiteral("Çalışma Saatleri"), tab));
  column->addWidget(plainLabel(QStringLiteral("Her gün için açılış / kapanış saatlerini ayarlayın."), tab,
                               QStringLiteral("secondary")));
  // Days are keyed by the texts "1" to "7". fillHours() walks the same range and relies on a card
  // for each of them.
  for (int d = 1; d <= 7; ++d) column->addWidget(dayCard(QString::number(d), tab));
  column->addStretch(1);
  return verticalScroll(tab, tabs_);
}

// Builds the card without values: the status text, the switch and the times are filled by
// fillHours() once a record is loaded.
QWidget* FirmInfoScreen::dayCard(const QString& day, QWidget* parent) {
  QFrame* card = makeCard(parent);
  card->setObjectName(QStringLiteral("day_") + day);
  card->setMinimumHeight(kFirmDayHeight);
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(16, 10, 16, 10);
  row->setSpacing(14);
  QLabel* name = plainLabel(firmDayName(day), card);
  name->setFont(AppTheme::font(AppTheme::Type::body, QFont::DemiBold));
  name->setMinimumWidth(100);
  row->addWidget(name);
  DayControls c{};
  c.open = new ToggleSwitch(card);
  c.open->setObjectName(QStringLiteral("dayOpen_") + day);
  row->addWidget(c.open);
  c.status = plainLabel(QString(), card);
  c.status->setMinimumWidth(60);
  row->addWidget(c.status);
  row->addStretch(1);

  // The times sit in a widget of their own so that showDay() can hide both fields and their labels
  // in one call.
  c.times = new QWidget(card);
  auto* times = new QHBoxLayout(c.times);
  times->setContentsMargins(0, 0, 0, 0);
  times->setSpacing(14);
  c.from = new QLineEdit(c.times);
  c.from->setObjectName(QStringLiteral("dayFrom_") + day);
  c.to = new QLineEdit(c.times);
  c.to->setObjectName(QStringLiteral("dayTo_") + day);
  for (auto [label, edit] : {std::pair{QStringLiteral("Açılış"), c.from}, std::pair{QStringLiteral("Kapanış"), c.to}}) {
    edit->setFixedWidth(kFirmTimeWidth);
    edit->setAlignment(Qt::AlignCenter);
    times->addWidget(plainLabel(label, c.times, QStringLiteral("secondary")));
    times->addWidget(edit);
  }
  row->addWidget(c.times);

  // Each keystroke is the day's time at once; the day's other values stay.
  binder_->typed(c.from, [this, day](const QString& text) {
    state_.day(day).open = text;
    return false;
  });
  binder_->typed(c.to, [this, day](const QString& text) {
    state_.day(day).close = text;
    return false;
  });
  // The handlers capture day by copy. They outlive this call, and the reference points to a
  // temporary made in the loop of hoursTab().
  connect(c.open, &ToggleSwitch::clicked, this, [this, day](bool open) {
    // The switch says "open" while the record stores "closed", hence the negation. The times are
    // left alone: with 09:00 and 18:00 entered, switching the day off hides both, and switching it
    // on again brings them back.
    state_.day(day).closed = !open;
    showDay(day);
    refreshLogo();
  });
  // Stored only once all the pointers are set, since showDay() and the accessors read their
  // controls from this map.
  days_.insert(day, c);
  return card;
}

QWidget* FirmInfoScreen::addressTab() {
  auto* tab = new QWidget;
  QVBoxLayout* column = formTabColumn(tab);
  column->addWidget(headingLabel(QStringLiteral("Adres Bilgileri"), tab));
  const struct {
    const char* label;
    const char* key;
    QString hint;
    int lines;
  } entries[] = {
      {"İl", "city", QStringLiteral("İstanbul"), 1},
      {"İlçe", "district", QStringLiteral("İlçe"), 1},
      {"Mahalle", "neighborhood", QStringLiteral("Mahalle"), 1},
      {"Adres", "address", QStringLiteral("Açık adres"), 4},
  };
  for (const auto& e : entries) {
    // Binds a second control to a value that already has one on the first tab; only the object
    // name and the map differ.
    QWidget* control = textField(e.key, e.hint, e.lines, tab, true);
    column->addWidget(labelledField(QString::fromUtf8(e.label), false, control));
    // The twin must be of the same control type, or the cast below gives null. "address" has 4
    // lines here and 3 on the first tab, both above 1, so both are multi-line boxes; the other
    // three keys have one line on both.
    QWidget* twin = fields_.value(QString::fromLatin1(e.key));
    if (auto* line = qobject_cast<QLineEdit*>(control))
      mirrorField(line, qobject_cast<QLineEdit*>(twin));
    else
      mirrorField(qobject_cast<QPlainTextEdit*>(control), qobject_cast<QPlainTextEdit*>(twin));
  }
  column->addStretch(1);
  return verticalScroll(tab, tabs_);
}

// ------------------------------------------------------------------------------------- showing

void FirmInfoScreen::showDay(const QString& day) {
  const DayControls c = days_.value(day);
  // For a day without a card the map returns a struct of null pointers, so this leaves before any
  // of them is used.
  if (!c.open) return;
  const DayHours& hours = state_.day(day);
  c.open->setChecked(!hours.closed);
  c.status->setText(hours.closed ? kFirmDayClosed : kFirmDayOpen);
  AppTheme::setRole(c.status, hours.closed ? QStringLiteral("error") : QStringLiteral("primary"));
  // A closed day hides its times but doesn't clear them.
  c.times->setVisible(!hours.closed);
}

// Unlike showDay() it has no check for a missing card, so hoursTab() must have run first.
void FirmInfoScreen::fillHours() {
  for (int d = 1; d <= 7; ++d) {
    const QString day = QString::number(d);
    const DayControls c = days_.value(day);
    // A copy, not a reference as in showDay(), so nothing set off by the first setText() can
    // change the closing time before it is shown.
    const DayHours hours = state_.day(day);
    c.from->setText(hours.open);
    c.to->setText(hours.close);
    showDay(day);
  }
}

void FirmInfoScreen::refreshLogo() {
  // An address of spaces alone counts as empty and hides the preview. Only this local copy is
  // trimmed; the value in state_ stays as typed.
  const QString address = state_.text("logo").trimmed();
  logo_->setVisible(!address.isEmpty());
  logo_->setUrl(address);
}

void FirmInfoScreen::refreshSave() {
  save_->setBusy(state_.saving());
  // Saving is locked during a load as well, so a record can't be sent while its replacement is on
  // the way.
  save_->setEnabled(!state_.loading && !state_.saving());
}

// Gives null for a key that has no field on the first tab.
QWidget* FirmInfoScreen::field(const char* key) const { return fields_.value(QString::fromLatin1(key)); }
// Knows only the four keys of the address tab: "city", "district", "neighborhood" and "address".
QWidget* FirmInfoScreen::addressTabField(const char* key) const {
  return addressFields_.value(QString::fromLatin1(key));
}
// This and the three accessors below give null for a day outside "1" to "7".
ToggleSwitch* FirmInfoScreen::daySwitch(const QString& day) const { return days_.value(day).open; }
QLabel* FirmInfoScreen::dayStatus(const QString& day) const { return days_.value(day).status; }
QLineEdit* FirmInfoScreen::openField(const QString& day) const { return days_.value(day).from; }
QLineEdit* FirmInfoScreen::closeField(const QString& day) const { return days_.value(day).to; }

// ----------------------------------------------------------------------------------- load, save

QCoro::Task<void> FirmInfoScreen::load() {
  state_.loading = true;
  refreshSave();
  title_->hide();
  content_->showState(ResultState::progress);
  const Outcome<Json> reply = co_await awaiting(this, outcomeOf(auth_.client().get(this, QStringLiteral("/firms"))));
  // Cleared before the reply is looked at, so a failed load also ends the loading state.
  state_.loading = false;
  refreshSave();
  // Gathers both ways to fail, a failed request and a reply that state_ can't apply, into one text
  // for the error view.
  std::optional<QString> failure = reply.failure;
  // A "firm" of another kind than an object cannot be shown or saved back.
  if (reply && !state_.applyReply(*reply)) failure = ApiTexts::unreadable;
  // Leaves before any control is filled; the title, hidden at the start of the load, stays hidden.
  if (failure) {
    content_->showState(ResultState::error, *failure);
    co_return;
  }
  binder_->show();
  // The export box and the hours aren't among the texts bound through binder_, so each has a fill
  // step of its own. The content is shown only after all of them are done.
  exportLimit_->load(state_.text("export_text"));
  fillHours();
  refreshLogo();
  title_->show();
  content_->showState(ResultState::content);
}

QCoro::Task<void> FirmInfoScreen::save() {
  const std::optional<Json> body = state_.beginSave();
  // Without a body there is nothing to send, and the page stays as it is.
  if (!body) co_return;
  refreshSave();
  // The body lives in this coroutine's frame, so it remains valid for as long as the request is
  // awaited.
  QCoro::Task<Json> saving = sendFormSave(auth_.client(), state_, *body);
  const Outcome<Json> reply = co_await awaiting(this, outcomeOf(std::move(saving)));
  if (reply) {
    // Awaited before success is announced. The button keeps its look meanwhile, because
    // refreshSave() isn't called again until the end.
    co_await awaiting(this, auth_.refreshMe());
    SnackBar::show(this, FirmInfoTexts::saved);
    state_.saved();
  } else {
    SnackBar::show(this, *reply.failure);
    // The controls aren't refilled after a failure, so the user's entries stay on the page for
    // another attempt.
    state_.failSave(reply);
  }
  // Must follow both saved() and failSave(), since it reads the saving state they leave behind.
  refreshSave();
}
