// The plans list and its consultation (BrwHEPA, SlcHEPA): the plans of the evaluation chosen
// or fixed by the caller, each with the employee's name, job and valuation level; the
// aspects of the highlighted plan with the result line each comes from; the query type of the
// consultation.
#include "suite/globals/globals.h"
#include "tests/qxev/actionplans/plans_fixture.h"

namespace {

using planstest::PlansTest;
using planstest::V;
namespace ui = platform::ui;

class PlanListTest : public PlansTest {};

TEST_F(PlanListTest, TheListShowsTheEvaluationsPlansAndTheHighlightedPlansAspects) {
  open("BrwHEPA", {""}, "EV2");
  EXPECT_EQ(d.window().title, "Planes de Accion");
  EXPECT_EQ(shown("?GLO:EVALUACION"), "") << "without an employee the user chooses";
  EXPECT_EQ(d.control("?BROWSE:1").list.rows.size(), 0u);
  EXPECT_FALSE(d.control("?GLO:EVALUACION").disabled);
  EXPECT_FALSE(d.control("?CallLookup").hidden);
  EXPECT_EQ(headers("?BROWSE:1"),
            (V{"Empleado", "Apellidos y Nombres", "Programada", "Realizacion", "Puntaje  Total",
               "Oficio", "Eficacia", "Rango", "Nivel", "Nivel de Actuación", "Jefe",
               "Observaciones del Evaluado", "Evaluacion"}));
  EXPECT_EQ(headers("?LIST:2").size(), 20u);
  EXPECT_EQ(d.control("?Insert:3").text, "Insertar");
  EXPECT_EQ(d.control("?Insert:2").text, "&Insertar");

  d.type("?GLO:EVALUACION", "  EV1");
  EXPECT_EQ(shown("?GLO:EVALUACION"), "EV1");
  EXPECT_EQ(shown("?HEV:DESCRIPCION"), "Evaluacion anual");
  ASSERT_EQ(d.control("?BROWSE:1").list.rows.size(), 2u);
  EXPECT_EQ(cells(0), (V{"100", "Gomez Ruiz Ana", "", "", "42.50", "VEND", "", "0", "Bajo",
                         "Requiere plan de mejora", "Antes", "Antes", "EV1"}));
  // Employee 200's total lies in the upper level.
  EXPECT_EQ(cells(1)[7], "50");
  EXPECT_EQ(cells(1)[8], "Alto");
  EXPECT_EQ(cells(1)[6], "N");

  // The aspects follow the highlighted plan; each shows its line, by the line's kind.
  EXPECT_EQ(listed("?LIST:2", 19), "D1|D3");
  EXPECT_EQ(cells(0, "?LIST:2"),
            (V{"C", "Competencias", "1.50", "", "Comunicacion", "Q1", "Se expresa con claridad",
               "T5", "2", "Bajo", "", "", "", "0.000", "0.000", "", "Curso",
               "", "P1", "D1"}));
  const V factor = cells(1, "?LIST:2");
  EXPECT_EQ(factor[0], "f");
  EXPECT_EQ(factor[1], "Factor");
  EXPECT_EQ(factor[4], "") << "a factor line has no competency";
  EXPECT_EQ(factor[10], "F1");
  EXPECT_EQ(factor[11], "G1");
  EXPECT_EQ(factor[12], "B");
  EXPECT_EQ(factor[13], "1.250");
  d.select("?BROWSE:1", 1);
  EXPECT_EQ(listed("?LIST:2", 19), "D5");
  // An aspect whose line is gone shows no line.
  exec_sql("DELETE FROM HEVM WHERE CNSHEVM = 'M1'");
  d.type("?GLO:EVALUACION", "EV1");
  d.select("?BROWSE:1", 1);
  EXPECT_EQ(cells(0, "?LIST:2")[0], "");
  EXPECT_EQ(cells(0, "?LIST:2")[5], "");
  EXPECT_EQ(cells(0, "?LIST:2")[2], "4.00");

  // A plan of an employee no longer in the evaluation, nor in the master, shows no name, job
  // or level.
  put("HEPA", {{"CNSHEPA", "P9"}, {"CNSHEV", "EV1"}, {"EMPLEADO", "300"}});
  d.type("?GLO:EVALUACION", "EV1");
  ASSERT_EQ(listed("?BROWSE:1", 0), "100|200|300");
  EXPECT_EQ(cells(2), (V{"300", "", "", "", "0.00", "", "", "", "", "", "", "", "EV1"}));

  // A blank code lists nothing.
  d.type("?GLO:EVALUACION", "   ");
  EXPECT_EQ(d.control("?BROWSE:1").list.rows.size(), 0u);
  EXPECT_EQ(d.control("?LIST:2").list.rows.size(), 0u);
  EXPECT_EQ(shown("?HEV:DESCRIPCION"), "");
}

// A code that is not an evaluation opens the open evaluations' selector: what is chosen there
// becomes the evaluation; nothing chosen leaves the code and the cursor on it, and lists
// nothing.
TEST_F(PlanListTest, AnUnknownCodeOpensTheOpenEvaluationsSelector) {
  open("BrwHEPA", {""});
  d.type("?GLO:EVALUACION", "NOEXISTE");
  ASSERT_EQ(d.window().title, "Procesos de Evaluaciones Abiertas");
  d.press("?Close");
  ASSERT_EQ(d.window().title, "Planes de Accion");
  EXPECT_EQ(shown("?GLO:EVALUACION"), "NOEXISTE");
  EXPECT_EQ(d.window().focus, "?GLO:EVALUACION");
  EXPECT_EQ(d.control("?BROWSE:1").list.rows.size(), 0u);

  d.type("?GLO:EVALUACION", "NOEXISTE");
  ASSERT_EQ(d.window().title, "Procesos de Evaluaciones Abiertas");
  EXPECT_EQ(listed("?BROWSE:1", 0), "EV1") << "a closed evaluation is not offered";
  d.press("?Select:2");
  ASSERT_EQ(d.window().title, "Planes de Accion");
  EXPECT_EQ(shown("?GLO:EVALUACION"), "EV1");
  EXPECT_EQ(shown("?HEV:DESCRIPCION"), "Evaluacion anual");
  EXPECT_EQ(listed("?BROWSE:1", 0), "100|200");

  // The button opens the selector; closed without a choice, the evaluation stays.
  d.press("?CallLookup");
  ASSERT_EQ(d.window().title, "Procesos de Evaluaciones Abiertas");
  d.press("?Close");
  EXPECT_EQ(shown("?GLO:EVALUACION"), "EV1");
  EXPECT_EQ(shown("?HEV:DESCRIPCION"), "Evaluacion anual");
  EXPECT_EQ(listed("?BROWSE:1", 0), "100|200");
}

// As the valuation, the closing and the consultation windows open them: the caller's
// evaluation stays fixed and only the employee's plans show.
TEST_F(PlanListTest, AnEmployeeFixesTheEvaluationAndLimitsThePlans) {
  struct Case {
    const char* procedure;
    V texts;
  };
  for (const Case& c : {Case{"BrwHEPA", {"100"}}, Case{"SlcHEPA", {"100", ""}}}) {
    SCOPED_TRACE(c.procedure);
    const int stack = open(c.procedure, c.texts, "EV1");
    EXPECT_EQ(shown("?GLO:EVALUACION"), "EV1");
    EXPECT_TRUE(d.control("?GLO:EVALUACION").disabled);
    EXPECT_TRUE(d.control("?CallLookup").hidden);
    EXPECT_EQ(listed("?BROWSE:1", 0), "100");
    EXPECT_EQ(listed("?LIST:2", 19), "D1|D3");
    if (std::string(c.procedure) == "SlcHEPA") {
      EXPECT_TRUE(d.control("?LOC:TIPOCONSULTA").hidden) << "no query type without the flag";
      EXPECT_TRUE(d.control("?LOC:TIPOCONSULTA:Prompt").hidden);
      for (const char* b : {"?Insert:3", "?Change:3", "?Delete:3", "?Insert:2"}) {
        EXPECT_EQ(d.window().find(b), nullptr) << b;
      }
    }
    EXPECT_TRUE(d.control("?Select:2").hidden) << "not called to select";
    d.close();
    EXPECT_FALSE(d.running(stack));
    EXPECT_EQ(suite::glo().EVALUACION, "EV1") << "the caller's evaluation is left as it was";
  }
}

TEST_F(PlanListTest, TheConsultationChoosesAPlanWhenCalledToSelect) {
  open("SlcHEPA", {"", ""}, "", platform::kSelectRecord);
  EXPECT_TRUE(d.control("?LOC:TIPOCONSULTA").hidden);
  ASSERT_FALSE(d.control("?Select:2").hidden);
  d.type("?GLO:EVALUACION", "EV1");
  d.select("?BROWSE:1", 1);
  d.press("?Select:2");
  EXPECT_EQ(left(), "1 P2");
}

// Follow-up by state: the query type chooses which evaluations the code may name, and
// changing it empties the evaluation and the lists.
TEST_F(PlanListTest, TheQueryTypeOffersOpenClosedOrAllEvaluations) {
  open("SlcHEPA", {"", "S"});
  EXPECT_FALSE(d.control("?LOC:TIPOCONSULTA").hidden);
  EXPECT_EQ(d.control("?LOC:TIPOCONSULTA:Prompt").text, "Tipo de Consulta :");
  EXPECT_EQ(shown("?LOC:TIPOCONSULTA"), "Abiertas");
  d.type("?GLO:EVALUACION", "EV1");
  EXPECT_EQ(listed("?BROWSE:1", 0), "100|200");

  d.type("?LOC:TIPOCONSULTA", "Cerradas");
  EXPECT_EQ(shown("?GLO:EVALUACION"), "");
  EXPECT_EQ(shown("?HEV:DESCRIPCION"), "");
  EXPECT_EQ(d.control("?BROWSE:1").list.rows.size(), 0u);
  EXPECT_EQ(d.control("?LIST:2").list.rows.size(), 0u);
  d.type("?GLO:EVALUACION", "EV2");
  EXPECT_EQ(shown("?HEV:DESCRIPCION"), "Evaluacion cerrada");
  EXPECT_EQ(listed("?BROWSE:1", 12), "EV2");
  EXPECT_EQ(listed("?LIST:2", 19), "D7");

  d.type("?LOC:TIPOCONSULTA", "Todas");
  EXPECT_EQ(d.control("?BROWSE:1").list.rows.size(), 0u);
  d.type("?GLO:EVALUACION", "EV1");
  EXPECT_EQ(listed("?BROWSE:1", 0), "100|200");
  d.type("?GLO:EVALUACION", "EV2");
  EXPECT_EQ(listed("?BROWSE:1", 0), "100");
}

// Under "Cerradas" a code is taken only when its evaluation is closed; any other opens the
// closed evaluations' selector. Under "Todas" an unknown code opens the selector of all.
TEST_F(PlanListTest, EachQueryTypeLooksUpAnUnknownCodeInItsOwnSelector) {
  struct Case {
    const char* type;
    const char* typed;
    const char* selector;
    const char* offered;  // the evaluations the selector lists
  };
  const Case cases[] = {
      {"Cerradas", "EV1", "Procesos de Evaluaciones Generales", "EV2"},
      {"Todas", "NOEXISTE", "Procesos de Evaluaciones General", "EV1|EV2"},
      {"Abiertas", "EV9", "Procesos de Evaluaciones Abiertas", "EV1"},
  };
  open("SlcHEPA", {"", "S"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    d.type("?LOC:TIPOCONSULTA", c.type);
    d.type("?GLO:EVALUACION", c.typed);
    ASSERT_EQ(d.window().title, c.selector);
    EXPECT_EQ(listed("?BROWSE:1", 0), c.offered);
    d.press("?Close");
    ASSERT_EQ(d.window().title, "Planes de Accion");
    EXPECT_EQ(shown("?GLO:EVALUACION"), c.typed);
    EXPECT_EQ(d.control("?BROWSE:1").list.rows.size(), 0u) << "nothing confirmed, nothing listed";
    d.press("?CallLookup");
    ASSERT_EQ(d.window().title, c.selector);
    const size_t last = d.control("?BROWSE:1").list.rows.size() - 1;
    d.select("?BROWSE:1", static_cast<int>(last));
    d.press("?Select:2");
    ASSERT_EQ(d.window().title, "Planes de Accion");
    const std::string chosen = std::string(c.offered).substr(std::string(c.offered).rfind('|') + 1);
    EXPECT_EQ(shown("?GLO:EVALUACION"), chosen);
    EXPECT_EQ(listed("?BROWSE:1", 12), chosen == "EV2" ? "EV2" : "EV1|EV1");
  }
}

}  // namespace
