// The closing of evaluations and its reversal (CierreHEVE): the closing type read when the
// window opens, the review list of one evaluator's employees with its marks, the closing of
// the header and of every evaluator's employees at once, the reversal that only an
// administrator runs and that disarms itself, and what is left untouched when the user
// declines or the database refuses.
#include "tests/qxev/actionplans/closing_fixture.h"

namespace {

using closingtest::ClosingTest;
using closingtest::V;
namespace ui = platform::ui;

const std::string kConfirmClosing =
    " Confirme Por Favor |Va a realizar el Proceso de Cierre - Esta Seguro ? |information";
const std::string kConfirmReversal =
    " Confirme Por Favor |Va a realizar el Proceso de Reversion del Cierre - Esta Seguro ? "
    "|information";

class CierreTest : public ClosingTest {
 protected:
  // EV1 typed with its employee evaluator: the header is found, the evaluator typed.
  void choose_ev1() {
    d.type("?GLO:EVALUACION", "EV1");
    d.type("?GLO:EVALUADOR", "900");
  }
};

TEST_F(CierreTest, TheClosingTypeReadAtOpenNamesTheWindowAndItsButton) {
  struct Case {
    const char* value;  // "-": the variable does not exist yet
    const char* title;
    const char* button;
  };
  const std::vector<Case> cases = {
      {"-", "Cierre de Evaluaciones", "Cierre"},
      {"A", "Cierre de Evaluaciones", "Cierre"},
      {"", "Cierre de Evaluaciones", "Cierre"},
      {"X", "Cierre de Evaluaciones", "Cierre"},
      {"r", "Reversion de Cierre de Evaluaciones", "Reversion"},
      {"R  ", "Reversion de Cierre de Evaluaciones", "Reversion"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("HEV:TPCierre=") + c.value);
    closing_type(c.value);
    start_as("CierreHEVE", true);
    EXPECT_EQ(d.window().title, c.title);
    EXPECT_EQ(d.control("?Button6").text, c.button);
    EXPECT_TRUE(d.control("?Button6").hidden) << "nothing chosen yet";
    d.close();
  }
  EXPECT_EQ(text_of("SELECT VALOR || '/' || DEFECTO || '/' || DESCRIPCION FROM VSV WHERE "
                    "IDVARIABLE = 'HEV:TPCierre'"),
            "R  /A/") << "the window only reads the variable";
  closing_type("-");
  start_as("CierreHEVE", false);
  EXPECT_EQ(text_of("SELECT VALOR || '/' || DESCRIPCION FROM VSV WHERE IDVARIABLE = 'HEV:TPCierre'"),
            "A/Tipo de Cierre A-Activo,R-Reversar")
      << "read for the first time, the variable comes into being with its default";
  d.close();
}

TEST_F(CierreTest, TheListShowsTheEvaluatorsEmployeesWithTheirMarks) {
  start_as("CierreHEVE", false);
  EXPECT_EQ(shown("?GLO:EVALUACION"), "");
  EXPECT_TRUE(d.rows("?BROWSE:1").empty());
  EXPECT_EQ(headers("?BROWSE:1"),
            (V{"Empleado", "Apellidos y Nombre", "Puntaje  Total", "Oficio", "Completa?", "Rango",
               "Nivel", "Nivel de Actuación", "Estado", "A Plan de Accion", "Conocimiento",
               "a sus Ordenes", "Programada", "Realizacion", "Evaluacion"}));
  const auto& columns = d.control("?BROWSE:1").list.columns;
  EXPECT_EQ(columns[5].group + "|" + columns[7].group + "|" + columns[10].group + "|" +
                columns[13].group,
            "Valoracion|Valoracion|Tiempos de|Fechas");
  EXPECT_TRUE(d.control("?Select:2").hidden) << "opened from the menu, not to select";

  d.type("?GLO:EVALUACION", "EV1");
  EXPECT_EQ(shown("?HEV:DESCRIPCION"), "Evaluacion anual");
  EXPECT_EQ(shown("?GLO:EVALUADOR"), "") << "no evaluator row was loaded before";
  EXPECT_TRUE(d.control("?Button6").hidden);
  d.type("?GLO:EVALUADOR", "900");
  EXPECT_EQ(shown("?LOC:DSCEVALUADOR"), "Jefe Mayor Marta") << "an evaluator of kind e";
  EXPECT_FALSE(d.control("?Button6").hidden);
  const auto rows = d.rows("?BROWSE:1");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0] + "|" + rows[0][1] + "|" + rows[0][2] + "|" + rows[0][3] + "|" +
                rows[0][5] + "|" + rows[0][6] + "|" + rows[0][7] + "|" + rows[0][14],
            "100|Gomez Ruiz Ana|     75.50|VEND|  50.00|Alto|Mantener|EV1");
  EXPECT_EQ(rows[1][6] + "|" + rows[1][7], "Bajo|Requiere plan de mejora")
      << "a total of 0 on the first level's limit";
  EXPECT_EQ(icons("?BROWSE:1", 4), (V{"~check.ico", "~uncheck.ico"}))
      << "complete; without lines";
  EXPECT_EQ(icons("?BROWSE:1", 8), (V{"~uncheck.ico", "~uncheck.ico"}));
  EXPECT_EQ(icons("?BROWSE:1", 9), (V{"~check.ico", "~uncheck.ico"}));

  // The highlighted employee's results, over the chosen header.
  d.select("?BROWSE:1", 0);
  d.press("?Button9");
  ASSERT_EQ(d.window().title, "Evaluaciones");
  EXPECT_EQ(shown("?HEV:CNSHEV"), "EV1");
  EXPECT_EQ(shown("?HEVE:EMPLEADO"), "100");
  EXPECT_EQ(d.rows("?BROWSE:1").size(), 2u);
  d.press("?CLOSE");
  EXPECT_EQ(d.window().title, "Cierre de Evaluaciones");
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"100", "101"}));

  // And the highlighted employee's action plans.
  d.press("?Button8");
  ASSERT_EQ(d.window().title, "Planes de Accion");
  d.close();
  EXPECT_EQ(d.window().title, "Cierre de Evaluaciones");

  d.type("?GLO:EVALUADOR", "T77");
  EXPECT_EQ(shown("?LOC:DSCEVALUADOR"), "Consultores Asociados") << "an external evaluator";
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"555"}));
  EXPECT_EQ(column("?BROWSE:1", 1), (V{""})) << "not in the employee master";
  EXPECT_EQ(column("?BROWSE:1", 6), (V{""})) << "7 is no level's lower limit";
  EXPECT_EQ(icons("?BROWSE:1", 4), (V{"~uncheck.ico"})) << "unrated and factor valued 0";

  d.type("?GLO:EVALUADOR", "NADIE");
  EXPECT_EQ(shown("?LOC:DSCEVALUADOR"), "");
  EXPECT_TRUE(d.rows("?BROWSE:1").empty());
  d.type("?GLO:EVALUADOR", "");
  EXPECT_TRUE(d.control("?Button6").hidden);
  d.close();
}

