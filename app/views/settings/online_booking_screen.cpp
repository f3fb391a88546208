/*
 * Runs the settings page for online booking: two switches and a link to copy in the upper card,
 * customer reviews or gallery pictures in the lower one. What is shown comes from state_, which
 * replies and input change and the fill and refresh methods read. bootstrap() has to get the
 * settings first, then loadTab() fetches the current tab's list; a change of tab or filter and a
 * successful delete come back to loadTab(). Both edit forms go through runForm(), one dialog at a
 * time, and their input is sent after the dialog closes.
 */
#include "views/settings/online_booking_screen.h"

#include "core/async.h"
#include "core/list_page.h"
#include "core/outcome.h"
#include "services/api_exception.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/clipboard.h"
#include "ui/containers.h"
#include "ui/elided_label.h"
#include "ui/field_binder.h"
#include "ui/form_dialog_frame.h"
#include "ui/form_kit.h"
#include "ui/form_send.h"
#include "ui/label.h"
#include "ui/list_load_step.h"
#include "ui/list_save_step.h"
#include "ui/modal.h"
#include "ui/page_scaffold.h"
#include "ui/record_list.h"
#include "ui/result_stack.h"
#include "ui/snack_bar.h"
#include "ui/toggle_switch.h"
#include "ui/url_image.h"
#include "ui/view_guard.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kBookingDialogWidth = 420;
constexpr int kReviewFilterWidth = 120;
constexpr int kGalleryThumbnail = 56;
// Used both as the width of the two icon columns and as the size of the icons in them, so the two
// stay equal.
constexpr int kReviewIcon = 20;

// One text for the chip in a row, for the measuring of that chip's column and for the check box in
// the review dialog.
const QString kReviewApproved = QStringLiteral("Onaylı");

struct ReviewFilterEntry {
  QString label;
  QString value;
};
// The value becomes the item data of the combo box; chooseFilter() hands it to state_ and finds
// the entry again by comparing it with state_.filter().
const ReviewFilterEntry kReviewFilters[] = {{QStringLiteral("Tümü"), QStringLiteral("all")},
                                {QStringLiteral("Onaylı"), QStringLiteral("approved")},
                                {QStringLiteral("Bekleyen"), QStringLiteral("pending")}};

// A label, an optional grey line under it, and a switch at the right.
QWidget* bookingSwitchRow(const QString& label, const QString& subtitle, ToggleSwitch* toggle, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  QLabel* title = plainLabel(label, row);
  title->setFont(AppTheme::font(AppTheme::Type::body, QFont::DemiBold));
  texts->addWidget(title);
  if (!subtitle.isEmpty()) {
    QLabel* under = plainLabel(subtitle, row, QStringLiteral("secondary"));
    under->setFont(AppTheme::font(AppTheme::Type::label));
    texts->addWidget(under);
  }
  line->addLayout(texts, 1);
  toggle->setParent(row);
  line->addWidget(toggle, 0, Qt::AlignVCenter);
  return row;
}

