/*
 * Shows one appointment in a dialog where it can be edited, confirmed or cancelled. The
 * constructor builds the widgets and starts loadDetail(); when the record arrives, fillFromState()
 * writes it into the inputs, and the binder passes later edits to state_. save() and cancel() take
 * their request body from state_, send it, and either close the dialog as accepted or record the
 * failure. refresh() turns state_ into the visible page, the error line and the buttons, so it has
 * to follow a change of state_ that touches any of these.
 */
#include "views/calendar/appointment_confirm_dialog.h"
#include "views/calendar/appointment_dialog_parts.h"

#include "core/async.h"
#include "core/outcome.h"
#include "core/calendar/appointment_form.h"
#include "core/clock.h"
#include "core/money.h"
#include "services/api_exception.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/confirm_dialog.h"
#include "ui/field_binder.h"
#include "ui/form_dialog_frame.h"
#include "ui/form_kit.h"
#include "ui/label.h"
#include "ui/modal.h"
#include "ui/snack_bar.h"
#include "ui/spinner.h"
#include "ui/view_guard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
namespace DetailTexts {
const QString receiptSoon = QStringLiteral("Fiş oluşturma yakında");
const QString reminderSoon = QStringLiteral("Hatırlatma mesajı yakında");
const QString update = QStringLiteral("Güncelle");
const QString confirm = QStringLiteral("Onayla");
const QString cancelAppointment = QStringLiteral("Randevuyu İptal Et");
const QString busy = QStringLiteral("…");
}  // namespace DetailTexts
}  // namespace

// The five information cells: one row in equal parts when wide enough, else two to a line.
class AppointmentInfoCells : public QWidget {
 public:
  static constexpr int kAcross = 16;
  static constexpr int kDown = 12;

  explicit AppointmentInfoCells(QWidget* parent = nullptr) : QWidget(parent), grid_(new QGridLayout(this)) {
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(kAcross);
    grid_->setVerticalSpacing(kDown);
  }

  // A grey caption over a bold value; the value label is returned.
  QLabel* addCell(const QString& caption, const char* name) {
    auto* cell = new QWidget(this);
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::xs);
    column->addWidget(plainLabel(caption, cell, QStringLiteral("secondary")));
    auto* value = plainLabel(QString(), cell);
    value->setObjectName(QLatin1String(name));
    value->setFont(AppTheme::font(AppTheme::Type::body, QFont::Bold));
    value->setWordWrap(true);
    column->addWidget(value);
    column->addStretch(1);
    cells_.append(cell);
    // Lays all cells out again, since in one row the number of columns follows the number of
    // cells.
    place();
    return value;
  }

  bool oneRow() const { return oneRow_; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() > AppointmentConfirmDialog::kOneRowAbove;
    // The cells are moved only when the width crosses the threshold, not at each step of a resize.
    // A width equal to the threshold still counts as narrow.
    if (wide != oneRow_) {
      oneRow_ = wide;
      place();
    }
  }

 private:
  void place() {
    // removeWidget() takes a cell out of the grid without deleting it, so the same widgets can be
    // placed again.
    for (QWidget* cell : cells_) grid_->removeWidget(cell);
    const int perLine = oneRow_ ? int(cells_.size()) : 2;
    // With two to a line, the cell at index 3 goes to row 1, column 1, and the one at index 4
    // stands alone in row 2. With five in one row, each index is its own column in row 0.
    for (int i = 0; i < cells_.size(); ++i) grid_->addWidget(cells_[i], i / perLine, i % perLine);
    // A grid keeps the stretch of columns that have become empty, so the unused ones are set back
    // to 0; otherwise they would go on claiming width after a change from one row to two per line.
    // The 5 matches the cells added in buildBody() and has to grow with them.
    for (int c = 0; c < 5; ++c) grid_->setColumnStretch(c, c < perLine ? 1 : 0);
  }

  QGridLayout* grid_;
  QList<QWidget*> cells_;
  bool oneRow_ = false;
};

