#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>

class QFont;

// The lines a plain text shows wrapped at a width onto at most `maxLines` lines, the last one cut
// with an ellipsis when the text goes on. Line breaks in the text are kept.
QStringList clampedLines(const QString& text, const QFont& font, int width, int maxLines);

// A one-line label cut with an ellipsis when it does not fit (plain text).
class ElidedLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);
  void setFullText(const QString& text);
  QString fullText() const { return full_; }
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refit();
  QString full_;
};

// The lines of a text wrapped at a width onto at most `maxLines` lines, the last one cut with an
// ellipsis when the text goes on. Line breaks in the text are kept.
QStringList clampedLines(const QString& text, const QFont& font, int width, int maxLines);

// Plain text wrapped at its width onto at most `maxLines` lines, the last one cut with an ellipsis
// when the text goes on. Line breaks in the text are kept.
class ClampedLabel : public QLabel {
  Q_OBJECT
 public:
  ClampedLabel(const QString& text, int maxLines, QWidget* parent = nullptr);
  QString fullText() const { return full_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QStringList fit(int width) const { return clampedLines(full_, font(), width, maxLines_); }
  QString full_;
  int maxLines_;
};
