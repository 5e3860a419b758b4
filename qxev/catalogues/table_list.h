#pragma once
// The list of valuation and rating tables, under its tab "Por Tabla" with the code locator, as
// the table catalogue and both table selectors show it.
#include "platform/ui/window.h"

namespace qxev {

void add_table_list(platform::ui::Window& w);

}  // namespace qxev
