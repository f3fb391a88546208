/*
 * Shows the support channels as clickable cards above the list of requests, and lets the user
 * create a request in a dialog or close one from its row. The constructor builds the fixed
 * widgets, shows the state as it stands and starts load(), which fills the cards and rows from the
 * reply. Creating and closing both hand load() to runListSave as the reload step, so the list is
 * fetched anew instead of being patched here. Flags in the state keep a second creation or closing
 * from starting while one runs. Card clicks go through an opener and a clipboard that can be
 * replaced.
 */
#include "views/settings/support_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/clipboard.h"
#include "ui/elided_label.h"
#include "ui/form_dialog_frame.h"
#include "ui/form_kit.h"
#include "ui/label.h"
#include "ui/list_load_step.h"
#include "ui/list_save_step.h"
#include "ui/modal.h"
#include "ui/record_list.h"
#include "ui/result_stack.h"
#include "ui/snack_bar.h"
#include "ui/view_guard.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kChannelCircle = 44;
constexpr int kChannelGlyph = 24;
constexpr int kTicketLineGap = 2;
constexpr int kSubtitleLines = 3;  // status and date, then the message: three lines in all

const QString kCloseTicket = QStringLiteral("Kapat");

// The address goes to the system's handler for its scheme as one argument, never to a shell.
class DesktopOpener : public UrlOpener {
 public:
  // The result tells whether the system took the address.
  bool open(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

// A channel's icon on a circle of its colour at 15 %.
class IconCircle : public QWidget {
 public:
  IconCircle(const QString& icon, const QColor& color, QWidget* parent) : QWidget(parent), icon_(icon), color_(color) {
    setFixedSize(kChannelCircle, kChannelCircle);
    // The circle lies on a button, so it lets the mouse through; otherwise a click on the icon
    // would not reach the card.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::withAlpha(color_, 0.15));
    p.drawEllipse(QRectF(rect()));
    // Drawn at the screen's pixel ratio to stay sharp: at ratio 2 the glyph needs 48 device pixels
    // for its 24 logical ones.
    const QPixmap glyph = AppTheme::iconPixmap(icon_, color_, kChannelGlyph, devicePixelRatioF());
    // The offset is (44 - 24) / 2 = 10, so the glyph covers 10 to 34 in both directions. The
    // target size is given in logical pixels, whatever the pixmap's own resolution.
    p.drawPixmap(QRect(QPoint((kChannelCircle - kChannelGlyph) / 2, (kChannelCircle - kChannelGlyph) / 2), QSize(kChannelGlyph, kChannelGlyph)), glyph);
  }

 private:
  QString icon_;
  QColor color_;
};

// Subject in bold; status, date and message under it, at most three lines; "Kapat" at the right
// unless the request is closed.
RowLayout ticketRows() {
  // The two columns are described by functions that run per ticket, so text and button follow the
  // record. The first column takes the free width, the second is a cell for the button.
  return {.columns = {
      {.flow = RowSlot::stacked,
       .spacing = kTicketLineGap,
       .parts =
           [](const Json& ticket) {
             const auto& c = AppTheme::light();
             // The clock is read each time the parts are built, not once when the layout is made,
             // so a page left open does not keep an old time.
             RowPart lines = RowParts::text(SupportScreenState::ticketSubtitle(ticket, Clock::now()),
                                            AppTheme::font(AppTheme::Type::label), c.mutedText, true);
             lines.maxLines = kSubtitleLines;
             return QList<RowPart>{
                 RowParts::text(json::text(ticket, "subject"), RowParts::nameFont(), c.text, false), lines};
           }},
      {.width = RowSlot::cell,
       .gap = AppTheme::Space::xl,
       .parts =
           [](const Json& ticket) {
             // An empty list leaves the cell blank. The button reports RowAction::remove, the
             // action the constructor connects to closeTicket(); changing one means changing the
             // other.
             if (!SupportScreenState::canClose(ticket)) return QList<RowPart>{};
             return QList<RowPart>{
                 RowParts::button(kCloseTicket, QStringLiteral("close"), ButtonTone::primary, RowAction::remove)};
           }},
  }};
}

}  // namespace

// ------------------------------------------------------------------------------- request dialog

SupportRequestDialog::SupportRequestDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("supportRequestDialog"));
  setWindowTitle(SupportTexts::createRequest);
  setFixedWidth(kWidth);
  setProperty("role", QStringLiteral("surface"));
  setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, AppTheme::Space::xl);
  column->setSpacing(AppTheme::Space::lg);
  auto* header = new DialogTitleBar(SupportTexts::createRequest, this);
  // The title bar's cross ends the dialog in the same way as the cancel button, so createTicket()
  // has just two outcomes to tell apart.
  connect(header, &DialogTitleBar::closeRequested, this, &QDialog::reject);
  column->addWidget(header);

  auto* fields = new QVBoxLayout;
  fields->setContentsMargins(AppTheme::Space::xl, AppTheme::Space::md, AppTheme::Space::xl, 0);
  fields->setSpacing(AppTheme::Space::lg);
  subject_ = new QLineEdit(this);
  subject_->setObjectName(QStringLiteral("subjectField"));
  fields->addWidget(labelledField(QStringLiteral("Konu"), true, subject_));
  message_ = multiLineField(QString(), 4, this);
  message_->setObjectName(QStringLiteral("messageBox"));
  fields->addWidget(labelledField(QStringLiteral("Mesaj"), true, message_));
  column->addLayout(fields);

  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(AppTheme::Space::xl, 0, AppTheme::Space::xl, 0);
  footer->addStretch(1);
  cancel_ = textButton(QStringLiteral("İptal"), this);
  cancel_->setObjectName(QStringLiteral("cancelButton"));
  send_ = filledButton(QStringLiteral("Gönder"), QStringLiteral("send"), ButtonTone::primary, this);
  send_->setObjectName(QStringLiteral("sendButton"));
  footer->addWidget(cancel_);
  footer->addWidget(send_);
  column->addLayout(footer);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // Accepts whatever the fields hold, even nothing. The texts are judged after the dialog has
  // closed, when createTicket() makes the body, and a refusal is shown on the page.
  connect(send_, &QPushButton::clicked, this, &QDialog::accept);
  keepEnterFromButtons(this);
}

