// The evaluator and complementary-information forms of an evaluation, run as the register
// runs them: with the highlighted header (and, to change or view, the row) in the buffers.
// An employee evaluator takes job and superior from the master; an external one is checked
// against the external persons and jobs; codes not found open the other modules' selectors.
#include "platform/session/request.h"
#include "suite/globals/globals.h"
#include "tests/qxev/catalogues/catalogues_fixture.h"

namespace {

using cataloguestest::CatalogueTest;
namespace ui = platform::ui;
using V = std::vector<std::string>;

constexpr const char* kEvaluator = "?HEVV:EVALUADOR";
constexpr const char* kEvaluatorJob = "?HEVV:OFICIOEVALUADOR";
constexpr const char* kSuperior = "?HEVV:SUPEVALUADOR";
constexpr const char* kEvaluatedJob = "?HEVV:OFICIOEVALUADO";
constexpr const char* kKind = "?HEVV:TPEVALUADOR";

class EvaluatorsTest : public CatalogueTest {
 protected:
  void SetUp() override {
    exec("INSERT INTO HEV (CNSHEV, DESCRIPCION, TPVALORACION) VALUES ('EV1', 'Desempeño 2026', 'A')");
    // J1 reports to J0, held by E03 and E02; J0 reports to nobody; J2 to a job nobody holds.
    exec("INSERT INTO OFI (OFICIO, DESCRIPCION, OFICIOSUP) VALUES ('J0', 'Jefe de Area', ''), "
         "('J1', 'Analista', 'J0'), ('J2', 'Auxiliar', 'J9')");
    exec("INSERT INTO EMP (EMPLEADO, APELLIDOS, NOMBRES, OFICIO) VALUES "
         "('E01', 'Pérez Gil', 'Ana', 'J1'), ('E03', 'Ruiz', 'Eva', 'J0'), "
         "('E02', 'Gómez', 'Luis', 'J0'), ('E04', 'Mora', 'Pía', 'J2'), "
         "('E05', 'Sanz', 'Olga', 'JX'), ('E06', 'Vega', 'Iker', '')");
    exec("INSERT INTO PRO (CODIGO, NOMBRE) VALUES ('T01', 'Consultores Norte'), "
         "('T02', 'Auditora Sur'), ('E01', 'Homónimo Tercero')");
    exec("INSERT INTO OFX (OFICIO, DESCRIPCION) VALUES ('X1', 'Consultor Externo')");
    exec("INSERT INTO PLT (POLITICA, DESCRIPCION, TIPO) VALUES ('P1', 'Datos de formación', "
         "'Plantilla'), ('P2', 'Idiomas', 'Plantilla')");
  }
  void exec(const std::string& sql) {
    platform::db::Query q(tdb.db(), sql);
    q.execute();
  }
  // The form `name` for `request`, with the header EV1 highlighted and, unless inserting,
  // the row of `table` whose key the columns give read.
  void open(const std::string& name, uint8_t request, const std::string& table = {},
            const std::vector<std::pair<std::string, std::string>>& key = {}) {
    before = [table, key] {
      read("HEV", {{"CNSHEV", "EV1"}});
      if (!table.empty()) read(table, key);
    };
    start(name, request);
  }
  void open_evaluator(uint8_t request, const std::string& code = {}) {
    open("FrmHEVV", request, code.empty() ? "" : "HEVV",
         {{"CNSHEV", "EV1"}, {"EVALUADOR", code}});
  }
  std::string value(const std::string& control) {
    return std::string(platform::text::clip(d.control(control).value));
  }
  std::string evaluator_row(const std::string& code) {
    return text_of(
        "SELECT TPEVALUADOR || '/' || OFICIOEVALUADOR || '/' || SUPEVALUADOR || '/' || "
        "OFICIOEVALUADO FROM HEVV WHERE CNSHEV = 'EV1' AND EVALUADOR = '" + code + "'");
  }
  bool enabled(const std::string& control) { return !d.control(control).disabled; }
};

TEST_F(EvaluatorsTest, ANewEvaluatorIsAnEmployeeWhoseJobAndSuperiorAreShut) {
  open_evaluator(platform::kInsertRecord);
  EXPECT_EQ(d.window().title, "Registro de Evaluadores");
  EXPECT_EQ(value("?HEVV:CNSHEV"), "EV1");
  EXPECT_EQ(value("?HEV:DESCRIPCION"), "Desempeño 2026");
  EXPECT_EQ(d.control("?HEVV:CNSHEV").kind, ui::ControlKind::kString) << "only shown";
  const ui::Control& kind = d.control(kKind);
  ASSERT_EQ(kind.choices.size(), 2u);
  EXPECT_EQ(kind.choices[0].text, "Empleado");
  EXPECT_EQ(kind.choices[1].text, "Tercero");
  EXPECT_EQ(kind.value, "E");
  for (const char* c : {kEvaluatorJob, "?CallLookup:2", kSuperior, "?CallLookup:3"}) {
    EXPECT_FALSE(enabled(c)) << c;
  }
  for (const char* c : {kEvaluator, "?CallLookup", kEvaluatedJob, "?CallLookup:4"}) {
    EXPECT_TRUE(enabled(c)) << c;
  }
  d.type(kKind, "T");
  for (const char* c : {kEvaluatorJob, "?CallLookup:2", kSuperior, "?CallLookup:3"}) {
    EXPECT_TRUE(enabled(c)) << "a third party's " << c;
  }
  d.type(kKind, "E");
  EXPECT_FALSE(enabled(kSuperior)) << "back to an employee";
}

// The evaluator's job is the employee's; the superior the first holder, by code, of the job
// that job reports to.
TEST_F(EvaluatorsTest, AnEmployeeEvaluatorTakesJobAndSuperiorFromTheMaster) {
  struct Case {
    const char* employee;
    const char* name;
    const char* job;
    const char* job_text;
    const char* superior;
    const char* superior_name;
  };
  const Case cases[] = {
      {"E01", "Pérez Gil Ana", "J1", "Analista", "E02", "Gómez Luis"},
      {"E02", "Gómez Luis", "J0", "Jefe de Area", "", ""},  // a job that reports to none
      {"E04", "Mora Pía", "J2", "Auxiliar", "", ""},        // its superior job held by nobody
      {"E05", "Sanz Olga", "JX", "", "", ""},               // a job unknown to the jobs list
      {"E06", "Vega Iker", "", "", "", ""},                 // no job: not every jobless one's boss
  };
  for (const auto& c : cases) {
    open_evaluator(platform::kInsertRecord);
    d.type(kEvaluator, c.employee);
    EXPECT_EQ(d.window().title, "Registro de Evaluadores") << c.employee << ": found, no selector";
    EXPECT_EQ(value("?LOC:DSCEVALUADOR"), c.name) << c.employee;
    EXPECT_EQ(value(kEvaluatorJob), c.job) << c.employee;
    EXPECT_EQ(value("?LOC:DESCOFIEVALUADOR"), c.job_text) << c.employee;
    EXPECT_EQ(value(kSuperior), c.superior) << c.employee;
    EXPECT_EQ(value("?LOC:DSCEMPLEADO"), c.superior_name) << c.employee;
    d.press("?Cancel");
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEVV"), 0);

  open_evaluator(platform::kInsertRecord);
  d.type(kEvaluator, "E01");
  d.type(kEvaluatedJob, "J2");
  EXPECT_EQ(value("?LOC:DESCOFIAEVALUAR"), "Auxiliar");
  d.press("?OK");
  EXPECT_EQ(response, platform::kRequestCompleted);
  EXPECT_EQ(evaluator_row("E01"), "E/J1/E02/J2") << "what was derived is what is written";
}

TEST_F(EvaluatorsTest, AnExternalEvaluatorIsCheckedAgainstTheExternalPersonsAndJobs) {
  open_evaluator(platform::kInsertRecord);
  d.type(kKind, "T");
  d.type(kEvaluator, "E01");
  EXPECT_EQ(d.window().title, "Registro de Evaluadores");
  EXPECT_EQ(value("?LOC:DSCEVALUADOR"), "Homónimo Tercero") << "the person, not the employee";
  EXPECT_EQ(value(kEvaluatorJob), "") << "nothing derived for a third party";
  d.type(kEvaluatorJob, "X1");
  EXPECT_EQ(value("?LOC:DESCOFIEVALUADOR"), "Consultor Externo");
  d.type(kSuperior, "T02");
  EXPECT_EQ(value("?LOC:DSCEMPLEADO"), "Auditora Sur");
  d.type(kEvaluatedJob, "J1");
  d.press("?OK");
  EXPECT_EQ(response, platform::kRequestCompleted);
  EXPECT_EQ(evaluator_row("E01"), "T/X1/T02/J1");
}

// An existing row shows the names and jobs of its kind; nothing typed into it is taken.
TEST_F(EvaluatorsTest, ViewModeShowsTheRowByItsKindAndWritesNothing) {
  exec("INSERT INTO HEVV (CNSHEV, EVALUADOR, TPEVALUADOR, SUPEVALUADOR, OFICIOEVALUADO, "
       "OFICIOEVALUADOR) VALUES ('EV1', 'E01', 'e', 'E02', 'J2', 'J1'), "
       "('EV1', 'T01', 'T', 'T02', 'J1', 'X1')");
  struct Case {
    const char* code;
    V shown;  // evaluator, evaluator's job, superior, evaluated job
  };
  const Case cases[] = {
      {"E01", {"Pérez Gil Ana", "Analista", "Gómez Luis", "Auxiliar"}},
      {"T01", {"Consultores Norte", "Consultor Externo", "Auditora Sur", "Analista"}},
  };
  for (const auto& c : cases) {
    open_evaluator(platform::kViewRecord, c.code);
    EXPECT_EQ(d.window().status_bar, "View Record");
    EXPECT_EQ((V{value("?LOC:DSCEVALUADOR"), value("?LOC:DESCOFIEVALUADOR"),
                 value("?LOC:DSCEMPLEADO"), value("?LOC:DESCOFIAEVALUAR")}),
              c.shown)
        << c.code;
    for (const char* e : {kEvaluator, kEvaluatedJob, kKind, "?CallLookup", "?CallLookup:4"}) {
      EXPECT_TRUE(d.control(e).read_only) << c.code << " " << e;
    }
    d.press("?OK");
    EXPECT_EQ(response, platform::kRequestCancelled) << c.code;
  }
  EXPECT_EQ(evaluator_row("E01"), "e/J1/E02/J2");
}

TEST_F(EvaluatorsTest, AChangedKindKeepsTheCodesAndChecksTheNextOnesAgainstItsOwnLists) {
  exec("INSERT INTO HEVV (CNSHEV, EVALUADOR, TPEVALUADOR, SUPEVALUADOR, OFICIOEVALUADO, "
       "OFICIOEVALUADOR) VALUES ('EV1', 'E01', 'E', 'E02', 'J2', 'J1')");
  open_evaluator(platform::kChangeRecord, "E01");
  d.type(kKind, "T");
  d.type(kEvaluatorJob, "X1");
  d.type(kSuperior, "T01");
  EXPECT_EQ(value("?LOC:DSCEMPLEADO"), "Consultores Norte");
  d.press("?OK");
  EXPECT_EQ(response, platform::kRequestCompleted);
  EXPECT_EQ(evaluator_row("E01"), "T/X1/T01/J2");
}

TEST_F(EvaluatorsTest, TheFieldsAndControlsOfferedToTheCustomisation) {
  open_evaluator(platform::kInsertRecord);
  define_security();
  EXPECT_EQ(access.defined_controls,
            (V{kEvaluator, kEvaluatorJob, kSuperior, kEvaluatedJob, kKind, "?OK", "?Cancel",
               "?Help"}));
  V fields;
  for (const auto& f : access.defined_fields) fields.push_back(f.control + " " + f.table);
  EXPECT_EQ(fields, (V{"?HEVV:EVALUADOR HEVV", "?HEVV:OFICIOEVALUADOR HEVV",
                       "?HEVV:SUPEVALUADOR HEVV", "?HEVV:OFICIOEVALUADO HEVV",
                       "?HEVV:TPEVALUADOR HEVV"}));
}

// A job or superior the customisation shut stays shut for a third party as well.
TEST_F(EvaluatorsTest, TheKindOpensOnlyWhatTheCustomisationLeftOpen) {
  access.procedures["Qxev:FrmHEVV"] = "1";
  access.controls[{"Qxev:FrmHEVV", kSuperior, "RRHH"}] = "1D";
  open_evaluator(platform::kInsertRecord);
  d.type(kKind, "T");
  EXPECT_TRUE(enabled(kEvaluatorJob));
  EXPECT_FALSE(enabled(kSuperior));
}

TEST_F(EvaluatorsTest, ATemplateFillsOnlyABlankDescription) {
  struct Case {
    const char* typed;  // description typed before the template; null for none
    const char* stored;
  };
  const Case cases[] = {{nullptr, "Datos de formación"}, {"Mi propia nota", "Mi propia nota"}};
  for (const auto& c : cases) {
    exec("DELETE FROM HEVP");
    open("FrmHEVP", platform::kInsertRecord);
    EXPECT_EQ(d.window().title, "Informacion Complementarias");
    EXPECT_EQ(value("?HEVP:CNSHEV"), "EV1");
    EXPECT_EQ(value("?HEV:DESCRIPCION"), "Desempeño 2026");
    if (c.typed) d.type("?HEVP:DESCRIPCION", c.typed);
    d.type("?HEVP:POLITICA", "P1");
    EXPECT_EQ(value("?HEVP:DESCRIPCION"), c.stored);
    d.press("?OK");
    EXPECT_EQ(response, platform::kRequestCompleted);
    EXPECT_EQ(text_of("SELECT POLITICA || '/' || DESCRIPCION FROM HEVP WHERE CNSHEV = 'EV1'"),
              std::string("P1/") + c.stored);
  }
  // A row changed to another template keeps the description it had.
  open("FrmHEVP", platform::kChangeRecord, "HEVP", {{"CNSHEV", "EV1"}, {"POLITICA", "P1"}});
  d.type("?HEVP:POLITICA", "P2");
  d.press("?OK");
  EXPECT_EQ(text_of("SELECT POLITICA || '/' || DESCRIPCION FROM HEVP WHERE CNSHEV = 'EV1'"),
            "P2/Mi propia nota");
}

}  // namespace
