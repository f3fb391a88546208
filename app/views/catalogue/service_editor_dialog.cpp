/*
 * Edits one service, new or existing, in a dialog with two tabs: its main data with the staff, and
 * its reminders. The constructor builds both pages, and each page binds its inputs to fields of
 * state_, so saving works from state_ and not from the widgets. state_.tab, the page stack and the
 * tab buttons are kept in step by showTab(). When shown inside a parent, the dialog shrinks the
 * pages to fit the window.
 */
#include "views/catalogue/service_editor_dialog.h"

#include "core/async.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/containers.h"
#include "ui/field_binder.h"
#include "ui/form_save.h"
#include "ui/form_kit.h"
#include "ui/label.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The height of the pages when there is room, and their upper limit in showEvent().
constexpr int kPagesHeight = 400;
constexpr int kBodySpacing = 14;  // between the dialog's rows
// The pages are not made lower than this, even if the dialog then exceeds the height it aims for.
constexpr int kLeastPagesHeight = 160;
constexpr int kWindowMarginY = 24;
constexpr int kSideBySideFrom = 420;
constexpr int kTemplateLines = 3;

QLineEdit* editorLine(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

// The object name is set from Latin-1 text, so name has to stay within that character set.
QCheckBox* editorSwitch(const char* name, const QString& label, QWidget* parent) {
  auto* box = new QCheckBox(label, parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

// A template three lines high with the placeholders it may hold under it.
QWidget* templateField(const QString& label, QPlainTextEdit* box, QWidget* parent) {
  auto* holder = new QWidget(parent);
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::Space::xs);
  // Tab moves on to the next field and is not typed into the template.
  box->setTabChangesFocus(true);
  // Three lines of the box's own font plus a fixed allowance, so the height follows the font size.
  box->setFixedHeight(kTemplateLines * box->fontMetrics().lineSpacing() + 2 * AppTheme::Space::lg);
  column->addWidget(labelledField(label, false, box));
  QLabel* hint = plainLabel(ServiceEditorTexts::placeholders, holder, QStringLiteral("secondary"));
  hint->setFont(AppTheme::font(AppTheme::Type::caption));
  column->addWidget(hint);
  return holder;
}

// Gives a page its surface role and its column. A plain QWidget needs WA_StyledBackground for a
// style sheet background to be painted.
QVBoxLayout* editorColumn(QWidget* page) {
  page->setProperty("role", QStringLiteral("surface"));
  page->setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, AppTheme::Space::md, 0);
  column->setSpacing(AppTheme::Space::lg);
  return column;
}

}  // namespace

// The title tests existing before state_ moves from it. This order holds because the base class is
// initialised before the members.
ServiceEditorDialog::ServiceEditorDialog(AuthService& auth, Json staff, std::optional<qint64> categoryId,
                                         std::optional<Json> existing, QWidget* parent)
    : FormDialogFrame(existing ? ServiceEditorTexts::titleEdit : ServiceEditorTexts::titleNew, Saving::dialogSide,
                      true, parent, Look::light),
      auth_(auth),
      state_(std::move(staff), categoryId, std::move(existing)) {
  setObjectName(QStringLiteral("serviceEditor"));
  auto* tabRow = new QWidget(this);
  auto* chips = new QHBoxLayout(tabRow);
  chips->setContentsMargins(0, 0, 0, 0);
  chips->setSpacing(AppTheme::Space::md);
  // The position in this array is the tab's number: 0 for the service, 1 for the reminders. The
  // object names and the pages follow the same order.
  const QString tabNames[] = {ServiceEditorTexts::serviceTab, ServiceEditorTexts::remindTab};
  for (int tab = 0; tab < 2; ++tab) {
    tabs_[tab] = tabButton(tabNames[tab], tabRow);
    tabs_[tab]->setObjectName(tab == 0 ? QStringLiteral("serviceTab") : QStringLiteral("remindTab"));
    chips->addWidget(tabs_[tab]);
    connect(tabs_[tab], &QPushButton::clicked, this, [this, tab] { showTab(tab); });
  }
  chips->addStretch(1);
  addRow(tabRow);

  pages_ = new QStackedWidget(this);
  pages_->setFixedHeight(kPagesHeight);
  // The braces are evaluated from left to right, so serviceTab() runs first and its page gets
  // index 0, matching the tab buttons.
  for (QWidget* page : {serviceTab(), remindTab()}) pages_->addWidget(verticalScroll(page));
  for (int tab = 0; tab < 2; ++tab) nameTab(pages_->widget(tab), tabNames[tab]);
  // A refusal brings its field's page forward; the tab row follows.
  connect(pages_, &QStackedWidget::currentChanged, this, [this](int tab) {
    // The index is -1 when the stack has no page. A change made by showTab() itself ends here,
    // because state_.tab already holds the new number, so the two do not call each other in a
    // loop.
    if (tab >= 0 && tab != state_.tab) showTab(tab);
  });
  addRow(pages_);

  connect(this, &FormDialogFrame::saveRequested, this, [this] { startDetached(save()); });
  showTab(0);
  // name_ exists only after serviceTab() has run, so this stays below the building of the pages.
  name_->setFocus();
}