// Both getters read the live fields, so they must be called before the dialog is deleted; closing
// alone keeps the text.
QString SupportRequestDialog::subject() const { return subject_->text(); }
QString SupportRequestDialog::message() const { return message_->toPlainText(); }

// ----------------------------------------------------------------------------------------- page

SupportScreen::SupportScreen(const PageContext& context, QWidget* parent)
    : QWidget(parent),
      auth_(context.auth),
      systemOpener_(std::make_unique<DesktopOpener>()),
      opener_(systemOpener_.get()),
      clipboard_(&systemClipboard()) {
  setProperty("role", QStringLiteral("page"));
  setAttribute(Qt::WA_StyledBackground);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(20, 18, 20, 20);
  outer->addStretch(1);
  QFrame* panel = makeCard(this);
  panel->setObjectName(QStringLiteral("supportPanel"));
  panel->setMaximumWidth(kPanelWidth);
  panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // With stretches 1, 100 and 1 the panel gets nearly the whole width. Once it reaches its
  // maximum, the two equal stretches share the rest and keep it centred.
  outer->addWidget(panel, 100);
  outer->addStretch(1);

  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(1, 1, 1, AppTheme::Space::xl);
  column->setSpacing(0);
  auto* header = new DialogTitleBar(SupportTexts::title, panel, QStringLiteral("panelHeader"));
  headerClose_ = header->closeButton();
  // The callback is copied into the slot, since the context is only a reference given to the
  // constructor. It may be empty, so it is tested before the call.
  connect(header, &DialogTitleBar::closeRequested, this, [back = context.back] {
    if (back) back();
  });
  column->addWidget(header);

  auto* content = new QWidget;
  auto* inner = new QVBoxLayout(content);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(AppTheme::Space::xl);
  // Stays empty until the first reply; fillChannels() puts the cards in.
  cardRow_ = new QHBoxLayout;
  cardRow_->setSpacing(AppTheme::Space::lg);
  inner->addLayout(cardRow_);

  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(headingLabel(SupportTexts::requests, content), 1);
  create_ = filledButton(SupportTexts::createRequest, QStringLiteral("add"), ButtonTone::primary, content);
  create_->setObjectName(QStringLiteral("createButton"));
  titleRow->addWidget(create_);
  inner->addLayout(titleRow);
  connect(create_, &QPushButton::clicked, this, [this] { startDetached(createTicket()); });

  tickets_ = new RecordListView(content);
  tickets_->setObjectName(QStringLiteral("ticketList"));
  tickets_->setRowLayout(ticketRows());
  inner->addWidget(tickets_, 1);
  // Only the close button's action is handled; any other row action is ignored.
  connect(tickets_, &RecordListView::actionTriggered, this, [this](int row, RowAction action) {
    if (action == RowAction::remove) startDetached(closeTicket(row));
  });
  // Takes the place of the list when there are no requests; refresh() shows one of the two and
  // hides the other.
  noTickets_ = plainLabel(SupportTexts::noRequests, content, QStringLiteral("emptyBox"));
  noTickets_->setObjectName(QStringLiteral("noTickets"));
  noTickets_->setAlignment(Qt::AlignCenter);
  inner->addWidget(noTickets_);
  inner->addStretch(0);
  email_ = plainLabel(QString(), content, QStringLiteral("secondary"));
  email_->setObjectName(QStringLiteral("emailLine"));
  email_->setFont(AppTheme::font(AppTheme::Type::label));
  // Lets the user mark the address with the mouse and copy it.
  email_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  inner->addWidget(email_);

  // Wraps the whole content, cards included, so loading and error states replace all of it while
  // the header and the footer button stay usable.
  body_ = new ResultStack(content, QString(), ResultStack::EmptyLook::note);
  auto* bodyBox = new QVBoxLayout;
  bodyBox->setContentsMargins(AppTheme::Space::xl + AppTheme::Space::xs, AppTheme::Space::xl,
                              AppTheme::Space::xl + AppTheme::Space::xs, AppTheme::Space::lg);
  bodyBox->addWidget(body_);
  column->addLayout(bodyBox, 1);

  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(0, 0, AppTheme::Space::xl + AppTheme::Space::xs, 0);
  footer->addStretch(1);
  close_ = dialogButton(DialogButtonKind::close, panel);
  // The page's way back.
  close_->setObjectName(QStringLiteral("backButton"));
  footer->addWidget(close_);
  column->addLayout(footer);
  connect(close_, &QPushButton::clicked, this, [back = context.back] {
    if (back) back();
  });

  // Shows the starting state before any reply. Both calls come last because refresh() and load()
  // use the list, the labels and body_, which must exist by then.
  refresh();
  startDetached(load());
}

