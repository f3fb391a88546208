/*
 * Builds the dialog in which a customer is entered or edited, and moves its data between the
 * widgets, `state_` and the server. A stack shows a spinner, an error page or the tabbed form; an
 * edit passes through load() first, while a new customer starts on the form. The controls write
 * into `state_.fields`, through the binder or through their own handlers, and save() sends the
 * body that `state_` makes rather than reading the widgets. After a load, fill() carries the data
 * the other way, from `state_.fields` into the controls.
 */
#include "views/customers/customer_form_screen.h"

#include "core/async.h"
#include "core/field_edit.h"
#include "core/outcome.h"
#include "services/api_exception.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/containers.h"
#include "ui/field_binder.h"
#include "ui/form_dialog_frame.h"
#include "ui/form_kit.h"
#include "ui/label.h"
#include "ui/modal.h"
#include "ui/phone_prefix.h"
#include "ui/retry_view.h"
#include "ui/snack_bar.h"
#include "ui/spinner.h"
#include "ui/text_limit.h"
#include "ui/view_guard.h"
#include "views/customers/form_items_tab.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {

constexpr double kHeightShare = 0.88;
constexpr int kRowSpacing = 16;
constexpr int kSideBySide = 520;

// The tab titles in the order buildForm() adds the tabs; save() also counts on the first one being
// index 0.
const QString kTabs[] = {QStringLiteral("Müşteri Bilgileri"), QStringLiteral("Fatura ve Adres Bilgileri"),
                         QStringLiteral("Bildirimler"), QStringLiteral("Müşteri Formu"), QStringLiteral("Diğer")};

// Whatever the user puts in (typed, pasted, dropped) keeps its ASCII digits only, up to a count;
// a loaded text is left as it is. A validator sees every change before the field takes it, the
// form's own setText included.
class DigitInput : public QValidator {
 public:
  // The field becomes the validator's QObject parent and so deletes it, which is why callers can
  // drop the pointer that `new` returns.
  DigitInput(QLineEdit* field, int most, bool phone) : QValidator(field), most_(most), phone_(phone) {
    field->setValidator(this);
  }
  // The form is about to put a loaded text into the field: it passes as it stands.
  static void expect(QLineEdit* field, const QString& text) {
    // With `shown_` already equal to the coming text, validate() finds no difference to treat as
    // input. validator() returns a const pointer, so `shown_` has to be mutable to be set here; a
    // field with another validator, or none, is left alone.
    if (auto* input = dynamic_cast<const DigitInput*>(field->validator())) input->shown_ = text;
  }

  // Compares the new text with `shown_` and filters only what was put in. If the field shows "12"
  // and "a3" is pasted at its end, the proposed "12a3" becomes "123" while the count allows it. It
  // works by rewriting `text` and `caret` in place, so the answer is Acceptable even for input
  // that was cut down.
  State validate(QString& text, int& caret) const override {
    const FieldEdit edit = applyToInput(shown_, text, [this](const QString& input, const QString& around) {
      return digitsOfInput(input, around, most_, phone_);
    });
    if (edit.text != text) {
      text = edit.text;
      caret = edit.caret;
    }
    // The filtered text is the base for the next change; without this step, digits already in the
    // field would count as new input again.
    shown_ = text;
    return Acceptable;
  }

 private:
  // The highest number of digits, handed to digitsOfInput() together with the phone flag.
  int most_;
  bool phone_;
  // The text as of the last validation, or the one announced by expect(); mutable because
  // QValidator declares validate() const.
  mutable QString shown_;
};

QLineEdit* lineField(const char* name, const QString& hint, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  field->setPlaceholderText(hint);
  return field;
}

