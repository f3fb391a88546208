// The shell's navigation panel: upper-case entries, four groups that open and close, the customer
// search field and the screen-lock entry. It only reports choices; the shell switches pages.
#pragma once

#include "core/shell/panel_page.h"
#include "ui/elided_label.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLineEdit;
class QPropertyAnimation;
class QToolButton;
class QVBoxLayout;

// What the panel's rows share: a label, the selected look and a hover look.
class NavRow : public QAbstractButton {
  Q_OBJECT
 public:
  explicit NavRow(const QString& label, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  QString label() const { return text(); }
  QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

 protected:
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  bool isHovered() const { return hovered_; }

 private:
  bool selected_ = false;
  bool hovered_ = false;
};

// One row of the panel: an icon, the label (hidden when collapsed) and an optional trailing icon.
class NavTile : public NavRow {
  Q_OBJECT
 public:
  NavTile(const QString& icon, const QString& label, QWidget* parent = nullptr);

  void setCollapsed(bool collapsed);
  bool isCollapsed() const { return collapsed_; }
  // A trailing icon name; empty for none.
  void setTrailing(const QString& icon);
  QString trailing() const { return trailing_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString icon_;
  QString trailing_;
  bool collapsed_ = false;
};

// One page row under an open group: a small dot, then the label.
class NavSubRow : public NavRow {
  Q_OBJECT
 public:
  explicit NavSubRow(const QString& label, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
};

class PanelSidebar : public QFrame {
  Q_OBJECT
  Q_PROPERTY(int panelWidth READ width WRITE setFixedWidth)
 public:
  static constexpr int kExpandedWidth = 260;
  static constexpr int kCollapsedWidth = 72;
  static constexpr int kWidthAnimationMs = 180;

  // onToggle absent (the drawer): the collapse button is shown disabled.
  PanelSidebar(PanelPage current, std::function<void(PanelPage)> onSelect, bool collapsed,
               std::function<void()> onToggle, QWidget* parent = nullptr);

  // The shell shows another page: highlight it, and open its group if it has one.
  void setCurrent(PanelPage current);
  PanelPage current() const { return current_; }
  // Icons only, or the full form; the width follows with an animation.
  void setCollapsed(bool collapsed);
  bool isCollapsed() const { return collapsed_; }

  const std::optional<QString>& openGroup() const { return state_.openGroup(); }
  QLineEdit* searchField() const { return search_; }
  QToolButton* collapseButton() const { return chevron_; }
  // The row of a plain entry or a group header, and the row of a page inside a group, by label.
  NavTile* tile(const QString& label) const;
  NavSubRow* subRow(const QString& label) const;

 private:
  struct GroupRows {
    const PanelEntry* entry;
    NavTile* header;
    QList<NavSubRow*> rows;
  };

  void buildEntries(QVBoxLayout* list);
  void tapGroup(const PanelEntry& entry);
  void refresh();

  PanelPage current_;
  std::function<void(PanelPage)> onSelect_;
  bool collapsed_;
  std::function<void()> onToggle_;
  PanelSidebarState state_;

  QHBoxLayout* headerRow_ = nullptr;
  QWidget* expandedHeader_ = nullptr;
  QWidget* collapsedHeader_ = nullptr;
  QToolButton* chevron_ = nullptr;
  QLineEdit* search_ = nullptr;
  QLabel* footer_ = nullptr;
  QList<QPair<const PanelEntry*, NavTile*>> items_;
  QList<GroupRows> groups_;
  QPropertyAnimation* widthAnimation_ = nullptr;
};
