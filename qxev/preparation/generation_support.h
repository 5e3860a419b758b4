#pragma once
// What the assignment's two bulk operations share: their notices, their progress and the
// check of the evaluation they write into.
#include <string>

#include "platform/db/database.h"
#include "platform/ui/message_box.h"

namespace qxev::generation {

// A message box with an OK button.
void notice(const std::string& caption, const std::string& text, platform::ui::Icon icon);

// "`what`: `done` de `total` empleados", with the share done.
void progress(const std::string& what, long done, long total);

// Whether the evaluation's header exists; inside the caller's transaction it stays locked
// until the transaction ends.
bool evaluation_exists(platform::db::Database& db, const std::string& evaluation);

}  // namespace qxev::generation
