#pragma once
// What the assignment's two bulk operations share: their notices, their progress and the
// check of the evaluation they write into.
#include <string>

#include "platform/db/database.h"
#include "platform/ui/message_box.h"

namespace qxev::generation {

// A message box with an OK button.
void notice(const std::string& caption, const std::string& text, platform::ui::Icon icon);

// "`what`: `done` de `total` empleados", with the share done, in a progress box the user may
// cancel. False once the user asked to cancel: the operation then rolls its transaction back.
bool progress(const std::string& what, long done, long total);

// Tells the user that `operation` ("la asignación de empleados") of the evaluation was
// cancelled and nothing was kept.
void cancelled(const std::string& caption, const std::string& operation,
               const std::string& evaluation);

// Whether the evaluation's header exists; inside the caller's transaction it stays locked
// until the transaction ends.
bool evaluation_exists(platform::db::Database& db, const std::string& evaluation);

}  // namespace qxev::generation
