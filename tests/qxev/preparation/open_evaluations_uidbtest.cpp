// The open evaluations' selector: only headers that are not closed, their evaluators and
// complementary information without update buttons, and the selection its callers make.
#include "tests/qxev/preparation/preparation_fixture.h"

namespace {

using preparationtest::PreparationTest;
using preparationtest::V;
namespace ui = platform::ui;

class OpenEvaluationsTest : public PreparationTest {
 protected:
  void SetUp() override {
    header("EV1", "Zeta anual");
    header("EV2", "Alfa semestral");
    header("EV3", "Cerrada");
    header("EV4", "Beta en curso");
    header("EV5", "Gamma cerrada en minuscula");
    // The header helper does not write ESTADO, so each state is set afterwards. EV5 has state "2"
    // and a description that says closed: it must still be listed, since the state decides and not
    // the text.
    exec("UPDATE HEV SET ESTADO = ? WHERE CNSHEV = ?", {"1", "EV3"});
    exec("UPDATE HEV SET ESTADO = ? WHERE CNSHEV = ?", {"0", "EV2"});
    exec("UPDATE HEV SET ESTADO = ? WHERE CNSHEV = ?", {"A", "EV4"});
    exec("UPDATE HEV SET ESTADO = ? WHERE CNSHEV = ?", {"", "EV1"});
    exec("UPDATE HEV SET ESTADO = ? WHERE CNSHEV = ?", {"2", "EV5"});
    employee("E1", "Pérez Gómez", "Ana");
    employee("E2", "Ruiz", "Luis");
    // T2 is an evaluator of kind "T" whose code is also an employee's, while T1 has no row in EMP.
    // Together they show where the name column comes from.
    employee("T2", "Tercero Con Codigo", "De Empleado");
    employee("E9", "Apellidos Muy Largos Que No Caben", "En La Columna");
    evaluator("EV1", "E1", "E");
    evaluator("EV1", "E9", "E");
    evaluator("EV1", "T1", "T");
    evaluator("EV1", "T2", "T");
    evaluator("EV2", "E2", "E");
    evaluator("EV2", "E3", "E");
    evaluator("EV3", "E1", "E");
    complementary("EV1", "PL1", "Datos de contacto");
  }
};

// A closed header ("1") is never offered; any other state, blank included, is.
TEST_F(OpenEvaluationsTest, OnlyHeadersNotClosedAreListedWithTheirEvaluatorsAndTemplates) {
  start("SlcHEVa");
  EXPECT_EQ(d.window().title, "Procesos de Evaluaciones Abiertas");
  EXPECT_EQ(headers("?BROWSE:1"),
            (V{"Evaluacion", "Descripción", "Fecha Inicial de Validez", "Fecha Final de Validez",
               "Preparador", "Fecha de Realizacion", "Estado", "Texto", "Documento",
               "Tabla de Valoracion", "Código de la Ciudad :"}));
  EXPECT_EQ(d.control("?BROWSE:1").list.columns[3].group, "Fechas de Validez");
  // The first tab orders by code, and the first row, EV1, is the highlighted one, so the two lists
  // checked below hold EV1's evaluators and complementary information.
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"EV1", "EV2", "EV4", "EV5"}));
  EXPECT_TRUE(d.control("?Select:2").hidden) << "only a selection offers it";
  for (const char* name : {"?Insert", "?Change", "?Delete", "?Insert:2", "?Change:2",
                           "?Delete:2", "?Insert:3", "?Change:3", "?Delete:3"}) {
    EXPECT_EQ(d.window().find(name), nullptr) << name << ": nothing is updated here";
  }
  EXPECT_EQ(headers("?LIST"), (V{"Evaluador", "Apellidos y Nombres", "Tipo de Evaluador",
                                 "Superiror", "Oficio del Evaluador", "Oficio del Evaluado",
                                 "Evaluacion"}));
  EXPECT_EQ(column("?LIST", 0), (V{"E1", "E9", "T1", "T2"}));
  // The name is the employee's whatever the kind; T1 is no employee's code.
  EXPECT_EQ(column("?LIST", 1), (V{"Pérez Gómez Ana", "Apellidos Muy Largos Que No Caben E",
                                   "", "Tercero Con Codigo De Empleado"}));
  EXPECT_EQ(headers("?LIST:2"), (V{"Plantilla :", "Descripcion", "Consecutivo"}));
  EXPECT_EQ(column("?LIST:2", 0), (V{"PL1"}));

  d.choose_tab("?Tab:2");
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"EV2", "EV4", "EV5", "EV1"})) << "by description";
  // No open description begins with "C", so the locator goes to the next one in order, Gamma,
  // after Alfa and Beta. If closed headers were merely hidden from view, it could stop at Cerrada.
  d.type("?HEV:DESCRIPCION", "C");
  const ui::ListData& list = d.control("?BROWSE:1").list;
  ASSERT_GE(list.selected, 0);
  EXPECT_EQ(platform::text::clip(list.rows[list.selected].cells[0].text), "EV5")
      << "the closed Cerrada is not there to be located";
  d.close();
}

