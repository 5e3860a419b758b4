// qxev report, run as the program itself against the test's database, in a folder of its own
// whose "salidas" folder takes the outputs: what the report prints for a small evaluation
// (read back from its PDF and its metafiles), what the ranges leave out, and the runs that
// deliver nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/db/statement.h"
#include "platform/text/dates.h"
#include "suite/query/variables.h"
#include "tests/support/program.h"
#include "tests/support/testdb.h"

namespace {

namespace fs = std::filesystem;
namespace text = platform::text;
using Outcome = qxtest::ProgramRun;
using V = std::vector<std::string>;

// What a reader of Debian's packages makes of a file: its standard output, "" when it failed.
std::string read_with(const std::string& command) {
  // Runs the command through the shell. Output already read is dropped when the command ends with
  // an error, so callers never judge half a text; a command that cannot be started gives "" too.
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  return ::pclose(p) == 0 ? out : std::string();
}

// The dash sends the text to standard output and -layout keeps it arranged as on the page. An
// empty result therefore means that the PDF is missing, unreadable or without text.
std::string pdf_text(const fs::path& pdf) {
  return read_with("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null");
}

// The texts of `wanted` in the order they appear in `all`, each occurrence once.
V in_order(const std::string& all, const V& wanted) {
  // The position comes first in the pair, so a plain sort puts the finds in reading order.
  std::vector<std::pair<size_t, std::string>> found;
  for (const auto& w : wanted) {
    // The search goes on after the end of each find, so a text that appears twice is listed twice:
    // A at 10 and 50 with B at 30 gives A, B, A. The wanted texts must not be empty, or the search
    // would not advance.
    for (size_t at = all.find(w); at != std::string::npos; at = all.find(w, at + w.size()))
      found.emplace_back(at, w);
  }
  std::sort(found.begin(), found.end());
  V out;
  for (const auto& [at, w] : found) out.push_back(w);
  return out;
}

class ReportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X's inside this string's own buffer, so the string has to be
    // modifiable.
    std::string t = (fs::temp_directory_path() / "qxev-report-cmd-XXXXXX").string();
    dir_ = mkdtemp(t.data());
    // The report refuses to run without this variable; one of the refusal cases deletes its row
    // from VSV to show it.
    suite::set_variable("Rpt:Logo", "");
    fixture();
  }
  void TearDown() override {
    // With an error code remove_all does not throw, so a failed cleanup does not break the test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Binds the values as text, in the order of the question marks, numbers included. Dates and
  // decimal values go through header and datum, which bind them with their own types.
  void exec(const std::string& sql, const V& values) {
    platform::db::Query q(tdb.db(), sql);
    for (const auto& v : values) q.bind(v);
    q.execute();
  }
  // The start is a day number, as day_number gives it, and is wrapped in DateValue to be bound as
  // a date.
  void header(const std::string& code, const std::string& description, int start) {
    platform::db::Query q(tdb.db(), "INSERT INTO HEV (CNSHEV, DESCRIPCION, FIV) VALUES (?, ?, ?)");
    q.bind(code).bind(description).bind(platform::db::DateValue{start});
    q.execute();
  }
  // All the employees hold the job J1, whose description the report prints from OFI.
  void employee(const std::string& code, const std::string& surnames, const std::string& names,
                const std::string& document = "") {
    exec("INSERT INTO EMP (EMPLEADO, APELLIDOS, NOMBRES, OFICIO, DOCTO_IDENT) VALUES (?, ?, ?, "
         "'J1', ?)",
         {code, surnames, names, document});
  }
  // Adds a variable to the template PLA, the one that the format's first part names as its
  // destination.
  void variable(int number, const std::string& name, const std::string& type) {
    exec("INSERT INTO PLX (POLITICA, CNS_PLX, NOMBRE, TIPODATO) VALUES ('PLA', ?, ?, ?)",
         {std::to_string(number), name, type});
  }
  // Adds a value for José in EV1, the only evaluation with additional data. All four value columns
  // are filled; the caller puts the real value in the one that suits the variable's type and
  // leaves the others empty or zero.
  void datum(int number, const std::string& texto, double valor, int fecha,
             const std::string& memo) {
    platform::db::Query q(tdb.db(),
                          "INSERT INTO HEVX (CNSHEV, EMPLEADO, POLITICA, CNS_PLX, TEXTO, VALOR, "
                          "FECHA, MEMOS) VALUES ('EV1', 'E1', 'PLA', ?, ?, ?, ?, ?)");
    q.bind(number).bind(texto).bind(valor).bind(platform::db::DateValue{fecha}).bind(memo);
    q.execute();
  }

  // Three employees: José with the evaluations EV1 and EV2, Ana with EV1, Luis with EV9;
  // José's EV1 has additional data of every type and two factor lines.
  void fixture() {
    exec("INSERT INTO FMT (CNSFMT, DESCRIPCION, TP_FMT) VALUES ('EVA', 'Formato', 'Ev')", {});
    // The codes 01, 02 and 03 are what --items selects by.
    exec("INSERT INTO FMTM (CNSFMT, CNSFMTM, DESCRIPCION, PRIORIDAD) VALUES "
         "('EVA', '01', 'Datos de la entrevista', 1), ('EVA', '02', 'Resultados por factor', 2), "
         "('EVA', '03', 'Relaciones', 3)",
         {});
    // The destination says what a part prints: PLA the additional data, HEVM the factor lines,
    // CARGO the relations. The fourth part has no destination, and the PDF test expects its title
    // not to appear.
    exec("INSERT INTO FMTX (CNSFMT, CNSFMTM, CNSFMTX, TITULO, TIPO, DESTINO) VALUES "
         "('EVA', '01', 1, 'Información complementaria', 'Plantilla', 'PLA'), "
         "('EVA', '02', 1, 'Factores evaluados', 'Tabla', 'HEVM'), "
         "('EVA', '03', 1, 'Relaciones del cargo', 'Relaciones', 'CARGO'), "
         "('EVA', '03', 2, 'Sin destino', 'Plantilla', '')",
         {});
    variable(1, "Observación", "String");
    variable(2, "Horas", "Long");
    variable(3, "Cumplimiento", "real ");  // types are compared upper-cased and clipped
    variable(4, "Fecha de la entrevista", "Fecha");
    variable(5, "Comentarios", "Memo");
    variable(6, "Adjunto", "Binario");  // a type the report does not print
    exec("INSERT INTO OFI (OFICIO, DESCRIPCION) VALUES ('J1', 'Analista de nómina')", {});
    employee("E1", "Muñoz Peña", "José", "79.123.456");
    employee("E2", "Gómez Ruiz", "Ana");
    employee("E3", "Pérez", "Luis");
    // V1 evaluates the others and is not evaluated, so this name can only reach the report as the
    // evaluator's.
    employee("V1", "Castaño", "María");
    // The three start dates lie on both sides of 1 April 2026, which is where the date range test
    // cuts.
    header("EV1", "Evaluación anual", text::day_number(2026, 3, 1));
    header("EV2", "Evaluación de seguimiento", text::day_number(2026, 9, 15));
    header("EV9", "Evaluación de prueba", text::day_number(2026, 5, 1));
    // EV1 has two employees and José has two evaluations, so the tests can tell grouping by
    // employee from grouping by evaluation.
    for (const auto& [ev, e] : std::vector<std::pair<const char*, const char*>>{
             {"EV1", "E1"}, {"EV1", "E2"}, {"EV2", "E1"}, {"EV9", "E3"}})
      exec("INSERT INTO HEVE (CNSHEV, EMPLEADO, EVALUADOR) VALUES (?, ?, 'V1')", {ev, e});
    datum(1, "Muy puntual", 0, 0, "");
    datum(2, "", 40, 0, "");
    datum(3, "", 87.5, 0, "");
    // Stored as a day number and expected in the report as 07/04/2026.
    datum(4, "", 0, text::day_number(2026, 4, 7), "");
    datum(5, "", 0, 0, "Primera línea del comentario.\nSegunda línea, con ñ y acentos: áéíóú.");
    datum(6, "no se imprime", 0, 0, "");
    exec("INSERT INTO FTE (CNSFTE, DESCRIPCION) VALUES ('F1', 'Compromiso'), ('F2', 'Trabajo en "
         "equipo')",
         {});
    exec("INSERT INTO FTEG (CNSFTE, CNSFTEG, DESCRIPCION) VALUES ('F1', 'Q1', 'Cumple los "
         "plazos'), ('F2', 'Q1', 'Colabora')",
         {});
    // L2 goes in before L1, so factor order on the page cannot come from the order of insertion.
    // The four values differ from one another so that each can be found by itself.
    exec("INSERT INTO HEVM (CNSHEV, EMPLEADO, CNSHEVM, INDEVALUACION, CNSFTE, CNSFTEG, COD_VALOR, "
         "VALORASGN, FTEVALOR) VALUES "
         "('EV1', 'E1', 'L2', 'F', 'F2', 'Q1', 'B', 2, 2.5), "
         "('EV1', 'E1', 'L1', 'F', 'F1', 'Q1', 'A', 3.5, 4.25)",
         {});
  }

  // Puts the command and the database ahead of the test's own options. Running in the test's
  // folder makes relative outputs land in its "salidas" folder, and TMPDIR points there too, so
  // TearDown removes whatever a run leaves in either.
  Outcome report(V args) {
    args.insert(args.begin(), {"report", "--db", tdb.url()});
    qxtest::ProgramOptions options;
    options.workdir = dir_.string();
    options.env = {{"TMPDIR", dir_.string()}};
    return qxtest::run_qxev(std::move(args), options);
  }
  fs::path out(const std::string& name) { return dir_ / "salidas" / name; }

  qxtest::TestDatabase tdb;
  fs::path dir_;
};

