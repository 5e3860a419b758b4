// The evaluation report as a clerk prints it: the report window, the output device window,
// then the pages where the device says: the preview opened for the user (a PDF), or the page
// files with their page list for the mail. A cancelled device prints nothing.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/text/dates.h"
#include "suite/globals/globals.h"
#include "suite/modules/registry.h"
#include "tests/qxev/preparation/preparation_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace text = platform::text;
using preparationtest::PreparationTest;
using preparationtest::V;
namespace ui = platform::ui;

// The PDF is turned into text by the external pdftotext, whose -layout option keeps the lines and
// column gaps that the searches rely on, such as the spaces in "Evaluado :        E2". Its error
// output is discarded. If it cannot be run the result is empty, and the searches for expected text
// then fail.
std::string pdf_text(const std::string& pdf) {
  std::string out;
  FILE* p = ::popen(("pdftotext -layout '" + pdf + "' - 2>/dev/null").c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  ::pclose(p);
  return out;
}

// The constructor prepares all that a printed report needs: an output folder, a format with its
// parts, employees, evaluations and one long memo. Pages leave by two ways, and the tests watch
// both: files written to the folder, and paths handed to the document handler. ask_for_report()
// comes first and choose() second, since the device window exists only after the first.
class ReportPrintingTest : public PreparationTest {
 protected:
  ReportPrintingTest() {
    // The process id keeps test processes that run at the same time out of each other's folder.
    folder_ = fs::temp_directory_path() / ("qxev-rpt-out-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    settings().update("Salidas", "Carpeta", folder_.string());
    // The handler stands in for opening the document: it only records the path, so a test can
    // count what was opened and read the file itself. The list is reached through the mutex here
    // and in opened().
    tdb.session().set_document_handler([this](const std::string& path) {
      std::lock_guard lock(mutex_);
      opened_.push_back(path);
    });
    exec("INSERT INTO VSV (IDVARIABLE, VALOR) VALUES ('Rpt:Logo', '')", {});
    exec("INSERT INTO FMT (CNSFMT, DESCRIPCION, TP_FMT) VALUES ('EVA', 'Formato', 'Ev')", {});
    // Format EVA has two parts, 01 and 02, with priorities 1 and 2. The rows below give the first
    // a template entry and the second a table entry, so a report goes through both kinds.
    exec("INSERT INTO FMTM (CNSFMT, CNSFMTM, DESCRIPCION, PRIORIDAD) VALUES "
         "('EVA', '01', 'Datos de la entrevista', 1), ('EVA', '02', 'Resultados por factor', 2)",
         {});
    exec("INSERT INTO FMTX (CNSFMT, CNSFMTM, CNSFMTX, TITULO, TIPO, DESTINO) VALUES "
         "('EVA', '01', 1, 'Comentarios del jefe', 'Plantilla', 'PLA'), "
         "('EVA', '02', 1, 'Factores evaluados', 'Tabla', 'HEVM')",
         {});
    exec("INSERT INTO PLX (POLITICA, CNS_PLX, NOMBRE, TIPODATO) VALUES ('PLA', 1, 'Comentario', "
         "'Memo')",
         {});
    employee("E1", "Muñoz Peña", "José");
    employee("E2", "Gómez Ruiz", "Ana");
    employee("E3", "Pérez", "Luis");
    employee("V1", "Castaño", "María");
    for (const char* ev : {"EV1", "EV2"}) header(ev, std::string("Evaluación ") + ev);
    // José (E1) is in both evaluations, Ana (E2) only in EV1 and Luis (E3) only in EV2. That makes
    // four evaluations of three employees, and an order by employee and then by evaluation differs
    // from an order by evaluation alone.
    for (const auto& [ev, e] : std::vector<std::pair<const char*, const char*>>{
             {"EV1", "E1"}, {"EV1", "E2"}, {"EV2", "E1"}, {"EV2", "E3"}})
      exec("INSERT INTO HEVE (CNSHEV, EMPLEADO, EVALUADOR) VALUES (?, ?, 'V1')", {ev, e});
    // A memo longer than a line of the report.
    exec("INSERT INTO HEVX (CNSHEV, EMPLEADO, POLITICA, CNS_PLX, MEMOS) VALUES ('EV1', 'E1', "
         "'PLA', 1, ?)",
         {"Cumple con los plazos acordados y mantiene informado a su equipo de los avances de "
          "cada proyecto; debe mejorar la documentación de los procesos de nómina.\nSiguiente "
          "párrafo."});
  }
  ~ReportPrintingTest() override {
    // With the error code, a folder that cannot be removed is reported in `ec` instead of being
    // thrown out of the destructor.
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  // The report window with the range E1..E2 and "Todos", up to the device window.
  void ask_for_report(const std::string& from = "EV1", const std::string& to = "EV2") {
    start("WndRptHEV");
    d.type("?GLO:E_D", from);
    d.type("?GLO:E_H", to);
    d.press("?Button7");
    ASSERT_EQ(d.window().title, "Destino del Informe");
  }
  // An empty file name leaves the window's own proposal in place, which is what the tests that
  // print to the screen use.
  void choose(const std::string& destination, const std::string& file = "") {
    d.type("?KTB:DESTINO", destination);
    if (!file.empty()) d.type("?KTB:TMPFILE", file);
    d.press("?Aceptar");
  }
  // The list is copied under the lock, so the caller can go through it without holding the mutex.
  V opened() {
    std::lock_guard lock(mutex_);
    return opened_;
  }

  fs::path folder_;
  std::mutex mutex_;
  V opened_;
};

TEST_F(ReportPrintingTest, ThePreviewOpensThePdfOfEveryEmployeeInCodeOrder) {
  ask_for_report();
  choose("Pantalla");
  ASSERT_EQ(d.window().title, "Informe de Evaluaciones") << "back in the report window";
  ASSERT_EQ(opened().size(), 1u);
  const std::string t = pdf_text(opened().front());
  // José's two evaluations in code order, then Ana, then Luis.
  const size_t ev1 = t.find("Evaluación EV1"), ev2 = t.find("Evaluación EV2"),
               ana = t.find("Evaluado :        E2"), luis = t.find("Evaluado :        E3");
  EXPECT_LT(ev1, ev2) << t;
  EXPECT_LT(ev2, ana) << t;
  EXPECT_LT(ana, luis) << t;
  // The total also pins the page count: the four evaluations take three pages, the same number the
  // mail test expects as files.
  EXPECT_NE(t.find("Pagina 1 de 3"), std::string::npos) << t;
  // The memo is broken into lines under an empty value line.
  EXPECT_NE(t.find("Cumple con los plazos acordados"), std::string::npos) << t;
  // This text follows the line feed in the stored memo, so the second paragraph has to be printed
  // too.
  EXPECT_NE(t.find("Siguiente párrafo."), std::string::npos) << t;
  EXPECT_EQ(t.find("Cumple con los plazos acordados y mantiene informado a su equipo de los "
                   "avances de cada proyecto; debe mejorar"),
            std::string::npos)
      << "one line of the report holds less";
  EXPECT_NE(t.find("Factores evaluados"), std::string::npos);
}

TEST_F(ReportPrintingTest, ThreePagesToTheMailGiveThreeMetafilesAndAFourLinePageList) {
  ask_for_report();
  choose("Email", "lote");
  // Without mail settings the mail says why it was not sent; the pages stay.
  if (d.message_box()) d.answer(platform::ui::kOk);
  V lines;
  // The page list takes the name typed in the device window. It holds one line describing the
  // report and then one full path for each page: 1 + 3 = 4 lines.
  std::ifstream list(folder_ / "lote.wkt");
  for (std::string line; std::getline(list, line);) lines.push_back(line);
  EXPECT_EQ(lines, (V{"#REPORT,AT(302,1635,8188,8490),PAPER(PAPER:LETTER)#DETAIL,AT(,,,292)",
                      (folder_ / "lote001.wmf").string(), (folder_ / "lote002.wmf").string(),
                      (folder_ / "lote003.wmf").string()}));
  for (const char* n : {"lote001.wmf", "lote002.wmf", "lote003.wmf"})
    EXPECT_GT(fs::file_size(folder_ / n), 0u) << n;
}

TEST_F(ReportPrintingTest, ACancelledDevicePrintsNothing) {
  ask_for_report();
  d.press("?Cancelar");
  EXPECT_EQ(d.window().title, "Informe de Evaluaciones");
  EXPECT_FALSE(d.message_box().has_value());
  EXPECT_TRUE(opened().empty());
}

// EV5 exists as a header but has no employee, so the range is valid and still yields nothing. The
// device window opens as usual; the message comes only after the device is accepted.
TEST_F(ReportPrintingTest, ARangeWithoutEvaluationsSaysSoAndOpensNothing) {
  header("EV5", "Evaluación sin empleados");
  ask_for_report("EV5", "EV5");
  choose("Pantalla");
  ASSERT_TRUE(d.message_box().has_value());
  EXPECT_EQ(d.message_box()->text, "No hay evaluaciones que imprimir en los rangos indicados.");
  d.answer(platform::ui::kOk);
  EXPECT_TRUE(opened().empty());
}

}  // namespace

namespace {

// Three thousand extra employees, X10001 to X13000, make the report long enough to be caught while
// it is still working. The X prefix lets the next statement pick exactly these rows and assign
// them to EV1.
TEST_F(ReportPrintingTest, CancelledWhilePrintingItDeliversNoPage) {
  exec("INSERT INTO EMP (EMPLEADO, APELLIDOS, NOMBRES) WITH RECURSIVE N(I) AS (SELECT 1 UNION "
       "ALL SELECT I + 1 FROM N WHERE I < 3000) SELECT 'X' || CAST(10000 + I AS TEXT), 'Perez', "
       "'Ana' FROM N",
       {});
  exec("INSERT INTO HEVE (CNSHEV, EMPLEADO, EVALUADOR) SELECT 'EV1', EMPLEADO, 'V1' FROM EMP "
       "WHERE EMPLEADO LIKE 'X%'",
       {});
  // A clerk's session of its own: this thread stays out of it, to watch the progress and
  // press Cancelar while the session's thread works.
  platform::Session session(std::make_shared<platform::db::Database>(tdb.url()), "clerk",
                            platform::Session::Kind::Web);
  bool shown = false;
  session.set_document_handler([&](const std::string&) { shown = true; });
  ui::Driver clerk(session);
  // The report is called directly, without its window, so the range and the format that the window
  // would have supplied are set here, inside the launched function.
  const int stack = clerk.launch(
      [] {
        suite::SuiteGlobals& g = suite::glo();
        g.E_D = "EV1";
        g.E_H = "EV1";
        g.FORMATOEV = "EVA";
        g.QTX = {"02"};
        suite::ProcedureRegistry::instance().call("QXEV:RPTHEV");
      },
      "report");
  clerk.settle();
  ASSERT_EQ(clerk.window().title, "Destino del Informe");
  // The short wait is essential: it returns control after about two milliseconds, while the report
  // is still printing. Waiting for the work to finish would leave nothing to cancel.
  clerk.send(ui::Event::press("?Aceptar"), std::chrono::milliseconds(2));
  const auto deadline = std::chrono::steady_clock::now() + clerk.timeout();
  // The loop polls until the report offers to be cancelled. It fails the test if the work ends
  // first, or if no offer has come by the deadline, so it cannot run on without end.
  for (;;) {
    clerk.settle(std::chrono::milliseconds(2));
    const ui::StackView* s = clerk.view().stack(stack);
    ASSERT_TRUE(s && s->working) << "the report ended before it could be cancelled";
    if (s->progress.cancellable) break;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no progress offered to cancel";
  }
  clerk.cancel_work();
  auto box = clerk.message_box();
  ASSERT_TRUE(box);
  // The user is told of the cancellation, and the checks after the answer confirm that the work
  // has ended and that no document was opened.
  EXPECT_EQ(box->text, "Informe cancelado: no se entregó ninguna página.");
  clerk.answer(ui::kOk);
  EXPECT_FALSE(clerk.running(stack));
  EXPECT_FALSE(shown);
}

}  // namespace
