#include "views/calendar/appointment_create_dialog.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/money.h"
#include "core/server_time.h"
#include "core/calendar/time_slots.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/label.h"
#include "ui/modal.h"
#include "ui/snack_bar.h"
#include "ui/spinner.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStylePainter>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

constexpr int kFieldGap = 12;
constexpr int kResultsMaxHeight = 140;
constexpr int kPackageChoiceWidth = 420;
constexpr int kDatePickerDays = 180;

namespace T {
const QString title = QStringLiteral("Randevu Oluştur");
const QString searchHint = QStringLiteral("Müşteri arayın…");
const QString registered = QStringLiteral("Kayıtlı müşteri");
const QString willRegister = QStringLiteral("Yeni müşteri olarak kaydedilecek");
const QString phoneHint = QStringLiteral("Telefon (opsiyonel) 05xx…");
const QString offerSuffix = QStringLiteral("” — Yeni müşteri oluştur");
const QString serviceHint = QStringLiteral("Uygulanacak hizmeti seçiniz");
const QString noRepeat = QStringLiteral("Tekrarlanmaz");
const QString packageNotice =
    QStringLiteral("Paket satış modu aktif — seçilen paket bu randevu ile birlikte satılacak.");
const QString noPackage = QStringLiteral("Bu hizmet için tanımlı paket yok");
const QString choosePackageText = QStringLiteral("Satılacak paketi seçin. Bu randevu 1. seans olarak düşülür.");
const QString packageMode = QStringLiteral("Pakete Dönüştür");
const QString cancel = QStringLiteral("Vazgeç");
const QString imageSoon = QStringLiteral("Görsel yükleme yakında");
const QString fileSoon = QStringLiteral("Dosya yükleme yakında");
}  // namespace T

// A field's caption; required ones carry the red mark.
QWidget* label(const QString& text, bool required) {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* caption = plainLabel(text);
  caption->setFont(AppTheme::font(AppTheme::Type::body, QFont::DemiBold));
  row->addWidget(caption);
  if (required) {
    auto* mark = plainLabel(QStringLiteral(" *"), nullptr, QStringLiteral("required"));
    mark->setFont(caption->font());
    row->addWidget(mark);
  }
  row->addStretch(1);
  return box;
}

// A caption above its control.
QWidget* labelled(const QString& text, bool required, QWidget* control) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(label(text, required));
  column->addWidget(control);
  return box;
}

QFrame* divider() {
  auto* line = new QFrame;
  line->setProperty("role", QStringLiteral("divider"));
  line->setFixedHeight(1);
  return line;
}

// Stands the head fields side by side when wide enough, one under the other otherwise.
class FieldsRow : public QWidget {
 public:
  explicit FieldsRow(QBoxLayout** layout) {
    layout_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(kFieldGap);
    *layout = layout_;
  }
  bool sideBySide() const { return layout_->direction() == QBoxLayout::LeftToRight; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    const auto direction = event->size().width() > AppointmentCreateDialog::kSideBySideWidth ? QBoxLayout::LeftToRight
                                                                                             : QBoxLayout::TopToBottom;
    if (layout_->direction() != direction) layout_->setDirection(direction);
  }

 private:
  QBoxLayout* layout_;
};

// A drop-down whose shown choice is cut with an ellipsis when the box is too narrow for it.
class ElidingComboBox : public QComboBox {
 protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width());
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
  }
};

// A full-width row that acts on a click; its text wraps in a narrow column, unlike a button's.
class ClickableRow : public QFrame {
 public:
  explicit ClickableRow(std::function<void()> onClick) : onClick_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onClick_();
  }

 private:
  std::function<void()> onClick_;
};

}  // namespace

