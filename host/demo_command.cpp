// placeholder: replaced by the real command
#include "host/batch.h"

namespace host {
void add_demo_command(CLI::App&) {}
}  // namespace host
