/*
 * Builds the staff form from a name field and four blocks of fields, and keeps the values in
 * state_, which also prepares what is sent. The binder ties the text and plain choice fields to
 * state_; the date, time, day, rate and service controls write to it in their own handlers, and
 * the refresh methods redraw dates, times, days and services from it. The constructor must create
 * all the fields before it binds or refreshes them, and only then starts loading the services.
 * Loading, picking and saving are coroutines that return to the event loop while they wait.
 */
#include "views/staff/staff_form_dialog.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/outcome.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/confirm_dialog.h"
#include "ui/date_picker.h"
#include "ui/field_binder.h"
#include "ui/flow_layout.h"
#include "ui/form_kit.h"
#include "ui/label.h"
#include "ui/phone_prefix.h"
#include "ui/spinner.h"
#include "ui/view_guard.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kSideBySideStaff = 560;
// In logical pixels; swatchIcon paints at twice this size for sharp edges on dense screens.
constexpr int kSwatch = 14;
// Used both as the table's fixed row height and in the height sum of refreshChecklist. The two
// must agree, or the table, which has no scroll bar, would cut off its last rows or leave a gap.
constexpr int kServiceRowHeight = 40;
// Lower limit handed to the birth date picker; the upper one is the current day.
const QDate kFirstBirthDate(1950, 1, 1);
// Where the picker starts when the record has no birth date.
const QDate kBirthDateStart(1995, 1, 1);

QString timeShown(const QTime& time) { return time.toString(QStringLiteral("HH:mm")); }

QLineEdit* staffLine(const char* name, const QString& hint = {}) {
  auto* field = new QLineEdit;
  field->setObjectName(QLatin1String(name));
  field->setPlaceholderText(hint);
  return field;
}

// Each entry's code is stored as the item's data, so callers look entries up and read them back by
// code and never by the shown label.
ElidingComboBox* staffCombo(const char* name, const QList<CodeLabel>& entries) {
  auto* combo = new ElidingComboBox;
  combo->setObjectName(QLatin1String(name));
  for (const CodeLabel& entry : entries) combo->addItem(entry.label, entry.code);
  return combo;
}

QWidget* staffRow(std::initializer_list<QWidget*> fields) {
  auto* row = new ResponsiveRow(kSideBySideStaff, AppTheme::Space::lg);
  for (QWidget* field : fields) row->addField(field);
  return row;
}

