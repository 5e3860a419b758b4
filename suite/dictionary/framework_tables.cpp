#include "suite/dictionary/dictionary.h"

namespace suite {

void declare_framework_tables(platform::db::Dictionary&) {}

}  // namespace suite