namespace {

QPushButton* footerButton(const QString& label, const QString& icon, const QColor& square, const char* name) {
  QPushButton* button = badgeButton(label, icon, ButtonTone::primary, square);
  button->setObjectName(QLatin1String(name));
  return button;
}

}  // namespace

AppointmentConfirmDialog::AppointmentConfirmDialog(AuthService& auth, const Json& appointment, const Json& staff,
                                                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      auth_(auth),
      state_(appointment, staff),
      binder_(new FieldBinder(this, [this] { refreshTotals(); })) {
  setObjectName(QStringLiteral("appointmentConfirmDialog"));
  setWindowTitle(AppointmentDetailTexts::title);
  buildView();
  keepEnterFromButtons(this);
  // The widgets must exist by now, as refresh() writes to them, and so does the binder's callback
  // through refreshTotals(). This call sets the view for the time before the reply; the footer
  // stays hidden while state_ holds no detail.
  refresh();
  startDetached(loadDetail());
}

bool AppointmentConfirmDialog::cellsInOneRow() const { return cells_->oneRow(); }

// ---------------------------------------------------------------------------------------------- view

void AppointmentConfirmDialog::buildView() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  auto* bar = new DialogTitleBar(AppointmentDetailTexts::title, this);
  connect(bar, &DialogTitleBar::closeRequested, this, &QDialog::reject);
  root->addWidget(bar);

  // refresh() selects the pages by pointer, not by index, so their order here can change without
  // harm to it.
  pages_ = new QStackedWidget;
  loadingPage_ = makeCentredSpinner(pages_);
  pages_->addWidget(loadingPage_);
  failure_ = plainLabel(QString(), pages_, QStringLiteral("secondary"));
  failure_->setObjectName(QStringLiteral("loadFailure"));
  failure_->setAlignment(Qt::AlignCenter);
  failure_->setWordWrap(true);
  failure_->setMinimumHeight(120);
  pages_->addWidget(failure_);
  pages_->addWidget(buildBody());
  // The pages take the spare height; the title bar and the footer keep their own.
  root->addWidget(pages_, 1);
  footer_ = buildFooter();
  root->addWidget(footer_);
}

QWidget* AppointmentConfirmDialog::buildBody() {
  body_ = new QScrollArea;
  body_->setObjectName(QStringLiteral("body"));
  // The content takes the width of the view and cannot be scrolled sideways, so everything in it
  // has to cope with a narrow dialog. This is why several widgets in the service table ignore
  // their preferred width.
  body_->setWidgetResizable(true);
  body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget;
  content->setProperty("role", QStringLiteral("surface"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 18, 20, 18);
  column->setSpacing(14);

  cells_ = new AppointmentInfoCells;
  cells_->setObjectName(QStringLiteral("infoCells"));
  QLabel* name = cells_->addCell(QStringLiteral("Müşteri Adı Soyadı"), "customerName");
  name->setProperty("role", QStringLiteral("link"));
  cells_->addCell(QStringLiteral("Telefon Numarası"), "customerPhone");
  cells_->addCell(QStringLiteral("Cinsiyeti"), "customerGender");
  cells_->addCell(QStringLiteral("Randevu Tarihi"), "appointmentDay");
  cells_->addCell(QStringLiteral("Online randevu mu?"), "onlineBooking");
  column->addWidget(cells_);

  notes_ = new QPlainTextEdit;
  notes_->setObjectName(QStringLiteral("notes"));
  // Tab moves on to the next input instead of being typed into the note.
  notes_->setTabChangesFocus(true);
  // Room for three lines of text: with a line spacing of 16 the box is 16 * 3 + 24 = 72 pixels
  // high.
  notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 3 + 24);
  binder_->text(notes_, state_.notesText);
  column->addWidget(labelledField(QStringLiteral("Randevu Notu"), false, notes_));

  column->addLayout(AppointmentDialogParts::uploadButtons(this, 16));

  const auto& c = AppTheme::light();
  auto* search = new QLineEdit;
  search->setObjectName(QStringLiteral("itemSearch"));
  search->setReadOnly(true);
  search->setPlaceholderText(QStringLiteral("Hizmet veya ürün arayın…"));
  search->addAction(AppTheme::icon(QStringLiteral("search"), c.mutedText, 18), QLineEdit::LeadingPosition);
  column->addWidget(search);

  column->addWidget(buildServiceTable());
  column->addWidget(buildTotals());

  errorLabel_ = plainLabel(QString(), content, QStringLiteral("error"));
  errorLabel_->setObjectName(QStringLiteral("errorLabel"));
  errorLabel_->setWordWrap(true);
  errorLabel_->hide();
  column->addWidget(errorLabel_);
  // Takes up the height left over, so the fields stay together at the top of a tall dialog.
  column->addStretch(1);
  body_->setWidget(content);
  return body_;
}

