// The employee assignment window (BrwHEVE): nothing chosen when it opens, the evaluation
// accepted from an evaluator row or picked in the register, the evaluator's employees with
// their names, and the buttons shown only for what is chosen.
#include "tests/qxev/preparation/assignment_fixture.h"

namespace {

using assignmenttest::AssignmentTest;
using assignmenttest::V;
namespace ui = platform::ui;

class AssignmentListTest : public AssignmentTest {
 protected:
  void SetUp() override {
    AssignmentTest::SetUp();
    // All three rows belong to EV1: 101 and 100 go to evaluator 900, 555 goes to T77. 101 is
    // stored before 100, so a list that shows 100 first is sorted by employee and does not follow
    // insertion. Only 101 carries a position, a trade and a cost centre, so its cells can be told
    // from the blanks of 100.
    put("HEVE", {{"CNSHEV", "EV1"}, {"EMPLEADO", "101"}, {"EVALUADOR", "900"},
                 {"TPPOSICION", "P"}, {"OFICIO", "VEND"}, {"CCOSTO", "CC1"}});
    put("HEVE", {{"CNSHEV", "EV1"}, {"EMPLEADO", "100"}, {"EVALUADOR", "900"}});
    put("HEVE", {{"CNSHEV", "EV1"}, {"EMPLEADO", "555"}, {"EVALUADOR", "T77"}});
  }
  // The window left by an earlier one with a choice made.
  void start_window() {
    // Both codes are valid ones, so the blanks the tests expect on opening prove that the window
    // clears them, not that they began empty.
    before = [] {
      suite::glo().EVALUACION = "EV1";
      suite::glo().EVALUADOR = "900";
    };
    start("BrwHEVE");
  }
  // Which of the buttons that depend on the choice are shown.
  std::string shown_buttons() {
    std::string out;
    // The result keeps the order of this array, so expected strings must too; b + 1 drops the
    // question mark, giving for instance "Insert Change".
    for (const char* b : {"?Insert", "?Change", "?Delete", "?GenEmpleados", "?GenCompetencias"}) {
      if (!d.control(b).hidden) out += (out.empty() ? "" : " ") + std::string(b + 1);
    }
    return out;
  }
  // The register's evaluator row `row` of header `header` chosen (-1: none highlighted).
  void select_in_register(int header, int row) {
    // A failed ASSERT returns only from this helper, and the calling test goes on.
    ASSERT_EQ(d.window().title, "Preparacion de Evaluaciones");
    d.select("?BROWSE:1", header);
    // The row counts within the header just selected, so the header has to come first. Without a
    // row the button is pressed on the header alone, which is how an evaluation without evaluators
    // gets confirmed.
    if (row >= 0) d.select("?LIST", row);
    d.press("?Select:2");
  }
};

TEST_F(AssignmentListTest, NothingIsChosenWhenTheWindowOpensSoTheListIsEmptyAndTheButtonsHidden) {
  start_window();
  EXPECT_EQ(d.window().title, "Asignacion de  Empleados a Evaluar");
  EXPECT_EQ(shown("?GLO:EVALUACION"), "");
  EXPECT_EQ(shown("?GLO:EVALUADOR"), "");
  EXPECT_TRUE(d.rows("?BROWSE:1").empty());
  EXPECT_EQ(shown_buttons(), "");
  EXPECT_TRUE(d.control("?Select").hidden) << "opened from the menu, not to select";
  EXPECT_EQ(d.control("?Tab:1").text, "Empleados");
  EXPECT_EQ(headers("?BROWSE:1"),
            (V{"Empleado", "Apellidos y Nombre", "Conocimiento", "a sus Ordenes",
               "Fecha Programada", "Posicion", "Oficio", "Centro de Costo",
               "Observaciones del Jefe", "Observaciones del Evaluado", "Límite Inferior"}));
  const auto& columns = d.control("?BROWSE:1").list.columns;
  EXPECT_EQ(columns[2].group + "|" + columns[3].group, "Tiempos de|Tiempos de");
}

TEST_F(AssignmentListTest, AnEvaluationWithTheLastEvaluatorIsAcceptedWithoutTheRegister) {
  start_window();
  // The evaluator goes in first on purpose: an evaluation typed while no evaluator is set opens
  // the register, as the next test shows with EV9.
  d.type("?GLO:EVALUADOR", "900");
  EXPECT_EQ(shown_buttons(), "Insert Change Delete GenEmpleados")
      << "an evaluator typed shows the buttons; the list has no row yet";
  d.type("?GLO:EVALUACION", "EV1");
  EXPECT_EQ(d.window().title, "Asignacion de  Empleados a Evaluar") << "no register opened";
  EXPECT_EQ(shown("?HEV:DESCRIPCION"), "Evaluacion anual");
  EXPECT_EQ(shown("?LOC:DSCEVALUADOR"), "Jefe Mayor Marta");
  EXPECT_EQ(d.rows("?BROWSE:1"),
            (std::vector<V>{
                {"100", "Gomez Ruiz Ana", "      0.00", "      0.00", "", "", "", "", "", "", "      0"},
                {"101", "Perez Luis", "      0.00", "      0.00", "", "P", "VEND", "CC1", "", "",
                 "      0"}}));
  // GenCompetencias is the one button that also waits for a row in the list; the other four need
  // only an evaluator.
  EXPECT_EQ(shown_buttons(), "Insert Change Delete GenEmpleados GenCompetencias");
  d.locate("?BROWSE:1", "101");
  EXPECT_EQ(d.control("?BROWSE:1").list.selected, 1) << "typing locates by employee code";
}

TEST_F(AssignmentListTest, TheRegisterChoosesTheEvaluationAndTheEvaluatorHighlighted) {
  start_window();
  d.type("?GLO:EVALUACION", "EV9");
  // The first header is EV1, whose evaluators are listed as 900 and then T77, so row 1 is T77. The
  // choice also replaces the EV9 that was typed.
  select_in_register(0, 1);
  EXPECT_EQ(shown("?GLO:EVALUACION"), "EV1");
  EXPECT_EQ(shown("?GLO:EVALUADOR"), "T77");
  EXPECT_EQ(shown("?LOC:DSCEVALUADOR"), "Consultores Asociados") << "an external evaluator";
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"555"}));
  EXPECT_EQ(column("?BROWSE:1", 1), (V{""})) << "an employee not in the master has no name";

  // The "..." button opens the register on what is chosen.
  d.press("?CallLookup");
  select_in_register(0, 0);
  EXPECT_EQ(shown("?GLO:EVALUADOR"), "900");
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"100", "101"}));

  // Cancelled from the button, the choice stands.
  d.press("?CallLookup");
  // The highlight is moved to the other header before closing, so a window that copied the
  // highlighted row without a confirmation would fail here.
  d.select("?BROWSE:1", 1);
  d.press("?Close");
  EXPECT_EQ(shown("?GLO:EVALUADOR"), "900");
  EXPECT_EQ(shown("?HEV:DESCRIPCION"), "Evaluacion anual");
}

