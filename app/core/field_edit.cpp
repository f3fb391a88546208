/*
 * Finds the one stretch an edit changed, puts only that through the field's rule and joins it to
 * the untouched text around it.
 */
#include "core/field_edit.h"

#include <algorithm>

FieldEdit applyToInput(const QString& before, const QString& after,
                       const std::function<QString(const QString& input, const QString& around)>& keep) {
  // The stretch that changed lies between the longest common start and the longest common end.
  const qsizetype most = std::min(before.size(), after.size());
  qsizetype start = 0;
  while (start < most && before.at(start) == after.at(start)) ++start;
  // The end may not reach into the common start, or characters would count twice: "aa" to "aaa"
  // gives start 2, end 0 and input "a".
  qsizetype end = 0;
  while (end < most - start && before.at(before.size() - 1 - end) == after.at(after.size() - 1 - end)) ++end;
  const QString head = after.left(start);
  const QString tail = after.right(end);
  const QString input = after.mid(start, after.size() - start - end);
  const QString kept = input.isEmpty() ? input : keep(input, head + tail);
  return {head + kept + tail, int(head.size() + kept.size())};
}

FieldEdit limitInput(const QString& before, const QString& after, int limit) {
  // With limit 5, "xyz" pasted into "abcd" keeps "x". The floor of 0 matters because left returns
  // the whole text for a negative length.
  return applyToInput(before, after, [limit](const QString& input, const QString& around) {
    return input.left(std::max<qsizetype>(0, limit - around.size()));
  });
}