// Closing chooses among open evaluations: an unknown code opens their selector; cancelled,
// the focus stays on the code and nothing is chosen; chosen there, evaluation and evaluator
// are set and shown.
TEST_F(CierreTest, AnUnknownCodeOpensTheOpenEvaluationsSelector) {
  start_as("CierreHEVE", false);
  d.type("?GLO:EVALUACION", "EV9");
  ASSERT_EQ(d.window().title, "Procesos de Evaluaciones Abiertas");
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"EV1", "EV3"})) << "EV2 is closed";
  d.press("?Close");
  EXPECT_EQ(d.window().title, "Cierre de Evaluaciones");
  EXPECT_EQ(shown("?GLO:EVALUACION"), "EV9");
  EXPECT_EQ(d.window().focus, "?GLO:EVALUACION");
  EXPECT_TRUE(d.control("?Button6").hidden);

  d.press("?CallLookup");
  ASSERT_EQ(d.window().title, "Procesos de Evaluaciones Abiertas");
  d.select("?BROWSE:1", 0);
  d.select("?LIST", 1);
  d.press("?Select:2");
  EXPECT_EQ(shown("?GLO:EVALUACION"), "EV1");
  EXPECT_EQ(shown("?HEV:DESCRIPCION"), "Evaluacion anual");
  EXPECT_EQ(shown("?GLO:EVALUADOR"), "T77");
  EXPECT_EQ(shown("?LOC:DSCEVALUADOR"), "Consultores Asociados");
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"555"}));
  EXPECT_FALSE(d.control("?Button6").hidden);

  // The selector opens on what is chosen, and cancelled leaves it as it was.
  d.press("?CallLookup");
  EXPECT_EQ(platform::text::clip(d.rows("?LIST").at(
                static_cast<size_t>(d.control("?LIST").list.selected))[0]),
            "T77");
  d.select("?BROWSE:1", 1);
  d.press("?Close");
  EXPECT_EQ(shown("?GLO:EVALUACION"), "EV1");
  EXPECT_EQ(shown("?HEV:DESCRIPCION"), "Evaluacion anual");
  EXPECT_EQ(shown("?GLO:EVALUADOR"), "T77");
  d.close();
}