// A header that closes while the list is open drops out when the list is read again.
TEST_F(OpenEvaluationsTest, AHeaderClosedMeanwhileDropsOutOnTheNextReading) {
  start("SlcHEVa");
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"EV1", "EV2", "EV4", "EV5"}));
  // The state is changed directly in the database, without the window knowing. Changing the tab
  // makes it read the list again in the other order, where EV2 would have come first.
  exec("UPDATE HEV SET ESTADO = ? WHERE CNSHEV = ?", {"1", "EV2"});
  d.choose_tab("?Tab:2");
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"EV4", "EV5", "EV1"}));
  d.close();
}

// Its callers prime the evaluator buffer with the evaluation (and evaluator) typed and take
// the header and the highlighted evaluator back.
TEST_F(OpenEvaluationsTest, ASelectionReturnsTheHeaderAndTheHighlightedEvaluator) {
  // The primed codes must position both lists: E3 is the second evaluator of EV2, so finding it
  // highlighted cannot be the result of simply starting at the top.
  call_from_caller("QXEV:SLCHEVA", platform::kSelectRecord, "EV2", "E3");
  EXPECT_EQ(d.window().title, "Procesos de Evaluaciones Abiertas");
  EXPECT_FALSE(d.control("?Select:2").hidden);
  const ui::ListData& evaluations = d.control("?BROWSE:1").list;
  ASSERT_GE(evaluations.selected, 0);
  EXPECT_EQ(platform::text::clip(evaluations.rows[evaluations.selected].cells[0].text), "EV2");
  const ui::ListData& evaluators = d.control("?LIST").list;
  ASSERT_GE(evaluators.selected, 0);
  EXPECT_EQ(platform::text::clip(evaluators.rows[evaluators.selected].cells[0].text), "E3");
  // Moving to the first evaluator, E2, makes the choice differ from the primed E3, so the result
  // must come from the highlighted row.
  d.select("?LIST", 0);
  d.press("?Select:2");
  // Response 1, the header's code, then the evaluation, evaluator and kind from the HEVV buffer.
  // The caller never primed the kind, so "E" was read from the chosen row.
  EXPECT_EQ(left_text(), "1 EV2|EV2|E2|E");

  // An evaluation without evaluators leaves the header chosen and no evaluator.
  call_from_caller("QXEV:SLCHEVA", platform::kSelectRecord, "EV4", "");
  EXPECT_EQ(column("?LIST", 0), V{});
  d.press("?Select:2");
  // The caller had primed the HEVV buffer with EV4, yet its evaluation comes back blank too: with
  // no evaluator to choose, the whole buffer is left empty.
  EXPECT_EQ(left_text(), "1 EV4|||");

  call_from_caller("QXEV:SLCHEVA", platform::kSelectRecord, "EV1", "");
  d.close();
  // Only the response is compared. The text left by the previous call began with "1", so a "2"
  // also shows that this call returned and stored its own.
  EXPECT_EQ(left_text().substr(0, 1), "2") << "closed without choosing";
}

TEST_F(OpenEvaluationsTest, TheCustomisationIsOfferedTheSelectorsControls) {
  start("SlcHEVa");
  define_security();
  EXPECT_EQ(access.current, "Qxev:SlcHEVa");
  // The select button is among the controls even though the window was opened without a selection,
  // when it is hidden.
  EXPECT_EQ(access.defined_controls, (V{"?Select:2", "?HEV:CNSHEV", "?HEV:DESCRIPCION",
                                        "?HEVV:EVALUADOR", "?Close", "?Help"}));
  d.close();
}

}  // namespace
