// The employees to evaluate: the evaluation and evaluator chosen among the open ones, the
// employees listed for an administrator and for a plain evaluator, their completeness, the
// evaluation entry of one employee with its total stored, and the general recalculation.
#include "suite/globals/globals.h"
#include "tests/qxev/preparation/preparation_fixture.h"

namespace {

using preparationtest::PreparationTest;
using preparationtest::V;
namespace ui = platform::ui;

class EmployeesToEvaluateTest : public PreparationTest {
 protected:
  void SetUp() override {
    header("EV1", "Desempeño 2026");
    header("EV2", "Otra evaluación");
    header("EV9", "Cerrada");
    exec("UPDATE HEV SET ESTADO = '1' WHERE CNSHEV = ?", {"EV9"});
    employee("E1", "Pérez Gómez", "Ana");
    employee("E2", "Ruiz", "Luis");
    employee("E3", "Soto", "Marta");
    employee("V1", "Jefe", "Uno");
    exec("UPDATE EMP SET DOCTO_IDENT = ? WHERE EMPLEADO = ?", {"CC-1001", "E1"});
    exec("INSERT INTO PRO (CODIGO, NOMBRE) VALUES (?, ?)", {"P9", "Consultores Externos"});
    evaluator("EV1", "V1", "e ");
    evaluator("EV1", "P9", "T");
    evaluator("EV2", "V1", "E");
    evaluator("EV9", "V1", "E");
    employee_of("EV1", "E1", "V1");
    employee_of("EV1", "E2", "V1");
    employee_of("EV1", "E3", "P9");
    employee_of("EV2", "E1", "V1");
    employee_of("EV9", "E1", "V1");
    suite::glo().ESADMIN = "";
    suite::glo().USJADM = "Jefe de Gestión Humana";
  }
  void employee_of(const std::string& evaluation, const std::string& who, const std::string& by) {
    exec("INSERT INTO HEVE (CNSHEV, EMPLEADO, EVALUADOR, TIEMPOCONC, PUNTAJETOT) "
         "VALUES (?, ?, ?, 1.5, 7)",
         {evaluation, who, by});
  }
  // A result line: kind, factor value, rating-table code, score.
  void line(const std::string& evaluation, const std::string& who, const std::string& n,
            const V& v) {
    exec("INSERT INTO HEVM (CNSHEV, EMPLEADO, CNSHEVM, INDEVALUACION, FTEVALOR, CNSHETV, "
         "PUNTAJE) VALUES (?, ?, ?, ?, ?, ?, ?)",
         {evaluation, who, n, v[0], v[1], v[2], v[3]});
  }
  // Opens the window and chooses evaluation EV1 with evaluator `by` in the open evaluations.
  void choose(const std::string& by) {
    start("SlcHEVE");
    d.type("?GLO:EVALUACION", "EV1");
    ASSERT_EQ(d.window().title, "Procesos de Evaluaciones Abiertas")
        << "no evaluator was chosen before: the open evaluations are offered";
    const auto rows = d.rows("?LIST");
    for (size_t i = 0; i < rows.size(); ++i) {
      if (platform::text::clip(rows[i][0]) == by) d.select("?LIST", static_cast<int>(i));
    }
    d.press("?Select:2");
    ASSERT_EQ(d.window().title, "Empleados a Evaluar");
  }
  std::string value(const std::string& control) {
    return std::string(platform::text::clip(d.control(control).value));
  }
  // The cells of a list column as shown, without the blanks of their picture.
  V shown(const std::string& list, size_t column) {
    V out;
    for (const auto& r : d.control(list).list.rows) {
      const std::string& t = r.cells.at(column).text;
      const size_t start = t.find_first_not_of(' ');
      out.emplace_back(start == std::string::npos ? "" : platform::text::clip(t.substr(start)));
    }
    return out;
  }
  // Each employee's stored total, in hundredths.
  std::string totals(const std::string& evaluation) {
    return text_of("SELECT EMPLEADO || '=' || CAST(ROUND(PUNTAJETOT * 100) AS INTEGER) FROM HEVE "
                   "WHERE CNSHEV = '" + evaluation + "' ORDER BY EMPLEADO");
  }
};

TEST_F(EmployeesToEvaluateTest, NothingIsChosenWhenItOpensAndItsButtonsWaitForAnEvaluator) {
  suite::glo().EVALUACION = "EV2";
  suite::glo().EVALUADOR = "V1";
  start("SlcHEVE");
  EXPECT_EQ(d.window().title, "Empleados a Evaluar");
  EXPECT_EQ(value("?GLO:EVALUACION"), "");
  EXPECT_EQ(value("?GLO:EVALUADOR"), "");
  EXPECT_EQ(d.rows("?BROWSE:1").size(), 0u);
  EXPECT_EQ(headers("?BROWSE:1"),
            (V{"Empleado", "Apellidos y Nombre", "Conocimiento", "a sus Ordenes", "Programada",
               "Realizacion", "Oficio", "Puntaje  Total", "Completa?", "del Jefe", "del Evaluado",
               "Evaluacion", "Evaluador", "Documento de Identidad"}));
  const auto& columns = d.control("?BROWSE:1").list.columns;
  EXPECT_EQ(columns[2].group + "|" + columns[3].group, "Tiempos de|Tiempos de");
  EXPECT_EQ(columns[4].group + "|" + columns[5].group, "Fechas|Fechas");
  EXPECT_EQ(columns[9].group + "|" + columns[10].group, "Observaciones|Observaciones");
  EXPECT_EQ(value("?GLO:USJADM"), "Jefe de Gestión Humana");
  EXPECT_TRUE(d.control("?Evaluacion").hidden);
  EXPECT_TRUE(d.control("?Recalculo").hidden);
  EXPECT_TRUE(d.control("?Select").hidden) << "only a selection offers it";
  EXPECT_EQ(d.control("?Close").text, "Sa&lir");
  d.close();

  start("SlcHEVE", platform::kSelectRecord);
  EXPECT_FALSE(d.control("?Select").hidden);
  EXPECT_EQ(d.control("?Select").text, "&Seleccionar");
  d.close();
}

// A plain evaluator sees the employees of the evaluator row chosen; an administrator those of
// every evaluator of the evaluation, and never another evaluation's.
TEST_F(EmployeesToEvaluateTest, AnAdministratorSeesEveryEvaluatorsEmployeesAPlainEvaluatorHisOwn) {
  struct Case {
    const char* administers;
    const char* evaluator;
    V employees;
    const char* name;
  };
  for (const Case& c : std::vector<Case>{{"", "V1", {"E1", "E2"}, "Jefe Uno"},
                                         {"  ", "P9", {"E3"}, "Consultores Externos"},
                                         {"1", "V1", {"E1", "E2", "E3"}, "Jefe Uno"},
                                         {"S", "P9", {"E1", "E2", "E3"}, "Consultores Externos"}}) {
    suite::glo().ESADMIN = c.administers;
    choose(c.evaluator);
    EXPECT_EQ(column("?BROWSE:1", 0), c.employees) << "'" << c.administers << "' " << c.evaluator;
    EXPECT_EQ(value("?LOC:DSCEVALUADOR"), c.name);
    EXPECT_EQ(value("?HEV:DESCRIPCION"), "Desempeño 2026");
    EXPECT_EQ(value("?GLO:ESADMIN"), platform::text::clip(c.administers));
    EXPECT_FALSE(d.control("?Evaluacion").hidden);
    EXPECT_FALSE(d.control("?Recalculo").hidden);
    d.close();
  }
}

TEST_F(EmployeesToEvaluateTest, EachRowShowsTheEmployeesNameDocumentAndCompleteness) {
  struct Case {
    const char* who;
    std::vector<V> lines;  // kind, factor value, rating-table code, score
    bool complete;
  };
  const std::vector<Case> cases = {
      {"E1", {}, false},                                            // no lines at all
      {"E2", {{"F", "3", "", "1"}, {"f", "0.5", "", "2"}}, true},  // factor values above 0
      {"E4", {{"F", "0", "T1", "1"}}, false},                       // a factor needs its value
      {"E5", {{"C", "0", "T1", "1"}, {"O", "0", "T2", "1"}}, true},  // rated competency, objective
      {"E6", {{"C", "5", "", "1"}}, false},                         // a competency needs a table
      {"E7", {{"C", "0", "T1", "1"}, {"F", "-1", "", "1"}}, false},  // one unanswered is enough
      {"E8", {{"f", "0", "T1", "1"}}, false},  // a table code answers no factor line
  };
  for (const Case& c : cases) {
    if (std::string(c.who) != "E1" && std::string(c.who) != "E2") employee_of("EV1", c.who, "V1");
    int n = 0;
    for (const V& l : c.lines) line("EV1", c.who, std::string(c.who) + std::to_string(++n), l);
  }
  choose("V1");
  const auto rows = d.control("?BROWSE:1").list.rows;
  ASSERT_EQ(rows.size(), cases.size());
  EXPECT_TRUE(d.control("?BROWSE:1").list.columns[8].icon);
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(platform::text::clip(rows[i].cells[0].text), cases[i].who);
    EXPECT_EQ(rows[i].cells[8].icon, cases[i].complete ? "~check.ico" : "~uncheck.ico")
        << cases[i].who;
  }
  EXPECT_EQ(platform::text::clip(rows[0].cells[1].text), "Pérez Gómez Ana");
  EXPECT_EQ(platform::text::clip(rows[0].cells[13].text), "CC-1001");
  EXPECT_EQ(platform::text::clip(rows[2].cells[1].text), "") << "E4 is in no master row";
  EXPECT_EQ(shown("?BROWSE:1", 2)[0], "1.50");
  EXPECT_EQ(platform::text::clip(rows[0].cells[12].text), "V1");