// The closing covers the employees of every evaluator, not only those listed.
TEST_F(CierreTest, ClosingMarksTheHeaderAndEveryEmployeeOnceConfirmed) {
  closing_type("A");
  start_as("CierreHEVE", false);
  choose_ev1();
  d.press("?Button6");
  const auto box = d.message_box();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->buttons, ui::kYes | ui::kCancel);
  EXPECT_EQ(box->default_button, ui::kCancel);
  EXPECT_EQ(answer_box(ui::kCancel), kConfirmClosing);
  EXPECT_EQ(answer_box(ui::kOk), "Indico Cancelar |Proceso de Cierre No realizado|question");
  EXPECT_EQ(states("EV1"), "100=|101=|555= HEV=");

  d.press("?Button6");
  EXPECT_EQ(answer_box(ui::kYes), kConfirmClosing);
  EXPECT_FALSE(d.message_box()) << "a closing says nothing more";
  EXPECT_EQ(states("EV1"), "100=1|101=1|555=1 HEV=1");
  EXPECT_EQ(states("EV2"), "200=1 HEV=1");
  EXPECT_EQ(states("EV3"), "300= HEV=") << "other evaluations untouched";
  EXPECT_EQ(icons("?BROWSE:1", 8), (V{"~check.ico", "~check.ico"})) << "the list shows it";

  // Closing a closed evaluation again rewrites the same state.
  d.press("?Button6");
  d.answer(ui::kYes);
  EXPECT_EQ(states("EV1"), "100=1|101=1|555=1 HEV=1");
  EXPECT_EQ(variable(), "A");
  d.close();
}