// The name in bold over the stars and the comment; the approval chip, edit and delete at the right.
RowLayout bookingReviewRows() {
  // The row lambdas run long after this function has returned, so the font is captured by copy.
  const QFont small = AppTheme::font(AppTheme::Type::label);
  // Describes a review row from left to right. The chip's column gets its width from a chip
  // measured here, so it fits the text and font in use. The actions named in the icon parts are
  // the ones that the list's actionTriggered handler in contentCard() tells apart.
  return {.columns = {
      {.flow = RowSlot::stacked,
       .spacing = 3,
       .parts =
           [small](const Json& review) {
             const auto& c = AppTheme::light();
             return QList<RowPart>{
                 RowParts::text(json::text(review, "customer_name"), RowParts::nameFont(), c.text, false),
                 RowParts::text(reviewSubtitle(review), small, c.mutedText, false)};
           }},
      {.width = RowSlot::fixed,
       .size = RowParts::chip(kReviewApproved, ButtonTone::success).rect.width(),
       .gap = 16,
       .parts =
           [](const Json& review) {
             // A review that is not approved gets no chip, but the column has a fixed width, so
             // edit and delete stand at the same place in each row.
             if (!json::flag(review, "is_approved")) return QList<RowPart>{};
             return QList<RowPart>{RowParts::chip(kReviewApproved, ButtonTone::success)};
           }},
      {.width = RowSlot::icon,
       .size = kReviewIcon,
       .gap = 8,
       .parts =
           [](const Json&) {
             return QList<RowPart>{RowParts::icon(QStringLiteral("edit"), AppTheme::light().primary,
                                                  ListPageTexts::edit, RowAction::edit, kReviewIcon)};
           }},
      {.width = RowSlot::icon,
       .size = kReviewIcon,
       .parts =
           [](const Json&) {
             return QList<RowPart>{RowParts::icon(QStringLiteral("delete_outline"), AppTheme::light().danger,
                                                  ListPageTexts::remove, RowAction::remove, kReviewIcon)};
           }},
  }};
}

}  // namespace

OnlineBookingScreen::OnlineBookingScreen(const PageContext& context, QWidget* parent)
    : QWidget(parent),
      auth_(context.auth),
      clipboard_(&systemClipboard()) {
  QVBoxLayout* page = cardsPage(this, context.back);

  // The two cards scroll as one column; the lists' card is at least as high as the page, so a list
  // gets the page's height once the settings have scrolled away.
  auto* cards = new QWidget;
  cards->setProperty("role", QStringLiteral("page"));
  cards->setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(cards);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  column->addWidget(settingsCard());
  contentCard_ = contentCard();
  // The stretch gives the lists' card the spare height, while the settings card keeps to its own.
  column->addWidget(contentCard_, 1);
  cardsScroll_ = verticalScroll(cards);
  // The viewport is watched rather than the scroll area, since its height is the part of the page
  // that can really be seen; eventFilter() passes it on to contentCard_.
  cardsScroll_->viewport()->installEventFilter(this);
  body_ = new ResultStack(cardsScroll_, QString(), ResultStack::EmptyLook::note, this);
  page->addWidget(body_, 1);

  // Progress covers the page until bootstrap() has an answer. refreshTab() runs before it, so that
  // buttons, texts and the visible list already match the starting tab when the page appears.
  body_->showState(ResultState::progress);
  refreshTab();
  startDetached(bootstrap());
}

OnlineBookingScreen::~OnlineBookingScreen() = default;

// A null pointer puts the system clipboard back, so copyLink() can use clipboard_ without a check.
void OnlineBookingScreen::setClipboard(TextClipboard* clipboard) {
  clipboard_ = clipboard ? clipboard : &systemClipboard();
}

// ----------------------------------------------------------------------------------------- cards