AppointmentCreateDialog::AppointmentCreateDialog(AuthService& auth, Json staff, Json appointments,
                                                 std::optional<qint64> staffId, QDateTime startsAt, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      auth_(auth),
      state_(std::move(staff), std::move(appointments), staffId, startsAt),
      debounce_(new QTimer(this)) {
  setObjectName(QStringLiteral("appointmentCreateDialog"));
  setWindowTitle(T::title);
  debounce_->setSingleShot(true);
  debounce_->setInterval(kSearchDebounceMs);
  connect(debounce_, &QTimer::timeout, this, [this] { startDetached(searchCustomers(pendingQuery_)); });
  buildView();
  refresh();
  startDetached(bootstrap());
}

AppointmentCreateDialog::~AppointmentCreateDialog() { debounce_->stop(); }

bool AppointmentCreateDialog::fieldsSideBySide() const {
  return static_cast<const FieldsRow*>(fieldsRow_)->sideBySide();
}

std::pair<QDate, QDate> AppointmentCreateDialog::dateRange(const QDateTime& now) {
  return {now.addSecs(-24 * 3600).date(), now.addDays(kDatePickerDays).date()};
}

// ---------------------------------------------------------------------------------------------- view

void AppointmentCreateDialog::buildView() {
  const auto& c = AppTheme::light();
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  auto* titleBar = new QWidget;
  titleBar->setObjectName(QStringLiteral("titleBar"));
  titleBar->setProperty("role", QStringLiteral("titleBar"));
  titleBar->setAttribute(Qt::WA_StyledBackground);
  auto* titleRow = new QHBoxLayout(titleBar);
  titleRow->setContentsMargins(20, 10, 10, 10);
  auto* title = plainLabel(T::title, nullptr, QStringLiteral("onPrimary"));
  title->setFont(AppTheme::font(AppTheme::Type::lead, QFont::Bold));
  titleRow->addWidget(title);
  titleRow->addStretch(1);
  auto* close = iconButton(QStringLiteral("close"), QStringLiteral("Kapat"), c.onPrimary);
  close->setObjectName(QStringLiteral("closeButton"));
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  titleRow->addWidget(close);
  root->addWidget(titleBar);

  pages_ = new QStackedWidget;
  auto* loadingPage = new QWidget;
  auto* loadingLayout = new QVBoxLayout(loadingPage);
  loadingLayout->addWidget(new Spinner(loadingPage, 32, c.primary), 0, Qt::AlignCenter);
  pages_->addWidget(loadingPage);

  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("body"));
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("bodyContent"));
  body->setProperty("role", QStringLiteral("surface"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(20, 18, 20, 18);
  column->setSpacing(14);

  fieldsRow_ = new FieldsRow(&fieldsLayout_);
  fieldsRow_->setObjectName(QStringLiteral("fieldsRow"));
  for (QWidget* field : {buildCustomerField(), buildDateField(), buildStaffField(), buildTimeField()}) {
    // Equal widths side by side: the size hints must not weigh in.
    field->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Maximum);
    fieldsLayout_->addWidget(field, 1, Qt::AlignTop);
  }
  column->addWidget(fieldsRow_);

  auto* uploads = new QHBoxLayout;
  uploads->setSpacing(kFieldGap);
  auto* image = outlinedButton(QStringLiteral("Görsel Yükle"));
  image->setObjectName(QStringLiteral("imageButton"));
  image->setIcon(AppTheme::icon(QStringLiteral("image"), c.primary, 18));
  connect(image, &QPushButton::clicked, this, [this] { SnackBar::show(this, T::imageSoon); });
  auto* file = outlinedButton(QStringLiteral("Dosya Yükle"));
  file->setObjectName(QStringLiteral("fileButton"));
  file->setIcon(AppTheme::icon(QStringLiteral("attach_file"), c.primary, 18));
  connect(file, &QPushButton::clicked, this, [this] { SnackBar::show(this, T::fileSoon); });
  uploads->addWidget(image);
  uploads->addWidget(file);
  uploads->addStretch(1);
  column->addLayout(uploads);

  auto* repeat = new QComboBox;
  repeat->setObjectName(QStringLiteral("repeatCombo"));
  repeat->addItem(T::noRepeat, QStringLiteral("none"));
  repeat->setMaximumWidth(280);
  column->addWidget(labelled(QStringLiteral("Tekrar"), false, repeat));

  serviceCombo_ = new ElidingComboBox;
  serviceCombo_->setObjectName(QStringLiteral("serviceCombo"));
  serviceCombo_->setPlaceholderText(T::serviceHint);
  serviceCombo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  serviceCombo_->setMinimumContentsLength(12);
  connect(serviceCombo_, &QComboBox::activated, this, [this](int index) {
    const QVariant id = serviceCombo_->itemData(index);
    onServiceChanged(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
  });
  column->addWidget(labelled(QStringLiteral("Hizmet"), true, serviceCombo_));

  column->addWidget(buildServiceTable());

  packageNotice_ = plainLabel(T::packageNotice, nullptr, QStringLiteral("notice"));
  packageNotice_->setObjectName(QStringLiteral("packageNotice"));
  packageNotice_->setWordWrap(true);
  column->addWidget(packageNotice_);

  notes_ = new QPlainTextEdit;
  notes_->setObjectName(QStringLiteral("notesField"));
  notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 3 + 32);
  connect(notes_, &QPlainTextEdit::textChanged, this, [this] { state_.notesText = notes_->toPlainText(); });
  column->addWidget(labelled(QStringLiteral("Randevu veya Satış Notu"), false, notes_));

  column->addWidget(buildTotals());

  errorLabel_ = plainLabel(QString(), nullptr, QStringLiteral("error"));
  errorLabel_->setObjectName(QStringLiteral("errorLabel"));
  errorLabel_->setWordWrap(true);
  column->addWidget(errorLabel_);
  column->addStretch(1);

  scroll->setWidget(body);
  pages_->addWidget(scroll);
  root->addWidget(pages_, 1);

  root->addWidget(divider());
  root->addWidget(buildFooter());
}