// A code the register does not confirm leaves nothing chosen to generate for.
TEST_F(AssignmentListTest, AnEvaluationNotConfirmedLeavesNoEvaluatorChosen) {
  struct Case {
    const char* what;
    const char* typed;
    // Null when the case opens no register; the loop tests it first, because calling an empty
    // std::function throws.
    std::function<void()> in_register;
    const char* evaluation;
    const char* description;
  };
  // In the second case the register is confirmed on a header with no evaluators, so the evaluation
  // and its description are taken while the evaluator is still emptied.
  const std::vector<Case> cases = {
      {"register cancelled", "EV9", [&] { d.press("?Close"); }, "EV9", ""},
      {"evaluation without evaluators", "EV9", [&] { select_in_register(1, -1); }, "EV2",
       "Evaluacion sin evaluadores"},
      {"entry blanked", "", nullptr, "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start_window();
    // Each case starts from an accepted choice with rows in the list, so the blanks checked
    // afterwards come from clearing it.
    d.type("?GLO:EVALUADOR", "900");
    d.type("?GLO:EVALUACION", "EV1");
    d.type("?GLO:EVALUACION", c.typed);
    if (c.in_register) c.in_register();
    EXPECT_EQ(d.window().title, "Asignacion de  Empleados a Evaluar");
    EXPECT_EQ(shown("?GLO:EVALUACION"), c.evaluation);
    EXPECT_EQ(shown("?GLO:EVALUADOR"), "");
    EXPECT_EQ(shown("?LOC:DSCEVALUADOR"), "");
    EXPECT_EQ(shown("?HEV:DESCRIPCION"), c.description);
    EXPECT_TRUE(d.rows("?BROWSE:1").empty());
    EXPECT_EQ(shown_buttons(), "");
    d.close();
  }
}

TEST_F(AssignmentListTest, AnEvaluatorTypedIsFollowedWithoutCheckingIt) {
  start_window();
  d.type("?GLO:EVALUADOR", "900");
  d.type("?GLO:EVALUACION", "EV1");
  d.type("?GLO:EVALUADOR", "T77");
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"555"}));
  EXPECT_EQ(shown("?LOC:DSCEVALUADOR"), "Jefe Mayor Marta") << "the name is not refreshed";
  // With no rows for this code only GenCompetencias disappears, since some evaluator is still
  // entered.
  d.type("?GLO:EVALUADOR", "NADIE");
  EXPECT_TRUE(d.rows("?BROWSE:1").empty());
  EXPECT_EQ(shown_buttons(), "Insert Change Delete GenEmpleados");
}

TEST_F(AssignmentListTest, ANewRowIsTheChosenEvaluatorsAndShowsInTheList) {
  start_window();
  d.type("?GLO:EVALUADOR", "T77");
  d.type("?GLO:EVALUACION", "EV1");
  d.press("?Insert");
  EXPECT_EQ(d.window().title, "Registro de Empleados ");
  EXPECT_EQ(shown("?HEV:CNSHEV"), "EV1");
  EXPECT_EQ(shown("?HEVE:EVALUADOR"), "T77");
  EXPECT_EQ(shown("?LOC:DSCEVALUADOR"), "Consultores Asociados");
  // Only the employee is typed; evaluation and evaluator arrive from the window's choice. Code 900
  // is also in the employee master, which is why the new row has a name while 555 has none.
  d.type("?HEVE:EMPLEADO", "900");
  d.press("?OK");
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"555", "900"}));
  EXPECT_EQ(column("?BROWSE:1", 1), (V{"", "Jefe Mayor Marta"}));
  // Nothing in this test types a position, so the "S" comes from the form itself; 555 was stored
  // directly and stays blank.
  EXPECT_EQ(column("?BROWSE:1", 5), (V{"", "S"}));
}

}  // namespace
