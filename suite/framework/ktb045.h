#pragma once
// KTB045, the security definition window: an administrator sees the customisable controls and
// the form fields of the procedure in KTB:PROCESO and, for one user group or (group left
// blank) for every group, makes a control hidden or disabled, and gives a field a label and
// its flags (disabled, not required, required, hidden, disabled on a change). The settings are
// kept in the framework's tables (SCC and SPR for controls, SFC and SFL for fields) and apply
// from the next opening of the procedure's window.
#include <string>
#include <vector>

#include "platform/classes/access.h"

namespace suite {

void KTB045(std::vector<std::string>& controls, std::vector<platform::FieldEntry>& fields);

}  // namespace suite
