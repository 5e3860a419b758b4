#pragma once
// The framework's output services: the choice of the output device, the numbering of a
// report's page files, and the mailing of a report's pages.

#include <string>

namespace suite {

// The destinations O_GETDEV leaves in ktb().DESTINO (compared upper-cased by the reports):
// the preview, a CUPS printer, a file printed to disk, the report's text file, the page files
// with their page list, and the page files mailed.
inline constexpr const char* kDestinoPantalla = "Pantalla";
inline constexpr const char* kDestinoImpresora = "Impresora";
inline constexpr const char* kDestinoDisco = "Disco";
inline constexpr const char* kDestinoArchivo = "Archivo";
inline constexpr const char* kDestinoMetaFile = "MetaFile";
inline constexpr const char* kDestinoEmail = "Email";

// The folder every output file is written in: Carpeta in the section [Salidas] of the settings
// file, or "salidas" in the working folder; made (readable by the server's user only) when
// missing. Outputs are never written elsewhere: ktb().TMPFILE is always a name in it.
std::string output_folder();

// The path, in the output folder, of the output base name `name` (extensions are added to it:
// ".pdf", ".wkt", "001.wmf"), or why the name is refused (a sentence for the user): it must be
// a plain file name of letters, digits, blanks, ".", "-" and "_", without a folder.
struct OutputPath {
  std::string path{};
  std::string error{};
  bool ok() const { return error.empty(); }
};
OutputPath output_path(const std::string& name);

// The output device window, under the rights of the report in ktb().PROCESO: the user chooses
// the destination and its settings. Accepted, it leaves 1 in GlobalRequest and in the KTB
// output globals: DESTINO (one of the kDestino values), GENPRINT (the CUPS printer), NCOPIAS
// (1 to 999), TMPFILE (the base path of the outputs, always in the output folder), LANDSCAPE,
// SLCFONT ("1" for the font chosen, empty for the report's own) with TYPEFACE ("Arial"...),
// FONTSIZE (points), FONTSTYLE ("Normal", "Negrita", "Cursiva", "Negrita Cursiva") and
// FONTCOLOR ("#RRGGBB"), LOGO (Logo in [Salidas] of the settings) and COMPANIA. Cancelled, or
// with no report to run it for, it leaves 2 in GlobalRequest and the globals as they were; the
// choices made stand as the next opening's defaults.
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

// What O_ENVIARMAIL does, without a word to the user: mails the pages of `report_file` to `to`
// (blank: the company's recipient of the settings), with `copy` in copy. Returns an empty text
// when the mail was sent, otherwise the Spanish sentence that says why it was not; the page
// files stay as they were either way. A batch run reports it itself.
std::string mail_report(const std::string& company, const std::string& to, const std::string& copy,
                        const std::string& subject, const std::string& report_file,
                        const std::string& process, bool attach, const std::string& body);

}  // namespace suite