QWidget* OnlineBookingScreen::settingsCard() {
  QFrame* card = makeCard();
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(12);
  column->addWidget(headingLabel(QStringLiteral("Online Randevu"), card));
  bookingSwitch_ = new ToggleSwitch;
  bookingSwitch_->setObjectName(QStringLiteral("bookingSwitch"));
  column->addWidget(bookingSwitchRow(QStringLiteral("Online randevu açık"), QString(), bookingSwitch_, card));
  approvalSwitch_ = new ToggleSwitch;
  approvalSwitch_->setObjectName(QStringLiteral("approvalSwitch"));
  column->addWidget(bookingSwitchRow(QStringLiteral("Onay zorunlu"), QStringLiteral("Online talepler bekleyen olarak gelsin"),
                                     approvalSwitch_, card));
  // Only the page's flags change: nothing goes out before "Ayarları Kaydet".
  connect(bookingSwitch_, &ToggleSwitch::clicked, this, [this](bool on) { state_.settings.bookingEnabled = on; });
  connect(approvalSwitch_, &ToggleSwitch::clicked, this, [this](bool on) { state_.settings.requireApproval = on; });

  // Label and button share one row, which fillSettings() hides as a whole when there is no booking
  // path to copy.
  linkRow_ = new QWidget(card);
  auto* link = new QHBoxLayout(linkRow_);
  link->setContentsMargins(0, 0, 0, 0);
  link_ = plainLabel(QString(), linkRow_, QStringLiteral("secondary"));
  link_->setObjectName(QStringLiteral("bookingLink"));
  link_->setFont(AppTheme::font(AppTheme::Type::label));
  link_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  link->addWidget(link_, 1);
  copy_ = textButton(QStringLiteral("Kopyala"), linkRow_);
  copy_->setObjectName(QStringLiteral("copyButton"));
  copy_->setIcon(AppTheme::icon(QStringLiteral("content_copy"), AppTheme::light().primary, 16));
  link->addWidget(copy_);
  connect(copy_, &QPushButton::clicked, this, &OnlineBookingScreen::copyLink);
  column->addWidget(linkRow_);

  auto* footer = new QHBoxLayout;
  footer->addStretch(1);
  save_ = new BusyButton(QStringLiteral("Ayarları Kaydet"), card);
  save_->setObjectName(QStringLiteral("saveButton"));
  setFilledLook(save_, QStringLiteral("save"), ButtonTone::primary);
  footer->addWidget(save_);
  column->addLayout(footer);
  connect(save_, &QPushButton::clicked, this, [this] { startDetached(saveSettings()); });
  return card;
}

QWidget* OnlineBookingScreen::contentCard() {
  QFrame* card = makeCard();
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(20, 12, 20, 16);
  column->setSpacing(10);

  auto* top = new QHBoxLayout;
  top->setSpacing(4);
  reviewsTabButton_ = lineTabButton(QStringLiteral("Müşteri Yorumları"), QStringLiteral("chat"), ButtonTone::primary, card);
  reviewsTabButton_->setObjectName(QStringLiteral("reviewsTab"));
  galleryTabButton_ = lineTabButton(QStringLiteral("Galeri"), QStringLiteral("photo_library"), ButtonTone::primary, card);
  galleryTabButton_->setObjectName(QStringLiteral("galleryTab"));
  top->addWidget(reviewsTabButton_);
  top->addWidget(galleryTabButton_);
  top->addStretch(1);
  connect(reviewsTabButton_, &QPushButton::clicked, this, [this] { chooseTab(reviewsTab); });
  connect(galleryTabButton_, &QPushButton::clicked, this, [this] { chooseTab(galleryTab); });
  filterChoice_ = new ElidingComboBox(card);
  filterChoice_->setObjectName(QStringLiteral("reviewFilter"));
  filterChoice_->setProperty("role", QStringLiteral("compact"));
  filterChoice_->setMinimumWidth(kReviewFilterWidth);
  for (const ReviewFilterEntry& entry : kReviewFilters) filterChoice_->addItem(entry.label, entry.value);
  top->addWidget(filterChoice_);
  // Only a user's pick emits activated, so the setCurrentIndex() call in chooseFilter() does not
  // lead back here. A negative index is passed on as an empty filter.
  connect(filterChoice_, &ElidingComboBox::activated, this,
          [this](int index) { chooseFilter(index >= 0 ? filterChoice_->itemData(index).toString() : QString()); });
  column->addLayout(top);
  column->addWidget(makeDivider(card));

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  add_ = filledButton(QString(), QStringLiteral("add"), ButtonTone::primary, card);
  add_->setObjectName(QStringLiteral("addButton"));
  actions->addWidget(add_);
  column->addLayout(actions);
  // One button serves both tabs: refreshTab() changes its text, and the tab is looked up at the
  // click, not when the connection is made. Called without a record, either form opens for a new
  // entry.
  connect(add_, &QPushButton::clicked, this, [this] {
    startDetached(state_.tab() == reviewsTab ? openReviewForm() : openGalleryForm());
  });

  reviewList_ = new RecordListView;
  reviewList_->setObjectName(QStringLiteral("reviewList"));
  reviewList_->setRowLayout(bookingReviewRows());
  // The row number is an index into state_.reviews(), the same list that loadTab() gives to
  // setRecords(). An edit of a row that state_ no longer has does nothing; for a removal,
  // deleteReview() makes that check itself.
  connect(reviewList_, &RecordListView::actionTriggered, this, [this](int row, RowAction action) {
    const std::optional<Json> review = state_.review(row);
    if (action == RowAction::edit && review)
      startDetached(openReviewForm(*review));
    else if (action == RowAction::remove)
      startDetached(deleteReview(row));
  });
  reviewResult_ = new ResultStack(reviewList_, ListPageTexts::emptyResult, ResultStack::EmptyLook::closableBanner);
  // Closing the banner is recorded in state_ first, because refreshLists() works out again from
  // there what each list shows.
  connect(reviewResult_, &ResultStack::emptyClosed, this, [this] {
    state_.closeEmpty();
    refreshLists();
  });

  auto* pictures = new QWidget;
  pictures->setProperty("role", QStringLiteral("surface"));
  pictures->setAttribute(Qt::WA_StyledBackground);
  galleryColumn_ = new QVBoxLayout(pictures);
  galleryColumn_->setContentsMargins(0, 0, 0, 0);
  galleryColumn_->setSpacing(RecordListView::kRowGap);
  // This stretch must stay the last item: it pushes the rows to the top, and fillGallery() inserts
  // each new row just before it.
  galleryColumn_->addStretch(1);
  galleryResult_ = new ResultStack(verticalScroll(pictures), ListPageTexts::emptyResult,
                                   ResultStack::EmptyLook::closableBanner);
  connect(galleryResult_, &ResultStack::emptyClosed, this, [this] {
    state_.closeEmpty();
    refreshLists();
  });

  lists_ = new QStackedWidget(card);
  // Reviews are page 0 and the gallery is page 1. refreshTab() uses the tab's number as the page
  // index, so this order has to match the values of reviewsTab and galleryTab.
  lists_->addWidget(reviewResult_);
  lists_->addWidget(galleryResult_);
  column->addWidget(lists_, 1);
  return card;
}

