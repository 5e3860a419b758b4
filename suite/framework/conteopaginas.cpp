// The numbering of a report's pages: each page file's "Pagina xxxxx de xxxxx" becomes
// "Pagina N de M" once the report knows how many pages it has.
#include "platform/classes/report_page.h"
#include "suite/framework/output.h"

namespace suite {

void CONTEOPAGINAS(const std::string& page_file, int page_count, int page_number) {
  // A page file that cannot be read is left as it is: the report leaves it out later.
  platform::report::number_page_file(page_file, page_count, page_number);
}

}  // namespace suite
