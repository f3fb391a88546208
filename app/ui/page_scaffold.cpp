/*
 * Builds the frame that pages share: a row of header buttons on top, then a card that takes the
 * spare height. The constructor makes the skeleton of nested layouts, and the add methods later
 * place widgets into it by index or at the end, so their call order decides the order on screen.
 * Widgets handed in are reparented to the card or the page, which then owns them. cardsPage is a
 * lighter free function that prepares a plain widget with a back button and returns the column for
 * the caller to fill.
 */
#include "ui/page_scaffold.h"

#include "theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/flow_layout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {

// The title wraps, so each layout of the card asks its height for a width, and QLabel lays its
// text out again for every answer; the card is laid out at each load of a list (the count shown,
// the table back), always at the same few widths. The heights are kept while what they follow stays.
class WrappingTitle : public QLabel {
 public:
  explicit WrappingTitle(const QString& text, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setWordWrap(true);
  }

  // Answers from up to eight remembered widths and drops them as soon as the text or its geometry
  // differs from the last call. A ninth width pushes out the oldest entry.
  int heightForWidth(int width) const override {
    const Shape now{text(), alignment(), margin(), indent(), contentsMargins()};
    if (now != shape_) {
      shape_ = now;
      heights_.clear();
    }
    for (const auto& [w, h] : heights_)
      if (w == width) return h;
    const int height = QLabel::heightForWidth(width);
    if (heights_.size() >= 8) heights_.erase(heights_.begin());
    heights_.emplace_back(width, height);
    return height;
  }

 protected:
  // A font or style change alters the heights without touching anything in Shape, so it has to
  // clear them here.
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) heights_.clear();
    QLabel::changeEvent(event);
  }

 private:
  struct Shape {
    QString text;
    Qt::Alignment alignment;
    int margin = 0;
    int indent = 0;
    QMargins contents;
    bool operator==(const Shape&) const = default;
  };
  mutable Shape shape_;
  mutable std::vector<std::pair<int, int>> heights_;
};

}  // namespace

PageScaffold::PageScaffold(const QString& title, QWidget* parent) : QWidget(parent) {
  setProperty("role", QStringLiteral("page"));
  setAttribute(Qt::WA_StyledBackground);
  auto* page = page_ = new QVBoxLayout(this);
  page->setContentsMargins(20, 18, 20, 20);
  page->setSpacing(14);

  auto* header = new QWidget(this);
  header_ = new FlowLayout(header, 10, 8);
  header_->setContentsMargins(0, 0, 0, 0);
  page->addWidget(header);

  card_ = makeCard(this);
  column_ = new QVBoxLayout(card_);
  column_->setContentsMargins(20, 16, 20, 16);
  column_->setSpacing(14);
  titleRow_ = new QHBoxLayout;
  titleRow_->setSpacing(10);
  // A long title (a page's summary line) wraps beside the tools instead of running under them.
  title_ = new WrappingTitle(title, card_);
  title_->setObjectName(QStringLiteral("pageTitle"));
  title_->setFont(AppTheme::font(AppTheme::Type::headline, QFont::ExtraBold));
  titleRow_->addWidget(title_);
  titleRow_->addStretch(1);
  column_->addLayout(titleRow_);
  page->addWidget(card_, 1);
}

QPushButton* PageScaffold::addBackButton(std::function<void()> onBack) {
  QPushButton* back = ::backButton(header_->parentWidget());
  header_->addWidget(back);
  // An empty callback is allowed: the press then does nothing.
  connect(back, &QPushButton::clicked, this, [onBack = std::move(onBack)] {
    if (onBack) onBack();
  });
  return back;
}

QPushButton* PageScaffold::addHeaderButton(const QString& label, const QString& icon, ButtonTone tone) {
  QPushButton* button = tintedButton(label, icon, tone, header_->parentWidget());
  header_->addWidget(button);
  return button;
}

void PageScaffold::addBesideTitle(QWidget* widget) {
  widget->setParent(card_);
  // The title sits at index 0, so the first widget goes to 1 and the next to 2, which keeps them
  // before the stretch and the tools.
  titleRow_->insertWidget(besideTitle_++, widget);
}

void PageScaffold::addAboveCard(QWidget* strip) {
  strip->setParent(this);
  // Inserting at the card's current index puts a new strip below earlier ones: the first lands at
  // 1, the second at 2.
  page_->insertWidget(page_->indexOf(card_), strip);
}

void PageScaffold::addTool(QWidget* tool) {
  tool->setParent(card_);
  titleRow_->addWidget(tool, 0, Qt::AlignVCenter);
}

void PageScaffold::addDivider() { column_->addWidget(makeDivider(card_)); }

void PageScaffold::setContent(QWidget* content) {
  content->setParent(card_);
  column_->addWidget(content, 1);
}

QVBoxLayout* cardsPage(QWidget* page, std::function<void()> onBack) {
  page->setProperty("role", QStringLiteral("page"));
  page->setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(20, 18, 20, 20);
  column->setSpacing(14);
  QPushButton* back = ::backButton(page);
  QObject::connect(back, &QPushButton::clicked, page, [onBack = std::move(onBack)] {
    if (onBack) onBack();
  });
  column->addWidget(back, 0, Qt::AlignLeft);
  return column;
}