// A bordered box whose header (icon, title, "−" while open, "+" while closed) opens and closes it.
QWidget* staffSection(const QString& title, const QString& iconName, QWidget* content) {
  auto* box = new QFrame;
  box->setProperty("role", QStringLiteral("formTile"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(AppTheme::Space::lg, AppTheme::Space::sm, AppTheme::Space::lg, AppTheme::Space::lg);
  column->setSpacing(AppTheme::Space::md);
  auto* sign = plainLabel(QStringLiteral("−"));
  sign->setObjectName(QStringLiteral("sectionSign"));
  QPushButton* header = rowButton(iconLabel(iconName, AppTheme::light().primary, 20), title, sign);
  header->setObjectName(QStringLiteral("sectionHeader"));
  column->addWidget(header);
  // Adding it to the layout makes box the parent of content, which the click handler below relies
  // on.
  column->addWidget(content);
  QObject::connect(header, &QPushButton::clicked, box, [content, sign] {
    // isVisibleTo the parent tells whether content itself was hidden, even while the whole dialog
    // is not on screen; isVisible would be false then and the toggle would go wrong. The next line
    // asks again, after the change, so the sign matches the new state.
    content->setVisible(!content->isVisibleTo(content->parentWidget()));
    sign->setText(content->isVisibleTo(content->parentWidget()) ? QStringLiteral("−") : QStringLiteral("+"));
  });
  return box;
}

// The checklist as rows: each group's shaded row with its three-state box, then its services.
// The state holds the choice; the model only shows it and passes taps on.
class StaffServicesModel : public QAbstractTableModel {
 public:
  // Works on the dialog's own state by reference. The changed callback runs after each change of
  // choice, but not after reset.
  StaffServicesModel(StaffFormDialogState& state, std::function<void()> changed, QObject* parent)
      : QAbstractTableModel(parent), state_(state), changed_(std::move(changed)) {}

  // Flattens the groups into table rows: two groups with two and one services give {0,-1}, {0,0},
  // {0,1}, {1,-1}, {1,0}, five rows. The entries are positions in state_.groups, so this must run
  // whenever the groups are replaced, before the table reads them again.
  void reset() {
    beginResetModel();
    rows_.clear();
    for (int g = 0; g < state_.groups.size(); ++g) {
      rows_.append({g, -1});
      for (int s = 0; s < int(state_.groups[g].services.size()); ++s) rows_.append({g, s});
    }
    endResetModel();
  }
  bool isGroupRow(int row) const { return row >= 0 && row < rows_.size() && rows_[row].service < 0; }
  // Does nothing for a service's row or a row out of range, so the table's click handler can pass
  // on rows without testing them.
  void toggleGroupAt(int row) {
    if (!isGroupRow(row)) return;
    state_.toggleGroup(state_.groups[rows_[row].group]);
    changedAll();
  }

  // A table has no child rows, so a valid parent gets 0 here and in columnCount.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    static const QStringList heads{QStringLiteral("HİZMET TÜRÜ"), QStringLiteral("HİZMET"), QStringLiteral("SEÇ")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return heads.value(section);
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    // Without this flag the delegate ignores taps on the box, so a service that has no id shows
    // its box but cannot be ticked.
    if (index.column() == 2 && (isGroupRow(index.row()) || json::id(service(index.row())))) flags |= Qt::ItemIsUserCheckable;
    return flags;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const bool group = isGroupRow(index.row());
    const ServiceGroup& of = state_.groups[rows_[index.row()].group];
    if (role == Qt::DisplayRole) {
      if (index.column() == 0) return group ? of.title.toUpper() : of.title;
      if (index.column() == 1 && !group) return json::text(service(index.row()), "name");
      return {};
    }
    if (role == Qt::CheckStateRole && index.column() == 2) {
      // A service's box is either on or off; only a group's can be partly checked, when groupCheck
      // finds some of its services chosen.
      if (!group) return state_.isChosen(service(index.row())) ? Qt::Checked : Qt::Unchecked;
      switch (state_.groupCheck(of)) {
        case GroupCheck::none: return Qt::Unchecked;
        case GroupCheck::some: return Qt::PartiallyChecked;
        case GroupCheck::all: return Qt::Checked;
      }
    }
    if (role == Qt::FontRole && group) return AppTheme::font(AppTheme::Type::label, QFont::Bold);
    if (role == Qt::BackgroundRole && group) return AppTheme::light().neutralFillSoft;
    return {};
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::CheckStateRole || index.column() != 2) return false;
    // For a group the value asked for is ignored: toggleGroup decides from the present choice
    // whether to fill or clear it. A service takes the value as given.
    if (isGroupRow(index.row())) {
      toggleGroupAt(index.row());
      return true;
    }
    state_.setChosen(service(index.row()), value.value<Qt::CheckState>() == Qt::Checked);
    changedAll();
    return true;
  }

  // Reports the whole table as changed, because ticking one service can also change its group's
  // box, and the select-all button can touch every row. With no rows there is no last index to
  // report, but the callback still runs.
  void changedAll() {
    if (!rows_.isEmpty()) emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, 2));
    changed_();
  }

 private:
  struct Entry {
    int group;
    int service;  // -1 for the group's own row
  };
  const Json& service(int row) const {
    // Returned for a group's row or a row out of range. It is static because the function returns
    // a reference, which must stay valid after the call.
    static const Json none;
    if (row < 0 || row >= rows_.size() || rows_[row].service < 0) return none;
    return state_.groups[rows_[row].group].services[size_t(rows_[row].service)];
  }

  StaffFormDialogState& state_;
  std::function<void()> changed_;
  QList<Entry> rows_;
};

