/*
 * Builds and runs the dialog that creates an appointment. Widget handlers pass the user's input to
 * state_, and refresh() then settles that state into settled_ and repaints the widgets from it, so
 * the duplicate staff and time boxes always agree. Network work runs in detached coroutines that
 * put their replies into state_ and refresh again. Rows of the time boxes are looked up by index
 * in settled_, so that list and the boxes have to change together, which refresh() takes care of.
 * Saving first waits for the chosen day's bookings if they are needed, then posts the body and
 * closes the dialog on success.
 */
#include "views/calendar/appointment_create_dialog.h"
#include "views/calendar/appointment_dialog_parts.h"

#include "core/async.h"
#include "core/calendar/calendar_api.h"
#include "core/outcome.h"
#include "core/calendar/calendar_state.h"
#include "core/clock.h"
#include "core/money.h"
#include "core/server_time.h"
#include "core/calendar/time_slots.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/customer_card.h"
#include "ui/date_picker.h"
#include "ui/field_binder.h"
#include "ui/form_dialog_frame.h"
#include "ui/form_kit.h"
#include "ui/label.h"
#include "ui/list_chooser.h"
#include "ui/modal.h"
#include "ui/snack_bar.h"
#include "ui/spinner.h"
#include "ui/view_guard.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <tuple>

namespace {

constexpr int kSearchDebounceMs = 280;
constexpr int kMaxWidth = 920;
constexpr double kMaxHeightShare = 0.92;
// Wider than this, the four head fields stand side by side.
constexpr int kSideBySideWidth = 700;
// Also handed to the upload buttons row and to the scroll that brings the error line into view.
constexpr int kFieldGap = 12;
constexpr int kResultsMaxHeight = 140;
constexpr int kPackageChoiceWidth = 420;
constexpr int kDatePickerDays = 180;
// The widest label of a time slot; the "Saat" column always shows it whole.
const QString kWidestSlotLabel = QStringLiteral("00:00 - Dolu");

namespace T {
// Serves as window title, title bar text and the label of the save button.
const QString title = QStringLiteral("Randevu Oluştur");
const QString searchHint = QStringLiteral("Müşteri arayın…");
const QString phoneHint = QStringLiteral("Telefon (opsiyonel) 05xx…");
const QString serviceHint = QStringLiteral("Uygulanacak hizmeti seçiniz");
const QString noRepeat = QStringLiteral("Tekrarlanmaz");
const QString packageNotice =
    QStringLiteral("Paket satış modu aktif — seçilen paket bu randevu ile birlikte satılacak.");
const QString noPackage = QStringLiteral("Bu hizmet için tanımlı paket yok");
const QString choosePackageText = QStringLiteral("Satılacak paketi seçin. Bu randevu 1. seans olarak düşülür.");
const QString packageMode = QStringLiteral("Pakete Dönüştür");
const QString cancel = QStringLiteral("Vazgeç");
}  // namespace T

// Returned without a parent; the layout it is added to gives it one.
QFrame* divider() {
  auto* line = new QFrame;
  line->setProperty("role", QStringLiteral("divider"));
  line->setFixedHeight(1);
  return line;
}

// A full-width row that acts on a click; its text wraps in a narrow column, unlike a button's.
class ClickableRow : public QFrame {
 public:
  // The callback is called without a check for emptiness, so it has to be a callable one.
  explicit ClickableRow(std::function<void()> onClick) : onClick_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Qt sends the release to the widget that got the press, even with the pointer elsewhere. The
    // rect() test therefore lets the user back out of a click by dragging off the row before
    // letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onClick_();
  }

 private:
  std::function<void()> onClick_;
};

}  // namespace