// Creates the inputs first and binds them to state_ at the end. The page has no parent here; the
// constructor puts it into a scroll area.
QWidget* ServiceEditorDialog::serviceTab() {
  auto* page = new QWidget;
  QVBoxLayout* column = editorColumn(page);
  name_ = editorLine("nameField", page);
  column->addWidget(labelledField(ServiceEditorTexts::nameLabel, true, name_));

  auto* amounts = new ResponsiveRow(kSideBySideFrom, AppTheme::Space::lg, page);
  duration_ = editorLine("durationField", page);
  // An input hint only suggests a keyboard and does not limit what can be typed, so the number
  // rule is given separately in the binding below.
  duration_->setInputMethodHints(Qt::ImhDigitsOnly);
  price_ = editorLine("priceField", page);
  price_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  amounts->addField(labelledField(ServiceEditorTexts::durationLabel, true, duration_));
  amounts->addField(labelledField(ServiceEditorTexts::priceLabel, true, price_));
  column->addWidget(amounts);

  auto* vatRow = new ResponsiveRow(kSideBySideFrom, AppTheme::Space::lg, page);
  vat_ = editorLine("vatField", page);
  vat_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  vatRow->addField(labelledField(ServiceEditorTexts::vatLabel, false, vat_));
  vatIncluded_ = editorSwitch("vatIncludedBox", ServiceEditorTexts::vatIncluded, page);
  vatRow->addField(vatIncluded_);
  column->addWidget(vatRow);

  online_ = editorSwitch("onlineBox", ServiceEditorTexts::online, page);
  column->addWidget(online_);

  QLabel* question = plainLabel(ServiceEditorTexts::staffQuestion, page);
  question->setFont(AppTheme::font(AppTheme::Type::body, QFont::Bold));
  column->addWidget(question);
  auto* staffColumn = new QVBoxLayout;
  staffColumn->setSpacing(AppTheme::Space::xs);
  for (const Json& member : state_.offeredStaff()) {
    // Read without a check, so offeredStaff() has to return only members that have an id.
    const qint64 id = *json::id(member);
    auto* box = new QCheckBox(json::text(member, "full_name"), page);
    box->setObjectName(QStringLiteral("staffBox"));
    // Ticked before the connection is made, so filling the box does not write back to state_.
    box->setChecked(state_.isTicked(id));
    // The id is captured by value because the loop variable is gone when the box is clicked.
    connect(box, &QCheckBox::toggled, this, [this, id](bool on) { state_.setTicked(id, on); });
    staffColumn->addWidget(box);
    staffBoxes_.append(box);
  }
  column->addLayout(staffColumn);
  column->addStretch(1);

  binder().text(name_, state_.name);
  // Duration is bound as a whole number, while price and VAT use the binder's default rule.
  binder().number(duration_, state_.duration, ServiceEditorTexts::durationName, FieldBinder::NumberRule::whole);
  binder().number(price_, state_.price, ServiceEditorTexts::priceName);
  binder().number(vat_, state_.vat, ServiceEditorTexts::vatName);
  binder().check(vatIncluded_, state_.vatIncluded);
  binder().check(online_, state_.online);
  return page;
}

