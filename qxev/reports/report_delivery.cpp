/*
 * Takes the session's report globals, has the evaluation report laid out and hands it to the
 * chosen device. deliver_report settles output names and preconditions first, then packs the
 * globals into a ReportRequest, lets print_report lay the pages out into temporary page files, and
 * makes the metafile copies, the mailed page list and the PDF from those files. The page files
 * vanish with their PageFolder when the try block is left, so what must last is written under the
 * output names before that. Outcomes are told through a Delivery, which picks console streams or
 * message boxes.
 */
#include "qxev/reports/report_delivery.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <vector>

#include "platform/classes/report.h"
#include "platform/classes/report_render.h"
#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/session/session.h"
#include "platform/text/picture.h"
#include "platform/text/text.h"
#include "platform/ui/channel.h"
#include "platform/ui/message_box.h"
#include "qxev/frame/document_opener.h"
#include "qxev/reports/report_format.h"
#include "qxev/reports/report_printing.h"
#include "suite/dictionary/dictionary.h"
#include "suite/framework/output.h"
#include "suite/framework/printing.h"
#include "suite/globals/globals.h"

namespace qxev::reports {

namespace fs = std::filesystem;
namespace text = platform::text;
namespace ui = platform::ui;
namespace report = platform::report;

namespace {

constexpr const char* kCaption = "Informe de Evaluaciones";

class Delivery {
 public:
  explicit Delivery(bool batch) : batch_(batch) {}

  void tell(const std::string& sentence) const {
    if (batch_) {
      std::cerr << "qxev: " << sentence << "\n";
    } else {
      ui::message({kCaption, sentence, ui::Icon::kInformation, ui::kOk, ui::kOk});
    }
  }
  // Silent in an interactive session. The flush lets a program reading standard output see each
  // name as soon as it is written.
  void wrote(const std::string& what) const {
    if (batch_) std::cout << what << "\n" << std::flush;
  }
  bool batch() const { return batch_; }

 private:
  bool batch_;
};

// The report prints for the one user variable "Rpt:Logo"; without it nothing is printed.
bool report_variable_exists() {
  platform::db::Query q(platform::db::file(suite::table("VSV")).database(),
                        "SELECT IDVARIABLE FROM VSV WHERE UPPER(IDVARIABLE) = ?");
  q.bind("RPT:LOGO");
  bool found = false;
  // One row settles the question, so the callback returns false to end the reading. UPPER on the
  // column lets any casing of the name match the bound text.
  platform::db::each_or_halt(q, [&](const soci::row&) {
    found = true;
    return false;
  });
  return found;
}

// A folder of its own for the page files of one report, removed with everything in it.
class PageFolder {
 public:
  PageFolder() {
    std::string pattern = (fs::temp_directory_path() / "qxev-rpt-XXXXXX").string();
    // mkdtemp replaces the X's inside pattern itself, so the real folder name exists only after
    // the call. A throw here leaves no object to destroy, and deliver_report turns it into a
    // message.
    if (!::mkdtemp(pattern.data()))
      throw std::runtime_error("no se pudo crear la carpeta de las páginas del informe");
    path_ = pattern;
  }
  ~PageFolder() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
  }
  // A copy would remove the folder while the other object still relied on it.
  PageFolder(const PageFolder&) = delete;
  PageFolder& operator=(const PageFolder&) = delete;
  std::string prefix() const { return (fs::path(path_) / "p").string(); }

 private:
  std::string path_;
};

// The size test comes first because a shorter path would wrap the subtraction. Both "a.pdf" and
// "a.PDF" pass.
bool ends_with_pdf(const std::string& path) {
  return path.size() >= 4 && text::upper(path.substr(path.size() - 4)) == ".PDF";
}

// The base name of the output files when the device named none: the report's and the user's,
// in the output folder.
suite::OutputPath default_base(const suite::FrameworkGlobals& k) {
  std::string name = "RptHEV-" + std::string(text::clip(k.USUARIO));
  // Works byte by byte, so user "A.B" gives "RptHEV-A_B" and an accented letter in UTF-8 becomes
  // one underscore for each of its bytes.
  for (char& c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '-'))
      c = '_';
  }
  return suite::output_path(name);
}

ReportRequest request_of(const suite::SuiteGlobals& g, const suite::FrameworkGlobals& k) {
  ReportRequest r;
  r.range = {g.E_D, g.E_H, g.RANGFECHAS == 1, g.F_I, g.F_F};
  r.format = std::string(text::clip(g.FORMATOEV));
  // A session that has chosen no format falls back to the lowest code of the evaluation type; this
  // can still be blank when there is none.
  if (r.format.empty()) r.format = first_evaluation_format();
  r.items = g.QTX;
  const std::string logo(text::clip(k.LOGO));
  std::error_code ec;
  // A logo path that is blank, missing or not a regular file leaves the header without a logo
  // instead of failing the report.
  if (!logo.empty() && fs::is_regular_file(logo, ec)) r.header.logo = logo;
  r.header.company = std::string(text::clip(g.EMPRESA));
  r.header.date = report_date(g.FECHA);
  r.header.time = text::format(text::Picture::parse("@t4"), g.HORA);
  r.header.user = std::string(text::clip(g.USUARIO));
  r.header.range_line = range_line(r.range);
  r.header.title = "- Detalladas - ";
  // With no font selection, or "0", the request keeps the default_fonts it was built with.
  if (!text::clip(k.SLCFONT).empty() && k.SLCFONT != "0")
    r.fonts = chosen_fonts(k.TYPEFACE, k.FONTSIZE, k.FONTCOLOR, k.FONTSTYLE);
  return r;
}

}  // namespace

