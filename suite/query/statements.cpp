/*
 * Clips trailing blanks from statement values and gives callers an empty ODRIVERPEGAR().
 */
#include "suite/query/statements.h"

#include "platform/text/text.h"

namespace suite {

std::string FNSQLFMT(std::string_view value) { return std::string(platform::text::clip(value)); }

void ODRIVERPEGAR(const std::string&) {}

}  // namespace suite