QPlainTextEdit* boxField(const char* name, const QString& hint, int lines, QWidget* parent) {
  QPlainTextEdit* box = multiLineField(hint, lines, parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

ElidingComboBox* choiceField(const char* name, QWidget* parent) {
  auto* choice = new ElidingComboBox(parent);
  choice->setObjectName(QString::fromLatin1(name));
  choice->setPlaceholderText(CustomerFormTexts::choose);
  return choice;
}

// "Seçiniz" (none) and then the values.
void setChoices(ElidingComboBox* choice, const QStringList& values, const std::optional<QString>& current) {
  // Clearing and refilling moves the current index several times; the blocker keeps those steps
  // from reaching listeners as changes of the choice.
  const QSignalBlocker quiet(choice);
  choice->clear();
  choice->addItem(CustomerFormTexts::choose);
  choice->addItems(values);
  // A stored value that is not offered shows no choice and stays as it is.
  choice->setCurrentIndex(current ? (values.contains(*current) ? int(values.indexOf(*current)) + 1 : -1) : 0);
}

// Index 0 is the "Seçiniz" entry and -1 means no choice, so both give none; from 1 on the text of
// the item is the value. This matches the offset of one that setChoices() adds: the second value,
// at list index 1, sits at item index 2.
std::optional<QString> chosen(const ElidingComboBox* choice, int index) {
  return index > 0 ? std::optional<QString>(choice->itemText(index)) : std::nullopt;
}

QWidget* sideBySide(QWidget* parent, std::initializer_list<QWidget*> fields) {
  auto* row = new ResponsiveRow(kSideBySide, kRowSpacing, parent);
  for (QWidget* field : fields) row->addField(field);
  return row;
}

QWidget* scrollingTab(QWidget* content, QWidget* parent) {
  QScrollArea* scroll = verticalScroll(content, parent);
  return scroll;
}

}  // namespace

// The order matters: `views_` must exist before the pages, since they take it as parent, and
// buildForm() reads `state_` and `binder_`, which the initializer list has set up. The form is
// chosen as the current page before load() starts, because load() switches to the spinner at once
// when a customer is edited.
CustomerFormScreen::CustomerFormScreen(AuthService& auth, std::optional<qint64> customerId, QWidget* parent)
    : QDialog(parent), auth_(auth), state_(customerId), binder_(new FieldBinder(this)) {
  setObjectName(QStringLiteral("customerForm"));
  setWindowTitle(state_.title());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  views_ = new QStackedWidget(this);
  layout->addWidget(views_);

  loading_ = makeCentredSpinner(views_);
  errorView_ = new RetryView(views_);
  errorClose_ = textButton(CustomerFormTexts::close, errorView_);
  errorClose_->setObjectName(QStringLiteral("errorCloseButton"));
  errorView_->addButton(errorClose_);
  connect(errorView_, &RetryView::retryRequested, this, [this] { startDetached(load()); });
  connect(errorClose_, &QPushButton::clicked, this, &QDialog::reject);

  form_ = buildForm();
  // The braced list needs one element type for the loop to compile, hence the cast of the
  // RetryView pointer to its base.
  for (QWidget* view : {loading_, static_cast<QWidget*>(errorView_), form_}) views_->addWidget(view);
  views_->setCurrentWidget(form_);
  // Called after buildForm(), when the save button and the other buttons are already children of
  // the dialog.
  keepEnterFromButtons(this);
  if (state_.isEdit()) startDetached(load());
}

QWidget* CustomerFormScreen::errorView() const { return errorView_; }
QLabel* CustomerFormScreen::errorLabel() const { return errorView_->message(); }
QPushButton* CustomerFormScreen::retryButton() const { return errorView_->retryButton(); }

// Makes the form page from the title bar, the tabs and the footer with the save button. `tabs_`
// has to be created before the tab methods run, since they pass it to scrollingTab() as the
// parent.
QWidget* CustomerFormScreen::buildForm() {
  auto* form = new QWidget(views_);
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 16);
  column->setSpacing(0);

  // The form's own bar: rounded top corners over the dialog's white.
  auto* header = new DialogTitleBar(state_.title(), form, QStringLiteral("formHeader"));
  title_ = header->titleLabel();
  close_ = header->closeButton();
  connect(header, &DialogTitleBar::closeRequested, this, &QDialog::reject);
  column->addWidget(header);

  tabs_ = new QTabWidget(form);
  tabs_->setObjectName(QStringLiteral("formTabs"));
  tabs_->setDocumentMode(true);
  tabs_->setUsesScrollButtons(true);
  tabs_->addTab(identityTab(), kTabs[0]);
  tabs_->addTab(addressTab(), kTabs[1]);
  tabs_->addTab(notificationsTab(), kTabs[2]);
  // Built here from the schema `state_` starts with; a loaded customer can bring another one, so
  // fill() calls rebuild() on this tab.
  items_ = new FormItemsTab(state_.fields.schema, tabs_);
  items_->setObjectName(QStringLiteral("formItemsTab"));
  tabs_->addTab(items_, kTabs[3]);
  tabs_->addTab(otherTab(), kTabs[4]);
  column->addWidget(tabs_, 1);

  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(20, 12, 20, 0);
  footer->addStretch(1);
  save_ = new BusyButton(state_.saveLabel(), form);
  save_->setObjectName(QStringLiteral("saveButton"));
  setFilledLook(save_, QStringLiteral("save"), ButtonTone::teal);
  footer->addWidget(save_);
  column->addLayout(footer);
  connect(save_, &QPushButton::clicked, this, [this] { startDetached(save()); });
  return form;
}