QIcon swatchIcon(const QColor& colour) {
  // 28 by 28 real pixels at ratio 2, so the painter below still works in 14 by 14 units.
  QPixmap pixmap(kSwatch * 2, kSwatch * 2);
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(AppTheme::light().border, 1));
  p.setBrush(colour);
  // The pen is 1 wide and centred on the edge, so the circle runs from 0.5 to 13.5 and its outline
  // just fills 0 to 14 without being clipped.
  p.drawEllipse(QRectF(0.5, 0.5, kSwatch - 1, kSwatch - 1));
  return QIcon(pixmap);
}

}  // namespace

// A member means editing, none means a new record. The base class is initialised before state_, so
// the title is chosen before member is moved away.
StaffFormDialog::StaffFormDialog(AuthService& auth, std::optional<Json> member, QWidget* parent)
    : FormDialogFrame(member ? StaffFormTexts::titleEdit : StaffFormTexts::titleNew, Saving::dialogSide, true, parent),
      auth_(auth),
      state_(std::move(member), AppTheme::light().info.name()) {
  setObjectName(QStringLiteral("staffForm"));
  fitToWindow({.maxWidth = kStaffWidth, .heightShare = 0.9, .keep = {36, 20}, .fillHeight = true});

  name_ = staffLine("nameField", QStringLiteral("Adı Soyadı"));
  addField(QStringLiteral("Adı Soyadı"), name_, true);
  addRow(identityRows());
  addRow(jobSection());
  addRow(daysSection());
  addRow(paySection());

  // Comes after the four builders, since each bind call needs its field to exist. Birth date,
  // hours, days, rates and services are not bound here; their handlers write to state_ directly.
  FieldBinder& bind = binder();
  bind.text(name_, state_.name);
  bind.text(phone_, state_.phone);
  bind.text(email_, state_.email);
  bind.text(tc_, state_.tc);
  bind.text(color_, state_.color);
  bind.code(role_, state_.role);
  bind.code(gender_, state_.gender);
  bind.text(title_, state_.title);
  bind.text(job_, state_.jobDesc);
  // The state reads the salary by the typed-amount rule when it saves.
  bind.number(salary_, state_.salary, QStringLiteral("Maaş Miktarı"));
  connect(this, &FormDialogFrame::saveRequested, this, [this] { startDetached(save()); });
  refresh();
  refreshDays();
  refreshChecklist();
  // Started last, because its result goes through refreshChecklist, which needs the table, the
  // counter and all three faces of the checklist.
  startDetached(loadServices());
}