// Built like the first tab, with the bindings last. Both templates go through templateField(), so
// they share the same height and hint.
QWidget* ServiceEditorDialog::remindTab() {
  auto* page = new QWidget;
  QVBoxLayout* column = editorColumn(page);
  remindCustomer_ = editorSwitch("remindCustomerBox", ServiceEditorTexts::remindCustomer, page);
  remindStaff_ = editorSwitch("remindStaffBox", ServiceEditorTexts::remindStaff, page);
  column->addWidget(remindCustomer_);
  column->addWidget(remindStaff_);
  hours_ = editorLine("hoursField", page);
  hours_->setInputMethodHints(Qt::ImhDigitsOnly);
  column->addWidget(labelledField(ServiceEditorTexts::hoursLabel, false, hours_));
  msgCustomer_ = new QPlainTextEdit(page);
  msgCustomer_->setObjectName(QStringLiteral("customerMessageField"));
  column->addWidget(templateField(ServiceEditorTexts::customerMessageLabel, msgCustomer_, page));
  msgStaff_ = new QPlainTextEdit(page);
  msgStaff_->setObjectName(QStringLiteral("staffMessageField"));
  column->addWidget(templateField(ServiceEditorTexts::staffMessageLabel, msgStaff_, page));
  column->addStretch(1);

  binder().check(remindCustomer_, state_.remindCustomer);
  binder().check(remindStaff_, state_.remindStaff);
  binder().number(hours_, state_.remindHours, ServiceEditorTexts::hoursName, FieldBinder::NumberRule::whole);
  binder().text(msgCustomer_, state_.msgCustomer);
  binder().text(msgStaff_, state_.msgStaff);
  return page;
}

void ServiceEditorDialog::showEvent(QShowEvent* event) {
  // At most 640 high and 24 from the window's top and bottom: the tabs' scrolling body gives way.
  if (QWidget* owner = parentWidget()) {
    // In a window 500 high this gives 500 - 48 = 452; in a window 700 high the limit kMostHeight
    // applies if it is 640.
    const int most = qMin(kMostHeight, owner->window()->height() - 2 * kWindowMarginY);
    // Laid out by now: what is not the tabs' body keeps its height, and room is kept for the error
    // line a refused save shows.
    const int rest = height() - pages_->height();
    const int errorRoom = errorLabel()->isVisible() ? 0 : errorLabel()->sizeHint().height() + kBodySpacing;
    // With 452 allowed, 160 taken by the other rows and 30 kept for the error line, the pages get
    // 262. With 640 allowed the sum is 450, which is cut to 400; with 252 it is 62, which is
    // raised to 160.
    const int pages = qBound(kLeastPagesHeight, most - rest - errorRoom, kPagesHeight);
    pages_->setFixedHeight(pages);
    setFixedHeight(rest + pages);
  }
  FormDialogFrame::showEvent(event);
}

// state_.tab is set before the page changes, because setCurrentIndex() raises currentChanged at
// once and the handler compares against it.
void ServiceEditorDialog::showTab(int tab) {
  state_.tab = tab;
  pages_->setCurrentIndex(tab);
  for (int t = 0; t < 2; ++t) setChosen(tabs_[t], t == tab);
}

// Passes on the task of saveFromDialog() without awaiting it here. The dialog, the service and
// state_ must remain alive while that task runs.
QCoro::Task<void> ServiceEditorDialog::save() { return saveFromDialog(this, auth_, state_); }