// The range takes in EV1 and EV2, that is, José twice and Ana once, which the report prints on two
// pages.
TEST_F(ReportCommand, PrintsEachEmployeesEvaluationsWithTheirItemsToThePdf) {
  const fs::path pdf = dir_ / "informe.pdf";
  Outcome r = report({"--from", "EV1", "--to", "EV2", "--to-pdf", pdf.string()});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, pdf.string() + "\n");
  const std::string t = pdf_text(pdf);
  // Stops here when the PDF gave no text; otherwise the checks for absent texts below would pass
  // for the wrong reason.
  ASSERT_FALSE(t.empty());
  // José's two evaluations in code order, then Ana's; Luis's evaluation is outside the range.
  EXPECT_EQ(in_order(t, {"Evaluación anual", "Evaluación de seguimiento"}),
            (V{"Evaluación anual", "Evaluación de seguimiento", "Evaluación anual"}));
  // Ana's name first appears after José's second evaluation, so the report finishes one employee
  // before it starts the next.
  EXPECT_LT(t.find("Evaluación de seguimiento"), t.find("Gómez Ruiz Ana"));
  EXPECT_EQ(t.find("Pérez Luis"), std::string::npos);
  // The labels are matched letter by letter, as the report prints them. 01/03/2026 is the start of
  // EV1, and 87.5 comes from a variable whose type is written "real ", in lower case with a
  // trailing space.
  for (const char* shown :
       {"Evaluaciones Del EV1 Al EV2", "- Detalladas -", "Ref.Qxev:RptHEV", "Pagina 1 de 2",
        "Pagina 2 de 2", "Muñoz Peña José", "79.123.456", "Analista de nómina", "Castaño María",
        "Fecha de Elavoracion :", "01/03/2026", "Datos de la entrevista",
        "Información complementaria", "Muy puntual", "87.5", "07/04/2026",
        "Primera línea del comentario.", "Segunda línea, con ñ y acentos: áéíóú.",
        "Resultados por factor", "Factores evaluados", "Asignado", "Propuesto", "Cumple los plazos",
        "Relaciones del cargo", "Evaluado", "Evaluador"})
    EXPECT_NE(t.find(shown), std::string::npos) << shown << "\n" << t;
  // The text is stored, but its variable has the type Binario.
  EXPECT_EQ(t.find("no se imprime"), std::string::npos);
  EXPECT_EQ(t.find("Sin destino"), std::string::npos);
  // Factor lines in factor order, their values @n7.3.
  EXPECT_EQ(in_order(t, {"Compromiso", "Trabajo en equipo"}), (V{"Compromiso", "Trabajo en equipo"}));
  // The assigned and the proposed value of F1, then those of F2, with three decimals: 3.5 is
  // printed as 3.500. As in_order lists repeated finds, equality also means that none of them
  // appears twice.
  EXPECT_EQ(in_order(t, {"3.500", "4.250", "2.000", "2.500"}),
            (V{"3.500", "4.250", "2.000", "2.500"}));
}

