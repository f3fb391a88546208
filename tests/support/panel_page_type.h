#pragma once
// PanelPage in the tests' data tables: one declaration for every test file, as a unity batch holds
// several of them.
#include "core/shell/panel_page.h"

#include <QMetaType>

Q_DECLARE_METATYPE(PanelPage)