  // Typing in the list finds an employee by code.
  d.locate("?BROWSE:1", "E6");
  const auto& list = d.control("?BROWSE:1").list;
  ASSERT_GE(list.selected, 0);
  EXPECT_EQ(platform::text::clip(list.rows[list.selected].cells[0].text), "E6");
  d.close();
}

// The general recalculation stores every employee's total of the evaluation, whatever their
// evaluator: the scores of all kinds of line, rounded to the hundredth; no lines, no score.
TEST_F(EmployeesToEvaluateTest, TheGeneralRecalculationStoresEveryEmployeesTotal) {
  line("EV1", "E1", "1", {"F", "3", "", "1.234"});
  line("EV1", "E1", "2", {"O", "0", "T1", "2.003"});
  line("EV1", "E3", "1", {"F", "1", "", "0.5"});
  line("EV2", "E1", "1", {"F", "1", "", "40"});
  choose("V1");
  d.press("?Recalculo");
  while (auto m = d.message_box()) d.answer(ui::kOk);
  EXPECT_EQ(d.window().title, "Empleados a Evaluar");
  EXPECT_EQ(totals("EV1"), "E1=324|E2=0|E3=50");
  EXPECT_EQ(totals("EV2"), "E1=700") << "another evaluation keeps its totals";
  EXPECT_EQ(shown("?BROWSE:1", 7), (V{"3.24", "0.00"})) << "the list shows the new totals";
  d.close();
}

