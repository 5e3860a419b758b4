// The result lines of one employee (BrwHEVM, SlcHEVM): what the list shows of each kind of
// line, the recalculation button, and the action-plan rows that go with a line taken out of
// the plan.
#include "suite/globals/globals.h"
#include "tests/qxev/scoring/results_fixture.h"

namespace {

using resultstest::ResultsTest;
using resultstest::V;
namespace ui = platform::ui;

class ResultsListTest : public ResultsTest {};

TEST_F(ResultsListTest, TheListShowsTheEmployeesLinesWithTheirDescriptions) {
  // A line of another employee and of another evaluation stay out.
  put("HEVM", {{"CNSHEV", "EV1"}, {"EMPLEADO", "101"}, {"CNSHEVM", "X1"}});
  put("HEV", {{"CNSHEV", "EV2"}});
  put("HEVM", {{"CNSHEV", "EV2"}, {"EMPLEADO", "100"}, {"CNSHEVM", "X2"}});
  suite::glo().CALCULADO = 1;
  start("BrwHEVM");
  EXPECT_EQ(d.window().title, "Evaluaciones");
  EXPECT_EQ(suite::glo().CALCULADO, 0) << "opening the list clears the flag";
  EXPECT_EQ(shown("?HEV:CNSHEV"), "EV1");
  EXPECT_EQ(shown("?HEV:DESCRIPCION"), "Evaluacion anual");
  EXPECT_EQ(shown("?HEVE:EMPLEADO"), "100");
  EXPECT_EQ(shown("?LOC:APENOM"), "Gomez Ruiz Ana");
  EXPECT_EQ(headers("?BROWSE:1"),
            (V{"Evaluador", "Cod", "Descripcion", "Calificacion", "Factor", "Competencia",
               "Descripcion", "Cod.Pregunta", "Pregunta", "Cod Califi", "Obtenido",
               "Calificacion Cualitativa", "Plan de Accion", "Pregunta", "Descripción", "Grado",
               "Descripción", "Código", "Asignado", "Del Factor", "Empleado", "Cns"}));
  ASSERT_EQ(d.control("?BROWSE:1").list.rows.size(), 3u);
  EXPECT_EQ(cells(0), (V{"900", "C", "Competencias", "99.00", "0.40", "C1", "Comunicacion", "Q1",
                         "Se expresa con claridad", "T5", "0.00", "Bajo", "", "", "", "", "", "",
                         "0.000", "0.000", "100", "L1"}));
  // A factor line in lower case is a factor line: its factor and question are described and
  // no competency is.
  EXPECT_EQ(cells(1), (V{"900", "f", "Factor", "0.00", "0.00", "", "", "", "", "", "0.00", "", "",
                         "F1", "Puntualidad", "G1", "Llega a tiempo", "A", "1.500", "4.000",
                         "100", "L2"}));
  // An objective whose competency does not exist shows it without a description.
  EXPECT_EQ(cells(2)[2], "Competencias");
  EXPECT_EQ(cells(2)[5], "ZZ");
  EXPECT_EQ(cells(2)[6], "");
  const auto& rows = d.control("?BROWSE:1").list.rows;
  EXPECT_EQ(rows[0].cells[12].icon, "~check.ico");
  EXPECT_EQ(rows[1].cells[12].icon, "~uncheck.ico");
  EXPECT_TRUE(d.control("?BROWSE:1").list.columns[12].icon);
}

TEST_F(ResultsListTest, TheHeadersSortTheLines) {
  start("BrwHEVM");
  // By the kind, as the header sorter compares texts: whatever their case.
  d.click_header("?BROWSE:1", 1);
  EXPECT_EQ(cells(0)[1], "C");
  EXPECT_EQ(cells(1)[1], "f");
  EXPECT_EQ(cells(2)[1], "O");
  d.click_header("?BROWSE:1", 1);
  EXPECT_EQ(cells(0)[1], "O");
  // By the score, a number.
  d.click_header("?BROWSE:1", 3);
  EXPECT_EQ(cells(2)[3], "99.00");
}

TEST_F(ResultsListTest, TheSelectorHasNoEvaluatorNorUpdatesAndChoosesALine) {
  start_keeping_line("SlcHEVM", platform::kSelectRecord);
  EXPECT_EQ(d.window().title, "Evaluaciones");
  EXPECT_EQ(headers("?BROWSE:1").front(), "Cod");
  EXPECT_EQ(headers("?BROWSE:1").size(), 21u);
  EXPECT_EQ(cells(1)[13], "Puntualidad");
  for (const char* b : {"?INSERT", "?CHANGE", "?DELETE", "?BUTTON7"}) {
    EXPECT_EQ(d.window().find(b), nullptr) << b;
  }
  EXPECT_EQ(d.control("?HELP").text, "Ayuda");
  d.select("?BROWSE:1", 1);
  d.press("?SELECT:2");
  EXPECT_EQ(left(), "1 L2");
}

// The button stores the employee's scores, as the calculation makes them, and says so in the
// module flag; the list shows the stored score.
TEST_F(ResultsListTest, TheRecalculationStoresTheEmployeesScores) {
  exec_sql("UPDATE HEVM SET LIMITE_INF = 2.5, NIVEL = 'Alto' WHERE CNSHEVM = 'L1'");
  start("BrwHEVM");
  EXPECT_EQ(d.control("?BUTTON7").text, "Recalculo Particular de Calificaciones");
  EXPECT_EQ(cells(0)[3], "99.00");
  d.press("?BUTTON7");
  const double score = stored_number("L1", "PUNTAJE");
  EXPECT_GT(score, 0);
  EXPECT_NE(score, 99);
  EXPECT_EQ(suite::glo().CALCULADO, 1);
  const std::string shown_score =
      platform::text::format(platform::text::Picture::parse("@n10.2"), score);
  EXPECT_EQ(cells(0)[3], shown_score.substr(shown_score.find_first_not_of(' ')));
}

TEST_F(ResultsListTest, ALineTakenOutOfThePlanTakesItsPlanRowsWithIt) {
  start("BrwHEVM");
  // Inserting never deletes plan rows, whatever the mark.
  d.press("?INSERT");
  ASSERT_EQ(d.window().title, "Factores Evaluados por Empleado");
  d.type("?HEVM:INDEVALUACION", "O");
  d.type("?HEVM:CODPREGUNTA", "OBJ1");
  d.press("?OK");
  EXPECT_EQ(d.window().title, "Evaluaciones");
  EXPECT_EQ(plans(), "PA1|PA2|PA3 D1|D2|D3");

  // The new line's number is digits, which come before the others' in key order.
  EXPECT_EQ(cells(1).back(), "L1");
  // A change that keeps the mark keeps the plan; one that clears it drops the plan.
  d.select("?BROWSE:1", 1);
  d.press("?CHANGE");
  d.press("?OK");
  EXPECT_EQ(plans(), "PA1|PA2|PA3 D1|D2|D3");
  d.select("?BROWSE:1", 1);
  d.press("?CHANGE");
  d.type("?HEVM:INDAPLANACCION", "0");
  d.press("?OK");
  EXPECT_EQ(stored("L1", "INDAPLANACCION"), "0");
  EXPECT_EQ(plans(), "PA2|PA3 D2|D3");

  // A cancelled delete deletes nothing; a delete drops the plan whatever the mark.
  d.select("?BROWSE:1", 3);
  EXPECT_EQ(cells(3).back(), "L3");
  d.press("?DELETE");
  d.press("?Cancel");
  EXPECT_EQ(plans(), "PA2|PA3 D2|D3");
  d.press("?DELETE");
  d.press("?OK");
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEVM WHERE CNSHEVM = 'L3'"), 0);
  EXPECT_EQ(plans(), "PA2 D2");
}

// A generated plan holds the aspects of all the employee's marked lines. Taking one line out
// takes only that line's aspect: the plan, and the other line's aspect, stay until the last
// line is taken out.
TEST_F(ResultsListTest, ALineTakenOutOfASharedPlanLeavesTheOtherLinesAspect) {
  exec_sql("DELETE FROM HEPA");
  put("HEPA", {{"CNSHEPA", "PA9"}, {"CNSHEV", "EV1"}, {"EMPLEADO", "100"}});
  for (const char* l : {"1", "3"}) {
    put("HEPD", {{"CNSHEPA", "PA9"}, {"CNSHEPD", std::string("D") + l}, {"CNSHEV", "EV1"},
                 {"EMPLEADO", "100"}, {"CNSHEVM", std::string("L") + l}});
  }
  exec_sql("UPDATE HEVM SET CNSHEPA = 'PA9' WHERE CNSHEVM IN ('L1', 'L3')");
  start("BrwHEVM");
  ASSERT_EQ(cells(0).back(), "L1");
  d.select("?BROWSE:1", 0);
  d.press("?CHANGE");
  d.type("?HEVM:INDAPLANACCION", "0");
  d.press("?OK");
  EXPECT_EQ(plans(), "PA9 D3");
  ASSERT_EQ(cells(2).back(), "L3");
  d.select("?BROWSE:1", 2);
  d.press("?DELETE");
  d.press("?OK");
  EXPECT_EQ(plans(), " ");
}

TEST_F(ResultsListTest, AUserWithoutRightsOpensTheFormToViewFromEveryButton) {
  access.rights["Qxev:BrwHEVM"] = {0, 0, 0, 0};
  start("BrwHEVM");
  for (const char* b : {"?INSERT", "?CHANGE", "?DELETE"}) {
    ASSERT_FALSE(d.control(b).hidden) << b;
    d.press(b);
    ASSERT_EQ(d.window().title, "Factores Evaluados por Empleado") << b;
    EXPECT_EQ(d.window().status_bar, "View Record") << b;
    EXPECT_TRUE(d.control("?HEVM:CODPREGUNTA").read_only) << b;
    d.press("?OK");
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEVM"), 3);
  EXPECT_EQ(plans(), "PA1|PA2|PA3 D1|D2|D3");
}

}  // namespace
