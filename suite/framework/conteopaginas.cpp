// The numbering of a report's pages: each page file's "Pagina xxxxx de xxxxx" becomes
// "Pagina N de M" once the report knows how many pages it has.
#include "platform/classes/report_page.h"
#include "suite/framework/output.h"

namespace suite {

void CONTEOPAGINAS(const std::string& page_file, int page_count, int page_number) {
  // A page file that cannot be read is left as it is: the report leaves it out later.
  auto page = platform::report::read_page_file(page_file);
  if (!page) return;
  platform::report::fill_page_numbers(*page, page_count, page_number);
  platform::report::write_page_file(*page, page_file);
}

}  // namespace suite
