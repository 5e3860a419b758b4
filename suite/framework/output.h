#pragma once
// The framework's output services: the choice of the output device, the numbering of a
// report's page files, and the mailing of a report's pages.

#include <string>

namespace suite {

// The output device window: the user chooses the destination and its settings, which are left
// in the KTB output globals (ktb().DESTINO, GENPRINT, TMPFILE, NCOPIAS, LANDSCAPE, the font
// settings...). A cancelled window leaves 2 in GlobalRequest.
void O_GETDEV();

// Numbers one page file of a report: it is page `page_number` of `page_count`.
void CONTEOPAGINAS(const std::string& page_file, int page_count, int page_number);

// Mails the pages listed in the page-list file `report_file` as attachments, over the mail
// settings of the settings file. Called as (0, KTB:COMPANIA, "", "", "", file, KTB:PROCESO, 1,
// ""). A mail that cannot be sent tells the user why and leaves the page files where they are.
void O_ENVIARMAIL(int mode, const std::string& company, const std::string& to,
                  const std::string& copy, const std::string& subject,
                  const std::string& report_file, const std::string& process, int attach,
                  const std::string& body);

}  // namespace suite
