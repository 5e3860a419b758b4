// One result line (FrmHEVM): its kinds of line and the group each shows, the lookups of the
// question, the level and the factor value with their lists, and what saving stores.
#include "suite/globals/globals.h"
#include "tests/qxev/scoring/results_fixture.h"

namespace {

using resultstest::ResultsTest;
using resultstest::V;
namespace ui = platform::ui;

class ResultsFormTest : public ResultsTest {
 protected:
  // The form opened from the list on the line in row `row` (L1, L2, L3 in key order).
  void change_line(int row) {
    start("BrwHEVM");
    d.select("?BROWSE:1", row);
    d.press("?CHANGE");
    ASSERT_EQ(d.window().title, "Factores Evaluados por Empleado");
  }
  bool shows(const char* group) { return !d.control(group).hidden; }
};

TEST_F(ResultsFormTest, ACompetencyLineShowsItsJobCompetencyAndAnswer) {
  change_line(0);
  EXPECT_EQ(d.window().status_bar, "Record Will Be Changed");
  EXPECT_EQ(shown("?HEVM:CNSHEV"), "EV1");
  EXPECT_EQ(shown("?LOC:APENOM"), "Gomez Ruiz Ana");
  EXPECT_EQ(shown("?OFI:DESCRIPCION"), "Vendedor");
  EXPECT_EQ(shown("?HAB:DESCRIPCION"), "Comunicacion");
  EXPECT_EQ(shown("?HEVM:PREGUNTA"), "Se expresa con claridad");
  EXPECT_EQ(shown("?HEVM:PUNTAJE"), "99.00");
  EXPECT_EQ(d.control("?HEVM:INDAPLANACCION").value, "1");
  EXPECT_TRUE(shows("?Group:Competencia"));
  EXPECT_FALSE(shows("?Group:Factor"));
  std::vector<std::string> choices;
  for (const auto& c : d.control("?HEVM:INDEVALUACION").choices) {
    choices.push_back(c.text + "=" + c.value);
  }
  EXPECT_EQ(choices, (V{"Competencia=C", "Factor=F", "Objetivo=O"}));
  // The kind switches the group at once.
  d.type("?HEVM:INDEVALUACION", "F");
  EXPECT_FALSE(shows("?Group:Competencia"));
  EXPECT_TRUE(shows("?Group:Factor"));
  d.type("?HEVM:INDEVALUACION", "O");
  EXPECT_TRUE(shows("?Group:Competencia"));
}

TEST_F(ResultsFormTest, AQuestionIsTakenWithItsWeightsOrChosenInTheJobsQuestions) {
  change_line(0);
  d.type("?HEVM:CODPREGUNTA", "Q2");
  EXPECT_EQ(shown("?HEVM:PREGUNTA"), "Escucha a los clientes");

  // Not found: the job's questions open; cancelled, the code stays on the entry.
  d.type("?HEVM:CODPREGUNTA", "Q7");
  ASSERT_EQ(d.window().title, "Evaluaciones de Competencias para el Ofico");
  d.press("?CLOSE");
  EXPECT_EQ(d.window().title, "Factores Evaluados por Empleado");
  EXPECT_EQ(d.window().focus, "?HEVM:CODPREGUNTA");
  EXPECT_EQ(shown("?HEVM:CODPREGUNTA"), "Q7");
  d.press("?OK");
  EXPECT_EQ(d.window().title, "Factores Evaluados por Empleado") << "a code not found is not saved";

  // The "..." button opens the list whatever the code; the question chosen is taken.
  d.press("?CALLLOOKUP:2");
  ASSERT_EQ(d.window().title, "Evaluaciones de Competencias para el Ofico");
  d.select("?LIST:2", 0);
  d.press("?SELECT");
  EXPECT_EQ(shown("?HEVM:CODPREGUNTA"), "Q1");
  d.press("?OK");
  EXPECT_EQ(d.window().title, "Evaluaciones");
  EXPECT_EQ(stored("L1", "CODPREGUNTA"), "Q1");
  EXPECT_EQ(stored_number("L1", "FACTOR"), 0.4);
  EXPECT_EQ(stored_number("L1", "PONDERADOR"), 2);
  EXPECT_EQ(stored_number("L1", "PESOPARCIAL"), 0.5);
}

TEST_F(ResultsFormTest, ABlankQuestionClearsItsTextAndWeightsButKeepsTheCompetency) {
  change_line(0);
  d.type("?HEVM:CODPREGUNTA", "");
  EXPECT_EQ(shown("?HEVM:PREGUNTA"), "");
  d.press("?OK");
  EXPECT_EQ(stored("L1", "HABILIDAD"), "C1");
  EXPECT_EQ(stored("L1", "PREGUNTA"), "");
  EXPECT_EQ(stored_number("L1", "PONDERADOR"), 0);
}

// The level is always looked up: a limit of zero is the level at zero when the table has one,
// and otherwise the rating tables open.
TEST_F(ResultsFormTest, TheLevelIsLookedUpByTableAndLimitAZeroLimitIncluded) {
  change_line(0);
  d.type("?HEVM:LIMITE_INF", "2.5");
  EXPECT_EQ(shown("?HEVM:NIVEL"), "Alto");
  d.type("?HEVM:LIMITE_INF", "0");
  EXPECT_EQ(shown("?HEVM:NIVEL"), "Bajo");
  EXPECT_TRUE(d.control("?HEVM:LIMITE_INF").required);

  // The rating tables open on a limit the table lacks; cancelled, the cursor stays.
  d.type("?HEVM:LIMITE_INF", "3");
  ASSERT_EQ(d.window().title, "Tablas de Calificacion de Evaluaciones");
  d.press("?Close");
  EXPECT_EQ(d.window().focus, "?HEVM:LIMITE_INF");
  d.press("?OK");
  EXPECT_EQ(d.window().title, "Factores Evaluados por Empleado");

  // A level of another table, chosen through the "..." button.
  d.press("?CALLLOOKUP:3");
  ASSERT_EQ(d.window().title, "Tablas de Calificacion de Evaluaciones");
  d.select("?BROWSE:1", 1);  // T9
  d.select("?LIST", 0);
  d.press("?Select:2");
  EXPECT_EQ(shown("?HEVM:CNSHETV"), "T9");
  EXPECT_EQ(shown("?HEVM:LIMITE_INF"), "1.00");
  EXPECT_EQ(shown("?HEVM:NIVEL"), "Unico");
  d.press("?OK");
  EXPECT_EQ(stored("L1", "CNSHETV") + "/" + stored("L1", "NIVEL"), "T9/Unico");
}

TEST_F(ResultsFormTest, AZeroLimitOnATableWithoutALevelAtZeroOpensTheTables) {
  exec_sql("UPDATE HEVM SET CNSHETV = 'T9', LIMITE_INF = 1, NIVEL = 'Unico' WHERE CNSHEVM = 'L1'");
  change_line(0);
  d.type("?HEVM:LIMITE_INF", "0");
  ASSERT_EQ(d.window().title, "Tablas de Calificacion de Evaluaciones");
  d.press("?Close");
  EXPECT_EQ(d.window().focus, "?HEVM:LIMITE_INF");
}

TEST_F(ResultsFormTest, AFactorValueTakesItsValueAndWeightsOrIsChosenInTheFactors) {
  change_line(1);
  EXPECT_FALSE(shows("?Group:Competencia"));
  EXPECT_TRUE(shows("?Group:Factor"));
  EXPECT_EQ(shown("?FTE:DESCRIPCION"), "Puntualidad");
  EXPECT_EQ(shown("?FTEG:DESCRIPCION"), "Llega a tiempo");
  d.type("?HEVM:COD_VALOR", "B");
  EXPECT_EQ(shown("?HEVM:FTEVALOR"), "1.000");

  d.type("?HEVM:COD_VALOR", "Z");
  ASSERT_EQ(d.window().title, "Factores de Evaluacion");
  d.press("?Close");
  EXPECT_EQ(d.window().focus, "?HEVM:COD_VALOR");
  EXPECT_EQ(shown("?HEVM:COD_VALOR"), "Z");
  d.press("?OK");
  EXPECT_EQ(d.window().title, "Factores Evaluados por Empleado");

  d.press("?CALLLOOKUP");
  ASSERT_EQ(d.window().title, "Factores de Evaluacion");
  d.select("?LIST:2", 0);  // A
  d.press("?Select:2");
  EXPECT_EQ(shown("?HEVM:COD_VALOR"), "A");
  EXPECT_EQ(shown("?HEVM:FTEVALOR"), "4.000");
  d.type("?HEVM:VALORASGN", "2.125");
  d.press("?OK");
  EXPECT_EQ(stored("L2", "COD_VALOR"), "A");
  EXPECT_EQ(stored_number("L2", "FTEVALOR"), 4);
  EXPECT_EQ(stored_number("L2", "FACTOR"), 4);
  EXPECT_EQ(stored_number("L2", "PONDERADOR"), 3);
  EXPECT_EQ(stored_number("L2", "PESOPARCIAL"), 0.25);
  EXPECT_EQ(stored_number("L2", "VALORASGN"), 2.125);
}

TEST_F(ResultsFormTest, AnObjectiveLineIsTypedWithoutLookups) {
  change_line(2);
  EXPECT_TRUE(shows("?Group:Competencia"));
  d.type("?HEVM:CODPREGUNTA", "VENTAS-2027");
  d.type("?HEVM:LIMITE_INF", "7.5");
  d.type("?HEVM:NIVEL", "Cumplido");
  EXPECT_EQ(d.window().title, "Factores Evaluados por Empleado") << "no list opened";
  d.press("?OK");
  EXPECT_EQ(stored("L3", "CODPREGUNTA") + "/" + stored("L3", "NIVEL"), "VENTAS-2027/Cumplido");
  EXPECT_EQ(stored_number("L3", "LIMITE_INF"), 7.5);
}

// Saving runs the employee's calculation on the lines as stored, then stores the line as the
// form holds it: the new answer, with the score the form showed, which the next stored
// calculation brings up to date.
TEST_F(ResultsFormTest, SavingCalculatesFirstAndStoresTheLineAsTheFormHoldsIt) {
  line({{"CNSHEVM", "L4"}, {"INDEVALUACION", "C"}, {"HABILIDAD", "C1"}, {"CODPREGUNTA", "Q2"},
        {"CNSHETV", "T5"}, {"LIMITE_INF", "2.5"}, {"NIVEL", "Alto"}, {"PUNTAJE", "77"}});
  change_line(0);
  d.type("?HEVM:LIMITE_INF", "2.5");
  d.press("?OK");
  ASSERT_EQ(d.window().title, "Evaluaciones") << "the calculation's writes are not a conflict";
  EXPECT_EQ(suite::glo().CALCULADO, 1);
  EXPECT_EQ(stored("L1", "NIVEL"), "Alto");
  EXPECT_EQ(stored_number("L1", "PUNTAJE"), 99) << "the score the form held";
  EXPECT_NE(stored_number("L4", "PUNTAJE"), 77) << "the other lines were rated";
  d.press("?BUTTON7");
  EXPECT_NE(stored_number("L1", "PUNTAJE"), 99);
}

TEST_F(ResultsFormTest, ANewLineIsPrimedFromTheEmployeeAndViewingEditsNothing) {
  start("BrwHEVM");
  d.press("?INSERT");
  EXPECT_EQ(d.window().status_bar, "Record Will Be Added");
  EXPECT_EQ(shown("?HEVM:CNSHEV"), "EV1");
  EXPECT_EQ(shown("?HEVM:EMPLEADO"), "100");
  EXPECT_EQ(shown("?HEVM:OFICIO"), "VEND");
  EXPECT_EQ(d.control("?HEVM:INDEVALUACION").value, "C");
  d.press("?Cancel");

  start("FrmHEVM", platform::kViewRecord);
  d.close();
  before = [] {
    read("HEV", {{"CNSHEV", "EV1"}});
    read("HEVE", {{"CNSHEV", "EV1"}, {"EMPLEADO", "100"}});
    read("HEVM", {{"CNSHEV", "EV1"}, {"EMPLEADO", "100"}, {"CNSHEVM", "L1"}});
  };
  start("FrmHEVM", platform::kViewRecord);
  EXPECT_EQ(d.window().status_bar, "View Record");
  EXPECT_EQ(shown("?HAB:DESCRIPCION"), "Comunicacion");
  for (const char* c : {"?HEVM:CODPREGUNTA", "?HEVM:LIMITE_INF", "?HEVM:NIVEL",
                        "?HEVM:INDAPLANACCION", "?HEVM:OBSERVACION", "?CALLLOOKUP:2",
                        "?CALLLOOKUP:3", "?CALLLOOKUP"}) {
    EXPECT_TRUE(d.control(c).read_only) << c;
  }
}

}  // namespace

namespace {

class ResultsFormInputTest : public resultstest::ResultsTest {};

// Letters in a number are refused with a sentence before any level is looked up, and the line
// keeps its answer.
TEST_F(ResultsFormInputTest, LettersInTheLimitAreRefusedAndNothingIsLookedUp) {
  start("BrwHEVM");
  d.press("?CHANGE");
  d.type("?HEVM:LIMITE_INF", "dos");
  ASSERT_TRUE(d.message_box().has_value());
  EXPECT_EQ(d.message_box()->text, "Número no válido: dos");
  d.answer(platform::ui::kOk);
  EXPECT_EQ(d.window().title, "Factores Evaluados por Empleado");
  EXPECT_EQ(shown("?HEVM:NIVEL"), "Bajo");
  d.press("?OK");
  EXPECT_EQ(d.window().title, "Evaluaciones");
  EXPECT_EQ(stored("L1", "NIVEL") + "/" + stored("L1", "CNSHETV"), "Bajo/T5");
}

}  // namespace