QWidget* AppointmentConfirmDialog::buildServiceTable() {
  auto* table = new QWidget;
  table->setObjectName(QStringLiteral("serviceTable"));
  auto* grid = new QGridLayout(table);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(6);
  const QStringList headers = {QStringLiteral("Hizmet / Ürün"),  QStringLiteral("Depo"),
                               QStringLiteral("Fiyatı"),         QStringLiteral("KDV Oranı (%)"),
                               QStringLiteral("Seans / Miktar"), QStringLiteral("Personel"),
                               QStringLiteral("Saat")};
  for (int i = 0; i < headers.size(); ++i) {
    auto* header = plainLabel(headers.at(i), nullptr, QStringLiteral("secondary"));
    header->setFont(AppTheme::font(AppTheme::Type::label, QFont::DemiBold));
    grid->addWidget(header, 0, i, i == 0 ? Qt::AlignLeft : Qt::AlignHCenter);
    // The name column has 3 of the 9 stretch parts, and the six others have one each.
    grid->setColumnStretch(i, i == 0 ? 3 : 1);
  }
  serviceLabel_ = plainLabel(QString());
  serviceLabel_->setObjectName(QStringLiteral("serviceLabel"));
  serviceLabel_->setWordWrap(true);
  // Ignored keeps a long service name from widening the table; it wraps within the width its
  // column is given.
  serviceLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  grid->addWidget(serviceLabel_, 1, 0);
  grid->addWidget(plainLabel(QStringLiteral("-")), 1, 1, Qt::AlignCenter);

  price_ = AppointmentDialogParts::cellInput("priceInput");
  vat_ = AppointmentDialogParts::cellInput("vatInput");
  quantity_ = AppointmentDialogParts::cellInput("quantityInput");
  // Only a hint to on-screen keyboards. Other characters can still be typed, and editQuantity()
  // receives the text as it is.
  quantity_->setInputMethodHints(Qt::ImhDigitsOnly);
  // The text stays as typed; only a reading value moves the totals.
  binder_->typed(price_, [this](const QString& t) { return state_.editPrice(t); });
  // Of the three inputs, only the price is registered for a number check here. save() asks the
  // binder for the result through refuseUnreadable().
  binder_->checkNumber(price_, QStringLiteral("Fiyat"));
  binder_->typed(vat_, [this](const QString& t) { return state_.editVatRate(t); });
  binder_->typed(quantity_, [this](const QString& t) { return state_.editQuantity(t); });
  grid->addWidget(price_, 1, 2);
  grid->addWidget(vat_, 1, 3);
  grid->addWidget(quantity_, 1, 4);

  staff_ = new ElidingComboBox;
  staff_->setObjectName(QStringLiteral("staffCombo"));
  staff_->setSizeAdjustPolicy(ElidingComboBox::AdjustToMinimumContentsLengthWithIcon);
  staff_->setMinimumContentsLength(4);
  staff_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  staff_->setProperty("role", QStringLiteral("cell"));
  QString widest;
  // fillFromState() selects the member by row number, so the order of the items has to agree with
  // state_.staffRow(). The id travels as the item's data and is what chooseStaff() receives.
  for (const auto& member : state_.offeredStaff) {
    const QString name = json::text(member, "full_name");
    staff_->addItem(name, QVariant::fromValue(*json::id(member)));
    // Compared in pixels, because the name with the most letters need not be the widest.
    if (staff_->fontMetrics().horizontalAdvance(name) > staff_->fontMetrics().horizontalAdvance(widest)) widest = name;
  }
  // The member is what the column is read for: the box is never narrower than the longest name,
  // up to a width that still leaves the other columns room in a narrow dialog.
  staff_->keepWhole(widest, kStaffBoxMostWidth);
  binder_->choice(staff_, [this](qint64 id) { state_.chooseStaff(id); });
  grid->addWidget(staff_, 1, 5);

  time_ = plainLabel(QString());
  time_->setObjectName(QStringLiteral("timeText"));
  grid->addWidget(time_, 1, 6, Qt::AlignCenter);
  return table;
}