bool deliver_report(bool batch) {
  const Delivery out(batch);
  suite::FrameworkGlobals& k = suite::ktb();
  const suite::SuiteGlobals& g = suite::glo();
  const std::string destination = text::upper(text::clip(k.DESTINO));
  const suite::OutputPath own = default_base(k);
  // Checked even when TMPFILE supplies the base, because the PDF of every device but the disk one
  // is named from own.path.
  if (!own.ok()) {
    out.tell(own.error);
    return false;
  }
  std::string base(text::clip(k.TMPFILE));
  if (base.empty()) base = own.path;

  // The text file of the "Archivo" device is made empty and held until the report ends.
  std::optional<std::ofstream> text_file;
  if (destination == text::upper(suite::kDestinoArchivo)) {
    const std::string path = base + ".ktt";
    std::error_code ec;
    fs::remove(path, ec);
    text_file.emplace(path, std::ios::binary | std::ios::trunc);
    if (!*text_file) {
      out.tell("No se pudo crear el archivo " + path + " del informe.");
      return false;
    }
    out.wrote(path);
  }

  // This follows the creation of the text file, so the "Archivo" device leaves an empty file even
  // when the variable is absent.
  if (!report_variable_exists()) {
    out.tell("No se imprimió nada: falta la variable de usuario Rpt:Logo, que habilita el informe.");
    return false;
  }

  try {
    const ReportRequest request = request_of(g, k);
    // Declared before the sink and the layout, so it is destroyed after them and the folder
    // outlives both.
    PageFolder folder;
    report::PageFileSink pages(folder.prefix());
    report::Layout layout(page_format(k.LANDSCAPE), &pages);
    bool stopped = false;
    // The percentage multiplies before dividing: pair 1 of 3 gives 33, where done / total would
    // stay 0 until the last pair. The total is not zero, since progress is reported only after a
    // pair has been printed.
    const size_t printed = print_report(
        request, layout,
        [](size_t done, size_t total) {
          return ui::progress_or_cancel(
              static_cast<int>(done * 100 / total),
              "Imprimiendo evaluación " + std::to_string(done) + " de " + std::to_string(total));
        },
        &stopped);
    layout.finish();
    // Tested before the count, because a cancelled run returns at least 1 and would otherwise pass
    // for a complete report.
    if (stopped) {
      out.tell("Informe cancelado: no se entregó ninguna página.");
      return false;
    }
    if (printed == 0) {
      out.tell("No hay evaluaciones que imprimir en los rangos indicados.");
      return false;
    }
    const std::vector<std::string>& files = pages.files();
    const int count = static_cast<int>(files.size());
    // The page total is known only once the layout is finished; the pages are numbered from 1.
    for (int i = 0; i < count; ++i)
      suite::CONTEOPAGINAS(files[static_cast<size_t>(i)], count, i + 1);

    const bool mail = destination == text::upper(suite::kDestinoEmail);
    if (mail || destination == text::upper(suite::kDestinoMetaFile)) {
      const auto copies = report::copy_pages_to_metafiles(files, base, kPageListHeader);
      for (const auto& c : copies) out.wrote(c);
      if (!copies.empty()) out.wrote(base + ".wkt");
      // Mailing does not end the delivery: unless the batch mail reports an error, the PDF is
      // still made and opened below.
      if (mail) {
        const std::string list = base + ".wkt";
        if (batch) {
          const std::string why = suite::mail_report(std::string(text::clip(k.COMPANIA)), "", "",
                                                     "", list, k.PROCESO, true, "");
          if (!why.empty()) {
            out.tell(why);
            return false;
          }
          out.wrote("enviado por correo: " + list);
        } else {
          suite::O_ENVIARMAIL(0, k.COMPANIA, "", "", "", list, k.PROCESO, 1, "");
        }
      }
    }

    const bool disk = destination == text::upper(suite::kDestinoDisco);
    // On the disk device base "out/inf" gives "out/inf.pdf", while a base already ending in .pdf
    // is kept as it is.
    std::string pdf = disk ? base : own.path;
    if (!ends_with_pdf(pdf)) pdf += ".pdf";
    report::render_pdf_files(files, pdf);

    if (destination == text::upper(suite::kDestinoImpresora)) {
      const std::string why =
          suite::print_file(std::string(text::clip(k.GENPRINT)), k.NCOPIAS, pdf);
      if (!why.empty()) {
        out.tell(why);
        return false;
      }
      out.wrote("impreso en " + std::string(text::clip(k.GENPRINT)) + ": " + pdf);
      // A printed report returns here, so it gets no preview.
      return true;
    }
    // The preview: the screen opens the PDF (in a batch session its path is written out).
    open_document(pdf);
    return true;
  } catch (const platform::Halt&) {
    throw;
  } catch (const std::runtime_error& e) {
    out.tell(std::string("No se pudo terminar el informe: ") + e.what());
    return false;
  }
}

}  // namespace qxev::reports