// Builds the first tab and binds its controls to `state_.fields`. Two notes share a single text
// box here: the chips pick which one it shows, and `noteMode_` remembers the pick.
QWidget* CustomerFormScreen::identityTab() {
  auto* tab = new QWidget;
  QVBoxLayout* column = formTabColumn(tab);
  CustomerFields& f = state_.fields;

  name_ = lineField("nameField", QStringLiteral("Ad ve Soyad"), tab);
  phone_ = lineField("phoneField", QStringLiteral("5XX XXX XX XX"), tab);
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  new PhonePrefix(phone_);
  // Installed before the binder gets the field, so the filter is in place for whatever text
  // reaches it. The same holds for the identity number below.
  new DigitInput(phone_, kPhoneDigits, true);
  column->addWidget(sideBySide(tab, {labelledField(QStringLiteral("Ad ve Soyad"), true, name_),
                                     labelledField(QStringLiteral("Telefon Numarası"), true, phone_)}));
  binder_->text(name_, f.name);
  binder_->text(phone_, f.phone);

  identity_ = lineField("identityField", QStringLiteral("TC Kimlik Numarası"), tab);
  identity_->setInputMethodHints(Qt::ImhDigitsOnly);
  new DigitInput(identity_, kIdentityDigits, false);
  gender_ = choiceField("genderChoice", tab);
  // The label is what the user sees, and the value travels as the item's data, so the wording of a
  // label can differ from the code that is stored.
  for (const GenderOption& option : genderOptions()) gender_->addItem(option.label, option.value);
  column->addWidget(sideBySide(tab, {labelledField(QStringLiteral("TC Kimlik Numarası"), false, identity_),
                                     labelledField(QStringLiteral("Cinsiyet"), false, gender_)}));
  binder_->text(identity_, f.identityNo);
  binder_->code(gender_, f.gender);

  code_ = lineField("codeField", QStringLiteral("Müşteri Kodu"), tab);
  active_ = new QCheckBox(QStringLiteral("Aktif"), tab);
  active_->setObjectName(QStringLiteral("activeBox"));
  column->addWidget(sideBySide(tab, {labelledField(QStringLiteral("Müşteri Kodu"), false, code_),
                                     labelledField(QStringLiteral("Müşteri Durumu"), false, active_)}));
  binder_->text(code_, f.customerCode);
  binder_->check(active_, f.active);

  auto* chips = new QHBoxLayout;
  chips->setSpacing(4);
  noteChip_ = lineTabButton(QStringLiteral("Not"), QStringLiteral("sticky_note_2"), ButtonTone::primary, tab);
  noteChip_->setObjectName(QStringLiteral("noteChip"));
  privateChip_ = lineTabButton(QStringLiteral("Müşteri Özel Not"), QStringLiteral("note"), ButtonTone::accentPurple, tab);
  privateChip_->setObjectName(QStringLiteral("privateNoteChip"));
  for (QPushButton* chip : {noteChip_, privateChip_}) chips->addWidget(chip);
  chips->addStretch(1);
  column->addLayout(chips);
  connect(noteChip_, &QPushButton::clicked, this, [this] { setNoteMode(0); });
  connect(privateChip_, &QPushButton::clicked, this, [this] { setNoteMode(1); });

  note_ = boxField("noteBox", QStringLiteral("Müşteri Notu"), 5, tab);
  column->addWidget(note_);
  // Typing or pasting stops at 1000 characters (a paste is cut there); a longer stored note is
  // shown and kept whole.
  noteLimit_ = new TextLimit(note_, kCustomerNoteLimit);
  // `noteMode_` is read when the edit happens, so a single connection serves both notes: in mode 1
  // the text goes to `privateNote` and `note` stays untouched. The counter uses QString::size(),
  // which counts UTF-16 units, so an emoji outside the basic plane adds 2.
  connect(noteLimit_, &TextLimit::edited, this, [this](const QString& text) {
    (noteMode_ == 0 ? state_.fields.note : state_.fields.privateNote) = text;
    counter_->setText(CustomerFormTexts::counter + QString::number(text.size()));
  });
  counter_ = plainLabel(CustomerFormTexts::counter + QStringLiteral("0"), tab, QStringLiteral("counter"));
  counter_->setObjectName(QStringLiteral("noteCounter"));
  column->addWidget(counter_);
  QLabel* limit = plainLabel(CustomerFormTexts::noteLimit, tab, QStringLiteral("limit"));
  column->addWidget(limit);
  column->addStretch(1);
  // Has to come after the chips, the box, the limit and the counter, because setNoteMode() and the
  // edit handler use them.
  setNoteMode(0);
  return scrollingTab(tab, tabs_);
}