// ---------------------------------------------------------------------------------------- shown

void OnlineBookingScreen::fillSettings() {
  // Goes one way, from state_ to the widgets; the way back is the clicked handlers in
  // settingsCard(). bootstrap() calls it once takeSettings() has accepted the reply.
  const OnlineBookingSettings& settings = state_.settings;
  bookingSwitch_->setChecked(settings.bookingEnabled);
  approvalSwitch_->setChecked(settings.requireApproval);
  link_->setText(settings.bookingPath);
  linkRow_->setVisible(!settings.bookingPath.isEmpty());
}

// Sets all that depends on the tab from state_.tab(), so the tab has to be changed in state_
// before the call. It fetches nothing: chooseTab() and bootstrap() start the load themselves.
void OnlineBookingScreen::refreshTab() {
  const bool reviews = state_.tab() == reviewsTab;
  setChosen(reviewsTabButton_, reviews);
  setChosen(galleryTabButton_, !reviews);
  filterChoice_->setVisible(reviews);
  add_->setText(reviews ? QStringLiteral("Yorum Ekle") : QStringLiteral("Galeri Ekle"));
  lists_->setCurrentIndex(int(state_.tab()));
  refreshLists();
}

// Both lists are brought up to date, the hidden one too, so switching tabs does not uncover an
// outdated state.
void OnlineBookingScreen::refreshLists() {
  reviewResult_->showState(state_.listResult(reviewsTab));
  galleryResult_->showState(state_.listResult(galleryTab));
}

QList<QWidget*> OnlineBookingScreen::galleryRows() const { return galleryRows_; }