QWidget* AppointmentConfirmDialog::buildTotals() {
  // totals() hands back the finished box together with its three labels. The box goes into the
  // layout; the labels are kept because refreshTotals() writes to them.
  const AppointmentDialogParts::Totals totals = AppointmentDialogParts::totals();
  unitPrice_ = totals.unitPrice;
  vatAmount_ = totals.vatAmount;
  total_ = totals.grandTotal;
  return totals.box;
}

QWidget* AppointmentConfirmDialog::buildFooter() {
  const auto& c = AppTheme::light();
  auto* footer = new QWidget;
  footer->setObjectName(QStringLiteral("footer"));
  auto* row = new QHBoxLayout(footer);
  row->setContentsMargins(20, 12, 20, 12);
  row->setSpacing(10);
  auto* receipt = footerButton(QStringLiteral("Fiş Oluştur"), QStringLiteral("receipt_long"), c.primary, "receiptButton");
  connect(receipt, &QPushButton::clicked, this, [this] { SnackBar::show(this, DetailTexts::receiptSoon); });
  auto* reminder =
      footerButton(QStringLiteral("Hatırlatma Mesajı"), QStringLiteral("sms"), c.primary, "reminderButton");
  connect(reminder, &QPushButton::clicked, this, [this] { SnackBar::show(this, DetailTexts::reminderSoon); });
  row->addWidget(receipt);
  row->addWidget(reminder);
  row->addStretch(1);
  cancel_ = footerButton(DetailTexts::cancelAppointment, QStringLiteral("event_busy"), c.danger, "cancelButton");
  // The click starts a coroutine and returns at once. The dialog stays responsive during the
  // request, so refresh() has to disable the buttons while state_ is saving.
  connect(cancel_, &QPushButton::clicked, this, [this] { startDetached(cancel()); });
  update_ = footerButton(DetailTexts::update, QStringLiteral("save"), c.primary, "updateButton");
  // Both saving buttons share save(): false only stores the edits, true also confirms the
  // appointment afterwards.
  connect(update_, &QPushButton::clicked, this, [this] { startDetached(save(false)); });
  confirm_ = footerButton(DetailTexts::confirm, QStringLiteral("check"), c.success, "confirmButton");
  connect(confirm_, &QPushButton::clicked, this, [this] { startDetached(save(true)); });
  for (QPushButton* b : {cancel_, update_, confirm_}) {
    // "…" while saving must not shrink the button under the pointer.
    b->setMinimumWidth(b->sizeHint().width());
    row->addWidget(b);
  }
  return footer;
}

