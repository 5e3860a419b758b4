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

// Each code checked against the list of its kind: not found there, that list's selector
// opens on it; cancelled, the code stays for the user to correct, with no message, and the
// form will not complete until it is.
TEST_F(EvaluatorsTest, ACodeNotInItsListOpensItsSelectorAndACancelKeepsTheFormOpen) {
  struct Case {
    const char* kind;
    const char* entry;
    const char* typed;
    const char* selector;  // its procedure key
  };
  const Case cases[] = {
      {"E", kEvaluator, "E99", "CO2:SlcEMP"},
      {"T", kEvaluator, "", "BrwPRO"},             // a third party is looked up even blank
      {"T", kEvaluator, "E02", "BrwPRO"},          // an employee is not an external person
      {"T", kEvaluatorJob, "J1", "QXCOMUN:BrwOFX"},  // a job, not an external job
      {"T", kSuperior, "E02", "BrwPRO"},
      {"E", kEvaluatedJob, "X1", "COMUN:BrwOFI"},  // an external job is not a job
      {"T", kEvaluatedJob, "X1", "COMUN:BrwOFI"},  // whatever the kind
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.kind) + " " + c.entry + " '" + c.typed + "'";
    open_evaluator(platform::kInsertRecord);
    d.type(kKind, c.kind);
    if (std::string(c.entry) != kEvaluator) d.type(kEvaluator, c.kind == std::string("E") ? "E01" : "T01");
    d.type(c.entry, c.typed);
    ASSERT_NE(d.window().title, "Registro de Evaluadores") << what << ": no selector";
    EXPECT_EQ(access.current, c.selector) << what;
    d.press("?Close");
    EXPECT_EQ(d.window().title, "Registro de Evaluadores") << what;
    EXPECT_FALSE(d.message_box()) << what;
    EXPECT_EQ(d.window().focus, c.entry) << what;
    EXPECT_EQ(value(c.entry), c.typed) << what;
    d.press("?OK");
    EXPECT_EQ(d.window().title, "Registro de Evaluadores") << what << ": completed";
    EXPECT_EQ(d.window().focus, c.entry) << what;
    d.press("?Cancel");
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEVV"), 0);
}

TEST_F(EvaluatorsTest, AnEmployeeCancelledInTheSelectorChangesNothingElse) {
  open_evaluator(platform::kInsertRecord);
  d.type(kEvaluator, "E01");
  d.press("?CallLookup");
  ASSERT_EQ(access.current, "CO2:SlcEMP");
  d.press("?Close");
  EXPECT_EQ((V{value(kEvaluator), value(kEvaluatorJob), value(kSuperior),
               value("?LOC:DSCEVALUADOR")}),
            (V{"E01", "J1", "E02", "Pérez Gil Ana"}));
  d.press("?OK");
  EXPECT_EQ(response, platform::kRequestCompleted) << "the code was found before";
}

// Chosen through a "..." button, the row is taken as if typed: an employee with its job and
// superior, an external job with its description, the job of those evaluated likewise.
TEST_F(EvaluatorsTest, WhatTheSelectorsChooseIsTakenWithWhatItBrings) {
  open_evaluator(platform::kInsertRecord);
  d.press("?CallLookup");
  ASSERT_EQ(access.current, "CO2:SlcEMP");
  d.select("?BROWSE:1", 0);
  d.press("?Select");
  EXPECT_EQ((V{value(kEvaluator), value("?LOC:DSCEVALUADOR"), value(kEvaluatorJob),
               value(kSuperior), value("?LOC:DSCEMPLEADO")}),
            (V{"E01", "Pérez Gil Ana", "J1", "E02", "Gómez Luis"}));
  d.press("?CallLookup:4");
  ASSERT_EQ(access.current, "COMUN:BrwOFI");
  d.select("?BROWSE:1", 2);  // J2
  d.press("?Select");
  EXPECT_EQ(value(kEvaluatedJob), "J2");
  EXPECT_EQ(value("?LOC:DESCOFIAEVALUAR"), "Auxiliar");
  d.type(kKind, "T");
  d.press("?CallLookup:2");
  ASSERT_EQ(access.current, "QXCOMUN:BrwOFX");
  d.select("?BROWSE:1", 0);
  d.press("?Select");
  EXPECT_EQ(value(kEvaluatorJob), "X1");
  EXPECT_EQ(value("?LOC:DESCOFIEVALUADOR"), "Consultor Externo");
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

// The template list offers only templates; the one chosen names the row and, the
// description being blank, describes it. Cancelled, the code stays and the form waits.
TEST_F(EvaluatorsTest, ATemplateNotFoundIsChosenAmongTheTemplates) {
  exec("INSERT INTO PLT (POLITICA, DESCRIPCION, TIPO) VALUES ('A0', 'Política de viajes', "
       "'Politica')");
  open("FrmHEVP", platform::kInsertRecord);
  d.type("?HEVP:POLITICA", "P9");
  ASSERT_EQ(access.current, "TPOL:BrwPLT");
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"P1", "P2"})) << "templates only";
  d.press("?Close");
  EXPECT_EQ(d.window().title, "Informacion Complementarias");
  EXPECT_FALSE(d.message_box());
  EXPECT_EQ(d.window().focus, "?HEVP:POLITICA");
  d.press("?OK");
  EXPECT_EQ(d.window().title, "Informacion Complementarias") << "P9 is no template";
  d.press("?CallLookup");
  d.select("?BROWSE:1", 1);
  d.press("?Select");
  EXPECT_EQ(value("?HEVP:POLITICA"), "P2");
  EXPECT_EQ(value("?HEVP:DESCRIPCION"), "Idiomas");
  d.press("?OK");
  EXPECT_EQ(response, platform::kRequestCompleted);
  EXPECT_EQ(text_of("SELECT POLITICA || '/' || DESCRIPCION FROM HEVP"), "P2/Idiomas");
}

}  // namespace