// The view is built before the first refresh(), which writes to nearly every widget, and that
// refresh fills settled_ before any handler can index into it. bootstrap() comes last, so its
// reply finds a complete dialog showing the loading page.
AppointmentCreateDialog::AppointmentCreateDialog(AuthService& auth, Json staff, DayAppointments appointments,
                                                 std::optional<qint64> staffId, QDateTime startsAt, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      auth_(auth),
      state_(std::move(staff), std::move(appointments), staffId, startsAt),
      debounce_(new QTimer(this)),
      binder_(new FieldBinder(this, [this] { refresh(); })) {
  setObjectName(QStringLiteral("appointmentCreateDialog"));
  setWindowTitle(T::title);
  // Single shot with a restart at each edit: a search goes out once, 280 ms after the last
  // keystroke, rather than once per letter.
  debounce_->setSingleShot(true);
  debounce_->setInterval(kSearchDebounceMs);
  // pendingQuery_ is read when the timer fires, not when it is started, so the search uses the
  // newest text.
  connect(debounce_, &QTimer::timeout, this, [this] { startDetached(searchCustomers(pendingQuery_)); });
  buildView();
  keepEnterFromButtons(this);
  refresh();
  startDetached(bootstrap());
}

// The timer is a child object and is deleted only by the QObject base, after this class's own
// members are gone. Stopping it here leaves no search pending over that stretch.
AppointmentCreateDialog::~AppointmentCreateDialog() { debounce_->stop(); }

bool AppointmentCreateDialog::fieldsSideBySide() const { return fieldsRow_->sideBySide(); }

// The first day is the date 24 hours ago, the last one 180 calendar days ahead. For 10 March 14:00
// that gives 9 March to 6 September.
std::pair<QDate, QDate> AppointmentCreateDialog::dateRange(const QDateTime& now) {
  return {now.addSecs(-24 * 3600).date(), now.addDays(kDatePickerDays).date()};
}

// ---------------------------------------------------------------------------------------------- view

void AppointmentCreateDialog::buildView() {
  const auto& c = AppTheme::light();
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  // The window is frameless, so this bar supplies the close button; it goes through reject() like
  // Escape does.
  auto* bar = new DialogTitleBar(T::title, this);
  connect(bar, &DialogTitleBar::closeRequested, this, &QDialog::reject);
  root->addWidget(bar);

  // The page stack and scroll area are placed before the body is filled, and the body goes into the
  // scroll area once it is whole: each widget then takes the style sheet once, where a filled subtree
  // moved into its place would be polished again at every move.
  pages_ = new QStackedWidget;
  root->addWidget(pages_, 1);
  auto* loadingPage = new QWidget;
  auto* loadingLayout = new QVBoxLayout(loadingPage);
  loadingLayout->addWidget(new Spinner(loadingPage, 32, c.primary), 0, Qt::AlignCenter);
  // Added first, so it is page 0 and the body page 1. refresh() switches between them by these
  // indexes.
  pages_->addWidget(loadingPage);

  body_ = new QScrollArea;
  body_->setObjectName(QStringLiteral("body"));
  // The body follows the viewport's width instead of keeping its own. With the horizontal bar off,
  // texts have to wrap and the head fields have to restack when the dialog is narrow.
  body_->setWidgetResizable(true);
  body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pages_->addWidget(body_);
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("bodyContent"));
  body->setProperty("role", QStringLiteral("surface"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(20, 18, 20, 18);
  column->setSpacing(14);

  fieldsRow_ = new ResponsiveRow(kSideBySideWidth, kFieldGap);
  fieldsRow_->setObjectName(QStringLiteral("fieldsRow"));
  column->addWidget(fieldsRow_);
  // A braced list evaluates its calls from left to right, so the fields are created in the same
  // order in which they are added.
  for (QWidget* field : {buildCustomerField(), buildDateField(), buildStaffField(), buildTimeField()})
    fieldsRow_->addField(field);

  column->addLayout(AppointmentDialogParts::uploadButtons(this, kFieldGap));

  auto* repeat = new ElidingComboBox;
  repeat->setObjectName(QStringLiteral("repeatCombo"));
  repeat->addItem(T::noRepeat, QStringLiteral("none"));
  repeat->setMaximumWidth(280);
  column->addWidget(labelledField(QStringLiteral("Tekrar"), false, repeat));

  serviceCombo_ = new ElidingComboBox;
  serviceCombo_->setObjectName(QStringLiteral("serviceCombo"));
  serviceCombo_->setPlaceholderText(T::serviceHint);
  // The size hint comes from the 12 characters set below, not from the longest service name, so a
  // long catalogue entry cannot widen the dialog.
  serviceCombo_->setSizeAdjustPolicy(ElidingComboBox::AdjustToMinimumContentsLengthWithIcon);
  serviceCombo_->setMinimumContentsLength(12);
  // activated fires only for a pick by the user. refresh() selecting the current service therefore
  // does not come back here and reload the line.
  connect(serviceCombo_, &ElidingComboBox::activated, this, [this](int index) {
    const QVariant id = serviceCombo_->itemData(index);
    onServiceChanged(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
  });
  column->addWidget(labelledField(QStringLiteral("Hizmet"), true, serviceCombo_));

  column->addWidget(buildServiceTable());

  packageNotice_ = plainLabel(T::packageNotice, nullptr, QStringLiteral("notice"));
  packageNotice_->setObjectName(QStringLiteral("packageNotice"));
  packageNotice_->setWordWrap(true);
  column->addWidget(packageNotice_);

  notes_ = new QPlainTextEdit;
  notes_->setObjectName(QStringLiteral("notesField"));
  // Room for three lines plus 32 pixels for frame and padding: a line spacing of 16 gives a height
  // of 80.
  notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 3 + 32);
  binder_->text(notes_, state_.notesText);
  column->addWidget(labelledField(QStringLiteral("Randevu veya Satış Notu"), false, notes_));

  column->addWidget(buildTotals());

  errorLabel_ = plainLabel(QString(), nullptr, QStringLiteral("error"));
  errorLabel_->setObjectName(QStringLiteral("errorLabel"));
  errorLabel_->setWordWrap(true);
  column->addWidget(errorLabel_);
  column->addStretch(1);
  body_->setWidget(body);

  // Divider and footer sit in the root layout, outside the scroll area, so the buttons stay in
  // view while the body scrolls.
  root->addWidget(divider());
  root->addWidget(buildFooter());
}

// Holds two alternatives in one column: the search box with its results and offer, and the card of
// a settled customer. Both are built once, and refresh() shows one of them at a time.
QWidget* AppointmentCreateDialog::buildCustomerField() {
  const auto& c = AppTheme::light();
  auto* field = new QWidget;
  field->setObjectName(QStringLiteral("customerField"));
  auto* column = new QVBoxLayout(field);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(fieldCaption(QStringLiteral("Müşteri"), true));

  searchBox_ = new QWidget;
  auto* searchColumn = new QVBoxLayout(searchBox_);
  searchColumn->setContentsMargins(0, 0, 0, 0);
  searchColumn->setSpacing(6);
  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("customerSearch"));
  search_->setPlaceholderText(T::searchHint);
  // Keeps room at the right end for the spinner, which lies over the field.
  search_->setTextMargins(0, 0, 24, 0);
  // textEdited reports only typing. The setText() in pickCustomer() and the clear() in
  // clearCustomer() stay silent and start no new search.
  connect(search_, &QLineEdit::textEdited, this, &AppointmentCreateDialog::onCustomerQueryChanged);
  searchSpinner_ = new Spinner(search_, 16, c.primary);
  searchSpinner_->setObjectName(QStringLiteral("searchSpinner"));
  searchSpinner_->hide();
  // The spinner is a child of the field but in no layout, so eventFilter() has to move it whenever
  // the field changes size.
  search_->installEventFilter(this);
  searchColumn->addWidget(search_);

  resultList_ = new QListWidget;
  resultList_->setObjectName(QStringLiteral("customerResults"));
  resultList_->setProperty("role", QStringLiteral("results"));
  resultList_->setMaximumHeight(kResultsMaxHeight);
  resultList_->setItemDelegate(new TitledRowDelegate(QMargins(10, 5, 10, 5), resultList_));
  // The row number doubles as the index into state_.results, because showResults() adds one row
  // per result in the same order. Leaving a result out there would make a click pick the wrong
  // customer.
  connect(resultList_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { pickCustomer(resultList_->row(item)); });
  searchColumn->addWidget(resultList_);

  offer_ = new ClickableRow([this] { startNewCustomer(); });
  offer_->setObjectName(QStringLiteral("newCustomerOffer"));
  offer_->setProperty("role", QStringLiteral("toneBox"));
  offer_->setProperty("tone", QStringLiteral("warning"));
  auto* offerRow = new QHBoxLayout(offer_);
  offerRow->setContentsMargins(10, 8, 10, 8);
  offerRow->setSpacing(8);
  auto* offerIcon = new QLabel;
  offerIcon->setPixmap(AppTheme::iconPixmap(QStringLiteral("person_add"), c.warningIcon, 18));
  offerRow->addWidget(offerIcon, 0, Qt::AlignTop);
  offerText_ = plainLabel(QString(), nullptr, QStringLiteral("warning"));
  offerText_->setObjectName(QStringLiteral("newCustomerOfferText"));
  offerText_->setWordWrap(true);
  offerText_->setFont(AppTheme::font(AppTheme::Type::body, QFont::DemiBold));
  offerRow->addWidget(offerText_, 1);
  searchColumn->addWidget(offer_);
  column->addWidget(searchBox_);

  card_ = new CustomerCard(T::phoneHint);
  // The field belongs to the card; the pointer is kept so that picking or clearing a customer can
  // empty it.
  phone_ = card_->phoneField();
  connect(card_, &CustomerCard::clearRequested, this, &AppointmentCreateDialog::clearCustomer);
  connect(card_, &CustomerCard::phoneEdited, this, [this](const QString& text) { state_.phoneText = text; });
  column->addWidget(card_);
  return field;
}

// Only the button is made here; its text is the chosen date and is written by refresh().
QWidget* AppointmentCreateDialog::buildDateField() {
  dateButton_ = fieldButton(QStringLiteral("event"));
  dateButton_->setObjectName(QStringLiteral("dateField"));
  connect(dateButton_, &QPushButton::clicked, this, [this] { startDetached(openDatePicker()); });
  return labelledField(QStringLiteral("Randevu Tarihi"), true, dateButton_);
}

QWidget* AppointmentCreateDialog::buildStaffField() {
  staffCombo_ = new ElidingComboBox;
  staffCombo_->setObjectName(QStringLiteral("staffCombo"));
  staffCombo_->setSizeAdjustPolicy(ElidingComboBox::AdjustToMinimumContentsLengthWithIcon);
  // The service line has a second staff box that calls the same chooseStaff(). Neither box sets
  // the other: both are filled again from settled_ in refresh().
  binder_->choice(staffCombo_, [this](qint64 id) { state_.chooseStaff(id); });
  return labelledField(QStringLiteral("Personel"), true, staffCombo_);
}

QWidget* AppointmentCreateDialog::buildTimeField() {
  timeCombo_ = new ElidingComboBox;
  timeCombo_->setObjectName(QStringLiteral("timeCombo"));
  timeCombo_->setSizeAdjustPolicy(ElidingComboBox::AdjustToMinimumContentsLengthWithIcon);
  connect(timeCombo_, &ElidingComboBox::activated, this, [this](int index) {
    // The items carry no data; the index is looked up in the list that fillSlots() filled the box
    // from. For an index out of range, value() gives a null QDateTime instead of reading past the
    // end.
    state_.chooseStart(settled_.freeSlots.value(index));
    refresh();
  });
  return labelledField(QStringLiteral("Randevu Saati"), true, timeCombo_);
}

// A grid of one header row and one line row, since the state holds at most one service line. It is
// built once and hidden while there is no line, so its inputs exist from the start.
QWidget* AppointmentCreateDialog::buildServiceTable() {
  const auto& c = AppTheme::light();
  serviceTable_ = new QWidget;
  serviceTable_->setObjectName(QStringLiteral("serviceTable"));
  auto* grid = new QGridLayout(serviceTable_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(6);
  // The order has to match the columns filled in row 1 further down. The remove button in column 6
  // has no header.
  const QStringList headers = {QStringLiteral("Hizmetler"), QStringLiteral("Süre (Dk)"), QStringLiteral("Tutar"),
                               QStringLiteral("Kdv"),       QStringLiteral("Personel"),  QStringLiteral("Saat")};
  for (int i = 0; i < headers.size(); ++i) {
    auto* header = plainLabel(headers.at(i), nullptr, QStringLiteral("secondary"));
    header->setFont(AppTheme::font(AppTheme::Type::label, QFont::DemiBold));
    grid->addWidget(header, 0, i, i == 0 ? Qt::AlignLeft : Qt::AlignHCenter);
    // The name column takes 3 of 8 shares of the width and the other five one each; the remove
    // column gets no share and keeps to its button.
    grid->setColumnStretch(i, i == 0 ? 3 : 1);
  }
  lineLabel_ = plainLabel(QString());
  lineLabel_->setObjectName(QStringLiteral("lineLabel"));
  lineLabel_->setWordWrap(true);
  lineLabel_->setMinimumWidth(0);
  // With an ignored width hint, a long service name wraps inside its column instead of pushing the
  // number fields aside.
  lineLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  grid->addWidget(lineLabel_, 1, 0);

  const auto amountInput = AppointmentDialogParts::cellInput;
  lineMinutes_ = amountInput("lineMinutes");
  linePrice_ = amountInput("linePrice");
  lineVat_ = amountInput("lineVat");
  using Edit = bool (AppointmentCreateDialogState::*)(const QString&);
  // Ties each input to the state method that parses it and to the name used when its text does not
  // read as a number. The lambda copies the method pointer, because the loop's binding is gone by
  // the time the user types.
  for (const auto& [input, edit, name] :
       {std::tuple<QLineEdit*, Edit, QString>{lineMinutes_, &AppointmentCreateDialogState::editMinutes, QStringLiteral("Süre")},
        {linePrice_, &AppointmentCreateDialogState::editPrice, QStringLiteral("Tutar")},
        {lineVat_, &AppointmentCreateDialogState::editVatRate, QStringLiteral("KDV")}}) {
    // Only accepted changes move the totals and labels; the text stays as typed either way.
    binder_->typed(input, [this, edit = edit](const QString& t) { return (state_.*edit)(t); });
    binder_->checkNumber(input, name);
  }
  grid->addWidget(lineMinutes_, 1, 1);
  grid->addWidget(linePrice_, 1, 2);
  grid->addWidget(lineVat_, 1, 3);

  auto lineCombo = [](const char* name) {
    auto* combo = new ElidingComboBox;
    combo->setObjectName(QLatin1String(name));
    combo->setSizeAdjustPolicy(ElidingComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(4);
    // The grid column decides the width, not the contents; otherwise a long staff name would
    // squeeze the other cells.
    combo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    combo->setProperty("role", QStringLiteral("cell"));
    return combo;
  };
  lineStaff_ = lineCombo("lineStaff");
  lineTime_ = lineCombo("lineTime");
  // "Boş" or "Dolu" is what the column is read for: the label is never cut.
  lineTime_->keepWhole(kWidestSlotLabel);
  binder_->choice(lineStaff_, [this](qint64 id) { state_.chooseStaff(id); });
  connect(lineTime_, &ElidingComboBox::activated, this, [this](int index) {
    state_.chooseStart(settled_.freeSlots.value(index));
    refresh();
  });
  grid->addWidget(lineStaff_, 1, 4);
  grid->addWidget(lineTime_, 1, 5);

  auto* remove = iconButton(QStringLiteral("close"), QStringLiteral("Kaldır"), c.danger);
  remove->setObjectName(QStringLiteral("lineRemove"));
  // The widgets of the line are kept. refresh() hides the table once the state has no line and
  // shows it again when a service brings one.
  connect(remove, &QToolButton::clicked, this, [this] {
    state_.removeLine();
    refresh();
  });
  grid->addWidget(remove, 1, 6);
  return serviceTable_;
}

// The labels belong to the returned box. Their pointers are kept because refresh() writes the
// three amounts into them.
QWidget* AppointmentCreateDialog::buildTotals() {
  const AppointmentDialogParts::Totals totals = AppointmentDialogParts::totals();
  unitPrice_ = totals.unitPrice;
  vatAmount_ = totals.vatAmount;
  grandTotal_ = totals.grandTotal;
  return totals.box;
}

QWidget* AppointmentCreateDialog::buildFooter() {
  auto* footer = new QWidget;
  auto* row = new QHBoxLayout(footer);
  row->setContentsMargins(20, 12, 20, 12);
  row->setSpacing(10);
  row->addStretch(1);
  packageButton_ = outlinedButton(T::packageMode);
  packageButton_->setObjectName(QStringLiteral("packageButton"));
  packageButton_->setIcon(AppTheme::icon(QStringLiteral("card_giftcard"), AppTheme::light().primary, 18));
  connect(packageButton_, &QPushButton::clicked, this, [this] { startDetached(openPackageMode()); });
  row->addWidget(packageButton_);
  saveButton_ = new BusyButton(T::title);
  saveButton_->setObjectName(QStringLiteral("saveButton"));
  saveButton_->setBusyText(QStringLiteral("…"));
  // Set before the width is measured below, since sizeHint() counts both the text and the icon.
  saveButton_->setIcon(AppTheme::icon(QStringLiteral("save"), AppTheme::light().onPrimary, 18));
  // "…" while saving must not shrink the button under the pointer.
  saveButton_->setMinimumWidth(saveButton_->sizeHint().width());
  connect(saveButton_, &QPushButton::clicked, this, [this] { startDetached(save()); });
  row->addWidget(saveButton_);
  return footer;
}

// Rebuilds the list from state_.results. refresh() only shows or hides the list, so code that
// changes the results has to call this as well, or old rows stay on screen and no longer match the
// indexes.
void AppointmentCreateDialog::showResults() {
  resultList_->clear();
  for (const auto& customer : state_.results)
    ListRows::add(resultList_, json::text(customer, "full_name"), json::text(customer, "phone"));
  // As tall as its rows, up to the cap; beyond it the list scrolls.
  int height = 2 * resultList_->frameWidth();
  for (int i = 0; i < resultList_->count(); ++i) height += resultList_->sizeHintForRow(i);
  // With a frame of 1 and rows of 44 pixels, three rows give 2 + 132 + 2 = 136 and fit; four would
  // need 180 and are held at 140.
  resultList_->setFixedHeight(qMin(height + 2, kResultsMaxHeight));
}

// Fills either staff box from settled_.offeredStaff; the narrow cell of the service line gets
// first names only.
void AppointmentCreateDialog::fillStaff(ElidingComboBox* combo, bool firstNameOnly) {
  // Clearing and refilling moves the current index, and those signals must not be taken for a
  // choice by the user.
  const QSignalBlocker block(combo);
  combo->clear();
  for (const auto& member : settled_.offeredStaff) {
    const QString name =
        firstNameOnly ? AppointmentCreateDialogState::firstName(member) : json::text(member, "full_name");
    // The id is dereferenced directly, so offeredStaff may only hold members that have one.
    combo->addItem(name, QVariant::fromValue(*json::id(member)));
  }
  // findData() gives -1 for an id that is not on offer, which leaves the box without a selection,
  // just as when no staff member is chosen.
  combo->setCurrentIndex(settled_.staffId ? combo->findData(QVariant::fromValue(*settled_.staffId)) : -1);
}

QString AppointmentCreateDialog::slotText(const QDateTime& slot) const {
  // Null as long as the bookings of the chosen day are not known.
  const TimeSlots::BusySpans* busy = state_.busySpans();
  // Until another day's bookings are in, a slot is not called free.
  if (!busy) return clockTime(slot);
  // The label depends on staff member and duration as well as on the time, so the same slot can
  // read differently after either changes. That is why the texts are worked out anew at each
  // refresh.
  return TimeSlots::slotLabel(*busy, settled_.staffId, slot, state_.minutes());
}

void AppointmentCreateDialog::fillSlots(ElidingComboBox* combo) {
  const QSignalBlocker block(combo);
  QStringList labels;
  for (const auto& slot : settled_.freeSlots) labels << slotText(slot);
  // Every refresh comes here; the items are only rebuilt when their texts changed.
  bool same = combo->count() == labels.size();
  for (int i = 0; same && i < labels.size(); ++i) same = combo->itemText(i) == labels[i];
  if (!same) {
    // Comparing texts is enough even when the day changed: the items hold nothing but their text,
    // and the handlers take the actual time from settled_.freeSlots.
    combo->clear();
    combo->addItems(labels);
  }
  // indexOf() gives -1 for a start that is not among the slots, so the box then shows no selection
  // rather than a wrong time.
  combo->setCurrentIndex(settled_.start ? int(settled_.freeSlots.indexOf(*settled_.start)) : -1);
  combo->setEnabled(!settled_.freeSlots.isEmpty());
}

void AppointmentCreateDialog::refresh() {
  // Has to come first: the staff and time boxes below are filled from settled_, and save() later
  // hands this same value to the state. The current time is passed in anew at each call.
  settled_ = state_.settle(Clock::now());
  pages_->setCurrentIndex(state_.loading() ? 0 : 1);

  // Customer field.
  const bool registered = state_.customerId.has_value();
  // An id takes precedence over the new customer flag. With an id the card shows a registered
  // customer, with only the flag a new one, and with neither the search box is shown.
  const bool fresh = !registered && state_.newCustomer;
  searchBox_->setVisible(!registered && !fresh);
  card_->setVisible(registered || fresh);
  searchSpinner_->setVisible(state_.searching);
  resultList_->setVisible(!state_.results.empty());
  offer_->setVisible(state_.offersNewCustomer());
  offerText_->setText(state_.newCustomerOfferText());
  if (registered || fresh) card_->showCustomer(state_.customerName.value_or(QString()), registered);

  dateButton_->setText(displayDate(state_.appointmentDate));
  fillStaff(staffCombo_, false);
  fillStaff(lineStaff_, true);
  fillSlots(timeCombo_);
  fillSlots(lineTime_);

  {
    // Selecting the row in code must not be heard as the user changing the service.
    const QSignalBlocker block(serviceCombo_);
    serviceCombo_->setCurrentIndex(state_.serviceId ? serviceCombo_->findData(QVariant::fromValue(*state_.serviceId))
                                                    : -1);
  }
  serviceTable_->setVisible(state_.line.has_value());
  if (state_.line) {
    lineLabel_->setText(state_.line->label);
    // The inputs are written only after a service change or a loaded catalogue. Every accepted
    // keystroke also leads to a refresh, and writing the parsed number back then would replace the
    // text and move the cursor while the user types. The flag stays set while there is no line, so
    // the next line still gets its values.
    if (lineInputsStale_) {
      lineMinutes_->setText(QString::number(state_.line->minutes));
      linePrice_->setText(AppointmentCreateDialogState::amountInputText(state_.line->price));
      lineVat_->setText(AppointmentCreateDialogState::amountInputText(state_.line->vatRate));
      lineInputsStale_ = false;
    }
  }
  // The sell mode alone does not show the notice; a package has to be chosen too.
  packageNotice_->setVisible(state_.billingType == AppointmentTexts::billingSellPackage && state_.packageId);

  const LiraFormat money = liraFormat(2);
  unitPrice_->setText(money(state_.unitPrice()));
  vatAmount_->setText(money(state_.vatAmount()));
  grandTotal_->setText(money(state_.grandTotal()));

  const std::optional<QString>& error = state_.error();
  errorLabel_->setVisible(error.has_value());
  errorLabel_->setText(error.value_or(QString()));
  // The request is used up by one scroll. Later refreshes, such as those from typing, leave the
  // scroll position alone although the error is still shown.
  if (revealError_ && error) {
    revealError_ = false;
    AppointmentDialogParts::revealWhenPlaced(body_, errorLabel_, kFieldGap);
  }

  packageButton_->setEnabled(!state_.saving());
  saveButton_->setBusy(state_.saving());
  // During a save the button is left as setBusy() put it; otherwise it is open unless the
  // catalogue is still loading.
  if (!state_.saving()) saveButton_->setEnabled(!state_.loading());
}

// Centres the spinner vertically and keeps it 12 pixels from the right edge: in a field of 300 by
// 36, a spinner of 16 lands at x 272, y 10.
bool AppointmentCreateDialog::eventFilter(QObject* watched, QEvent* event) {
  // The search spinner sits at the end of the search field.
  if (watched == search_ && event->type() == QEvent::Resize)
    searchSpinner_->move(search_->width() - searchSpinner_->width() - 12,
                         (search_->height() - searchSpinner_->height()) / 2);
  // The resize is passed on, not swallowed, so the search field still lays itself out.
  return QDialog::eventFilter(watched, event);
}

void AppointmentCreateDialog::showEvent(QShowEvent* event) {
  // Done before the base class handles the event, because QDialog centres a dialog that was not
  // moved over its parent there and needs the final size for it.
  AppointmentDialogParts::fitToHostWindow(this, kMaxWidth, kMaxHeightShare);
  QDialog::showEvent(event);
}

// ------------------------------------------------------------------------------------------- state

QCoro::Task<void> AppointmentCreateDialog::bootstrap() {
  // Both calls run at the same time; the first failure is the one shown.
  auto services = outcomeOf(auth_.client().get(this, QStringLiteral("/services")));
  const Query activeOnly{{QStringLiteral("active"), QStringLiteral("1")}};
  auto packages = outcomeOf(auth_.client().get(this, QStringLiteral("/packages"), activeOnly));
  const Outcome<Json> servicesReply = co_await awaiting(this, std::move(services));
  Outcome<Json> packagesReply;
  // After a failed services call the packages reply is not waited for, as its outcome could not
  // change what is shown.
  if (servicesReply) packagesReply = co_await awaiting(this, std::move(packages));
  if (!servicesReply || !packagesReply) {
    // Reached with good services only if the packages failed, so the failure that is dereferenced
    // is present in either case.
    state_.catalogueFailed(servicesReply ? *packagesReply.failure : *servicesReply.failure);
  } else {
    state_.takeCatalogue(*servicesReply, *packagesReply, Clock::now());
    {
      const QSignalBlocker block(serviceCombo_);
      serviceCombo_->clear();
      for (const auto& service : state_.services) {
        if (!service.is_object()) continue;
        // A service without an id gets no row, since picking it could not name a service to the
        // state.
        if (const auto id = json::id(service))
          serviceCombo_->addItem(AppointmentCreateDialogState::serviceLabel(service), QVariant::fromValue(*id));
      }
    }
    // Makes the refresh below write the values of a line, if there is one, into its inputs.
    lineInputsStale_ = true;
  }
  refreshShowingError();
}

void AppointmentCreateDialog::refreshShowingError() {
  // Set before refresh(), which reads it. Without an error it is set to false, so an earlier
  // request cannot linger and scroll to a later message.
  revealError_ = state_.error().has_value();
  refresh();
}

void AppointmentCreateDialog::onCustomerQueryChanged(const QString& text) {
  // Any edit cancels the waiting search first, so a text that needs no search does not still send
  // the previous one.
  debounce_->stop();
  if (const std::optional<QString> query = state_.editCustomerText(text)) {
    pendingQuery_ = *query;
    debounce_->start();
  } else {
    // Without a query to send, the list is redrawn at once, as the edit may have changed the
    // results held by the state.
    showResults();
  }
  refresh();
}

// The text is taken by value: it lives in the coroutine while the request is out, whereas
// pendingQuery_ may already hold a newer one.
QCoro::Task<void> AppointmentCreateDialog::searchCustomers(QString q) {
  const Query query{{QStringLiteral("q"), q}};
  const Outcome<Json> reply =
      co_await awaiting(this, outcomeOf(auth_.client().get(this, QStringLiteral("/customers"), query)));
  // Sent before the checks below, so it also reports replies that are dropped and requests that
  // failed.
  emit searchAnswered(q);
  // A reply for a text no longer in the field, or after a customer was settled, is dropped.
  if (!state_.stillAsking(q)) co_return;
  if (!reply) {
    state_.searchFailed(*reply.failure);
    refreshShowingError();
    co_return;
  }
  // An empty answer leads straight on to entering a new customer. startNewCustomer() refreshes by
  // itself, hence the either-or below.
  const bool nobodyFound = state_.takeResults(q, *reply);
  showResults();
  if (nobodyFound)
    startNewCustomer();
  else
    refresh();
}

void AppointmentCreateDialog::pickCustomer(int index) {
  if (!state_.pickCustomer(index)) return;
  // A search still waiting on the timer would otherwise go out although the customer is settled.
  debounce_->stop();
  search_->setText(state_.customerText);
  showResults();
  // Drops a phone number typed for someone else before this pick.
  phone_->clear();
  refresh();
  startDetached(loadCustomerPackages());
}

void AppointmentCreateDialog::startNewCustomer() {
  // True takes the error path: the message is brought into view, while the waiting search and the
  // list stay as they are.
  if (state_.startNewCustomer()) {
    refreshShowingError();
    return;
  }
  debounce_->stop();
  showResults();
  refresh();
}

void AppointmentCreateDialog::clearCustomer() {
  // Stopped before the fields are emptied, so no search for the old text starts after the reset.
  debounce_->stop();
  state_.clearCustomer();
  search_->clear();
  phone_->clear();
  showResults();
  refresh();
}

void AppointmentCreateDialog::onServiceChanged(std::optional<qint64> id) {
  state_.onServiceChanged(id);
  // Has to be set before refresh(), or the inputs would keep the minutes, price and rate of the
  // previous service.
  lineInputsStale_ = true;
  refresh();
  startDetached(loadCustomerPackages());
}

void AppointmentCreateDialog::pickDate(QDate day) {
  state_.pickDate(day);
  // Asked after pickDate(), because the answer concerns the new day. Until its bookings arrive,
  // slotText() shows bare times without calling them free or taken.
  if (state_.needsDayAppointments()) startDetached(fetchDayAppointments(day));
  refresh();
}

// Resumes with true only if the bookings were stored. False means either a failed fetch, whose
// error is shown, or that another day was chosen meanwhile, which passes silently.
QCoro::Task<bool> AppointmentCreateDialog::loadDayAppointments(QDate day) {
  QCoro::Task<DayAppointments> fetching =
      CalendarApi::dayAppointments(auth_.client(), this, CalendarState::dayQuery(day));
  Outcome<DayAppointments> reply = co_await awaiting(this, outcomeOf(std::move(fetching)));
  // Kept only while that day is still the chosen one.
  if (state_.appointmentDate != day) co_return false;
  if (!reply) {
    state_.setError(*reply.failure);
    refreshShowingError();
    co_return false;
  }
  state_.setDayAppointments(day, std::move(*reply));
  // Besides relabelling the slots, this settles the state again with the new bookings; save()
  // relies on that when it goes on after the wait.
  refresh();
  co_return true;
}

// Drops the result for pickDate(), which has nothing left to do once the bookings are in; save()
// needs the answer and awaits the other method.
QCoro::Task<void> AppointmentCreateDialog::fetchDayAppointments(QDate day) { co_await loadDayAppointments(day); }

QCoro::Task<void> AppointmentCreateDialog::loadCustomerPackages() {
  const std::optional<AppointmentCreateDialogState::PackagesAsk> ask = state_.customerPackagesAsk();
  // No question to ask, so no request is sent and the state is left alone.
  if (!ask) co_return;
  // A failed fetch leaves the list empty and says nothing.
  const Outcome<Json> reply =
      co_await awaiting(this, outcomeOf(auth_.client().get(this, QStringLiteral("/customer-packages"), ask->query)));
  // The question goes back together with the reply, because customer or service may have changed
  // while the request was out.
  state_.takeCustomerPackages(*ask, reply.value);
}

QCoro::Task<void> AppointmentCreateDialog::openDatePicker() {
  const auto [first, last] = dateRange(Clock::now());
  // A day outside the offered range opens the picker on the nearest offered day.
  const std::optional<QDate> chosen =
      co_await awaiting(this, chooseDate(this, state_.appointmentDate, first, last, QStringLiteral("Randevu Tarihi")));
  // Closing the picker without a choice gives no value and leaves the date as it was.
  if (chosen) pickDate(*chosen);
}

QCoro::Task<void> AppointmentCreateDialog::openPackageMode() {
  if (state_.saving()) co_return;
  const Json offered = state_.packagesForService();
  if (offered.empty()) {
    SnackBar::show(this, T::noPackage);
    co_return;
  }
  // Each row carries its package id as text. The pick comes back as that text and is parsed again
  // below, so "12" becomes 12.
  ListChoice choice{
      QStringLiteral("packageChoice"), T::packageMode, T::choosePackageText, {}, T::cancel, kPackageChoiceWidth};
  for (const auto& package : offered)
    choice.rows.append({json::text(package, "name"), AppointmentCreateDialogState::packageSubtitle(package),
                        json::text(package, "id")});
  const std::optional<QVariant> picked = co_await awaiting(this, chooseFromList(this, std::move(choice)));
  // A package whose id does not read as a number chooses nothing.
  const std::optional<qint64> id = picked ? json::integer(Json(json::str(picked->toString()))) : std::nullopt;
  // Also the way out when the list was closed without a pick.
  if (!id) co_return;
  state_.choosePackage(*id);
  refresh();
}

QCoro::Task<void> AppointmentCreateDialog::save() {
  // One save at a time: further clicks while one runs do nothing.
  if (!state_.startSubmit()) co_return;
  // Shows the busy button and settles the state once more, so the check below works on current
  // values.
  refresh();
  if (state_.waitsForDay(settled_)) {
    const bool loaded = co_await loadDayAppointments(state_.appointmentDate);
    if (!loaded) {
      // Releases the claim made by startSubmit(), as otherwise no later click could save. The
      // refresh after it is needed to free the button, since loadDayAppointments() either
      // refreshed before the claim was dropped or not at all.
      state_.dropSubmit();
      refresh();
      co_return;
    }
  }
  // A number that does not read: the field is named and pointed at.
  const std::optional<Json> body = state_.beginSave(settled_, [this] { return binder_->refuseUnreadable(); });
  // Brings a refusal into view. Without a body nothing is sent and the dialog stays open.
  refreshShowingError();
  if (!body) co_return;
  QCoro::Task<Json> sending = auth_.client().post(state_.savePath(), *body, state_.requestKey());
  const Outcome<Json> saved = co_await awaiting(this, outcomeOf(std::move(sending)));
  if (saved) {
    state_.saved();
    // Reached only after the server took the appointment, so an accepted dialog means that one was
    // created.
    accept();
    co_return;
  }
  // The dialog stays open with the entries as they are, so the user can read the message and try
  // again.
  state_.failSave(saved);
  refreshShowingError();
}

// The data is taken by value because the coroutine may outlive the caller's variables; auth is
// only a reference and has to live until the dialog is done.
QCoro::Task<bool> showAppointmentCreateDialog(AuthService& auth, QWidget* parent, Json staff,
                                              DayAppointments appointments, std::optional<qint64> staffId,
                                              QDateTime startsAt) {
  auto* dialog = new AppointmentCreateDialog(auth, std::move(staff), std::move(appointments), staffId, startsAt, parent);
  co_return co_await awaiting(parent, openModalOnce(dialog));
}