SupportScreen::~SupportScreen() = default;

// Null puts the system's own handler back. The objects given are not owned here, so they must
// outlive their use by this screen. The desktop opener is kept even while another is in use, which
// is what makes the way back possible.
void SupportScreen::setLinkHandlers(UrlOpener* opener, TextClipboard* clipboard) {
  opener_ = opener ? opener : systemOpener_.get();
  clipboard_ = clipboard ? clipboard : &systemClipboard();
}

// The codes are compared exactly, case included: "phone" gives the handset, "Phone" would get the
// general support icon. A new channel code still shows a card, with this fallback and the primary
// colour.
QString SupportScreen::iconFor(const QString& code) {
  if (code == QLatin1String("whatsapp")) return QStringLiteral("chat");
  if (code == QLatin1String("alpemix")) return QStringLiteral("desktop_windows");
  if (code == QLatin1String("phone")) return QStringLiteral("phone_in_talk");
  return QStringLiteral("support_agent");
}

// Knows the same codes as iconFor(); a code added to one belongs in the other, or its card mixes a
// special icon with the fallback colour.
QColor SupportScreen::colorFor(const QString& code) {
  const auto& c = AppTheme::light();
  if (code == QLatin1String("whatsapp")) return c.whatsapp;
  if (code == QLatin1String("alpemix")) return c.accentViolet;
  if (code == QLatin1String("phone")) return c.accentSky;
  return c.primary;
}

void SupportScreen::fillChannels() {
  // Each load replaces the old cards. They are taken out of the row and hidden at once, because
  // deleteLater() waits for the event loop and they would otherwise stay visible beside the new
  // ones until then.
  for (QPushButton* card : std::as_const(cards_)) {
    cardRow_->removeWidget(card);
    card->hide();
    card->deleteLater();
  }
  // The list must not keep pointers to cards that are about to be deleted.
  cards_.clear();
  for (const Json& channel : state_.shownChannels()) {
    QPushButton* card = holderButton(this);
    card->setObjectName(QStringLiteral("channelCard"));
    AppTheme::setRole(card, QStringLiteral("channelCard"));
    auto* box = new QVBoxLayout(card);
    box->setContentsMargins(AppTheme::Space::lg, AppTheme::Space::xl, AppTheme::Space::lg, AppTheme::Space::xl);
    box->setSpacing(AppTheme::Space::sm);
    const QString code = json::text(channel, "code");
    box->addWidget(new IconCircle(iconFor(code), colorFor(code), card), 0, Qt::AlignHCenter);
    QLabel* title = plainLabel(json::text(channel, "title"), card);
    title->setFont(AppTheme::font(AppTheme::Type::body, QFont::Bold));
    title->setAlignment(Qt::AlignCenter);
    QLabel* subtitle = plainLabel(json::text(channel, "subtitle"), card, QStringLiteral("secondary"));
    subtitle->setFont(AppTheme::font(AppTheme::Type::caption));
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    for (QLabel* label : {title, subtitle}) {
      // As with the icon, the labels let clicks fall through to the card beneath.
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
      box->addWidget(label);
    }
    // A missing address stays distinct from an empty one: the first becomes no value, the second
    // an empty string, and openUrl() passes that difference on.
    const std::optional<QString> url =
        json::isPresent(channel, "url") ? std::optional<QString>(json::text(channel, "url")) : std::nullopt;
    // A button does not grow with its layout: room for the circle, the title and two lines.
    card->setMinimumHeight(box->sizeHint().height() + subtitle->fontMetrics().lineSpacing());
    // The address is captured by value, as the channel record may be replaced by a later load
    // while the card still stands.
    connect(card, &QPushButton::clicked, this, [this, url] { openUrl(url); });
    // Equal stretch for each card, so they share the width evenly.
    cardRow_->addWidget(card, 1);
    cards_.append(card);
  }
}