QWidget* AppointmentCreateDialog::buildCustomerField() {
  const auto& c = AppTheme::light();
  auto* field = new QWidget;
  field->setObjectName(QStringLiteral("customerField"));
  auto* column = new QVBoxLayout(field);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(label(QStringLiteral("Müşteri"), true));

  searchBox_ = new QWidget;
  auto* searchColumn = new QVBoxLayout(searchBox_);
  searchColumn->setContentsMargins(0, 0, 0, 0);
  searchColumn->setSpacing(6);
  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("customerSearch"));
  search_->setPlaceholderText(T::searchHint);
  search_->setTextMargins(0, 0, 24, 0);
  connect(search_, &QLineEdit::textEdited, this, &AppointmentCreateDialog::onCustomerQueryChanged);
  searchSpinner_ = new Spinner(search_, 16, c.primary);
  searchSpinner_->setObjectName(QStringLiteral("searchSpinner"));
  searchSpinner_->hide();
  search_->installEventFilter(this);
  searchColumn->addWidget(search_);

  resultList_ = new QListWidget;
  resultList_->setObjectName(QStringLiteral("customerResults"));
  resultList_->setProperty("role", QStringLiteral("results"));
  resultList_->setMaximumHeight(kResultsMaxHeight);
  connect(resultList_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { pickCustomer(resultList_->row(item)); });
  searchColumn->addWidget(resultList_);

  offer_ = new ClickableRow([this] { startNewCustomer(); });
  offer_->setObjectName(QStringLiteral("newCustomerOffer"));
  offer_->setProperty("role", QStringLiteral("offer"));
  auto* offerRow = new QHBoxLayout(offer_);
  offerRow->setContentsMargins(10, 8, 10, 8);
  offerRow->setSpacing(8);
  auto* offerIcon = new QLabel;
  offerIcon->setPixmap(AppTheme::iconPixmap(QStringLiteral("person_add"), c.newCustomerIcon, 18));
  offerRow->addWidget(offerIcon, 0, Qt::AlignTop);
  offerText_ = plainLabel(QString(), nullptr, QStringLiteral("offerText"));
  offerText_->setObjectName(QStringLiteral("newCustomerOfferText"));
  offerText_->setWordWrap(true);
  offerText_->setFont(AppTheme::font(AppTheme::Type::body, QFont::DemiBold));
  offerRow->addWidget(offerText_, 1);
  searchColumn->addWidget(offer_);
  column->addWidget(searchBox_);

  card_ = new QFrame;
  card_->setObjectName(QStringLiteral("customerCard"));
  card_->setProperty("role", QStringLiteral("customerCard"));
  auto* cardColumn = new QVBoxLayout(card_);
  cardColumn->setContentsMargins(10, 8, 6, 8);
  cardColumn->setSpacing(6);
  auto* head = new QHBoxLayout;
  head->setSpacing(8);
  cardIcon_ = new QLabel;
  cardIcon_->setFixedSize(22, 22);
  head->addWidget(cardIcon_, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  cardName_ = plainLabel(QString());
  cardName_->setObjectName(QStringLiteral("customerName"));
  cardName_->setFont(AppTheme::font(AppTheme::Type::body, QFont::Bold));
  cardName_->setWordWrap(true);
  cardNote_ = plainLabel(QString(), nullptr, QStringLiteral("secondary"));
  cardNote_->setObjectName(QStringLiteral("customerKind"));
  cardNote_->setFont(AppTheme::font(AppTheme::Type::caption));
  cardNote_->setWordWrap(true);
  texts->addWidget(cardName_);
  texts->addWidget(cardNote_);
  head->addLayout(texts, 1);
  auto* clear = iconButton(QStringLiteral("close"), QStringLiteral("Kaldır"), c.mutedText);
  clear->setObjectName(QStringLiteral("clearCustomer"));
  connect(clear, &QToolButton::clicked, this, &AppointmentCreateDialog::clearCustomer);
  head->addWidget(clear, 0, Qt::AlignTop);
  cardColumn->addLayout(head);
  phone_ = new QLineEdit;
  phone_->setObjectName(QStringLiteral("phoneField"));
  phone_->setPlaceholderText(T::phoneHint);
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  connect(phone_, &QLineEdit::textEdited, this, [this](const QString& text) { state_.phoneText = text; });
  cardColumn->addWidget(phone_);
  column->addWidget(card_);
  return field;
}

QWidget* AppointmentCreateDialog::buildDateField() {
  dateButton_ = new QPushButton;
  dateButton_->setObjectName(QStringLiteral("dateField"));
  dateButton_->setProperty("role", QStringLiteral("field"));
  dateButton_->setCursor(Qt::PointingHandCursor);
  dateButton_->setIcon(AppTheme::icon(QStringLiteral("event"), AppTheme::light().mutedText, 18));
  connect(dateButton_, &QPushButton::clicked, this, [this] { startDetached(openDatePicker()); });
  return labelled(QStringLiteral("Randevu Tarihi"), true, dateButton_);
}