// City and district are not bound through `binder_` like the text fields; they keep their own
// handlers because the list of districts depends on the city.
QWidget* CustomerFormScreen::addressTab() {
  auto* tab = new QWidget;
  QVBoxLayout* column = formTabColumn(tab);
  CustomerFields& f = state_.fields;
  city_ = choiceField("cityChoice", tab);
  district_ = choiceField("districtChoice", tab);
  setChoices(city_, cityList(), f.city);
  // No districts are offered yet, so the list holds just "Seçiniz" until a city is picked or a
  // customer is loaded.
  setChoices(district_, {}, f.district);
  column->addWidget(sideBySide(tab, {labelledField(QStringLiteral("İl"), false, city_),
                                     labelledField(QStringLiteral("İlçe"), false, district_)}));
  // activated() comes from the user's choice and not from setChoices(), so a refill does not get
  // here. The district is reset before the refill, since it belonged to the former city;
  // fillDistricts() then shows "Seçiniz" over the new list.
  connect(city_, &ElidingComboBox::activated, this, [this](int index) {
    state_.fields.city = chosen(city_, index);
    state_.fields.district.reset();
    fillDistricts();
  });
  connect(district_, &ElidingComboBox::activated, this,
          [this](int index) { state_.fields.district = chosen(district_, index); });

  taxOffice_ = lineField("taxOfficeField", QStringLiteral("Vergi Dairesi"), tab);
  taxNumber_ = lineField("taxNumberField", QStringLiteral("Vergi Numarası"), tab);
  column->addWidget(sideBySide(tab, {labelledField(QStringLiteral("Vergi Dairesi"), false, taxOffice_),
                                     labelledField(QStringLiteral("Vergi Numarası"), false, taxNumber_)}));
  binder_->text(taxOffice_, f.taxOffice);
  binder_->text(taxNumber_, f.taxNumber);

  address_ = boxField("addressBox", QStringLiteral("Adres"), 4, tab);
  column->addWidget(labelledField(QStringLiteral("Adres"), false, address_));
  binder_->text(address_, f.address);
  column->addStretch(1);
  return scrollingTab(tab, tabs_);
}

QWidget* CustomerFormScreen::notificationsTab() {
  auto* tab = new QWidget;
  QVBoxLayout* column = formTabColumn(tab);
  column->addWidget(headingLabel(QStringLiteral("Bildirimler"), tab));
  CustomerFields& f = state_.fields;
  // `out` and `flag` are references: the first sets the member pointer of the screen, the second
  // hands the binder the flag inside `state_.fields` rather than a copy local to this call.
  const auto box = [&](QCheckBox*& out, const char* name, const QString& label, bool& flag) {
    out = new QCheckBox(label, tab);
    out->setObjectName(QString::fromLatin1(name));
    column->addWidget(out);
    binder_->check(out, flag);
  };
  box(sms_, "smsBox", QStringLiteral("Sms Bildirimi"), f.notifySms);
  box(whatsapp_, "whatsappBox", QStringLiteral("WhatsApp Bildirimi"), f.notifyWhatsapp);
  box(mail_, "emailBox", QStringLiteral("E-Posta Bildirimi"), f.notifyEmail);
  box(specialDays_, "specialDaysBox", QStringLiteral("Özel Günlerde Ara"), f.notifySpecialDays);
  column->addStretch(1);
  return scrollingTab(tab, tabs_);
}

QWidget* CustomerFormScreen::otherTab() {
  auto* tab = new QWidget;
  QVBoxLayout* column = formTabColumn(tab);
  email_ = lineField("emailField", QStringLiteral("ornek@eposta.com"), tab);
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  column->addWidget(labelledField(QStringLiteral("E-Posta"), false, email_));
  binder_->text(email_, state_.fields.email);
  extra_ = boxField("extraBox", QStringLiteral("Diğer notlar"), 4, tab);
  column->addWidget(labelledField(QStringLiteral("Ek Bilgi"), false, extra_));
  binder_->text(extra_, state_.fields.extra);
  column->addStretch(1);
  return scrollingTab(tab, tabs_);
}

