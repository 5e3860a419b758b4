#pragma once
// Preparing values for statements.
#include <string>
#include <string_view>

namespace suite {

// The value in the form a statement parameter takes: every value of every statement travels
// as a bound parameter, never inside the SQL text, so nothing is quoted or escaped and the
// value only loses its trailing blanks, as a stored text does.
std::string FNSQLFMT(std::string_view value);

// Does nothing and returns: callers rely on no effect of it, and this host has no paste driver
// to prepare.
void ODRIVERPEGAR(const std::string& text);

}  // namespace suite