TEST_F(CierreTest, AnEvaluationWithoutValuationTableOrGoneIsNotClosed) {
  struct Case {
    const char* what;
    const char* evaluation;
    bool deleted_meanwhile;
  };
  const std::vector<Case> cases = {
      {"no valuation table", "EV3", false}, {"deleted meanwhile", "EV1", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start_as("CierreHEVE", false);
    d.type("?GLO:EVALUACION", c.evaluation);
    d.type("?GLO:EVALUADOR", "900");
    if (c.deleted_meanwhile) exec("DELETE FROM HEV WHERE CNSHEV = ?", {"EV1"});
    d.press("?Button6");
    const std::string caption =
        std::string("Revise la Evaluacion ") + (c.deleted_meanwhile ? "" : c.evaluation);
    EXPECT_EQ(answer_box(ui::kOk), caption + "|Evaluacion No Encontrada|question");
    EXPECT_FALSE(d.message_box()) << "no confirmation is asked";
    d.close();
  }
  EXPECT_EQ(states("EV3"), "300= HEV=");
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEVE WHERE ESTADO = '1'"), 1) << "only EV2's";
}

// An administrator arms the reversal; the window chooses among closed evaluations, reopens
// the header and its employees, and puts the variable back to closing.
TEST_F(CierreTest, AnArmedReversalReopensTheEvaluationAndDisarmsItself) {
  closing_type("R");
  start_as("CierreHEVE", true);
  d.type("?GLO:EVALUACION", "EV1");
  ASSERT_EQ(d.window().title, "Procesos de Evaluaciones Generales")
      << "no evaluator row of EV1 was loaded: the closed evaluations' selector opens";
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"EV2"}));
  d.select("?LIST:2", 0);
  d.press("?Select:2");
  EXPECT_EQ(d.window().title, "Reversion de Cierre de Evaluaciones");
  EXPECT_EQ(shown("?GLO:EVALUACION"), "EV2");
  EXPECT_EQ(shown("?HEV:DESCRIPCION"), "Evaluacion cerrada");
  EXPECT_EQ(shown("?GLO:EVALUADOR"), "900") << "the selector also chose the evaluator";
  EXPECT_EQ(shown("?LOC:DSCEVALUADOR"), "Jefe Mayor Marta");
  EXPECT_EQ(icons("?BROWSE:1", 8), (V{"~check.ico"}));
  EXPECT_FALSE(d.control("?Button6").hidden);

  d.press("?Button6");
  EXPECT_EQ(answer_box(ui::kCancel), kConfirmReversal);
  EXPECT_EQ(answer_box(ui::kOk),
            "Indico Cancelar |Proceso de Reversion del Cierre No realizado|question");
  EXPECT_EQ(states("EV2"), "200=1 HEV=1");
  EXPECT_EQ(variable(), "R");

  d.press("?Button6");
  EXPECT_EQ(answer_box(ui::kYes), kConfirmReversal);
  EXPECT_EQ(answer_box(ui::kOk),
            " Variable de Usuarios |La Variable HEV:TPCierre Fue Restaurada a su valor "
            "Original - |information");
  EXPECT_EQ(states("EV2"), "200= HEV=");
  EXPECT_EQ(variable(), "A");
  EXPECT_EQ(icons("?BROWSE:1", 8), (V{"~uncheck.ico"}));
  EXPECT_EQ(d.control("?Button6").text, "Reversion") << "the type read at open stands";
  EXPECT_EQ(states("EV1"), "100=|101=|555= HEV=");

  // Typed again, the code is an evaluator row of the evaluator loaded: no selector.
  d.type("?GLO:EVALUACION", "EV3");
  EXPECT_EQ(d.window().title, "Reversion de Cierre de Evaluaciones");
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"300"}));
  d.close();
}

// Without the variable at "R" there is no reversal: a closed evaluation is closed again; and
// armed, a user who does not administer evaluations cannot run it.
TEST_F(CierreTest, AReversalNotArmedOrNotAnAdministratorsReopensNothing) {
  closing_type("A");
  start_as("CierreHEVE", true);
  d.type("?GLO:EVALUACION", "EV2");
  d.type("?GLO:EVALUADOR", "900");
  EXPECT_EQ(d.control("?Button6").text, "Cierre");
  d.press("?Button6");
  EXPECT_EQ(answer_box(ui::kYes), kConfirmClosing);
  EXPECT_EQ(states("EV2"), "200=1 HEV=1");
  d.close();

  closing_type("R");
  start_as("CierreHEVE", false);
  EXPECT_EQ(answer_box(ui::kOk),
            "Reversion de Cierre de Evaluaciones|La reversión del cierre está preparada "
            "(variable HEV:TPCierre en R), pero solo un administrador de evaluaciones puede "
            "realizarla.|hand");
  EXPECT_EQ(response.load(), platform::kRequestCancelled) << "the window closed itself";
  EXPECT_EQ(states("EV2"), "200=1 HEV=1");
  EXPECT_EQ(variable(), "R") << "still armed for an administrator";
}

