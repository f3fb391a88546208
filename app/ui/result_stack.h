// What a page shows where its records go, one state at a time: the progress indicator, the
// failure (with "Tekrar Dene" when the page offers it), the content, the empty result (a banner,
// closable or not, or a centred note) or nothing. Which state holds is decided in core
// (resultState); the stack only shows it.
#pragma once

#include "core/list_load.h"
#include "ui/buttons.h"  // ButtonTone
#include "ui/retry_view.h"

#include <QFrame>
#include <QStackedWidget>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

// The light red strip of an empty result, with a close icon when it may be closed; in amber, the
// same strip gives a hint before anything was asked.
class EmptyResultBanner : public QFrame {
  Q_OBJECT
 public:
  EmptyResultBanner(const QString& text, bool closable, QWidget* parent = nullptr,
                    ButtonTone tone = ButtonTone::danger);
  QString text() const;
  QToolButton* closeButton() const { return close_; }  // null when it cannot be closed

 signals:
  void closed();

 private:
  QLabel* text_;
  QToolButton* close_ = nullptr;
};

class ResultStack : public QStackedWidget {
  Q_OBJECT
 public:
  enum class EmptyLook { closableBanner, banner, note };

  // Takes content as the view of the records.
  ResultStack(QWidget* content, const QString& emptyText, EmptyLook look, QWidget* parent = nullptr);

  // A page's own view of the empty result, in place of the banner or the note.
  void setEmptyView(QWidget* view);
  // Offers "Tekrar Dene" under the failure; without it the failure's text shows alone.
  void setRetry(std::function<void()> retry);

  void showState(ResultState state, const QString& error = QString());
  ResultState state() const { return state_; }
  // The view of the current state (the banner itself, not the area that holds it).
  QWidget* shown() const;

  QWidget* progressView() const { return progress_; }
  RetryView* errorView() const { return error_; }
  QLabel* errorLabel() const;
  QPushButton* retryButton() const;
  QWidget* contentView() const { return content_; }
  // The banner or the note of the empty result.
  QWidget* emptyView() const { return empty_; }
  EmptyResultBanner* banner() const { return qobject_cast<EmptyResultBanner*>(empty_); }
  QWidget* nothingView() const { return nothing_; }

 signals:
  // The empty result's close icon was pressed; the page decides what shows next.
  void emptyClosed();

 private:
  QWidget* viewOf(ResultState state) const;

  ResultState state_ = ResultState::progress;
  QWidget* progress_;
  RetryView* error_;
  QWidget* content_;
  QWidget* empty_;
  QWidget* emptyArea_;  // the banner at the top of the area, or the note itself
  QWidget* nothing_;
  std::function<void()> retry_;
};