QWidget* AppointmentCreateDialog::buildStaffField() {
  staffCombo_ = new ElidingComboBox;
  staffCombo_->setObjectName(QStringLiteral("staffCombo"));
  staffCombo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  connect(staffCombo_, &QComboBox::activated, this, [this](int index) {
    state_.chooseStaff(staffCombo_->itemData(index).toLongLong());
    refresh();
  });
  return labelled(QStringLiteral("Personel"), true, staffCombo_);
}

QWidget* AppointmentCreateDialog::buildTimeField() {
  timeCombo_ = new ElidingComboBox;
  timeCombo_->setObjectName(QStringLiteral("timeCombo"));
  timeCombo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  connect(timeCombo_, &QComboBox::activated, this, [this](int index) {
    state_.chooseStart(settled_.freeSlots.value(index));
    refresh();
  });
  return labelled(QStringLiteral("Randevu Saati"), true, timeCombo_);
}

QWidget* AppointmentCreateDialog::buildServiceTable() {
  const auto& c = AppTheme::light();
  serviceTable_ = new QWidget;
  serviceTable_->setObjectName(QStringLiteral("serviceTable"));
  auto* grid = new QGridLayout(serviceTable_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(6);
  const QStringList headers = {QStringLiteral("Hizmetler"), QStringLiteral("Süre (Dk)"), QStringLiteral("Tutar"),
                               QStringLiteral("Kdv"),       QStringLiteral("Personel"),  QStringLiteral("Saat")};
  for (int i = 0; i < headers.size(); ++i) {
    auto* header = plainLabel(headers.at(i), nullptr, QStringLiteral("secondary"));
    header->setFont(AppTheme::font(AppTheme::Type::label, QFont::DemiBold));
    grid->addWidget(header, 0, i, i == 0 ? Qt::AlignLeft : Qt::AlignHCenter);
    grid->setColumnStretch(i, i == 0 ? 3 : 1);
  }
  lineLabel_ = plainLabel(QString());
  lineLabel_->setObjectName(QStringLiteral("lineLabel"));
  lineLabel_->setWordWrap(true);
  lineLabel_->setMinimumWidth(0);
  lineLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  grid->addWidget(lineLabel_, 1, 0);

  auto amountInput = [this](const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setAlignment(Qt::AlignCenter);
    edit->setMinimumWidth(0);
    edit->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    edit->setProperty("role", QStringLiteral("cell"));
    return edit;
  };
  lineMinutes_ = amountInput("lineMinutes");
  linePrice_ = amountInput("linePrice");
  lineVat_ = amountInput("lineVat");
  using Edit = bool (AppointmentCreateDialogState::*)(const QString&);
  for (const auto& [input, edit] :
       {std::pair<QLineEdit*, Edit>{lineMinutes_, &AppointmentCreateDialogState::editMinutes},
        {linePrice_, &AppointmentCreateDialogState::editPrice},
        {lineVat_, &AppointmentCreateDialogState::editVatRate}}) {
    // Only accepted changes move the totals and labels; the text stays as typed either way.
    connect(input, &QLineEdit::textEdited, this, [this, edit = edit](const QString& t) {
      if ((state_.*edit)(t)) refresh();
    });
  }
  grid->addWidget(lineMinutes_, 1, 1);
  grid->addWidget(linePrice_, 1, 2);
  grid->addWidget(lineVat_, 1, 3);

  auto lineCombo = [](const char* name) {
    auto* combo = new ElidingComboBox;
    combo->setObjectName(QLatin1String(name));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(4);
    combo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    combo->setProperty("role", QStringLiteral("cell"));
    return combo;
  };
  lineStaff_ = lineCombo("lineStaff");
  lineTime_ = lineCombo("lineTime");
  connect(lineStaff_, &QComboBox::activated, this, [this](int index) {
    state_.chooseStaff(lineStaff_->itemData(index).toLongLong());
    refresh();
  });
  connect(lineTime_, &QComboBox::activated, this, [this](int index) {
    state_.chooseStart(settled_.freeSlots.value(index));
    refresh();
  });
  grid->addWidget(lineStaff_, 1, 4);
  grid->addWidget(lineTime_, 1, 5);

  auto* remove = iconButton(QStringLiteral("close"), QStringLiteral("Kaldır"), c.danger);
  remove->setObjectName(QStringLiteral("lineRemove"));
  connect(remove, &QToolButton::clicked, this, [this] {
    state_.removeLine();
    refresh();
  });
  grid->addWidget(remove, 1, 6);
  return serviceTable_;
}

QWidget* AppointmentCreateDialog::buildTotals() {
  auto* box = new QWidget;
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(24);
  grid->setVerticalSpacing(6);
  grid->setColumnStretch(0, 1);
  auto row = [grid](int r, const QString& text, const char* name, bool bold) {
    auto* caption = plainLabel(text);
    auto* amount = plainLabel(QString());
    amount->setObjectName(QLatin1String(name));
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (bold) {
      caption->setFont(AppTheme::font(AppTheme::Type::bodyLarge, QFont::Bold));
      amount->setFont(AppTheme::font(AppTheme::Type::bodyLarge, QFont::Bold));
    }
    grid->addWidget(caption, r, 1, Qt::AlignRight);
    grid->addWidget(amount, r, 2);
    return amount;
  };
  unitPrice_ = row(0, QStringLiteral("Birim Fiyat"), "unitPrice", false);
  vatAmount_ = row(1, QStringLiteral("KDV Tutarı"), "vatAmount", false);
  auto* line = divider();
  line->setFixedWidth(260);
  grid->addWidget(line, 2, 1, 1, 2, Qt::AlignRight);
  grandTotal_ = row(3, QStringLiteral("Toplam Tutar"), "grandTotal", true);
  return box;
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
  saveButton_->setIcon(AppTheme::icon(QStringLiteral("save"), AppTheme::light().onPrimary, 18));
  // "…" while saving must not shrink the button under the pointer.
  saveButton_->setMinimumWidth(saveButton_->sizeHint().width());
  connect(saveButton_, &QPushButton::clicked, this, [this] { startDetached(save()); });
  row->addWidget(saveButton_);
  return footer;
}

void AppointmentCreateDialog::showResults() {
  resultList_->clear();
  for (const auto& customer : results_) {
    auto* item = new QListWidgetItem(resultList_);
    auto* row = new QWidget;
    auto* texts = new QVBoxLayout(row);
    texts->setContentsMargins(10, 5, 10, 5);
    texts->setSpacing(0);
    auto* name = plainLabel(json::text(customer, "full_name"));
    name->setFont(AppTheme::font(AppTheme::Type::body, QFont::DemiBold));
    auto* phone = plainLabel(json::text(customer, "phone"), nullptr, QStringLiteral("secondary"));
    phone->setFont(AppTheme::font(AppTheme::Type::caption));
    texts->addWidget(name);
    texts->addWidget(phone);
    item->setSizeHint(row->sizeHint());
    item->setData(Qt::AccessibleTextRole, json::text(customer, "full_name"));
    resultList_->setItemWidget(item, row);
  }
  // As tall as its rows, up to the cap; beyond it the list scrolls.
  int height = 2 * resultList_->frameWidth();
  for (int i = 0; i < resultList_->count(); ++i) height += resultList_->sizeHintForRow(i);
  resultList_->setFixedHeight(qMin(height + 2, kResultsMaxHeight));
}

void AppointmentCreateDialog::fillStaff(QComboBox* combo, bool firstNameOnly) {
  const QSignalBlocker block(combo);
  combo->clear();
  for (const auto& member : settled_.offeredStaff) {
    const QString name =
        firstNameOnly ? AppointmentCreateDialogState::firstName(member) : json::text(member, "full_name");
    combo->addItem(name, QVariant::fromValue(*json::id(member)));
  }
  combo->setCurrentIndex(settled_.staffId ? combo->findData(QVariant::fromValue(*settled_.staffId)) : -1);
}

QString AppointmentCreateDialog::slotText(const QDateTime& slot) const {
  const auto busyList = state_.busyAppointments();
  // Until another day's bookings are in, a slot is not called free.
  if (!busyList) return clockTime(slot);
  return TimeSlots::slotLabel(*busyList, settled_.staffId, slot, state_.minutes());
}

void AppointmentCreateDialog::fillSlots(QComboBox* combo) {
  const QSignalBlocker block(combo);
  combo->clear();
  for (const auto& slot : settled_.freeSlots) combo->addItem(slotText(slot));
  combo->setCurrentIndex(settled_.start ? int(settled_.freeSlots.indexOf(*settled_.start)) : -1);
  combo->setEnabled(!settled_.freeSlots.isEmpty());
}

void AppointmentCreateDialog::refresh() {
  settled_ = state_.settle(Clock::now());
  pages_->setCurrentIndex(loading_ ? 0 : 1);

  // Customer field.
  const bool registered = state_.customerId.has_value();
  const bool fresh = !registered && state_.newCustomer;
  searchBox_->setVisible(!registered && !fresh);
  card_->setVisible(registered || fresh);
  searchSpinner_->setVisible(searching_);
  resultList_->setVisible(!results_.empty());
  const QString query = state_.customerText.trimmed();
  bool exactMatch = false;
  for (const auto& customer : results_)
    if (json::text(customer, "full_name").toLower() == query.toLower()) exactMatch = true;
  offer_->setVisible(query.size() >= 2 && !searching_ && !exactMatch);
  offerText_->setText(QStringLiteral("“") + query + T::offerSuffix);
  if (registered || fresh) {
    const auto& c = AppTheme::light();
    AppTheme::setStyleProperty(card_, "tone", registered ? QStringLiteral("registered") : QStringLiteral("new"));
    cardIcon_->setPixmap(AppTheme::iconPixmap(registered ? QStringLiteral("person") : QStringLiteral("person_add"),
                                              registered ? c.registeredIcon : c.newCustomerIcon, 22));
    cardName_->setText(state_.customerName.value_or(QString()));
    cardNote_->setText(registered ? T::registered : T::willRegister);
    phone_->setVisible(fresh);
  }

  dateButton_->setText(displayDate(state_.appointmentDate));
  fillStaff(staffCombo_, false);
  fillStaff(lineStaff_, true);
  fillSlots(timeCombo_);
  fillSlots(lineTime_);

  {
    const QSignalBlocker block(serviceCombo_);
    serviceCombo_->setCurrentIndex(state_.serviceId ? serviceCombo_->findData(QVariant::fromValue(*state_.serviceId))
                                                    : -1);
  }
  serviceTable_->setVisible(state_.line.has_value());
  if (state_.line) {
    lineLabel_->setText(state_.line->label);
    if (lineInputsStale_) {
      lineMinutes_->setText(QString::number(state_.line->minutes));
      linePrice_->setText(AppointmentCreateDialogState::amountInputText(state_.line->price));
      lineVat_->setText(AppointmentCreateDialogState::amountInputText(state_.line->vatRate));
      lineInputsStale_ = false;
    }
  }
  packageNotice_->setVisible(state_.billingType == AppointmentTexts::billingSellPackage && state_.packageId);

  const LiraFormat money = liraFormat(2);
  unitPrice_->setText(money(state_.unitPrice()));
  vatAmount_->setText(money(state_.vatAmount()));
  grandTotal_->setText(money(state_.grandTotal()));

  errorLabel_->setVisible(error_.has_value());
  errorLabel_->setText(error_.value_or(QString()));

  packageButton_->setEnabled(!saving_);
  saveButton_->setBusy(saving_);
  if (!saving_) saveButton_->setEnabled(!loading_);
}

void AppointmentCreateDialog::fitToWindow() {
  const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
  const QSize area = host ? host->size() : (screen() ? screen()->availableSize() : QSize(1280, 720));
  const int maxHeight = int(area.height() * kMaxHeightShare);
  setMaximumSize(kMaxWidth, maxHeight);
  const int width = qMin(kMaxWidth, qMax(320, area.width() - 32));
  resize(width, maxHeight);
  if (host) move(host->mapToGlobal(QPoint((area.width() - width) / 2, (area.height() - maxHeight) / 2)));
}

bool AppointmentCreateDialog::eventFilter(QObject* watched, QEvent* event) {
  // The search spinner sits at the end of the search field.
  if (watched == search_ && event->type() == QEvent::Resize)
    searchSpinner_->move(search_->width() - searchSpinner_->width() - 12,
                         (search_->height() - searchSpinner_->height()) / 2);
  return QDialog::eventFilter(watched, event);
}

void AppointmentCreateDialog::showEvent(QShowEvent* event) {
  fitToWindow();
  QDialog::showEvent(event);
}

// ------------------------------------------------------------------------------------------- state

QCoro::Task<void> AppointmentCreateDialog::bootstrap() {
  QPointer self(this);
  try {
    auto services = auth_.client().get(QStringLiteral("/services"));
    const Query activeOnly{{QStringLiteral("active"), QStringLiteral("1")}};
    auto packages = auth_.client().get(QStringLiteral("/packages"), activeOnly);
    const Json servicesReply = co_await std::move(services);
    const Json packagesReply = co_await std::move(packages);
    if (!self) co_return;
    const Json& list = json::member(servicesReply, "services");
    state_.services = list.is_array() ? list : Json::array();
    state_.packages = json::objects(packagesReply, "packages");
    {
      const QSignalBlocker block(serviceCombo_);
      serviceCombo_->clear();
      for (const auto& service : state_.services) {
        if (!service.is_object()) continue;
        if (const auto id = json::id(service))
          serviceCombo_->addItem(AppointmentCreateDialogState::serviceLabel(service), QVariant::fromValue(*id));
      }
    }
    if (!state_.serviceId && !state_.services.empty()) state_.serviceId = json::id(state_.services.front());
    loading_ = false;
    state_.settle(Clock::now());
    state_.syncLineFromService();
    lineInputsStale_ = true;
  } catch (const ApiException& e) {
    if (!self) co_return;
    error_ = e.message;
    loading_ = false;
  }
  refresh();
}

bool AppointmentCreateDialog::stillAsking(const QString& q) const {
  return !state_.customerId && !state_.newCustomer && state_.customerText.trimmed() == q;
}

void AppointmentCreateDialog::onCustomerQueryChanged(const QString& text) {
  state_.customerText = text;
  debounce_->stop();
  const QString q = text.trimmed();
  if (q.size() >= 2) {
    searching_ = true;
    pendingQuery_ = q;
    debounce_->start();
  } else {
    results_ = Json::array();
    searching_ = false;
    showResults();
  }
  refresh();
}

QCoro::Task<void> AppointmentCreateDialog::searchCustomers(QString q) {
  QPointer self(this);
  try {
    const Query query{{QStringLiteral("q"), q}};
    const Json reply = co_await auth_.client().get(QStringLiteral("/customers"), query);
    if (!self) co_return;
    // A reply for a text no longer in the field, or after a customer was settled, is dropped.
    if (!stillAsking(q)) co_return;
    results_ = json::objects(reply, "customers");
    searching_ = false;
    showResults();
    if (results_.empty() && q.size() >= 2)
      startNewCustomer();
    else
      refresh();
  } catch (const ApiException& e) {
    if (!self || !stillAsking(q)) co_return;
    error_ = e.message;
    searching_ = false;
    refresh();
  }
}

void AppointmentCreateDialog::pickCustomer(int index) {
  if (index < 0 || index >= int(results_.size())) return;
  const Json customer = results_.at(size_t(index));
  debounce_->stop();
  searching_ = false;
  state_.customerId = json::id(customer);
  state_.customerName = json::text(customer, "full_name");
  state_.newCustomer = false;
  state_.customerText = *state_.customerName;
  search_->setText(state_.customerText);
  results_ = Json::array();
  showResults();
  state_.phoneText.clear();
  phone_->clear();
  error_.reset();
  refresh();
  startDetached(loadCustomerPackages());
}

void AppointmentCreateDialog::startNewCustomer() {
  const QString name = state_.customerText.trimmed();
  if (name.isEmpty()) {
    error_ = AppointmentTexts::newCustomerNameMissing;
    refresh();
    return;
  }
  debounce_->stop();
  searching_ = false;
  state_.newCustomer = true;
  state_.customerId.reset();
  state_.customerName = name;
  results_ = Json::array();
  showResults();
  customerPackages_ = Json::array();
  error_.reset();
  refresh();
}

void AppointmentCreateDialog::clearCustomer() {
  debounce_->stop();
  searching_ = false;
  state_.customerId.reset();
  state_.customerName.reset();
  state_.newCustomer = false;
  state_.customerText.clear();
  search_->clear();
  state_.phoneText.clear();
  phone_->clear();
  results_ = Json::array();
  showResults();
  customerPackages_ = Json::array();
  refresh();
}

void AppointmentCreateDialog::onServiceChanged(std::optional<qint64> id) {
  state_.onServiceChanged(id);
  lineInputsStale_ = true;
  refresh();
  startDetached(loadCustomerPackages());
}

void AppointmentCreateDialog::pickDate(QDate day) {
  state_.pickDate(day);
  if (state_.needsDayAppointments()) startDetached(fetchDayAppointments(day));
  refresh();
}

QCoro::Task<bool> AppointmentCreateDialog::loadDayAppointments(QDate day) {
  QPointer self(this);
  const QString date = serverDate(day);
  try {
    const Query query{{QStringLiteral("from"), date}, {QStringLiteral("to"), date}};
    const Json reply = co_await auth_.client().get(QStringLiteral("/appointments"), query);
    if (!self) co_return false;
    // Kept only while that day is still the chosen one.
    if (state_.appointmentDate != day) co_return false;
    state_.setDayAppointments(day, json::objects(reply, "appointments"));
    refresh();
    co_return true;
  } catch (const ApiException& e) {
    if (!self) co_return false;
    if (state_.appointmentDate == day) {
      error_ = e.message;
      refresh();
    }
    co_return false;
  }
}

QCoro::Task<void> AppointmentCreateDialog::fetchDayAppointments(QDate day) { co_await loadDayAppointments(day); }

QCoro::Task<void> AppointmentCreateDialog::loadCustomerPackages() {
  if (!state_.customerId) co_return;
  QPointer self(this);
  const qint64 customer = *state_.customerId;
  const std::optional<qint64> service = state_.serviceId;
  Query query{{QStringLiteral("customer_id"), QString::number(customer)},
              {QStringLiteral("status"), QStringLiteral("active")}};
  if (service) query.emplace_back(QStringLiteral("service_id"), QString::number(*service));
  Json usable = Json::array();
  try {
    const Json reply = co_await auth_.client().get(QStringLiteral("/customer-packages"), query);
    if (!self) co_return;
    for (const auto& entry : json::objects(reply, "customer_packages"))
      if (json::integerOr(entry, "remaining", 0) > 0) usable.push_back(entry);
  } catch (const ApiException&) {
    if (!self) co_return;
  }
  // A reply for a customer or service that is no longer chosen says nothing about the current one.
  if (state_.customerId != customer || state_.serviceId != service) co_return;
  customerPackages_ = std::move(usable);
}

QCoro::Task<void> AppointmentCreateDialog::openDatePicker() {
  QPointer self(this);
  const auto [first, last] = dateRange(Clock::now());
  auto* picker = new QDialog(this);
  picker->setAttribute(Qt::WA_DeleteOnClose);
  picker->setObjectName(QStringLiteral("datePicker"));
  picker->setWindowTitle(QStringLiteral("Randevu Tarihi"));
  auto* column = new QVBoxLayout(picker);
  auto* calendar = new QCalendarWidget(picker);
  calendar->setObjectName(QStringLiteral("datePickerCalendar"));
  calendar->setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
  calendar->setFirstDayOfWeek(Qt::Monday);
  calendar->setGridVisible(false);
  calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  calendar->setDateRange(first, last);
  // A day outside the offered range opens the picker on the nearest offered day.
  calendar->setSelectedDate(qBound(first, state_.appointmentDate, last));
  column->addWidget(calendar);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, picker);
  column->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, picker, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, picker, &QDialog::reject);
  connect(calendar, &QCalendarWidget::activated, picker, &QDialog::accept);
  QDate chosen;
  connect(picker, &QDialog::accepted, picker, [calendar, &chosen] { chosen = calendar->selectedDate(); });
  const int result = co_await openModal(picker);
  if (!self) co_return;
  if (result == QDialog::Accepted && chosen.isValid()) pickDate(chosen);
}

