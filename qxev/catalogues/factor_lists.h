#pragma once
// The factor catalogue's three lists, as the catalogue list and the factor selector both show
// them: factors by code or description, the questions of the highlighted factor (whose
// headers sort them) and the allowed values of the highlighted question. Only the catalogue
// list adds the update buttons.
#include "platform/classes/window_manager.h"

namespace qxev {

struct FactorLists {
  platform::BrowseClass& factors;
  platform::BrowseClass& questions;
  platform::BrowseClass& values;
};

platform::ui::Window factor_window(bool update_buttons);
FactorLists add_factor_lists(platform::WindowManager& window);

}  // namespace qxev
