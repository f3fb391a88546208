/*
 * Shows the set-up steps as a card of clickable rows and keeps it in line with one state object.
 * load() and complete() are coroutines that change this state, and refresh() is the one place that
 * copies it to the widgets, so a state change shows only after a refresh(). The constructor builds
 * the widgets, paints the initial state and then starts the first load. Row clicks leave through
 * the callback; the card itself switches no page.
 */
#include "views/shell/setup_checklist.h"

#include "core/async.h"
#include "core/outcome.h"
#include "services/auth_service.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/label.h"
#include "ui/list_load_step.h"
#include "ui/list_save_step.h"
#include "ui/view_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMarkSize = 22;
const QString kDoneIcon = QStringLiteral("check_circle");
const QString kOpenIcon = QStringLiteral("radio_button_unchecked");

}  // namespace

SetupChecklist::SetupChecklist(AuthService& auth, std::function<void(PanelPage)> onOpen, QWidget* parent)
    : QWidget(parent), auth_(auth), onOpen_(std::move(onOpen)) {
  using namespace AppTheme;
  setObjectName(QStringLiteral("setupChecklist"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  QFrame* card = makeCard(this);
  outer->addWidget(card);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::lg);
  column->setSpacing(Space::md);

  auto* title = plainLabel(QStringLiteral("İlk kurulum"), card);
  title->setFont(AppTheme::font(Type::title, QFont::Bold));
  column->addWidget(title);
  auto* intro = plainLabel(QStringLiteral("Üç adımı tamamlayın, ardından kurulumu bitirin. Hazır hizmetler kendi "
                                          "fiyat ve sürelerinizle düzenlenebilir."),
                           card, QStringLiteral("secondary"));
  intro->setWordWrap(true);
  column->addWidget(intro);
  error_ = plainLabel(QString(), card, QStringLiteral("error"));
  error_->setObjectName(QStringLiteral("setupError"));
  error_->setWordWrap(true);
  error_->hide();
  column->addWidget(error_);

  for (const SetupStep& step : setupSteps()) {
    // Marks and rows are appended in the order of setupSteps(), so one index names the same step
    // in all three lists; refresh() and showsDone() rely on that.
    QLabel* mark = iconLabel(kOpenIcon, light().mutedText, kMarkSize);
    QPushButton* row =
        rowButton(mark, step.text, iconLabel(QStringLiteral("chevron_right"), light().mutedText, 20), card);
    connect(row, &QPushButton::clicked, this, [this, page = step.page] { open(page); });
    column->addWidget(row);
    steps_.append(row);
    marks_.append(mark);
  }

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(Space::md);
  complete_ = new BusyButton(QStringLiteral("Kurulumu tamamla"), card);
  complete_->setBusyText(QStringLiteral("Kaydediliyor…"));
  refresh_ = textButton(QStringLiteral("Durumu yenile"), card);
  online_ = textButton(QStringLiteral("Online randevu ayarları"), card);
  buttons->addWidget(complete_);
  buttons->addWidget(refresh_);
  buttons->addWidget(online_);
  buttons->addStretch(1);
  column->addLayout(buttons);
  connect(complete_, &QPushButton::clicked, this, [this] { startDetached(complete()); });
  connect(refresh_, &QPushButton::clicked, this, [this] { startDetached(load()); });
  connect(online_, &QPushButton::clicked, this, [this] { open(PanelPage::onlineBooking); });

  auto* footer = plainLabel(QStringLiteral("Yeni işletme, kurulumu tamamlanınca listelenir. Online randevu için "
                                           "işletme ve hizmet ayarlarını ayrıca açın."),
                            card, QStringLiteral("secondary"));
  footer->setFont(AppTheme::font(Type::caption));
  footer->setWordWrap(true);
  column->addWidget(footer);

  // Paints the state as it stands before any answer, so the error label and the finish button
  // start out consistent while the first load is under way.
  refresh();
  startDetached(load());
}

bool SetupChecklist::showsDone(int index) const {
  // value() yields null for an index outside the list, which makes the first test guard the
  // marks_[index] after it: an index equal to the number of marks gives false.
  return marks_.value(index) && marks_[index]->property("iconName").toString() == kDoneIcon;
}

void SetupChecklist::open(PanelPage page) {
  if (onOpen_) onOpen_(page);
}

void SetupChecklist::refresh() {
  const AppTheme::Palette& c = AppTheme::light();
  // Finished: no space at all. A card without a parent is never made a window of its own here.
  if (state_.completed())
    hide();
  else if (parentWidget())
    show();
  error_->setText(state_.error().value_or(QString()));
  error_->setVisible(state_.error().has_value());
  for (int i = 0; i < marks_.size(); ++i) {
    const bool done = state_.stepDone(setupSteps()[i].key);
    const QString icon = done ? kDoneIcon : kOpenIcon;
    // A pixmap cannot tell which icon it was drawn from, so the name is stored beside it for
    // showsDone() to read.
    marks_[i]->setProperty("iconName", icon);
    marks_[i]->setPixmap(AppTheme::iconPixmap(icon, done ? c.success : c.mutedText, kMarkSize, 2.0));
  }
  complete_->setBusy(state_.busy());
  // While busy, the enabled state is left as setBusy() set it; afterwards it follows canComplete()
  // again.
  if (!state_.busy()) complete_->setEnabled(state_.canComplete());
}

// Hands the whole cycle to runListLoad(): what to fetch, how to read the JSON, and refresh() as
// the closing step that brings the result to the widgets.
QCoro::Task<void> SetupChecklist::load() {
  return runListLoad<std::optional<Json>>(
      {.page = this,
       .load = state_.load(),
       .result = nullptr,
       .fetch = [this](QObject* owner) { return auth_.client().get(owner, QStringLiteral("/onboarding")); },
       .read = SetupChecklistState::read,
       .failureText = SetupTexts::loadFailed,
       .ended = [this] { refresh(); }});
}

QCoro::Task<void> SetupChecklist::complete() {
  if (!state_.canComplete()) co_return;  // also while a finish is under way
  // Set before the first wait, so a second click during the request is turned away by the check
  // above.
  state_.setBusy(true);
  refresh();
  // A refusal shows on the card, where a failed load shows too.
  QCoro::Task<void> finishing = runListSave(
      {.page = this,
       .body = Json::object(),
       .send = [this](const Json& body) { return auth_.client().post(QStringLiteral("/onboarding"), body); },
       .reload = [this] { return load(); },
       .failed = [this](const Outcome<Json>& refused) { state_.setError(*refused.failure); }});
  // Busy lasts until the whole save task has ended, and only then does refresh() release the
  // button.
  co_await awaiting(this, std::move(finishing));
  state_.setBusy(false);
  refresh();
}