QCoro::Task<void> AppointmentCreateDialog::openPackageMode() {
  if (saving_) co_return;
  QPointer self(this);
  const Json offered = state_.packagesForService();
  if (offered.empty()) {
    SnackBar::show(this, T::noPackage);
    co_return;
  }
  auto* choice = new QDialog(this);
  choice->setAttribute(Qt::WA_DeleteOnClose);
  choice->setObjectName(QStringLiteral("packageChoice"));
  choice->setWindowTitle(T::packageMode);
  choice->setFixedWidth(kPackageChoiceWidth);
  auto* column = new QVBoxLayout(choice);
  column->setContentsMargins(22, 20, 22, 14);
  column->setSpacing(12);
  auto* heading = plainLabel(T::packageMode);
  heading->setFont(AppTheme::font(AppTheme::Type::title, QFont::DemiBold));
  column->addWidget(heading);
  auto* text = plainLabel(T::choosePackageText);
  text->setWordWrap(true);
  column->addWidget(text);
  auto* list = new QListWidget;
  list->setObjectName(QStringLiteral("packageChoices"));
  for (const auto& package : offered) {
    auto* item = new QListWidgetItem(
        json::text(package, "name") + QLatin1Char('\n') + AppointmentCreateDialogState::packageSubtitle(package), list);
    item->setData(Qt::UserRole, json::text(package, "id"));
  }
  list->setProperty("role", QStringLiteral("choices"));
  column->addWidget(list);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* cancel = textButton(T::cancel);
  cancel->setObjectName(QStringLiteral("packageChoiceCancel"));
  row->addWidget(cancel);
  column->addLayout(row);
  connect(cancel, &QPushButton::clicked, choice, &QDialog::reject);
  std::optional<qint64> chosen;
  connect(list, &QListWidget::itemClicked, choice, [choice, &chosen](QListWidgetItem* item) {
    chosen = json::integer(Json(json::str(item->data(Qt::UserRole).toString())));
    choice->accept();
  });
  const int result = co_await openDismissible(choice);
  if (!self) co_return;
  if (result == QDialog::Accepted && chosen) {
    state_.choosePackage(*chosen);
    refresh();
  }
}