QWidget* StaffFormDialog::identityRows() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::Space::lg);

  phone_ = staffLine("phoneField", QStringLiteral("532 123 45 67"));
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  new PhonePrefix(phone_);
  email_ = staffLine("emailField", QStringLiteral("ornek@eposta.com"));
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  column->addWidget(staffRow({labelledField(QStringLiteral("Telefon Numarası"), true, phone_),
                              labelledField(QStringLiteral("E-Posta Adresi"), false, email_)}));

  tc_ = staffLine("tcField");
  // The hint only asks an on-screen keyboard for digits; it does not filter what is typed or
  // pasted.
  tc_->setInputMethodHints(Qt::ImhDigitsOnly);
  birth_ = fieldButton(QStringLiteral("event"));
  birth_->setObjectName(QStringLiteral("birthDateButton"));
  connect(birth_, &QPushButton::clicked, this, [this] { startDetached(pickBirthDate()); });
  column->addWidget(staffRow({labelledField(QStringLiteral("TC Kimlik No"), false, tc_),
                              labelledField(QStringLiteral("Doğum Tarihi"), false, birth_)}));

  role_ = staffCombo("roleChoice", staffRoles());
  // A stored gender the list does not know shows no entry and goes back as it came.
  gender_ = staffCombo("genderChoice", staffGenders());
  color_ = staffLine("colorField");
  // The field is still empty here, so this first icon stands for empty text. textChanged also
  // fires when code sets the text, so the swatch follows both typing and filling in.
  QAction* swatch = color_->addAction(swatchIcon(swatchColor()), QLineEdit::LeadingPosition);
  swatch->setObjectName(QStringLiteral("swatch"));
  connect(color_, &QLineEdit::textChanged, this, [this, swatch] { swatch->setIcon(swatchIcon(swatchColor())); });
  column->addWidget(staffRow({labelledField(QStringLiteral("Personel Tipi"), false, role_),
                              labelledField(QStringLiteral("Cinsiyet"), false, gender_),
                              labelledField(QStringLiteral("Renk"), false, color_)}));
  return box;
}

QWidget* StaffFormDialog::jobSection() {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::Space::lg);
  title_ = staffLine("titleField");
  column->addWidget(labelledField(QStringLiteral("Ünvan"), false, title_));
  job_ = new QPlainTextEdit;
  job_->setObjectName(QStringLiteral("jobField"));
  // Tab moves on to the next field instead of putting a tab character in the text.
  job_->setTabChangesFocus(true);
  // Room for two lines of text plus padding; a longer description scrolls inside the field.
  job_->setFixedHeight(2 * job_->fontMetrics().lineSpacing() + 2 * AppTheme::Space::lg);
  column->addWidget(labelledField(QStringLiteral("İş tanımı"), false, job_));

  column->addWidget(headingLabel(QStringLiteral("Verdiği Hizmetler")));
  QLabel* hint = plainLabel(QStringLiteral("Personelin randevu alabileceği hizmetleri işaretleyin."), nullptr,
                            QStringLiteral("secondary"));
  hint->setWordWrap(true);
  column->addWidget(hint);

  // Holds three faces, of which one shows at a time: the spinner, the no-services text or the
  // table. refreshChecklist picks it.
  checklist_ = new QStackedWidget;
  loadingServices_ = makeCentredSpinner(checklist_);
  noServices_ = plainLabel(StaffFormTexts::noServices, checklist_, QStringLiteral("error"));
  noServices_->setObjectName(QStringLiteral("noServicesText"));
  noServices_->setWordWrap(true);
  servicesBox_ = new QWidget(checklist_);
  auto* list = new QVBoxLayout(servicesBox_);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(AppTheme::Space::sm);
  selectAll_ = tintedButton(StaffFormTexts::selectAll);
  selectAll_->setObjectName(QStringLiteral("selectAllButton"));
  list->addWidget(selectAll_, 0, Qt::AlignRight);
  services_ = new QTableView;
  services_->setObjectName(QStringLiteral("servicesTable"));
  // counter_ is created only further down. That works because the callback runs only after a
  // choice is made, not while the section is built; refreshChecklist therefore sets the counter
  // itself.
  auto* model = new StaffServicesModel(state_, [this] { counter_->setText(state_.counterText()); }, services_);
  // Must come before the header calls below: the header gets its three columns from the model, and
  // modes and widths can only be set on columns that exist.
  services_->setModel(model);
  services_->setProperty("role", QStringLiteral("dataTable"));
  services_->setSelectionMode(QAbstractItemView::NoSelection);
  // Keeps text editors from opening. The tick boxes still work, because the delegate handles their
  // clicks itself and calls setData.
  services_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The table is made tall enough for all its rows, so scrolling is left to the form around it.
  services_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  services_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  services_->verticalHeader()->hide();
  services_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  services_->verticalHeader()->setDefaultSectionSize(kServiceRowHeight);
  services_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  services_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  services_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  services_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
  services_->horizontalHeader()->resizeSection(2, 64);
  list->addWidget(services_);
  counter_ = plainLabel(state_.counterText(), servicesBox_, QStringLiteral("secondary"));
  counter_->setObjectName(QStringLiteral("servicesCounter"));
  list->addWidget(counter_);
  // A tap on a group's row (not only its box) chooses or drops the whole group.
  connect(services_, &QTableView::clicked, this, [model](const QModelIndex& index) {
    // Column 2 is left out because a tap on its box already reaches setData; toggling here as well
    // would undo it at once.
    if (index.column() != 2) model->toggleGroupAt(index.row());
  });
  connect(selectAll_, &QPushButton::clicked, this, [this, model] {
    // The state is changed first, then the model redraws all boxes and updates the counter from
    // it.
    state_.toggleAll();
    model->changedAll();
  });
  // The cast gives all three entries the same pointer type, without which the list's type could
  // not be deduced.
  for (QWidget* face : {loadingServices_, static_cast<QWidget*>(noServices_), servicesBox_})
    checklist_->addWidget(face);
  column->addWidget(checklist_);
  return staffSection(QStringLiteral("Personel İş Tanımı"), QStringLiteral("work_outline"), content);
}