// EV1 starts on 1 March 2026, before the range, while EV2 (15 September) and EV9 (1 May) fall
// within it.
TEST_F(ReportCommand, TheDateRangeLeavesOutEvaluationsStartingOutsideIt) {
  const fs::path pdf = dir_ / "informe.pdf";
  Outcome r = report({"--from", "EV1", "--to", "EV9", "--since", "2026-04-01", "--until",
                      "2026-12-31", "--to-pdf", pdf.string()});
  ASSERT_EQ(r.rc, 0) << r.err;
  const std::string t = pdf_text(pdf);
  // The dates are given as yyyy-mm-dd and printed as dd/mm/yyyy.
  EXPECT_NE(t.find("Evaluaciones Del EV1 Al EV9 Del 01/04/2026 Al 31/12/2026"), std::string::npos)
      << t;
  // EV2 comes first although EV9 starts earlier: employees set the order, and José is E1 while
  // Luis is E3.
  EXPECT_EQ(in_order(t, {"Evaluación anual", "Evaluación de seguimiento", "Evaluación de prueba"}),
            (V{"Evaluación de seguimiento", "Evaluación de prueba"}))
      << t;
  // Ana has only EV1, so without it she disappears from the report altogether.
  EXPECT_EQ(t.find("Gómez Ruiz Ana"), std::string::npos);
}

