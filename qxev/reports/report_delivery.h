#pragma once
// Where the evaluation report's pages go once they are made: the preview, a printer, a PDF
// file, the page files with their page list, the mail of those.
#include <string>

namespace qxev::reports {

// The first line of the page list that goes with the page files.
inline constexpr const char* kPageListHeader =
    "#REPORT,AT(302,1635,8188,8490),PAPER(PAPER:LETTER)#DETAIL,AT(,,,292)";

// Prints the report of the session's ranges and chosen items (GLO:E_D, GLO:E_H, the date
// range, GLO:QTX) to the device of the output globals (KTB:DESTINO and its settings). True
// when the pages were delivered; otherwise the user was told why. In a batch session every
// file written is named on standard output and every failure on standard error.
bool deliver_report(bool batch);

}  // namespace qxev::reports
