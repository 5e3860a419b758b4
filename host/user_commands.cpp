// placeholder: replaced by the real command
#include "host/batch.h"

namespace host {
void add_user_commands(CLI::App&) {}
}  // namespace host