TEST_F(ReportCommand, ThreePagesBecomeThreeMetafilesAndAFourLinePageList) {
  // The range covers three employees. "lote" is a bare name, from which the program makes
  // lote001.wmf and the following pages, and the list lote.wkt, in "salidas".
  Outcome r = report({"--from", "EV1", "--to", "EV9", "--items", "03", "--to-pages", "lote"});
  ASSERT_EQ(r.rc, 0) << r.err;
  V names;
  for (const char* n : {"lote001.wmf", "lote002.wmf", "lote003.wmf"}) names.push_back(out(n).string());
  std::ifstream list(out("lote.wkt"));
  V lines;
  for (std::string line; std::getline(list, line);) lines.push_back(line);
  // Has to stop the test, since the lines are indexed next. They are one heading and one path for
  // each of the three pages.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "#REPORT,AT(302,1635,8188,8490),PAPER(PAPER:LETTER)#DETAIL,AT(,,,292)");
  // The list holds the full paths, in page order.
  EXPECT_EQ(V(lines.begin() + 1, lines.end()), names);
  EXPECT_FALSE(fs::exists(out("lote004.wmf")));
  // The reader finds its fonts through a font map: the Liberation fonts the pages are measured in.
  const std::string fonts = "/usr/share/fonts/truetype/liberation2/";
  std::ofstream(dir_ / "Fontmap") << "/Helvetica (" << fonts << "LiberationSans-Regular.ttf) ;\n"
                                  << "/Helvetica-Bold (" << fonts << "LiberationSans-Bold.ttf) ;\n"
                                  << "/Helvetica-Oblique (" << fonts
                                  << "LiberationSans-Italic.ttf) ;\n"
                                  << "/Helvetica-BoldOblique (" << fonts
                                  << "LiberationSans-BoldItalic.ttf) ;\n"
                                  << "/Times-Roman (" << fonts << "LiberationSerif-Regular.ttf) ;\n"
                                  << "/Courier (" << fonts << "LiberationMono-Regular.ttf) ;\n";
  for (const auto& n : names) {
    const fs::path svg = dir_ / "page.svg";
    // The command's own output is ignored; what counts is the SVG it writes, searched for a word
    // of the relations part.
    read_with("wmf2svg --wmf-gs-fontmap='" + (dir_ / "Fontmap").string() + "' -o '" +
              svg.string() + "' '" + n + "' 2>&1");
    std::ifstream in(svg);
    std::stringstream read;
    read << in.rdbuf();
    EXPECT_NE(read.str().find("Evaluado"), std::string::npos) << n;
    // Removed before the next page, so a failed conversion cannot pass on the SVG of the page
    // before.
    fs::remove(svg);
  }
  EXPECT_NE(r.out.find(out("lote.wkt").string()), std::string::npos) << r.out;
}