// The entry of the highlighted employee; when it closes, the employee's total is stored with
// what the entry changed in the row.
TEST_F(EmployeesToEvaluateTest, TheEntryOfOneEmployeeStoresItsTotalAndItsFacts) {
  line("EV1", "E2", "1", {"F", "3", "", "4.5"});
  line("EV1", "E2", "2", {"O", "0", "T1", "1.25"});
  line("EV1", "E1", "1", {"F", "3", "", "9"});
  choose("V1");
  d.activate("?BROWSE:1", 1);  // Enter on the employee, as the button
  // The evaluation has no format: the entry opens the employee's results at once.
  for (int i = 0; i < 5 && d.window().title != "Evaluacion"; ++i) {
    if (d.message_box()) {
      d.answer(ui::kOk);
    } else {
      d.close();
    }
  }
  ASSERT_EQ(d.window().title, "Evaluacion");
  EXPECT_EQ(value("?HEVE:EVALUADOR"), "V1");
  d.type("?HEVE:TIEMPOCONC", "2.75");
  d.press("?BUTTON1");
  while (auto m = d.message_box()) d.answer(ui::kOk);
  ASSERT_EQ(d.window().title, "Empleados a Evaluar");
  EXPECT_EQ(totals("EV1"), "E1=700|E2=575|E3=700") << "only this employee's total";
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEVE WHERE CNSHEV = 'EV1' AND EMPLEADO = 'E2' "
                  "AND TIEMPOCONC = 2.75"),
            1)
      << "the time typed in the entry is stored with the total";
  EXPECT_EQ(shown("?BROWSE:1", 7), (V{"7.00", "5.75"}));
  d.close();
}

