/*
 * Shows the packages in a list frame and opens the package dialog over it. The frame's new and
 * edit requests and the button in the empty notice all lead to openForm, where formOpen_ lets one
 * form through at a time. The dialog does its own saving, so this screen learns only whether a
 * save succeeded and then loads the list again.
 */
#include "views/stock/packages_screen.h"

#include "core/async.h"
#include "core/stock/packages.h"
#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/containers.h"
#include "ui/label.h"
#include "ui/list_page_frame.h"
#include "ui/result_stack.h"
#include "ui/tile_rows.h"
#include "ui/view_guard.h"
#include "views/stock/package_form_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kPackageFilterWidth = 120;
constexpr int kPackageNoticeWidth = 520;

}  // namespace

PackagesScreen::PackagesScreen(const PageContext& context, QWidget* parent)
    : QWidget(parent), auth_(context.auth), frame_(new ListPageFrame(context.auth, packagesPage(), context.back, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);
  // The name in bold over "price · sessions · services", the state chip, the edit and delete icons;
  // a tap on the row edits it.
  frame_->setRows(tileRows({.title = ListRecord::name,
                            .subtitle = packageSummary,
                            .tap = RowAction::edit,
                            .chip = ListRecord::isActive,
                            .iconSize = 24}));
  frame_->filter()->setFixedWidth(kPackageFilterWidth);
  connect(frame_, &ListPageFrame::newRequested, this, [this] { startDetached(openForm()); });
  // The row number is turned into its record at once and copied into the coroutine, so the form
  // does not depend on the list keeping its order.
  connect(frame_, &ListPageFrame::editRequested, this,
          [this](int row) { startDetached(openForm(frame_->record(row))); });

  // Its own failure: the message with "Yeniden Dene".
  frame_->content()->setRetry([this] { startDetached(frame_->load()); });
  // Changes only the wording; what the button does is the retry set above.
  frame_->content()->retryButton()->setText(PackageTexts::retry);

  // Its own empty result: a notice that says how to begin, with the way to the first package.
  emptyNotice_ = new QWidget;
  emptyNotice_->setObjectName(QStringLiteral("emptyNotice"));
  auto* centre = new QVBoxLayout(emptyNotice_);
  // This stretch and the equal one at the end share the spare height, which keeps the box and the
  // button in the middle.
  centre->addStretch(1);
  auto* box = new QFrame;
  box->setProperty("role", QStringLiteral("toneBox"));
  box->setProperty("tone", QStringLiteral("warning"));
  // With word wrap on the text, a long notice breaks into lines instead of widening the box past
  // 520.
  box->setMaximumWidth(kPackageNoticeWidth);
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->setContentsMargins(AppTheme::Space::xl, AppTheme::Space::lg, AppTheme::Space::xl, AppTheme::Space::lg);
  emptyText_ = plainLabel(PackageTexts::empty);
  emptyText_->setObjectName(QStringLiteral("emptyText"));
  emptyText_->setFont(AppTheme::font(AppTheme::Type::body, QFont::DemiBold));
  emptyText_->setWordWrap(true);
  emptyText_->setAlignment(Qt::AlignCenter);
  boxLayout->addWidget(emptyText_);
  addCentred(centre, box);
  centre->addSpacing(AppTheme::Space::lg);
  emptyNew_ = filledButton(packagesPage().newButton, QStringLiteral("add"), ButtonTone::primary);
  emptyNew_->setObjectName(QStringLiteral("emptyNewButton"));
  centre->addWidget(emptyNew_, 0, Qt::AlignHCenter);
  centre->addStretch(1);
  // Takes the same way as the frame's own new button, so a click while a form is open is dropped
  // there too.
  connect(emptyNew_, &QPushButton::clicked, this, [this] { startDetached(openForm()); });
  frame_->content()->setEmptyView(emptyNotice_);
}

QCoro::Task<void> PackagesScreen::openForm(std::optional<Json> package) {
  // The flag is set before the first co_await, so a second request arriving while the dialog shows
  // finds it set and ends here.
  if (formOpen_) co_return;
  formOpen_ = true;
  const bool saved = co_await awaiting(this, showPackageFormDialog(auth_, this, std::move(package)));
  // Cleared whether or not anything was saved, and before the reload, so another form can be
  // opened while the list is still loading.
  formOpen_ = false;
  // A dialog closed without a save leaves the list as it is and costs no request.
  if (saved) co_await awaiting(this, frame_->load());
}