TEST_F(ReportCommand, OnlyTheItemsAskedForArePrinted) {
  const fs::path pdf = dir_ / "informe.pdf";
  Outcome r = report({"--from", "EV1", "--to-pdf", pdf.string(), "--items", "02"});
  ASSERT_EQ(r.rc, 0) << r.err;
  const std::string t = pdf_text(pdf);
  EXPECT_NE(t.find("Factores evaluados"), std::string::npos);
  EXPECT_EQ(t.find("Datos de la entrevista"), std::string::npos);
  EXPECT_EQ(t.find("Relaciones del cargo"), std::string::npos);
}

// A run that must end with 1. The name becomes part of the test's name, so it may hold only
// letters and digits; "said" is a piece of the error text, not the whole of it.
struct Refusal {
  const char* name;
  V args;
  const char* said;
};

// Joins the fixture with the parameter, so each case starts from a fresh database and can delete
// rows without affecting the others.
class ReportCommandRefusals : public ReportCommand, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ReportCommandRefusals, EndWithOneAndWriteNoReport) {
  const Refusal& c = GetParam();
  // The arguments of this case are valid in themselves; what makes it fail is the missing row,
  // deleted after SetUp has stored it.
  if (std::string(c.name) == "WithoutTheReportVariable")
    exec("DELETE FROM VSV WHERE IDVARIABLE = 'Rpt:Logo'", {});
  V args = c.args;
  // Added to all the cases, so there is one known file whose absence can be checked.
  args.push_back("--to-pdf");
  args.push_back((dir_ / "informe.pdf").string());
  Outcome r = report(args);
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "informe.pdf"));
}

// No evaluation has a code between X1 and X9, and none starts in 2027, so both ranges end in the
// same message. The third case gives a start date without an end date, and the error names the two
// options that go together.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportCommandRefusals,
    ::testing::Values(
        Refusal{"EmptyRange", {"--from", "X1", "--to", "X9"}, "No hay evaluaciones que imprimir"},
        Refusal{"DateRangeWithNothingInIt",
                {"--from", "EV1", "--to", "EV9", "--since", "2027-01-01", "--until", "2027-12-31"},
                "No hay evaluaciones que imprimir"},
        Refusal{"HalfADateRange", {"--from", "EV1", "--since", "2026-01-01"}, "--since y --until"},
        Refusal{"WithoutTheReportVariable", {"--from", "EV1"}, "Rpt:Logo"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The error must give the printer's name, and standard output must not claim that anything was
// printed.
TEST_F(ReportCommand, APrinterThatDoesNotTakeTheJobEndsWithOneAndSaysWhy) {
  Outcome r = report({"--from", "EV1", "--printer", "NO_EXISTE"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("No se pudo imprimir el archivo"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("NO_EXISTE"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("impreso en"), std::string::npos) << r.out;
}

}  // namespace