// Puts the loaded detail into the inputs; later changes are the user's.
void AppointmentConfirmDialog::fillFromState() {
  // Finds a label by the object name it was given in buildBody(). findChild() returns null for an
  // unknown name and the result is used at once, so a name has to be changed in both places
  // together.
  const auto set = [this](const char* name, const QString& text) { findChild<QLabel*>(QLatin1String(name))->setText(text); };
  set("customerName", state_.customerName());
  set("customerPhone", state_.customerPhone());
  set("customerGender", state_.gender());
  set("appointmentDay", state_.dayText());
  set("onlineBooking", state_.onlineText());
  notes_->setPlainText(state_.notesText);
  serviceLabel_->setText(state_.serviceLabel());
  price_->setText(AppointmentCreateDialogState::amountInputText(state_.price));
  vat_->setText(AppointmentCreateDialogState::amountInputText(state_.vatRate));
  quantity_->setText(QString::number(state_.quantity));
  staff_->setCurrentIndex(state_.staffRow());
  time_->setText(state_.timeText());
  // Called directly, so the totals match the loaded detail without relying on signals from the
  // inputs set above.
  refreshTotals();
}

void AppointmentConfirmDialog::refreshTotals() {
  // The amounts come from state_, not from the text in the inputs. The binder also calls this
  // method, as the callback given to it in the constructor.
  unitPrice_->setText(lira(state_.price));
  vatAmount_->setText(lira(state_.vatAmount()));
  total_->setText(lira(state_.total()));
}

void AppointmentConfirmDialog::refresh() {
  // Whether a detail is there and whether a load is running are separate questions: no detail and
  // no load means the load failed, and the failure page shows with the state's message or the
  // general one.
  const bool loaded = state_.detail.has_value();
  if (state_.loading())
    pages_->setCurrentWidget(loadingPage_);
  else if (!loaded)
    pages_->setCurrentWidget(failure_);
  else
    pages_->setCurrentWidget(body_);
  if (!state_.loading() && !loaded) failure_->setText(state_.error().value_or(AppointmentDetailTexts::loadFailed));
  footer_->setVisible(loaded);
  // A refusal or failure of the last action, else why the saving buttons are off.
  const std::optional<QString> shownError = state_.error() ? state_.error() : state_.saveBlocked();
  errorLabel_->setText(shownError.value_or(QString()));
  errorLabel_->setVisible(loaded && shownError.has_value());
  // Scrolls to the error line only when its text differs from the one last revealed, so a refresh
  // for another reason does not move the view under the user. revealed_ is emptied when no error
  // shows, so the same message is scrolled to again if it comes back later.
  if (loaded && shownError && shownError != revealed_) AppointmentDialogParts::revealWhenPlaced(body_, errorLabel_, 14);
  revealed_ = loaded ? shownError : std::nullopt;
  const bool saving = state_.saving();
  // Cancelling depends only on no request being under way; a reason that blocks saving does not
  // block it.
  cancel_->setEnabled(!saving);
  update_->setEnabled(!saving && state_.canSave());
  confirm_->setEnabled(!saving && state_.canSave());
  confirm_->setVisible(state_.offersConfirm());
  update_->setText(saving ? DetailTexts::busy : DetailTexts::update);
  confirm_->setText(saving ? DetailTexts::busy : DetailTexts::confirm);
}

// Escape and the title bar's close button both end here. The result tells the opener whether the
// appointment may have changed.
void AppointmentConfirmDialog::reject() {
  // A change the server already took (an update whose confirmation then failed) still counts.
  done(state_.changed() ? QDialog::Accepted : QDialog::Rejected);
}

void AppointmentConfirmDialog::showEvent(QShowEvent* event) {
  // QDialog::showEvent() places the dialog according to its size, so the size has to be settled
  // first.
  AppointmentDialogParts::fitToHostWindow(this, kMaxWidth, kMaxHeightShare);
  QDialog::showEvent(event);
}

// ------------------------------------------------------------------------------------------- state

