#include "suite/dictionary/dictionary.h"

namespace suite {

void declare_module_tables(platform::db::Dictionary&) {}

}  // namespace suite
