// Where a list page's save of a form goes, as its page begins it.
#pragma once

#include "core/list_page.h"

#include <optional>

namespace testenv {

// The path of a save of `record` (none: a new one) on the list at `listPath`.
inline QString pageSavePath(const QString& listPath, const std::optional<Json>& record) {
  ListPageState page;
  page.beginSave(listPath, record, Json::object());
  return page.save.savePath();
}

}  // namespace testenv