QCoro::Task<void> AppointmentConfirmDialog::loadDetail() {
  // The dialog is named as the owner of the read, so closing it during the load aborts the
  // request.
  QCoro::Task<Json> fetching = auth_.client().get(this, state_.path());
  const Outcome<Json> reply = co_await awaiting(this, outcomeOf(std::move(fetching)));
  // There are three outcomes: a reply with an appointment object fills the dialog, a reply of
  // another shape counts as unreadable, and a failed request passes its own message on. The
  // pointer is null only for the failed request.
  const Json* appointment = reply ? &json::member(*reply, "appointment") : nullptr;
  if (appointment && appointment->is_object()) {
    state_.applyDetail(*appointment, Clock::now());
    fillFromState();
  } else {
    state_.detailFailed(reply ? ApiTexts::unreadable : *reply.failure);
  }
  // Needed on both paths, since it is what replaces the loading page.
  refresh();
}

QCoro::Task<void> AppointmentConfirmDialog::save(bool confirm) {
  // A price that does not read: the field is named and pointed at.
  const std::optional<Json> body = state_.beginSave([this] { return binder_->refuseUnreadable(); });
  // Runs before the test on body: with a body it shows that saving is under way, and without one
  // it brings a refusal held in state_ into view.
  refresh();
  if (!body) co_return;
  // Confirming takes two requests in a fixed order. The update stores the edits first, and the
  // confirmation is sent only if the update succeeded, so an appointment is not confirmed with its
  // edits lost.
  QCoro::Task<Json> updating = auth_.client().put(state_.savePath(), *body);
  Outcome<Json> saved = co_await awaiting(this, outcomeOf(std::move(updating)));
  if (saved) {
    // Recorded between the two requests, so that if the confirmation fails and the user then
    // closes the dialog, reject() can still report a change.
    state_.updateTaken();
    if (confirm) {
      QCoro::Task<Json> confirming = auth_.client().post(state_.confirmPath());
      // Replaces the update's outcome, so the test below judges the last request sent.
      saved = co_await awaiting(this, outcomeOf(std::move(confirming)));
    }
  }
  if (saved) {
    state_.endSave();
    done(QDialog::Accepted);
    co_return;
  }
  // The dialog stays open and the inputs are not filled again, so the user's edits remain for
  // another try.
  state_.failSave(saved);
  refresh();
}

QCoro::Task<void> AppointmentConfirmDialog::cancel() {
  // Keeps the question from opening while a request runs. beginCancel() can still decline after
  // the answer, because the state may have moved on while the question was open.
  if (state_.saving()) co_return;
  const bool yes = co_await awaiting(this, confirmAction(this, QStringLiteral("Randevuyu iptal et"),
                                                        QStringLiteral("Bu randevu iptal edilsin mi?"),
                                                        QStringLiteral("İptal Et")));
  // If the question is torn down without an answer, awaiting() yields false, which counts as no.
  if (!yes) co_return;
  const std::optional<Json> body = state_.beginCancel();
  if (!body) co_return;
  refresh();
  // Uses the same path as the update; the method and the body make it a cancellation.
  QCoro::Task<Json> cancelling = auth_.client().patch(state_.savePath(), *body);
  const Outcome<Json> cancelled = co_await awaiting(this, outcomeOf(std::move(cancelling)));
  if (cancelled) {
    state_.endSave();
    done(QDialog::Accepted);
    co_return;
  }
  state_.failSave(cancelled);
  refresh();
}

// The two Json arguments are taken by value because a coroutine keeps such parameters in its own
// frame, so they last until it ends even if the caller's are gone. auth is only a reference and
// has to outlive the dialog. The wait is guarded on parent, so it ends quietly if the parent goes
// away.
QCoro::Task<bool> showAppointmentConfirmDialog(AuthService& auth, QWidget* parent, Json appointment, Json staff) {
  co_return co_await awaiting(parent, openModalOnce(new AppointmentConfirmDialog(auth, appointment, staff, parent)));
}