// A closed evaluation typed is not taken: the open evaluations are offered instead, and one
// closed without choosing leaves nothing chosen.
TEST_F(EmployeesToEvaluateTest, AClosedOrUnknownEvaluationTypedOffersTheOpenOnes) {
  for (const char* typed : {"EV9", "NOHAY"}) {
    start("SlcHEVE");
    d.type("?GLO:EVALUACION", typed);
    EXPECT_EQ(d.window().title, "Procesos de Evaluaciones Abiertas") << typed;
    EXPECT_EQ(column("?BROWSE:1", 0), (V{"EV1", "EV2"}));
    d.close();
    EXPECT_EQ(d.window().title, "Empleados a Evaluar");
    EXPECT_EQ(value("?GLO:EVALUADOR"), "");
    EXPECT_EQ(d.rows("?BROWSE:1").size(), 0u);
    EXPECT_TRUE(d.control("?Evaluacion").hidden);
    d.close();
  }
}

// Once an evaluator was chosen, the evaluation typed with it is taken without the list.
TEST_F(EmployeesToEvaluateTest, AnEvaluationTypedWithTheEvaluatorChosenIsTakenAsItIs) {
  choose("V1");
  d.type("?GLO:EVALUACION", "EV2");
  EXPECT_EQ(d.window().title, "Empleados a Evaluar");
  EXPECT_EQ(value("?HEV:DESCRIPCION"), "Otra evaluación");
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"E1"}));
  EXPECT_EQ(column("?BROWSE:1", 11), (V{"EV2"}));
  d.close();
}

}  // namespace

namespace {

// An evaluator typed is taken as it is: the list follows it, with the name of an evaluator of
// the evaluation, and one the evaluation does not have lists nothing and has no name.
TEST_F(EmployeesToEvaluateTest, AnEvaluatorTypedChangesTheList) {
  struct Case {
    const char* typed;
    V employees;
    const char* name;
  };
  choose("V1");
  for (const Case& c : std::vector<Case>{{"P9", {"E3"}, "Consultores Externos"},
                                         {"ZZ", {}, ""},
                                         {"V1", {"E1", "E2"}, "Jefe Uno"}}) {
    d.type("?GLO:EVALUADOR", c.typed);
    EXPECT_EQ(column("?BROWSE:1", 0), c.employees) << c.typed;
    EXPECT_EQ(value("?LOC:DSCEVALUADOR"), c.name) << c.typed;
    EXPECT_FALSE(d.control("?Evaluacion").hidden) << c.typed;
  }
  d.type("?GLO:EVALUADOR", "");
  EXPECT_TRUE(d.control("?Evaluacion").hidden) << "no evaluator, no entry";
  EXPECT_TRUE(d.control("?Recalculo").hidden);
  d.close();
}

}  // namespace
