/*
 * Fits plain text into the room a label has, ending it with an ellipsis where it is cut. Both
 * labels keep the whole text in full_, give QLabel only the fitted version and refit from full_ on
 * a resize, so a label that grows shows more again. ElidedLabel cuts a single line by font
 * metrics. ClampedLabel wraps through clampedLines, which also feeds heightForWidth, so the height
 * asked for matches the lines shown.
 */
#include "ui/elided_label.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <QTextLayout>

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setFullText(text);
}

void ElidedLabel::setFullText(const QString& text) {
  full_ = text;
  setToolTip({});
  refit();
  updateGeometry();
}

QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

QSize ElidedLabel::sizeHint() const {
  // Measured on the full text, not the shown one: a label once cut would otherwise ask only for
  // its cut width and not get its room back.
  return {fontMetrics().horizontalAdvance(full_) + 2, QLabel::sizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  refit();
}

void ElidedLabel::refit() { setText(fontMetrics().elidedText(full_, Qt::ElideRight, qMax(0, width()))); }

ClampedLabel::ClampedLabel(const QString& text, int maxLines, QWidget* parent)
    : QLabel(parent), full_(text), maxLines_(qMax(1, maxLines)) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setText(fit(width()).join(QLatin1Char('\n')));
}

QStringList clampedLines(const QString& text, const QFont& font, int width, int maxLines) {
  const QFontMetrics metrics(font);
  const int room = qMax(1, width);
  const QStringList paragraphs = text.split(QLatin1Char('\n'));
  QStringList shown;
  for (qsizetype p = 0; p < paragraphs.size(); ++p) {
    const QString& paragraph = paragraphs[p];
    // Where each wrapped line of the paragraph starts (an empty paragraph is one empty line).
    QList<int> starts{0};
    if (!paragraph.isEmpty()) {
      starts.clear();
      QTextLayout layout(paragraph, font);
      layout.beginLayout();
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room);
        starts << line.textStart();
      }
      layout.endLayout();
    }
    for (qsizetype l = 0; l < starts.size(); ++l) {
      // With two lines allowed and the paragraphs a, b and c, "a" is shown whole; "b" then takes
      // the last line with a paragraph still to come, so it becomes "b…".
      const bool lastRoom = shown.size() + 1 == qMax(1, maxLines);
      const bool moreAfter = l + 1 < starts.size() || p + 1 < paragraphs.size();
      if (lastRoom && moreAfter) {
        // The last line that shows ends with an ellipsis: the text goes on. It keeps to its own
        // paragraph, so the line breaks after it are not folded into it.
        const QString rest = paragraph.mid(starts[l]).trimmed();
        // rest runs to the end of the paragraph, so text that comes back unchanged fits here
        // whole, and what stays hidden is a later paragraph.
        QString cut = metrics.elidedText(rest, Qt::ElideRight, room);
        if (cut == rest) {
          // The paragraph ends on this line: the ellipsis follows it, room made for it.
          const QString ellipsis = QStringLiteral("…");
          QString kept = rest;
          while (!kept.isEmpty() && metrics.horizontalAdvance(kept + ellipsis) > room) kept.chop(1);
          cut = kept + ellipsis;
        }
        shown << cut;
        return shown;
      }
      const int end = l + 1 < starts.size() ? starts[l + 1] : int(paragraph.size());
      shown << paragraph.mid(starts[l], end - starts[l]).trimmed();
    }
  }
  return shown;
}

int ClampedLabel::heightForWidth(int width) const {
  const auto lines = static_cast<int>(fit(width).size());
  return qMax(1, lines) * fontMetrics().lineSpacing();
}

QSize ClampedLabel::sizeHint() const { return {QLabel::sizeHint().width(), heightForWidth(width())}; }
QSize ClampedLabel::minimumSizeHint() const { return {0, fontMetrics().lineSpacing()}; }

void ClampedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  const QString shown = fit(width()).join(QLatin1Char('\n'));
  // Compared first, so that a resize which breaks the lines the same way asks for no new layout;
  // asking each time could keep layout and resize setting each other off.
  if (shown != text()) {
    setText(shown);
    updateGeometry();
  }
}
