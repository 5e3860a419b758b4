#include "suite/dictionary/dictionary.h"

namespace suite {

void declare_master_tables(platform::db::Dictionary&) {}

}  // namespace suite
