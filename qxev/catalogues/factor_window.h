#pragma once
// The window of the factor catalogue: factors by code or description, the questions of the
// highlighted factor and the allowed values of the highlighted question. The catalogue list
// and the factor selector show the same window; only the list offers the update buttons.
#include "platform/ui/window.h"

namespace qxev {

platform::ui::Window factor_window(bool update_buttons);

}  // namespace qxev