QCoro::Task<void> AppointmentCreateDialog::save() {
  // One save at a time: further clicks while one runs do nothing.
  if (submitting_ || saving_ || loading_) co_return;
  submitting_ = true;
  QPointer self(this);
  refresh();
  std::optional<QString> refusal = state_.saveRefusal(settled_);
  if (!refusal && state_.needsDayAppointments()) {
    const bool loaded = co_await loadDayAppointments(state_.appointmentDate);
    if (!self) co_return;
    if (!loaded) {
      submitting_ = false;
      refresh();
      co_return;
    }
    refusal = state_.saveRefusal(settled_);
  }
  if (refusal) {
    error_ = refusal;
    submitting_ = false;
    refresh();
    co_return;
  }
  saving_ = true;
  error_.reset();
  refresh();
  const Json body = state_.requestBody(settled_);
  try {
    co_await auth_.client().post(QStringLiteral("/appointments"), body);
  } catch (const ApiException& e) {
    if (!self) co_return;
    error_ = e.message;
    saving_ = false;
    submitting_ = false;
    refresh();
    co_return;
  }
  if (!self) co_return;
  accept();
}

QCoro::Task<bool> showAppointmentCreateDialog(AuthService& auth, QWidget* parent, Json staff, Json appointments,
                                              std::optional<qint64> staffId, QDateTime startsAt) {
  auto* dialog =
      new AppointmentCreateDialog(auth, std::move(staff), std::move(appointments), staffId, startsAt, parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  co_return co_await openModal(dialog) == QDialog::Accepted;
}