QWidget* StaffFormDialog::daysSection() {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::Space::lg);
  auto* chips = new QHBoxLayout;
  chips->setSpacing(AppTheme::Space::sm);
  for (const CodeLabel& day : workDayChips()) {
    QPushButton* chip = filterChip(day.label);
    chip->setObjectName(QStringLiteral("dayChip") + day.code);
    // The day's code is copied into the handler. The click changes the state first, and
    // refreshDays then sets the chips from it.
    connect(chip, &QPushButton::clicked, this, [this, code = day.code.toInt()] {
      state_.toggleDay(code);
      refreshDays();
    });
    // The order matters: refreshDays takes position i in this list for day i + 1, so the chips
    // must come in day order starting at 1.
    days_ << chip;
    chips->addWidget(chip);
  }
  chips->addStretch(1);
  column->addLayout(chips);
  start_ = fieldButton(QStringLiteral("schedule"));
  start_->setObjectName(QStringLiteral("startButton"));
  end_ = fieldButton(QStringLiteral("schedule"));
  end_->setObjectName(QStringLiteral("endButton"));
  connect(start_, &QPushButton::clicked, this, [this] { startDetached(pickTime(true)); });
  connect(end_, &QPushButton::clicked, this, [this] { startDetached(pickTime(false)); });
  column->addWidget(staffRow({labelledField(QStringLiteral("Başlangıç"), false, start_),
                              labelledField(QStringLiteral("Bitiş"), false, end_)}));
  return staffSection(QStringLiteral("Çalışma Gün ve Saatleri"), QStringLiteral("calendar_month"), content);
}

QWidget* StaffFormDialog::paySection() {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  salary_ = staffLine("salaryField");
  salary_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  QList<QWidget*> fields{labelledField(QStringLiteral("Maaş Miktarı"), false, salary_)};
  const QStringList labels{QStringLiteral("Hizmet primi"), QStringLiteral("Ürün Primi"), QStringLiteral("Paket Primi")};
  // Pointers to the three rate texts inside state_, in the same order as the labels. Each handler
  // below copies its own pointer, since this array is gone when the method returns.
  QString* held[] = {&state_.serviceRate, &state_.productRate, &state_.packageRate};
  for (int i = 0; i < 3; ++i) {
    ElidingComboBox* rate = staffCombo("rateChoice", commissionRates());
    rate->setObjectName(QStringLiteral("rateChoice%1").arg(i));
    // Shows the held rate's whole part when offered; the held text goes out unless one is picked.
    rate->setCurrentIndex(rate->findData(StaffFormDialogState::rateShown(*held[i])));
    // activated fires only when the user picks an entry, not on setCurrentIndex above, so a held
    // rate is not overwritten just by being shown. Picking the entry already shown does count: a
    // held 10.5 shown as 10 then becomes 10.
    connect(rate, &ElidingComboBox::activated, this, [rate, target = held[i]](int index) {
      // An entry with an empty code is stored as 0, so picking one never leaves the rate text
      // empty.
      const QString code = rate->itemData(index).toString();
      *target = code.isEmpty() ? QStringLiteral("0") : code;
    });
    rates_ << rate;
    fields << labelledField(labels[i], false, rate);
  }
  // Built by hand because staffRow takes a fixed list in braces, while these fields were gathered
  // in a loop.
  auto* row = new ResponsiveRow(kSideBySideStaff, AppTheme::Space::lg);
  for (QWidget* field : fields) row->addField(field);
  column->addWidget(row);
  return staffSection(QStringLiteral("Hak Ediş Ayarları"), QStringLiteral("payments"), content);
}

