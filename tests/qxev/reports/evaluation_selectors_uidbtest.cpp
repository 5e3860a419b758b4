// The selectors of closed evaluations (SlcHEVc) and of every evaluation (SlcHEVg): which
// headers each offers, their evaluators and complementary information, the two orders, and
// the header and evaluator a caller takes back.
#include "platform/text/dates.h"
#include "tests/qxev/preparation/preparation_fixture.h"

namespace {

using preparationtest::PreparationTest;
using preparationtest::V;
namespace ui = platform::ui;

// The four headers cover the states that separate the two selectors: EV2 and EV3 carry state "1",
// EV4 carries "X", and EV1 keeps the state header() gives it. EV2 holds nearly all the detail, EV3
// has one evaluator, and EV4 has none, which gives the tests a full, a short and an empty
// evaluator list.
class EvaluationSelectorsTest : public PreparationTest {
 protected:
  void SetUp() override {
    header("EV1", "Zeta anual");
    header("EV2", "Alfa cerrada");
    header("EV3", "Beta cerrada");
    header("EV4", "Gamma en otro estado");
    exec("UPDATE HEV SET ESTADO = ? WHERE CNSHEV IN (?, ?)", {"1", "EV2", "EV3"});
    exec("UPDATE HEV SET ESTADO = ? WHERE CNSHEV = ?", {"X", "EV4"});
    // The date is bound as a typed value, where the exec() calls around it pass strings. Day 28
    // and month 2 cannot be confused when the list shows them as 28.02.2026.
    platform::db::Query q(tdb.db(), "UPDATE HEV SET FIV = ?, CNSHETV = ? WHERE CNSHEV = 'EV2'");
    q.bind(platform::db::DateValue{platform::text::day_number(2026, 2, 28)}).bind("TV1");
    q.execute();
    employee("E1", "Pérez Gómez", "Ana");
    employee("T2", "Tercero Con Codigo", "De Empleado");
    evaluator("EV2", "E1", "E");
    // The lower-case kind is deliberate test data: a selection that returns this evaluator must
    // hand back "e" exactly as stored.
    evaluator("EV2", "E3", "e");
    evaluator("EV2", "T1", "T");
    evaluator("EV2", "T2", "T");
    evaluator("EV3", "E1", "E");
    complementary("EV2", "PL1", "Datos de contacto");
  }
  // The highlighted row is reduced to its first cell, the code. With no row highlighted it returns
  // "none", so a comparison fails with a readable text instead of indexing with a negative number.
  std::string highlighted(const std::string& list) {
    const ui::ListData& l = d.control(list).list;
    if (l.selected < 0) return "none";
    return std::string(platform::text::clip(l.rows[l.selected].cells[0].text));
  }
};

// The closed selector never offers a header that is not "1"; the general one offers all.
TEST_F(EvaluationSelectorsTest, EachSelectorListsItsHeadersInBothOrders) {
  struct Case {
    const char* procedure;
    const char* title;
    V by_code;
    V by_description;
  };
  // By description the order is Alfa (EV2), Beta (EV3), Gamma (EV4), Zeta (EV1). The closed
  // selector gives EV2, EV3 in both orders, so only the general one can show that the tab changes
  // the order.
  const std::vector<Case> cases = {
      {"SlcHEVc", "Procesos de Evaluaciones Generales", {"EV2", "EV3"}, {"EV2", "EV3"}},
      {"SlcHEVg", "Procesos de Evaluaciones General", {"EV1", "EV2", "EV3", "EV4"},
       {"EV2", "EV3", "EV4", "EV1"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.procedure);
    start(c.procedure);
    EXPECT_EQ(d.window().title, c.title);
    EXPECT_EQ(headers("?BROWSE:1"),
              (V{"Evaluacion", "Descripción", "Fecha Inicial de Validez",
                 "Fecha Final de Validez", "Preparador", "Fecha de Realizacion", "Estado",
                 "Texto", "Documento", "Tabla de Valoracion", "Código de la Ciudad :"}));
    EXPECT_EQ(d.control("?BROWSE:1").list.columns[2].group, "Fechas de Validez");
    EXPECT_EQ(column("?BROWSE:1", 0), c.by_code);
    EXPECT_TRUE(d.control("?Select:2").hidden) << "only a selection offers it";
    for (const char* name : {"?Insert", "?Change", "?Delete", "?Insert:2", "?Delete:3"}) {
      EXPECT_EQ(d.window().find(name), nullptr) << name << ": nothing is updated here";
    }
    d.choose_tab("?Tab:2");
    EXPECT_EQ(column("?BROWSE:1", 0), c.by_description);
    // In the general selector Z finds "Zeta anual", the last row. In the closed one no description
    // starts with Z and the highlight is expected on its last row, EV3, so back() is right for
    // both.
    d.type("?HEV:DESCRIPCION", "Z");
    EXPECT_EQ(highlighted("?BROWSE:1"), c.by_description.back()) << "located by description";
    d.choose_tab("?Tab:1");
    d.type("?HEV:CNSHEV", "EV3");
    EXPECT_EQ(highlighted("?BROWSE:1"), "EV3") << "located by code";
    d.close();
  }
}

TEST_F(EvaluationSelectorsTest, TheHighlightedHeaderShowsItsEvaluatorsAndTemplates) {
  start("SlcHEVc");
  // The cells are read by position: 2 is the first validity date, 6 the state and 9 the valuation
  // table, as in the headings checked by the test above.
  const auto row = d.rows("?BROWSE:1").at(0);
  EXPECT_EQ(platform::text::clip(row[2]), "28.02.2026");
  EXPECT_EQ(platform::text::clip(row[6]), "1");
  EXPECT_EQ(platform::text::clip(row[9]), "TV1");
  EXPECT_EQ(headers("?LIST:2"), (V{"Evaluador", "Apellidos y Nombres", "Tipo de Evaluador",
                                   "Superiror", "Oficio del Evaluador", "Oficio del Evaluado",
                                   "Evaluacion"}));
  EXPECT_EQ(column("?LIST:2", 0), (V{"E1", "E3", "T1", "T2"}));
  // The name is the employee's whatever the kind: E3 and T1 are no employee's code.
  EXPECT_EQ(column("?LIST:2", 1), (V{"Pérez Gómez Ana", "", "", "Tercero Con Codigo De Empleado"}));
  EXPECT_EQ(headers("?LIST"), (V{"Plantilla :", "Descripcion", "Consecutivo"}));
  EXPECT_EQ(column("?LIST", 0), (V{"PL1"}));
  d.select("?BROWSE:1", 1);
  EXPECT_EQ(column("?LIST:2", 0), (V{"E1"})) << "the lists follow the header";
  EXPECT_EQ(column("?LIST", 0), V{});
  d.type("?HEVV:EVALUADOR", "Z");
  d.close();
}

// Callers prime the evaluator buffer with what was typed and take the header and the
// highlighted evaluator back.
TEST_F(EvaluationSelectorsTest, ASelectionReturnsTheHeaderAndTheHighlightedEvaluator) {
  // T1 is the third of EV2's evaluators, so its highlight can come only from the primed value.
  call_from_caller("QXEV:SLCHEVC", platform::kSelectRecord, "EV2", "T1");
  EXPECT_EQ(d.window().title, "Procesos de Evaluaciones Generales");
  EXPECT_FALSE(d.control("?Select:2").hidden);
  EXPECT_EQ(highlighted("?BROWSE:1"), "EV2");
  EXPECT_EQ(highlighted("?LIST:2"), "T1");
  // Row 1 is E3. Moving off the primed T1 shows that the caller gets the highlighted evaluator and
  // not the one it sent.
  d.select("?LIST:2", 1);
  d.press("?Select:2");
  EXPECT_EQ(left_text(), "1 EV2|EV2|E3|e");

  // The general selector offers the open header too; one without evaluators leaves none.
  call_from_caller("QXEV:SLCHEVG", platform::kSelectRecord, "EV4", "");
  EXPECT_EQ(highlighted("?BROWSE:1"), "EV4");
  EXPECT_EQ(column("?LIST:2", 0), V{});
  d.press("?Select:2");
  // EV4 has no evaluators, so the three evaluator values come back empty while the header is still
  // returned as chosen.
  EXPECT_EQ(left_text(), "1 EV4|||");

  // EV1 is not in the closed list, so the primed code finds no row and the highlight falls on the
  // first one, EV2.
  call_from_caller("QXEV:SLCHEVC", platform::kSelectRecord, "EV1", "");
  EXPECT_EQ(highlighted("?BROWSE:1"), "EV2") << "an open header is not there to open on";
  d.close();
  EXPECT_EQ(left_text().substr(0, 1), "2") << "closed without choosing";
}

TEST_F(EvaluationSelectorsTest, TheCustomisationIsOfferedTheSelectorsControls) {
  for (const char* procedure : {"SlcHEVc", "SlcHEVg"}) {
    SCOPED_TRACE(procedure);
    start(procedure);
    define_security();
    EXPECT_EQ(access.current, std::string("Qxev:") + procedure);
    // Both selectors must offer the same controls in the same order, so a control added to one
    // window alone fails its round.
    EXPECT_EQ(access.defined_controls, (V{"?Select:2", "?HEV:CNSHEV", "?HEV:DESCRIPCION",
                                          "?Close", "?Help", "?HEVV:EVALUADOR"}));
    d.close();
  }
}

}  // namespace