// Brings the fixed widgets in line with the state without fetching anything. It does not touch the
// cards or the rows; those are filled in load().
void SupportScreen::refresh() {
  const bool hasTickets = !state_.tickets().empty();
  tickets_->setVisible(hasTickets);
  noTickets_->setVisible(!hasTickets);
  email_->setText(QStringLiteral("E-posta: ") + state_.email());
  // Without an error the stack gets an empty text.
  body_->showState(state_.result(), state_.error().value_or(QString()));
}

// The state's function decides what to do with the address and may return a notice; with none
// returned, nothing is shown.
void SupportScreen::openUrl(const std::optional<QString>& address) {
  if (const std::optional<QString> notice = SupportScreenState::openUrl(address, *opener_, *clipboard_))
    SnackBar::show(this, *notice);
}

QCoro::Task<void> SupportScreen::load() {
  // Not a coroutine itself: it hands over the task of runListLoad, so whoever calls it must await
  // or start that task. The steps capture the screen, which therefore has to be alive when they
  // run.
  return runListLoad<SupportData>(
      {.page = this,
       .load = state_.load(),
       .result = body_,
       .fetch = [this](QObject* owner) { return auth_.client().get(owner, QStringLiteral("/support")); },
       .read = [this](Json reply) { return std::optional<SupportData>(state_.read(reply)); },
       .lend =
           [this](std::shared_ptr<const SupportData> data) {
             // The cards are made from the state, the rows from the data passed in, so both must
             // describe the same reply.
             fillChannels();
             tickets_->setRecords(data->tickets);
           },
       .refreshed = [this] { refresh(); },
       .shown = [this] { return state_.result(); }});
}

QCoro::Task<void> SupportScreen::createTicket() {
  // The flag is tested and set before the first wait. A second click while the dialog is open or
  // the request is being sent therefore returns here and opens no second dialog.
  if (state_.creating) co_return;
  state_.creating = true;
  auto* dialog = new SupportRequestDialog(this);
  dialog_ = dialog;
  const int result = co_await awaiting(this, openModal(dialog));
  std::optional<Json> body;
  // dialog_ is tested again after the wait, since the fields can be read only if the dialog still
  // exists. If it is gone, the result counts as not sent, even when it was accepted.
  const bool sent = result == QDialog::Accepted && dialog_;
  if (dialog_) {
    // Read before deleteLater(), while the fields are there. A body left without a value makes the
    // save below show its refusal text.
    if (sent) body = SupportScreenState::newTicketBody(dialog_->subject(), dialog_->message());
    dialog_->deleteLater();
  }
  // Cancelling skips the save and goes straight to clearing the flag. The same ticketKey is given
  // to the keyed post and to the save, so both work on one key kept in the state.
  if (sent) {
    // The dialog is gone by now: a refused or failed request leaves only its snack bar.
    QCoro::Task<void> saving = runListSave(
        {.page = this,
         .body = std::move(body),
         .refused = SupportTexts::subjectAndMessageRequired,
         .send = keyedPost(auth_.client(), state_.ticketKey, QStringLiteral("/support")),
         .reload = [this] { return load(); },
         .key = &state_.ticketKey,
         .saved = SupportTexts::requestCreated});
    co_await awaiting(this, std::move(saving));
  }
  // Reached after a cancel as well as after the save; without it the create button would do
  // nothing from then on.
  state_.creating = false;
}

QCoro::Task<void> SupportScreen::closeTicket(int row) {
  // Turns the row into a request id; no value means this row has nothing to close.
  const std::optional<qint64> id = state_.closeId(row);
  // Leaves without sending anything if a close is already running or the row gave no id.
  if (state_.closing || !id) co_return;
  // The id is copied into the send step, because the row number may mean another request once the
  // list is reloaded. Request 17 is sent as a PUT to "/support/17". Unlike creating, the closing
  // flag is not set here: its address is handed to runListSave as the busy flag.
  QCoro::Task<void> closing = runListSave(
      {.page = this,
       .body = SupportScreenState::closeBody(),
       .send = [this, id = *id](const Json& body) { return auth_.client().put(QStringLiteral("/support/%1").arg(id), body); },
       .reload = [this] { return load(); },
       .busy = &state_.closing});
  co_await awaiting(this, std::move(closing));
}
