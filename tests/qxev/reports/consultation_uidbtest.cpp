// The consultation of evaluated employees (SlcHEVEc): the query type retitles the window,
// empties the choice and decides which evaluations can be chosen; the list is the closing
// window's, and nothing is written.
#include "tests/qxev/actionplans/closing_fixture.h"

namespace {

using closingtest::ClosingTest;
using closingtest::V;
namespace ui = platform::ui;

class ConsultationTest : public ClosingTest {};

TEST_F(ConsultationTest, OpensOnOpenEvaluationsWithTheClosingWindowsList) {
  start_as("SlcHEVEc", false);
  EXPECT_EQ(d.window().title, "Consulta de Evaluaciones Abiertas");
  EXPECT_EQ(shown("?LOC:TIPOCONSULTA"), "Abiertas");
  std::vector<std::string> choices;
  for (const auto& c : d.control("?LOC:TIPOCONSULTA").choices) choices.push_back(c.text);
  EXPECT_EQ(choices, (V{"Abiertas", "Cerradas", "Todas"}));
  EXPECT_EQ(d.window().find("?Button6"), nullptr) << "nothing is closed here";
  EXPECT_EQ(headers("?BROWSE:1").size(), 15u);
  EXPECT_TRUE(d.rows("?BROWSE:1").empty());

  // An open evaluation typed is kept without a selector; the evaluator is the one of the
  // evaluator row loaded last (none yet), so it is typed.
  d.type("?GLO:EVALUACION", "EV1");
  EXPECT_EQ(d.window().title, "Consulta de Evaluaciones Abiertas");
  EXPECT_EQ(shown("?HEV:DESCRIPCION"), "Evaluacion anual");
  d.type("?GLO:EVALUADOR", "900");
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"100", "101"}));
  EXPECT_EQ(icons("?BROWSE:1", 4), (V{"~check.ico", "~uncheck.ico"}));
  EXPECT_EQ(icons("?BROWSE:1", 9), (V{"~check.ico", "~uncheck.ico"}));
  d.close();
}

// Each type retitles the window, empties the choice and its selector offers its evaluations.
TEST_F(ConsultationTest, TheQueryTypeDecidesWhichEvaluationsCanBeChosen) {
  struct Case {
    const char* type;
    const char* title;
    const char* selector;
    V offered;
  };
  const std::vector<Case> cases = {
      {"Cerradas", "Consulta de Evaluaciones Cerradas", "Procesos de Evaluaciones Generales",
       {"EV2"}},
      {"Todas", "Consulta de Evaluaciones General", "Procesos de Evaluaciones General",
       {"EV1", "EV2", "EV3"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    start_as("SlcHEVEc", false);
    d.type("?GLO:EVALUACION", "EV1");
    d.type("?GLO:EVALUADOR", "900");
    ASSERT_FALSE(d.rows("?BROWSE:1").empty());
    d.type("?LOC:TIPOCONSULTA", c.type);
    EXPECT_EQ(d.window().title, c.title);
    EXPECT_EQ(shown("?GLO:EVALUACION"), "");
    EXPECT_EQ(shown("?GLO:EVALUADOR"), "");
    EXPECT_EQ(shown("?LOC:DSCEVALUADOR"), "");
    EXPECT_EQ(shown("?HEV:DESCRIPCION"), "");
    EXPECT_TRUE(d.rows("?BROWSE:1").empty());

    d.press("?CallLookup");
    ASSERT_EQ(d.window().title, c.selector);
    EXPECT_EQ(column("?BROWSE:1", 0), c.offered);
    d.select("?BROWSE:1", static_cast<int>(c.offered.size()) - 1);
    d.select("?LIST:2", 0);
    d.press("?Select:2");
    EXPECT_EQ(d.window().title, c.title);
    EXPECT_EQ(shown("?GLO:EVALUACION"), c.offered.back());
    EXPECT_EQ(shown("?GLO:EVALUADOR"), "900");
    EXPECT_EQ(shown("?LOC:DSCEVALUADOR"), "Jefe Mayor Marta");
    EXPECT_EQ(column("?BROWSE:1", 0).size(), 1u);

    // A code typed that is no evaluator row of the evaluator loaded opens the selector;
    // cancelled, the focus returns to the code and no evaluator stays chosen.
    d.type("?GLO:EVALUACION", "EV-NO-EXISTE");
    ASSERT_EQ(d.window().title, c.selector);
    d.press("?Close");
    EXPECT_EQ(shown("?GLO:EVALUACION"), "EV-NO-EXISTE");
    EXPECT_EQ(shown("?GLO:EVALUADOR"), "");
    EXPECT_TRUE(d.rows("?BROWSE:1").empty());
    EXPECT_EQ(d.window().focus, "?GLO:EVALUACION");
    d.close();
  }
}

TEST_F(ConsultationTest, BackToOpenEvaluationsRetitlesAndNothingIsWritten) {
  const std::string before = states("EV1") + states("EV2");
  start_as("SlcHEVEc", false);
  d.type("?LOC:TIPOCONSULTA", "Todas");
  d.type("?LOC:TIPOCONSULTA", "Abiertas");
  EXPECT_EQ(d.window().title, "Consulta de Evaluaciones Abiertas");
  d.type("?GLO:EVALUACION", "EV2");
  EXPECT_EQ(shown("?HEV:DESCRIPCION"), "Evaluacion cerrada")
      << "a header typed is kept whatever its state, as the header is found";
  d.close();
  EXPECT_EQ(states("EV1") + states("EV2"), before);
}

TEST_F(ConsultationTest, TheCustomisationIsOfferedTheWindowsControlsInOrder) {
  start_as("SlcHEVEc", false);
  define_security();
  EXPECT_EQ(access.current, "Qxev:SlcHEVEc");
  EXPECT_EQ(access.defined_controls,
            (V{"?GLO:EVALUACION", "?CallLookup", "?GLO:EVALUADOR", "?Button9", "?Button8",
               "?Close", "?Help", "?Select:2"}));
  d.close();
}

}  // namespace
