#pragma once
// The valuation and rating tables with, below them, the levels of the highlighted table, as
// the table catalogue and both table selectors show them: the table list under its tab "Por
// Tabla" with the code locator, both lists' headers sorting them. The windows differ in the
// catalogue's update buttons and in the level columns of the rating selector.
#include "platform/classes/window_manager.h"

namespace qxev {

enum class TableWindow { kCatalogue, kValuationSelector, kRatingSelector };

struct TableLists {
  platform::BrowseClass& tables;
  platform::BrowseClass& levels;
};

platform::ui::Window table_window(TableWindow which);
TableLists add_table_lists(platform::WindowManager& window);

}  // namespace qxev