QColor StaffFormDialog::swatchColor() const {
  // Text that gives no colour falls back to the theme's info colour. fromRgba keeps the alpha
  // byte: 0x80FF0000 is a half-transparent red.
  const std::optional<quint32> argb = StaffFormDialogState::swatchColor(color_ ? color_->text() : state_.color);
  return argb ? QColor::fromRgba(*argb) : AppTheme::light().info;
}

QAbstractItemModel* StaffFormDialog::servicesModel() const { return services_->model(); }

QWidget* StaffFormDialog::shownChecklist() const { return checklist_->currentWidget(); }

// Redraws only what the binder does not handle: error, saving state, birth date and hours. The
// typed fields are left alone, so it can run at any time without disturbing them. 5 March 1990
// shows as 05.03.1990.
void StaffFormDialog::refresh() {
  setError(state_.error());
  setSaving(state_.saving());
  birth_->setText(state_.birthDate ? state_.birthDate->toString(QStringLiteral("dd.MM.yyyy")) : StaffFormTexts::noDate);
  start_->setText(timeShown(state_.start));
  end_->setText(timeShown(state_.end));
}

void StaffFormDialog::refreshDays() {
  // With days 1 and 3 in workDays, the chips at positions 0 and 2 are checked. This also overrides
  // any change the click itself made to a chip.
  for (int i = 0; i < days_.size(); ++i) days_[i]->setChecked(state_.workDays.contains(i + 1));
}

void StaffFormDialog::refreshChecklist() {
  // First, so that the row count used for the height below belongs to the current groups.
  static_cast<StaffServicesModel*>(services_->model())->reset();
  counter_->setText(state_.counterText());
  // Loading is tested before emptiness: with no groups yet, the no-services text would otherwise
  // show while the answer is still on its way.
  if (state_.servicesLoading)
    checklist_->setCurrentWidget(loadingServices_);
  else if (state_.groups.isEmpty())
    checklist_->setCurrentWidget(noServices_);
  else
    checklist_->setCurrentWidget(servicesBox_);
  // The table shows every row; the form's body scrolls.
  const int rows = services_->model()->rowCount();
  // With a header 30 high and five rows this gives 30 + 5 * 40 + 2 = 232.
  services_->setFixedHeight(services_->horizontalHeader()->sizeHint().height() + rows * kServiceRowHeight + 2);
}

