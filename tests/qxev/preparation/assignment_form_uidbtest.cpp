// One assignment (FrmHEVE): the evaluation and evaluator it belongs to, the employee looked up
// and named, the calendar, the position, and the classification the row takes from the
// employee's record on saving.
#include "platform/text/dates.h"
#include "tests/qxev/preparation/assignment_fixture.h"

namespace {

using assignmenttest::AssignmentTest;
using assignmenttest::V;
namespace ui = platform::ui;

class AssignmentFormTest : public AssignmentTest {};

TEST_F(AssignmentFormTest, ANewAssignmentShowsItsEvaluationAndEvaluatorAndStartsAsSubordinate) {
  start_new_assignment("EV1", "900");
  EXPECT_EQ(d.window().title, "Registro de Empleados ");
  EXPECT_EQ(d.window().status_bar, "Adding a MND Record");
  EXPECT_EQ(shown("?HEV:CNSHEV"), "EV1");
  EXPECT_EQ(shown("?HEV:DESCRIPCION"), "Evaluacion anual");
  EXPECT_EQ(shown("?HEVE:EVALUADOR"), "900");
  EXPECT_EQ(shown("?LOC:DSCEVALUADOR"), "Jefe Mayor Marta") << "kind 'e' is an employee";
  const ui::Control& position = d.control("?HEVE:TPPOSICION");
  std::vector<std::string> choices;
  for (const auto& c : position.choices) choices.push_back(c.text + "=" + c.value);
  EXPECT_EQ(choices, (V{"Subalterno=S", "Par=P", "Autoevaluacion=A"}));
  EXPECT_EQ(position.value, "S");
  EXPECT_EQ(d.control("?HEVE:TIEMPOCONC").parent, "?Group:Tiempo");
  EXPECT_EQ(d.control("?Group:Tiempo").text, "Tiempo");
  EXPECT_EQ(d.control("?CallCalendar").text, "C");

  d.type("?HEVE:EMPLEADO", "100");
  EXPECT_EQ(shown("?LOC:DSCEMPLEADO"), "Gomez Ruiz Ana");
  d.type("?HEVE:TIEMPOCONC", "2.5");
  d.press("?OK");
  EXPECT_EQ(response, platform::kRequestCompleted);
  EXPECT_EQ(text_of("SELECT EVALUADOR || '/' || TPPOSICION || '/' || AREA || '/' || OFICIO || '/' "
                    "|| CCOSTO || '/' || REGION FROM HEVE WHERE CNSHEV = 'EV1' AND EMPLEADO = '100'"),
            "900/S/VENTAS/VEND/CC1/NORTE");
  EXPECT_EQ(tdb.scalar("SELECT TIEMPOCONC FROM HEVE WHERE EMPLEADO = '100'"), 2.5);
}

TEST_F(AssignmentFormTest, AnExternalEvaluatorIsNamedFromTheExternalPersons) {
  start_new_assignment("EV1", "T77");
  EXPECT_EQ(shown("?LOC:DSCEVALUADOR"), "Consultores Asociados");
}

// On saving, the attributes the row has blank come from the employee; the labour relation,
// the payroll and the compensation fund always do; the others keep the row's value.
TEST_F(AssignmentFormTest, SavingTakesTheEmployeesClassificationByTheRule) {
  put("HEVE", {{"CNSHEV", "EV1"}, {"EMPLEADO", "100"}, {"EVALUADOR", "900"},
               {"AREA", "ANTIGUA"}, {"OFICIO", ""}, {"REL_LABORAL", "TEMPORAL"},
               {"NOMINA", "QUI"}, {"CDG_CCF", ""}, {"TURNO", "T9"}, {"REGION", ""}});
  start_assignment(platform::kChangeRecord, "EV1", "100");
  EXPECT_EQ(shown("?LOC:DSCEMPLEADO"), "Gomez Ruiz Ana");
  d.press("?OK");
  EXPECT_EQ(response, platform::kRequestCompleted);
  struct Case {
    const char* column;
    const char* kept;
  };
  const std::vector<Case> cases = {{"AREA", "ANTIGUA"},   {"OFICIO", "VEND"}, {"REL_LABORAL", "FIJO"},
                                   {"NOMINA", "MEN"},     {"CDG_CCF", "C1"},  {"TURNO", "T9"},
                                   {"REGION", "NORTE"},   {"CCOSTO", "CC1"},  {"DPTO", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(text_of(std::string("SELECT ") + c.column +
                      " FROM HEVE WHERE CNSHEV = 'EV1' AND EMPLEADO = '100'"),
              c.kept)
        << c.column;
  }
}

TEST_F(AssignmentFormTest, TheCalendarButtonStoresTheDayPickedAndViewingPicksNothing) {
  start_new_assignment("EV1", "900");
  d.type("?HEVE:EMPLEADO", "101");
  d.press("?CallCalendar");
  ASSERT_TRUE(d.calendar().has_value());
  const int day = platform::text::day_number(2026, 3, 15);
  d.pick_date(day);
  EXPECT_EQ(shown("?HEVE:FPROGRAMADA"), "15/03/2026");
  d.press("?OK");
  EXPECT_EQ(text_of("SELECT EMPLEADO FROM HEVE WHERE FPROGRAMADA IS NOT NULL"), "101");

  start_assignment(platform::kViewRecord, "EV1", "101");
  EXPECT_TRUE(d.control("?CallCalendar").read_only);
  EXPECT_TRUE(d.control("?HEVE:EMPLEADO").read_only);
  EXPECT_EQ(shown("?LOC:DSCEMPLEADO"), "Perez Luis");
}

// A code not in the master opens the employee selector on it; the row chosen replaces the
// code and names the employee. Cancelled, the code stays and the form is not completed.
TEST_F(AssignmentFormTest, AnUnknownEmployeeIsChosenInTheSelector) {
  start_new_assignment("EV1", "900");
  d.type("?HEVE:EMPLEADO", "10");
  ASSERT_EQ(d.window().title, "Empleados");
  d.select("?BROWSE:1", 1);  // 101
  d.press("?Select");
  EXPECT_EQ(d.window().title, "Registro de Empleados ");
  EXPECT_EQ(shown("?HEVE:EMPLEADO"), "101");
  EXPECT_EQ(shown("?LOC:DSCEMPLEADO"), "Perez Luis");

  d.type("?HEVE:EMPLEADO", "ZZZ");
  ASSERT_EQ(d.window().title, "Empleados");
  d.press("?Close");
  EXPECT_EQ(shown("?HEVE:EMPLEADO"), "ZZZ");
  EXPECT_EQ(shown("?LOC:DSCEMPLEADO"), "");
  EXPECT_EQ(d.window().focus, "?HEVE:EMPLEADO");
  d.press("?OK");
  EXPECT_EQ(d.window().title, "Registro de Empleados ") << "a code not found is not saved";

  // The "..." button opens the selector on the code typed, whatever it is.
  d.press("?CallLookup");
  ASSERT_EQ(d.window().title, "Empleados");
  d.select("?BROWSE:1", 0);
  d.press("?Select");
  EXPECT_EQ(shown("?LOC:DSCEMPLEADO"), "Gomez Ruiz Ana");
  d.press("?OK");
  EXPECT_EQ(response, platform::kRequestCompleted);
  EXPECT_EQ(text_of("SELECT EMPLEADO FROM HEVE WHERE CNSHEV = 'EV1'"), "100");
}

// What a clerk can get wrong is said in a sentence and nothing is written.
TEST_F(AssignmentFormTest, BadInputIsRefusedWithASentence) {
  put("HEVE", {{"CNSHEV", "EV1"}, {"EMPLEADO", "101"}, {"EVALUADOR", "T77"}});
  start_new_assignment("EV1", "900");
  d.press("?OK");
  ASSERT_TRUE(d.message_box().has_value());
  EXPECT_EQ(d.message_box()->text, "El campo Empleado es obligatorio");
  d.answer(ui::kOk);

  d.type("?HEVE:TIEMPOCONC", "dos");
  ASSERT_TRUE(d.message_box().has_value());
  EXPECT_EQ(d.message_box()->text, "Número no válido: dos");
  d.answer(ui::kOk);

  // Already assigned to the other evaluator of the evaluation: one row per employee.
  d.type("?HEVE:EMPLEADO", "101");
  d.press("?OK");
  ASSERT_TRUE(d.message_box().has_value());
  EXPECT_NE(d.message_box()->text.find("101"), std::string::npos) << d.message_box()->text;
  d.answer(ui::kOk);
  EXPECT_EQ(d.window().title, "Registro de Empleados ");
  d.press("?Cancel");
  EXPECT_EQ(text_of("SELECT EVALUADOR FROM HEVE WHERE CNSHEV = 'EV1'"), "T77");
}

}  // namespace
