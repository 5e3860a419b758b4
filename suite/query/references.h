#pragma once
// Reference-table definitions (table DTR): which reference table holds the codes of an
// attribute, and whether their descriptions are kept per company.
#include <string>

namespace suite {

// The code of the reference table of the attribute `attribute` (compared exactly, letter case
// included), blank when it has none. Found, the definition stays in this thread's DTR record
// buffer (DTR:PORCOMPANIA tells whether descriptions are per company); not found, the buffer
// is cleared.
std::string VERDTR(const std::string& attribute);

}  // namespace suite
