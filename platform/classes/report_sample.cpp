// A sample report for the benchmarks: the bands of a detailed report with its header and
// footer, laid out and numbered as a real report is (page files, then the PDF).
#include <unistd.h>

#include <filesystem>

#include "platform/classes/report_render.h"

namespace platform::report {

namespace {

// Builds a made-up report and sends it through layout, page files and PDF. The two helpers make
// the header and footer bands; render_sample_pdf() hands them to a Layout before printing, then
// prints a repeating cycle of eight bands while the sink collects the pages as files in a
// temporary directory. The page count is taken after finish(), so the files are numbered then and
// rendered last, before the directory is removed.
Band sample_header() {
  Font bold;
  bold.bold = true;
  Band h;
  h.height = 1250;
  h.image(0, 0, 1200, 600, "");
  h.text(1300, 0, 5000, 180, "Compañía de Demostración S.A.", bold);
  Text numbers{
      Box{6177, 0, 2000, 180}, "Pagina xxxxx de xxxxx", {}, Align::right, Fill::page_numbers};
  h.add(numbers);
  h.text(1300, 250, 5500, 180, "Evaluaciones", bold, Align::center);
  h.text(6177, 250, 2000, 180, "Fecha : 25/12/2026", {}, Align::right);
  h.text(0, 1000, 5521, 180, "Evaluaciones Del EV0001 Al EV9999", {}, Align::center);
  h.line(0, 1240, 8177, 1240, 15);
  return h;
}

Band sample_footer() {
  Band f;
  f.height = 594;
  f.line(300, 300, 3300, 300).line(4800, 300, 7800, 300);
  f.text(300, 320, 3000, 180, "Evaluado", {}, Align::center);
  f.text(4800, 320, 3000, 180, "Evaluador", {}, Align::center);
  return f;
}

}  // namespace

int render_sample_pdf(int bands, const std::string& pdf_path) {
  namespace fs = std::filesystem;
  // The directory goes beside the PDF. mkdtemp replaces the six X in place, so from then on
  // dir_template holds the real name.
  std::string dir_template = (fs::path(pdf_path).parent_path() / "pagesXXXXXX").string();
  if (fs::path(pdf_path).parent_path().empty()) dir_template = "pagesXXXXXX";
  if (!mkdtemp(dir_template.data())) throw std::runtime_error("No se pudo crear " + dir_template);
  // Declared before the sink and the layout, so it is destroyed after them; it also removes the
  // directory when something below throws.
  struct Cleanup {
    std::string dir;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove_all(dir, ignored);
    }
  } cleanup{dir_template};

  PageFileSink files(dir_template + "/p");
  Layout layout(PageFormat{}, &files);
  layout.set_header(sample_header());
  layout.set_footer(sample_footer());
  Font bold;
  bold.bold = true;
  for (int i = 0; i < bands; ++i) {
    Band b;
    // One cycle is an employee band, a title band and six factor lines: 740 + 375 + 6 * 292 = 2867
    // mils.
    switch (i % 8) {
      case 0:
        b.height = 740;
        b.line(0, 10, 8188, 10)
            .text(0, 60, 900, 180, "Evaluado :", bold)
            .text(1000, 60, 1400, 180, "E" + std::to_string(i))
            .text(2500, 60, 4000, 180, "Muñoz Peña, José Ángel")
            .text(0, 300, 900, 180, "Cargo :", bold)
            .text(1000, 300, 6000, 180, "Jefe de Producción y Logística")
            .line(0, 720, 8188, 720);
        break;
      case 1:
        b.height = 375;
        b.text(0, 20, 1000, 180, "Factor", bold).text(3500, 20, 800, 180, "Grado", bold);
        b.text(6500, 20, 800, 180, "Asignado", bold, Align::right);
        b.text(7388, 20, 800, 180, "Propuesto", bold, Align::right);
        break;
      default:
        b.height = 292;
        b.text(0, 50, 700, 180, "F0" + std::to_string(i % 8))
            .text(800, 50, 2600, 180, "Orientación al logro y calidad")
            .text(3500, 50, 700, 180, "G" + std::to_string(i % 5))
            .text(4300, 50, 2100, 180, "Cumple con lo esperado")
            .text(6500, 50, 800, 180, "3.500", {}, Align::right)
            .text(7388, 50, 800, 180, "4.000", {}, Align::right);
    }
    layout.print(b);
    // A break after bands 39, 79 and so on, five whole cycles each, so that the next band printed
    // is an employee band.
    if (i % 40 == 39) layout.new_page();
  }
  layout.finish();
  const int count = static_cast<int>(files.files().size());
  for (int n = 0; n < count; ++n) number_page_file(files.files()[n], count, n + 1);
  return render_pdf_files(files.files(), pdf_path);
}

}  // namespace platform::report