// Bad input: a code far too long, an unknown code, a selector cancelled; nothing is chosen
// and the closing button stays hidden, the focus on the code.
TEST_F(CierreTest, ACodeNotConfirmedLeavesNothingToClose) {
  closing_type("R");
  start_as("CierreHEVE", true);
  d.type("?GLO:EVALUACION", "EV2");
  d.select("?LIST:2", 0);
  d.press("?Select:2");
  ASSERT_FALSE(d.control("?Button6").hidden);
  d.type("?GLO:EVALUACION", std::string(300, 'Z'));
  ASSERT_EQ(d.window().title, "Procesos de Evaluaciones Generales");
  d.press("?Close");
  EXPECT_EQ(d.window().title, "Reversion de Cierre de Evaluaciones");
  EXPECT_EQ(shown("?GLO:EVALUACION"), std::string(20, 'Z')) << "cut to its width";
  EXPECT_EQ(shown("?GLO:EVALUADOR"), "");
  EXPECT_EQ(shown("?HEV:DESCRIPCION"), "");
  EXPECT_TRUE(d.rows("?BROWSE:1").empty());
  EXPECT_TRUE(d.control("?Button6").hidden);
  EXPECT_EQ(d.window().focus, "?GLO:EVALUACION");

  // The "..." button, cancelled, changes nothing; chosen, it sets evaluation and evaluator.
  d.press("?CallLookup");
  d.press("?Close");
  EXPECT_EQ(shown("?GLO:EVALUADOR"), "");
  d.press("?CallLookup");
  d.select("?BROWSE:1", 0);
  d.select("?LIST:2", 0);
  d.press("?Select:2");
  EXPECT_EQ(shown("?GLO:EVALUACION"), "EV2");
  EXPECT_EQ(shown("?GLO:EVALUADOR"), "900");
  EXPECT_FALSE(d.control("?Button6").hidden);
  d.type("?GLO:EVALUACION", "");
  EXPECT_TRUE(d.control("?Button6").hidden) << "a blank code chooses nothing";
  d.close();
}

// The closing happens wholly or not at all: a refusal of the header's write halts the session
// and leaves every employee as it was.
TEST_F(CierreTest, ARefusalHalfwayLeavesTheEvaluationAsItWas) {
  if (tdb.postgresql()) {
    exec("CREATE FUNCTION qxrefuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE "
         "EXCEPTION 'cabecera rechazada'; END $$", {});
    exec("CREATE TRIGGER QXREFUSE BEFORE UPDATE ON HEV FOR EACH ROW EXECUTE FUNCTION qxrefuse()",
         {});
  } else {
    exec("CREATE TRIGGER QXREFUSE BEFORE UPDATE ON HEV BEGIN SELECT RAISE(ABORT, 'cabecera "
         "rechazada'); END",
         {});
  }
  start_as("CierreHEVE", false);
  choose_ev1();
  d.press("?Button6");
  d.answer(ui::kYes);
  EXPECT_TRUE(d.halted());
  EXPECT_NE(d.view().halt_message.find("cabecera rechazada"), std::string::npos)
      << d.view().halt_message;
  EXPECT_NE(d.view().clipboard.find("UPDATE HEV"), std::string::npos) << d.view().clipboard;
  EXPECT_EQ(states("EV1"), "100=|101=|555= HEV=");
}

TEST_F(CierreTest, TheCustomisationIsOfferedTheWindowsControlsInOrder) {
  start_as("CierreHEVE", false);
  define_security();
  EXPECT_EQ(access.current, "Qxev:CierreHEVE");
  EXPECT_EQ(access.defined_controls,
            (V{"?GLO:EVALUACION", "?CallLookup", "?GLO:EVALUADOR", "?Button9", "?Button6",
               "?Button8", "?Close", "?Help", "?Select:2"}));
  d.close();
}

}  // namespace