QCoro::Task<void> StaffFormDialog::loadServices() {
  ApiClient& client = auth_.client();
  // Built before the awaits: GCC 12 mishandles a braced list inside a co_await operand.
  const Query treeQuery{{QStringLiteral("with_services"), QStringLiteral("1")}, {QStringLiteral("active"), QStringLiteral("1")}};
  const Query activeOnly{{QStringLiteral("active"), QStringLiteral("1")}};
  QCoro::Task<Json> treeCall = client.get(this, QStringLiteral("/services/categories"), treeQuery);
  const Outcome<Json> tree = co_await awaiting(this, outcomeOf(std::move(treeCall)));
  // A failed tree falls back quietly on the plain list.
  QList<ServiceGroup> groups = tree ? groupsFromTree(*tree) : QList<ServiceGroup>();
  // Reached both when the tree call failed and when it succeeded without usable groups; either way
  // the plain list is asked for.
  if (groups.isEmpty()) {
    QCoro::Task<Json> plainCall = client.get(this, QStringLiteral("/services"), activeOnly);
    const Outcome<Json> plain = co_await awaiting(this, outcomeOf(std::move(plainCall)));
    // Only this second failure is shown to the user. servicesLoaded is still emitted, so a
    // listener hears of the end in both cases.
    if (!plain) {
      state_.servicesFailed(*plain.failure);
      refresh();
      refreshChecklist();
      emit servicesLoaded();
      co_return;
    }
    groups = groupsFromServices(*plain);
  }
  // The groups may be empty here too, if the plain list had none; refreshChecklist then shows the
  // no-services text.
  state_.setGroups(std::move(groups));
  refreshChecklist();
  emit servicesLoaded();
}

QCoro::Task<void> StaffFormDialog::pickBirthDate() {
  // The flag is shared with pickTime, so one picker is open at a time and further taps are
  // ignored.
  if (picking_) co_return;
  picking_ = true;
  const std::optional<QDate> day =
      co_await awaiting(this, chooseDate(this, state_.birthDate.value_or(kBirthDateStart), kFirstBirthDate,
                                        Clock::now().date(), QStringLiteral("Doğum Tarihi")));
  // Cleared before the result is looked at, so a cancelled picker does not block the next one.
  // Cancelling keeps the old date.
  picking_ = false;
  if (!day) co_return;
  state_.birthDate = *day;
  refresh();
}

QCoro::Task<void> StaffFormDialog::pickTime(bool start) {
  if (picking_) co_return;
  picking_ = true;
  // Start and end share this method; the flag selects which one is read here and written after the
  // choice. Nothing here compares the two times.
  const QTime current = start ? state_.start : state_.end;
  const std::optional<QTime> time = co_await awaiting(this, chooseTime(this, current));
  picking_ = false;
  if (!time) co_return;
  (start ? state_.start : state_.end) = *time;
  refresh();
}

QCoro::Task<void> StaffFormDialog::save() {
  const std::optional<Json> body = state_.beginSave();
  // Runs before the body is tested, so the form shows what beginSave left in the state, whether or
  // not there is something to send.
  refresh();
  if (!body) co_return;
  ApiClient& client = auth_.client();
  const QString path = state_.savePath();
  // An edit is a put to the member's path; a new record is a post that also carries the state's
  // request key.
  QCoro::Task<Json> request =
      state_.isEdit() ? client.put(path, *body) : client.post(path, *body, state_.requestKey());
  const Outcome<Json> outcome = co_await awaiting(this, outcomeOf(std::move(request)));
  if (!outcome) {
    // The dialog stays open and the fields are not touched, so the user can correct the entry and
    // save again.
    state_.failSave(outcome);
    refresh();
    co_return;
  }
  // Closed meanwhile ("Kapat"): the page already has its false.
  if (!isVisible()) co_return;
  // The temporary password lives only in this box, which is gone once closed.
  if (std::optional<QString> login = StaffFormDialogState::loginNotice(*outcome))
    co_await awaiting(this, showNotice(this, StaffFormTexts::loginTitle, std::move(*login)));
  // Reached only after the login notice, if there was one, has been closed; the screen that opened
  // the dialog then reloads its list.
  accept();
}

// Refreshes after the base class has handled the event, so the state's values are the last ones
// applied.
void StaffFormDialog::showEvent(QShowEvent* event) {
  FormDialogFrame::showEvent(event);
  refresh();
}
