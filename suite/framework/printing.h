#pragma once
// Printing through the server's CUPS client programs, started without a shell.
#include <string>
#include <vector>

namespace suite {

// The copies a print may ask for.
inline constexpr int kMinCopies = 1;
inline constexpr int kMaxCopies = 999;

// The CUPS printers the server knows (lpstat -e), in its order; empty when there are none, when
// the scheduler does not answer, or when lpstat is not installed.
std::vector<std::string> cups_printers();

// Prints `file` on `printer`, `copies` times, as `lp -d PRINTER -n COPIES -- FILE`. Returns an
// empty text when lp took the job, otherwise a sentence for the user that names the file and the
// reason; what lp said goes to the server's log only.
std::string print_file(const std::string& printer, int copies, const std::string& file);

}  // namespace suite