// Switches the shared box to the customer note (0) or the private note (1). The mode is set before
// the text is loaded, so an edit reported from then on is written to the note on show and not to
// the one just left. Nothing needs saving on a switch, as the edit handler has already stored each
// change.
void CustomerFormScreen::setNoteMode(int mode) {
  noteMode_ = mode;
  setChosen(noteChip_, mode == 0);
  setChosen(privateChip_, mode == 1);
  note_->setPlaceholderText(mode == 0 ? QStringLiteral("Müşteri Notu") : QStringLiteral("Müşteri Özel Not"));
  noteLimit_->load(mode == 0 ? state_.fields.note : state_.fields.privateNote);
}

void CustomerFormScreen::fillDistricts() { setChoices(district_, districtsOf(state_.fields.city), state_.fields.district); }

// Expects `state_.fields` to hold the loaded customer. Both expect() calls must precede the
// binder's show(), which puts the texts through the validators; otherwise a number stored with
// spaces or other signs would be filtered as if it had been typed.
void CustomerFormScreen::fill() {
  // The bound fields show the loaded texts; a stored phone or identity number as it was stored,
  // since only what the user puts in is filtered.
  DigitInput::expect(phone_, state_.fields.phone);
  DigitInput::expect(identity_, state_.fields.identityNo);
  binder_->show();
  setChoices(city_, cityList(), state_.fields.city);
  fillDistricts();
  setNoteMode(0);
  items_->rebuild();
}

// Fetches the customer and ends on the form or on the error page, whose retry button runs this
// method again from the spinner.
QCoro::Task<void> CustomerFormScreen::load() {
  views_->setCurrentWidget(loading_);
  QCoro::Task<Json> fetching = auth_.client().get(this, state_.path());
  const Outcome<Json> reply = co_await awaiting(this, outcomeOf(std::move(fetching)));
  std::optional<QString> failure = reply.failure;
  // A reply that arrives but cannot be taken into `state_` counts as a failure too, with its own
  // text; state_.load() is not tried when the request itself failed.
  if (reply && !state_.load(*reply)) failure = ApiTexts::unreadable;
  if (failure) {
    errorView_->setMessage(*failure);
    views_->setCurrentWidget(errorView_);
    co_return;
  }
  fill();
  views_->setCurrentWidget(form_);
  // showEvent() focuses the name only if the form is already the current page, so after a load it
  // is done here.
  name_->setFocus();
}

// Asks `state_` for the body, sends it, and closes the dialog only on success; after a failure the
// form stays open with what was entered.
QCoro::Task<void> CustomerFormScreen::save() {
  const std::optional<Json> body = state_.beginSave();
  if (!body) {
    // Only a refusal leaves a message when nothing is sent.
    if (state_.error()) {
      SnackBar::show(this, *state_.error());
      // Brings the user back to the first tab, where the name and the phone are, whichever tab was
      // open.
      tabs_->setCurrentIndex(0);
    }
    co_return;
  }
  save_->setBusy(true);
  ApiClient& client = auth_.client();
  const QString& path = state_.savePath();
  // An edit is a PUT to the save path; a new customer is a POST that also carries the request key
  // from `state_`.
  QCoro::Task<Json> request = state_.isEdit() ? client.put(path, *body) : client.post(path, *body, state_.requestKey());
  const Outcome<Json> saved = co_await awaiting(this, outcomeOf(std::move(request)));
  if (saved) {
    state_.saved();
    // Shown on the parent because accept() closes this dialog, and a message placed on it would
    // vanish with it; the dialog itself serves only when there is no parent.
    SnackBar::show(parentWidget() ? parentWidget() : this, CustomerFormTexts::saved);
    accept();
  } else {
    state_.failSave(saved);
    if (!saved.unexpected) SnackBar::show(this, *saved.failure);  // only the server's refusal has a text here
  }
  save_->setBusy(false);
}

// QDialog rejects itself on the cancel key (Escape), which would drop what was entered. The key is
// accepted and goes no further, so the form is left through the title bar or the error page's
// close button; other keys get the usual handling.
void CustomerFormScreen::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Cancel)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CustomerFormScreen::showEvent(QShowEvent* event) {
  fitToWindow(this, kWidth, kHeightShare);
  QDialog::showEvent(event);
  // While the spinner or the error page is up the name field is hidden, so the focus is left for
  // load() to set.
  if (views_->currentWidget() == form_) name_->setFocus();
}

// Without an id the dialog makes a new customer, with one it edits that customer. A successful
// save() ends in accept() and the close buttons in reject(); the caller gets the bool that
// openModalOnce() yields.
QCoro::Task<bool> CustomerFormScreen::showAsDialog(AuthService& auth, QWidget* parent,
                                                   std::optional<qint64> customerId) {
  co_return co_await awaiting(parent, openModalOnce(new CustomerFormScreen(auth, customerId, parent)));
}
