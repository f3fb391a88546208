// The view each shell page shows: one line a page in page_factory.cpp.
#pragma once

#include "core/shell/panel_page.h"  // allPanelPages(): every value the factory builds
#include "ui/page_context.h"

class QWidget;

// A new view for context.page; every value of allPanelPages() builds one.
QWidget* buildPage(const PageContext& context);