// Keeps the lists' card at least as high as the viewport. With a viewport of 700 and a settings
// card of 260, the column is 260 + 14 + 700 = 974 high, so it scrolls by 274 and the lists then
// fill the view.
bool OnlineBookingScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cardsScroll_->viewport() && event->type() == QEvent::Resize)
    contentCard_->setMinimumHeight(cardsScroll_->viewport()->height());
  return QWidget::eventFilter(watched, event);
}

// Builds the gallery anew from state_.gallery(). Old rows are taken out of the layout and hidden
// at once, because deleteLater() keeps them alive until the event loop runs again and they would
// otherwise show among the new ones.
void OnlineBookingScreen::fillGallery() {
  for (QWidget* row : std::as_const(galleryRows_)) {
    galleryColumn_->removeWidget(row);
    row->hide();
    row->deleteLater();
  }
  galleryRows_.clear();
  const auto& c = AppTheme::light();
  QWidget* parent = galleryColumn_->parentWidget();
  const Json& gallery = state_.gallery();
  for (size_t i = 0; i < gallery.size(); ++i) {
    const Json& item = gallery[i];
    QFrame* row = makeCard(parent);
    row->setObjectName(QStringLiteral("galleryRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(RecordListView::kPaddingX, RecordListView::kPaddingY / 2, RecordListView::kPaddingX / 2,
                             RecordListView::kPaddingY / 2);
    line->setSpacing(AppTheme::Space::lg);
    auto* thumbnail = new UrlImage(QSize(kGalleryThumbnail, kGalleryThumbnail), AppTheme::Radius::md, row);
    thumbnail->setObjectName(QStringLiteral("thumbnail"));
    thumbnail->setMissingShowsBroken(true);
    thumbnail->setUrl(json::text(item, "image_url"));
    line->addWidget(thumbnail);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = plainLabel(galleryTitle(item), row);
    title->setObjectName(QStringLiteral("galleryTitle"));
    title->setFont(RowParts::nameFont());
    texts->addWidget(title);
    // The address can be far longer than the row, so it goes into an eliding label and not a plain
    // one.
    auto* address = new ElidedLabel(json::text(item, "image_url"), row);
    address->setObjectName(QStringLiteral("galleryAddress"));
    AppTheme::setRole(address, QStringLiteral("secondary"));
    address->setFont(AppTheme::font(AppTheme::Type::label));
    texts->addWidget(address);
    line->addLayout(texts, 1);
    QToolButton* edit = iconButton(QStringLiteral("edit"), ListPageTexts::edit, c.primary, row);
    edit->setObjectName(QStringLiteral("editButton"));
    QToolButton* remove = iconButton(QStringLiteral("delete_outline"), ListPageTexts::remove, c.danger, row);
    remove->setObjectName(QStringLiteral("deleteButton"));
    line->addWidget(edit);
    line->addWidget(remove);
    // The buttons keep the position, not the record. Positions stay right because a newly loaded
    // gallery rebuilds the rows as well, and one that state_ cannot resolve opens or deletes
    // nothing.
    const int index = int(i);
    connect(edit, &QToolButton::clicked, this, [this, index] {
      if (const std::optional<Json> picture = state_.picture(index)) startDetached(openGalleryForm(*picture));
    });
    connect(remove, &QToolButton::clicked, this, [this, index] { startDetached(deleteGallery(index)); });
    // count() - 1 is the place of the closing stretch. With two rows already in, the count is 3,
    // so the new row goes in at 2 and the stretch moves to 3.
    galleryColumn_->insertWidget(galleryColumn_->count() - 1, row);
    galleryRows_.append(row);
  }
}

// ------------------------------------------------------------------------------------------ loads

QCoro::Task<void> OnlineBookingScreen::bootstrap() {
  // Opens the page in two steps, settings and then the first list. A failed request, or a reply
  // that takeSettings() turns down, skips the list, and the last line shows whatever pageResult()
  // makes of the outcome.
  body_->showState(state_.pageResult());
  // busy is a count and not a flag, so requests that overlap add up. Each increase needs its
  // decrease right after the await, as in saveSettings() and removeAt().
  ++state_.busy;
  const Outcome<Json> reply =
      co_await awaiting(this, outcomeOf(auth_.client().get(this, QStringLiteral("/online-booking/settings"))));
  --state_.busy;
  if (!reply) {
    state_.failOpening(*reply.failure);
  } else if (state_.takeSettings(*reply)) {
    fillSettings();
    // The list is awaited before opened() is called, so the page is marked as open only after its
    // first list load has ended.
    co_await awaiting(this, loadTab());
    state_.opened();
  }
  body_->showState(state_.pageResult(), state_.openingError().value_or(QString()));
}

QCoro::Task<void> OnlineBookingScreen::loadTab() {
  // Tab, path and query are fixed here, when the load starts. The steps below use this copy, so a
  // reply that comes after a change of tab is still read as the list it was asked for.
  const OnlineBookingState::TabList list = state_.openList();
  // A later load of the same list (another filter) decides what it shows; a failure shows in a
  // snack bar and the list stays.
  return runListLoad<Json>(
      {.page = this,
       .load = list.load,
       .result = nullptr,
       .fetch = [this, list](QObject* owner) { return auth_.client().get(owner, list.path, list.query); },
       .read = [tab = list.tab](Json reply) { return OnlineBookingState::readList(tab, reply); },
       .lend =
           [this, tab = list.tab](std::shared_ptr<const Json>) {
             // This has to go by the tab of the load, not by state_.tab(), since the user may have
             // moved to the other tab in the meantime.
             state_.listLoaded();
             if (tab == galleryTab)
               fillGallery();
             else
               reviewList_->setRecords(state_.reviews());
           },
       .refreshed =
           [this, &load = list.load] {
             // While the load is still running nothing is touched, so the present list stays
             // visible during a reload. Once it has ended, an error is shown first and then both
             // lists are refreshed.
             if (load.loading()) return;
             if (load.error()) SnackBar::show(this, *load.error());
             refreshLists();
           }});
}

void OnlineBookingScreen::chooseTab(Tab tab) {
  // When state_ reports no change of tab, nothing is redrawn or fetched. Otherwise the new tab
  // appears at once and its list follows when the reply is in.
  if (!state_.chooseTab(tab)) return;
  refreshTab();
  startDetached(loadTab());
}

void OnlineBookingScreen::chooseFilter(const QString& filter) {
  state_.chooseFilter(filter);
  // The box is set from state_.filter() and not from the argument, so it shows the filter in force
  // also when this is called from code and not by a pick in the box.
  for (int i = 0; i < filterChoice_->count(); ++i)
    if (filterChoice_->itemData(i).toString() == state_.filter()) filterChoice_->setCurrentIndex(i);
  startDetached(loadTab());
}

// ----------------------------------------------------------------------------------------- writes

QCoro::Task<void> OnlineBookingScreen::saveSettings() {
  // A second tap during a save is dropped. The flag and the busy look are set before the await and
  // cleared after it on success and failure alike.
  if (state_.savingSettings) co_return;
  state_.savingSettings = true;
  save_->setBusy(true);
  ++state_.busy;
  // The body is built now, so a switch tapped while the request is under way is not part of it and
  // needs another save.
  QCoro::Task<Json> saving = auth_.client().put(QStringLiteral("/online-booking/settings"), state_.settings.body());
  const Outcome<Json> reply = co_await awaiting(this, outcomeOf(std::move(saving)));
  --state_.busy;
  // A failure does not turn the switches back: state_.settings keeps what the user chose, and the
  // next save sends it again.
  SnackBar::show(this, reply ? OnlineBookingTexts::saved : *reply.failure);
  state_.savingSettings = false;
  save_->setBusy(false);
}

void OnlineBookingScreen::copyLink() {
  // Copies the path from state_, so the result does not depend on what part of the label is
  // selected.
  clipboard_->setText(state_.settings.bookingPath);
  SnackBar::show(this, OnlineBookingTexts::linkCopied);
}

// Shows and edits state_.reviewForm, which openReviewForm() must have filled before: the missing
// id decides the title, and the binder writes the input straight into the form's fields.
FormDialogFrame* OnlineBookingScreen::reviewDialog() {
  const bool isNew = !state_.reviewForm.id;
  auto* dialog = new FormDialogFrame(isNew ? QStringLiteral("Yorum Ekle") : QStringLiteral("Yorum Düzenle"),
                                     FormDialogFrame::Saving::pageSide, true, this);
  dialog->setObjectName(QStringLiteral("reviewDialog"));
  dialog->setFrameWidth(kBookingDialogWidth);
  dialog->closeButton()->setText(QStringLiteral("İptal"));
  auto* name = new QLineEdit(dialog);
  name->setObjectName(QStringLiteral("nameField"));
  dialog->addField(QStringLiteral("Müşteri Adı"), name, true);
  dialog->binder().text(name, state_.reviewForm.customerName);
  QPlainTextEdit* comment = multiLineField(QString(), 3, dialog);
  comment->setObjectName(QStringLiteral("commentBox"));
  dialog->addField(QStringLiteral("Yorum"), comment, true);
  dialog->binder().text(comment, state_.reviewForm.comment);
  auto* rating = new ElidingComboBox(dialog);
  rating->setObjectName(QStringLiteral("ratingChoice"));
  for (int r = 1; r <= 5; ++r) rating->addItem(QString::number(r), r);
  // The entries 1 to 5 stand at indexes 0 to 4, so a rating of 4 selects index 3. The item data
  // holds the rating itself, which is why the binding below needs no shift.
  rating->setCurrentIndex(state_.reviewForm.rating - 1);
  dialog->addField(QStringLiteral("Puan"), rating);
  dialog->binder().choice(rating, [this](qint64 r) { state_.reviewForm.rating = int(r); });
  auto* approved = new QCheckBox(kReviewApproved, dialog);
  approved->setObjectName(QStringLiteral("approvedBox"));
  dialog->binder().check(approved, state_.reviewForm.approved);
  dialog->addRow(approved);
  return dialog;
}

// The counterpart of reviewDialog() for state_.galleryForm, with the same rule: the form is filled
// first, and its id tells a new picture from an existing one.
FormDialogFrame* OnlineBookingScreen::galleryDialog() {
  const bool isNew = !state_.galleryForm.id;
  auto* dialog = new FormDialogFrame(isNew ? QStringLiteral("Galeri Ekle") : QStringLiteral("Galeri Düzenle"),
                                     FormDialogFrame::Saving::pageSide, true, this);
  dialog->setObjectName(QStringLiteral("galleryDialog"));
  dialog->setFrameWidth(kBookingDialogWidth);
  dialog->closeButton()->setText(QStringLiteral("İptal"));
  auto* title = new QLineEdit(dialog);
  title->setObjectName(QStringLiteral("titleField"));
  dialog->addField(QStringLiteral("Başlık"), title);
  dialog->binder().text(title, state_.galleryForm.title);
  auto* address = new QLineEdit(dialog);
  address->setObjectName(QStringLiteral("addressField"));
  dialog->addField(QStringLiteral("Görsel URL"), address, true);
  dialog->binder().text(address, state_.galleryForm.imageUrl);
  return dialog;
}

QCoro::Task<void> OnlineBookingScreen::openReviewForm(std::optional<Json> review) {
  // The flag is shared with openGalleryForm(), so one dialog is open at a time. It is set before
  // the dialog is built, and runForm() clears it once the dialog has closed.
  if (state_.formOpen) co_return;
  state_.formOpen = true;
  // Without a review this starts a blank form and wipes what an earlier dialog left behind.
  state_.reviewForm = ReviewForm::of(review);
  // A new review starts approved.
  if (!review) state_.reviewForm.approved = true;
  // Made before the await: GCC 12 destroys temporaries of a co_await operand twice.
  QCoro::Task<void> shown = runForm(
      reviewDialog(), [this](const QString& refused) { return state_.formSave.beginSave(state_.reviewForm, refused); },
      OnlineBookingTexts::reviewRequired);
  co_await awaiting(this, std::move(shown));
}

QCoro::Task<void> OnlineBookingScreen::openGalleryForm(std::optional<Json> item) {
  if (state_.formOpen) co_return;
  state_.formOpen = true;
  state_.galleryForm = GalleryForm::of(item);
  // The lambda is not run until the dialog has been accepted, so beginSave() sees the final input
  // and not the values the form opened with.
  QCoro::Task<void> shown = runForm(
      galleryDialog(), [this](const QString& refused) { return state_.formSave.beginSave(state_.galleryForm, refused); },
      OnlineBookingTexts::imageRequired);
  co_await awaiting(this, std::move(shown));
}

// The common course of both forms: show the dialog, wait, then send and load the list again. The
// caller supplies the dialog and a begin function that turns its form into the body to send;
// refused is the text for a form that cannot be sent.
QCoro::Task<void> OnlineBookingScreen::runForm(FormDialogFrame* dialog,
                                               std::function<std::optional<Json>(const QString& refused)> begin,
                                               QString refused) {
  dialog_ = dialog;
  const int result = co_await awaiting(this, openModal(dialog_));
  // The dialog may have been destroyed during the wait, so dialog_ is tested before it is used
  // again.
  if (dialog_) dialog_->deleteLater();
  state_.formOpen = false;
  // formOpen is already cleared here, so a new dialog can be opened while an earlier save is
  // running. If it is accepted before that save ends, it stops at this check, because both forms
  // share one formSave.
  if (result != QDialog::Accepted || state_.formSave.saving()) co_return;
  // Initializers in braces are evaluated in the order written, so begin(refused) still reads the
  // text before the next line moves it away. Swapping the two would hand begin an emptied string.
  QCoro::Task<void> saving = runListSave(
      {.page = this,
       .body = begin(refused),
       .refused = std::move(refused),
       .send = [this](const Json& body) { return sendFormSave(auth_.client(), state_.formSave, body); },
       .reload = [this] { return loadTab(); },
       .save = &state_.formSave});
  co_await awaiting(this, std::move(saving));
}

// The row is turned into a record, and the record into a path, before anything is awaited, so a
// list that changes later cannot redirect the delete. A row that does not exist ends it quietly.
QCoro::Task<void> OnlineBookingScreen::deleteReview(int row) {
  const std::optional<Json> review = state_.review(row);
  if (!review) co_return;
  QCoro::Task<void> removing = removeAt(reviewDeletePath(*review));
  co_await awaiting(this, std::move(removing));
}

QCoro::Task<void> OnlineBookingScreen::deleteGallery(int row) {
  const std::optional<Json> picture = state_.picture(row);
  if (!picture) co_return;
  QCoro::Task<void> removing = removeAt(galleryDeletePath(*picture));
  co_await awaiting(this, std::move(removing));
}

// Sent at once, without a question.
QCoro::Task<void> OnlineBookingScreen::removeAt(std::optional<QString> path) {
  // A record for which no delete path could be made sends nothing and shows no message.
  if (!path) co_return;
  ++state_.busy;
  const Outcome<Json> reply = co_await awaiting(this, outcomeOf(auth_.client().del(*path)));
  --state_.busy;
  if (!reply) {
    SnackBar::show(this, *reply.failure);
    co_return;
  }
  // Only a successful delete loads the list again; after a failure it stays as it was, under the
  // message. The row is not taken out by hand, so the list shown always comes from a reply.
  co_await awaiting(this, loadTab());
}
