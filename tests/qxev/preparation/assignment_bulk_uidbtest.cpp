// The two bulk buttons of the employee assignment: each runs its dialog; cancelled, it says
// so and writes nothing (the classification's criteria are forgotten); completed, its
// operation runs for the chosen evaluation and the list shows what it assigned.
#include "tests/qxev/preparation/assignment_fixture.h"

namespace {

using assignmenttest::AssignmentTest;
using assignmenttest::V;
namespace ui = platform::ui;

class AssignmentBulkTest : public AssignmentTest {
 protected:
  void SetUp() override {
    AssignmentTest::SetUp();
    // Two questions for occupation VEND, which employees 100 and 101 of the base company both
    // have. Generating for the two therefore gives four rows.
    put("OHAV", {{"OFICIO", "VEND"}, {"HABILIDAD", "H1"}, {"CODPREGUNTA", "P1"},
                 {"PREGUNTA", "Atiende al cliente"}});
    put("OHAV", {{"OFICIO", "VEND"}, {"HABILIDAD", "H1"}, {"CODPREGUNTA", "P2"},
                 {"PREGUNTA", "Cierra ventas"}});
  }
  // The window with evaluation EV1 and evaluator T77 chosen, the criteria list holding one
  // criterion: the sales area.
  void start_chosen() {
    // Set before start, so that the globals are in place when the window opens.
    before = [] {
      suite::glo().QCL = {{1, "Area", "VENTAS", "VENTAS", "EMP.AREA"}};
      suite::glo().BORRACLA = 0;
    };
    start("BrwHEVE");
    d.type("?GLO:EVALUADOR", "T77");
    d.type("?GLO:EVALUACION", "EV1");
    // A fatal check in a helper ends only the helper, so the calling test still goes on after a
    // failure here.
    ASSERT_EQ(d.window().title, "Asignacion de  Empleados a Evaluar");
  }
  // The caption depends on the button pressed, while the text is shared. Answering returns to the
  // assignment window, so the caller can press a button again straight away.
  void expect_cancelled(const std::string& caption) {
    ASSERT_TRUE(d.message_box().has_value());
    EXPECT_EQ(d.message_box()->caption, caption);
    EXPECT_EQ(d.message_box()->text, "Proceso Cancelado ");
    EXPECT_EQ(d.message_box()->icon, ui::Icon::kQuestion);
    EXPECT_EQ(d.message_box()->offered(), std::vector<ui::Button>{ui::kOk});
    d.answer(ui::kOk);
    EXPECT_EQ(d.window().title, "Asignacion de  Empleados a Evaluar");
  }
};

TEST_F(AssignmentBulkTest, TheClassificationCancelledAssignsNothingAndForgetsTheCriteria) {
  start_chosen();
  d.press("?GenEmpleados");
  ASSERT_EQ(d.window().title, "Seleccion de Campos de Clasificacion");
  EXPECT_EQ(column("?List", 2), (V{"VENTAS"})) << "the criteria of the last run";
  d.press("?Cancel");
  expect_cancelled(" Atencion No se Generan Empleados");
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM HEVE"), 0);

  d.press("?GenEmpleados");
  ASSERT_EQ(d.window().title, "Seleccion de Campos de Clasificacion");
  // The cancelled run dropped the single criterion, so the dialog now builds its list anew, with
  // priority 0 in each row, meaning that none is chosen yet.
  EXPECT_GT(d.rows("?List").size(), 1u) << "a fresh list of every attribute";
  for (const auto& priority : column("?List", 0)) EXPECT_EQ(priority, "  0");
  d.press("?Cancel");
  d.answer(ui::kOk);
}

TEST_F(AssignmentBulkTest, TheClassificationCompletedAssignsAndTheListShowsTheEmployees) {
  start_chosen();
  // Empty before the run, so the rows checked below can only come from the generation.
  EXPECT_TRUE(d.rows("?BROWSE:1").empty());
  d.press("?GenEmpleados");
  ASSERT_EQ(d.window().title, "Seleccion de Campos de Clasificacion");
  d.press("?Continuar");
  ASSERT_FALSE(d.message_box().has_value()) << d.message_box()->text;
  EXPECT_EQ(d.window().title, "Asignacion de  Empleados a Evaluar");
  // The criterion is the area VENTAS, which 100 and 101 have. Employee 900 was stored without an
  // area and is left out.
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"100", "101"}));
  EXPECT_EQ(column("?BROWSE:1", 1), (V{"Gomez Ruiz Ana", "Perez Luis"}));
  EXPECT_EQ(column("?BROWSE:1", 5), (V{"", ""})) << "a generated row has no position";
  // With employees in the list, the button that generates their lines is available.
  EXPECT_FALSE(d.control("?GenCompetencias").hidden);
}

TEST_F(AssignmentBulkTest, TheLineOptionsCancelledGenerateNothingAndCompletedGenerate) {
  put("HEVE", {{"CNSHEV", "EV1"}, {"EMPLEADO", "100"}, {"EVALUADOR", "T77"}, {"OFICIO", "VEND"}});
  // This employee belongs to evaluator 900 while the window shows T77, so the result tells whether
  // the generation follows the evaluation or only the list shown.
  put("HEVE", {{"CNSHEV", "EV1"}, {"EMPLEADO", "101"}, {"EVALUADOR", "900"}, {"OFICIO", "VEND"}});
  start_chosen();
  d.press("?GenCompetencias");
  ASSERT_EQ(d.window().title, "Generacion Global de Competencias");
  d.press("?CANCEL");
  expect_cancelled(" Atencion No se Generan Competencias");
  // Checked before the second run, so that the rows counted later cannot come from the cancelled
  // one.
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM HEVM"), 0);

  d.press("?GenCompetencias");
  // The dialog is accepted with the options it opens with.
  d.press("?BUTTON3");
  ASSERT_FALSE(d.message_box().has_value()) << d.message_box()->text;
  EXPECT_EQ(d.window().title, "Asignacion de  Empleados a Evaluar");
  // Two employees with two questions each give the four rows, ordered so that the joined text is
  // the same on each run.
  EXPECT_EQ(text_of("SELECT EMPLEADO || ':' || CODPREGUNTA FROM HEVM ORDER BY EMPLEADO, "
                    "CODPREGUNTA"),
            "100:P1|100:P2|101:P1|101:P2")
      << "every employee of the evaluation, whatever the evaluator shown";
}

}  // namespace
