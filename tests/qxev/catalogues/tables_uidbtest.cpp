// The valuation and rating tables: the list with its levels, the table and level forms (the
// level form offers the action text only outside rating tables) and the two pickers' filter
// on the kind and the code.
#include "tests/qxev/catalogues/catalogues_fixture.h"

namespace {

using cataloguestest::CatalogueTest;
namespace ui = platform::ui;
using V = std::vector<std::string>;

// The six tables cover the kinds V and C in both cases, a blank kind and an unknown one, X. Levels
// exist for TV1 and TC1 alone, the first table of each picker.
class TablesTest : public CatalogueTest {
 protected:
  void SetUp() override {
    table("TV1", "V", "Valoracion");
    table("TV2", "v");
    table("TC1", "C");
    table("TC2", "c");
    table("TB", "");
    table("TX", "X");
    // By lower limit Bajo comes before Alto, by name after it, so a sort by name visibly swaps the
    // two rows.
    level("TV1", 0, 50, "Bajo", "Capacitar");
    level("TV1", 50, 100, "Alto", "Reconocer");
    level("TC1", 0, 10, "Regular", "");
  }
  // Changes the kind directly in the database, without the table form, so that the level texts
  // already stored stay as they were.
  void exec_kind(const std::string& code, const std::string& kind) {
    platform::db::Query q(tdb.db(), "UPDATE HETV SET TIPOESCALA = ? WHERE CNSHETV = ?");
    q.bind(kind).bind(code);
    q.execute();
  }
};

TEST_F(TablesTest, TheListShowsEveryTableWithTheLevelsOfTheHighlightedOne) {
  start("BrwHETV");
  EXPECT_EQ(d.window().title, "Tablas de Valoracion de Evaluaciones");
  EXPECT_EQ(headers("?BROWSE:1"),
            (V{"Codigo de la Tabla", "Descripcion", "Evalua por", "Tipo de Escala", "Uso"}));
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"TB", "TC1", "TC2", "TV1", "TV2", "TX"}));
  // In code order row 3 is TV1, the table with two levels.
  d.select("?BROWSE:1", 3);
  // The heading shared by both limit columns is kept apart from their own headers, so it is
  // checked separately.
  const auto& levels = d.control("?LIST").list.columns;
  EXPECT_EQ(levels[0].group, "Limites");
  EXPECT_EQ(levels[1].group, "Limites");
  EXPECT_EQ(headers("?LIST"),
            (V{"Inferior", "Superior", "Nivel", "Nivel de Actuación", "CNSHETV"}));
  EXPECT_EQ(d.rows("?LIST"), (std::vector<V>{{"   0.00", "  50.00", "Bajo", "Capacitar", "TV1"},
                                             {"  50.00", " 100.00", "Alto", "Reconocer", "TV1"}}));
  d.click_header("?LIST", 2);
  EXPECT_EQ(column("?LIST", 2), (V{"Alto", "Bajo"})) << "the level headers sort";
  d.click_header("?BROWSE:1", 3);
  EXPECT_EQ(headers("?BROWSE:1")[3], "Tipo de Escala[+]") << "so do the table headers";
  EXPECT_TRUE(d.control("?Select:2").hidden);
  d.close();
  EXPECT_EQ(response, platform::kRequestCancelled);
}

TEST_F(TablesTest, ANewTableIsARatingTableByValueUntilChosenOtherwise) {
  start("BrwHETV");
  d.press("?Insert:3");
  EXPECT_EQ(d.window().title, "Registro de Tablas de Valoracion de Evaluaciones");
  EXPECT_EQ(d.window().status_bar, "Adding a MND Record");
  // The list has a column for the use, but the form gives no entry for it.
  EXPECT_EQ(d.window().find("?HETV:USO"), nullptr);
  const ui::Control& by = d.control("?HETV:TPPONDERADOR");
  EXPECT_EQ(by.choices.at(0).text, "% Porcentaje");
  EXPECT_EQ(by.choices.at(1).text, "V Valor");
  EXPECT_EQ(by.value, "V");
  EXPECT_EQ(d.control("?HETV:TIPOESCALA").value, "C");
  d.type("?HETV:CNSHETV", "TN");
  d.type("?HETV:DESCRIPCION", "Nueva");
  d.type("?HETV:TPPONDERADOR", "%");
  d.press("?OK");
  // Only the weighting was changed, from V to %, so the kind keeps its default C and the two
  // joined columns read "%C".
  EXPECT_EQ(text_of("SELECT TPPONDERADOR || TIPOESCALA FROM HETV WHERE CNSHETV = 'TN'"), "%C");
}

// The action text entry by the kind of the level's table, in whatever case it is stored.
TEST_F(TablesTest, TheLevelFormOffersTheActionTextOnlyOutsideRatingTables) {
  struct Case {
    const char* table;
    bool shown;
  };
  // The blank kind and X show the text as well, so the rule is "hidden for C or c", not "shown for
  // V".
  const std::vector<Case> cases = {{"TV1", true},  {"TV2", true}, {"TC1", false},
                                   {"TC2", false}, {"TB", true},  {"TX", true}};
  for (const auto& c : cases) {
    const std::string code = c.table;
    // The code is captured by value because the read runs later, in the procedure's thread; each
    // round replaces the previous step.
    before = [code] { read("HETV", {{"CNSHETV", code}}); };
    start("FrmHETP", platform::kInsertRecord);
    EXPECT_EQ(d.window().title, "Registro de Valores Permitidos");
    EXPECT_EQ(platform::text::clip(d.control("?HETV:CNSHETV").value), code);
    EXPECT_EQ(d.control("?HETP:NIV_ACT").hidden, !c.shown) << code;
    // The lookup button must follow its entry, or it would stay on the form beside a hidden field.
    EXPECT_EQ(d.control("?HETP:NIV_ACT:Prompt").hidden, !c.shown) << code;
    d.close();
  }
}

TEST_F(TablesTest, ALevelIsWrittenAsTypedEvenWithItsLimitsCrossed) {
  start("BrwHETV");
  d.select("?BROWSE:1", 3);  // TV1
  d.press("?Insert");
  EXPECT_EQ(d.window().status_bar, "Adding a MND Record");
  d.type("?HETP:LIMITE_INF", "90");
  d.type("?HETP:LIMITE_SUP", "10");
  d.type("?HETP:NIVEL", "Cruzado");
  d.type("?HETP:NIV_ACT", "Revisar");
  d.press("?OK");
  // The lower limit 90 and the upper limit 10 are stored without being swapped or refused, and the
  // row is found by exactly those limits.
  EXPECT_EQ(text_of("SELECT NIVEL || '/' || NIV_ACT FROM HETP WHERE CNSHETV = 'TV1' AND "
                    "LIMITE_INF = 90 AND LIMITE_SUP = 10"),
            "Cruzado/Revisar");
}

TEST_F(TablesTest, ATableTurnedRatingKeepsItsActionTextsThoughTheFormHidesThem) {
  // Done before the list opens, so the form meets a rating table whose levels already have action
  // texts.
  exec_kind("TV1", "C");
  start("BrwHETV");
  d.select("?BROWSE:1", 3);
  d.select("?LIST", 0);
  d.press("?Change");
  EXPECT_TRUE(d.control("?HETP:NIV_ACT").hidden);
  d.type("?HETP:NIVEL", "Bajisimo");
  d.press("?OK");
  // The level name changes from Bajo to Bajisimo while Capacitar survives: saving with the entry
  // hidden must not blank its column.
  EXPECT_EQ(text_of("SELECT NIVEL || '/' || NIV_ACT FROM HETP WHERE CNSHETV = 'TV1' AND "
                    "LIMITE_INF = 0"),
            "Bajisimo/Capacitar");
}

// The pickers by kind and code: every listed table, in order.
TEST_F(TablesTest, ThePickersListOnlyTheirKindAndTheGivenCode) {
  struct Case {
    const char* procedure;
    const char* code;
    V listed;
  };
  // An empty or blank code means no filter by code. Otherwise kind and code must both match: TC1
  // gives the valuation picker nothing, and TV gives nothing because the code is compared whole,
  // not as a prefix. TB and TX appear in neither picker.
  const std::vector<Case> cases = {
      {"SlcHETVv", "", {"TV1", "TV2"}},
      {"SlcHETVv", "TV2", {"TV2"}},
      {"SlcHETVv", "  ", {"TV1", "TV2"}},
      {"SlcHETVv", "TC1", {}},
      {"SlcHETVv", "TV", {}},
      {"SlcHETVc", "", {"TC1", "TC2"}},
  };
  for (const auto& c : cases) {
    const std::string label = std::string(c.procedure) + " '" + c.code + "'";
    start_with(c.procedure, c.code, platform::kSelectRecord);
    EXPECT_EQ(column("?BROWSE:1", 0), c.listed) << label;
    d.close();
  }
}

TEST_F(TablesTest, APickerLeavesTheHighlightedTableAndLevel) {
  start_with("SlcHETVv", "", platform::kSelectRecord);
  EXPECT_EQ(d.window().title, "Tablas de Valoracion de Evaluaciones");
  EXPECT_EQ(headers("?LIST"),
            (V{"Inferior", "Superior", "Nivel", "Nivel de Actuación", "CNSHETV"}));
  EXPECT_FALSE(d.control("?Select:2").hidden);
  // TV1 is highlighted on opening, being first in code order, so row 1 is its level from 50 to
  // 100, Alto.
  d.select("?LIST", 1);
  d.press("?Select:2");
  EXPECT_EQ(response, platform::kRequestCompleted);
  // The table buffers are the third log entry, after the response and the factor buffers.
  EXPECT_EQ(calls.log.lines().at(2), "tables TV1 Alto");
}

TEST_F(TablesTest, TheRatingPickerShowsNoActionText) {
  start("SlcHETVc", platform::kSelectRecord);
  EXPECT_EQ(d.window().title, "Tablas de Calificacion de Evaluaciones");
  // Without the action text the table code moves up to the fourth column, while the level name
  // stays at index 2.
  EXPECT_EQ(headers("?LIST"), (V{"Inferior", "Superior", "Nivel", "CNSHETV"}));
  // The code passed is blank, so TC1 comes first and its single level is listed.
  EXPECT_EQ(column("?LIST", 2), (V{"Regular"}));
  d.close();
  EXPECT_EQ(response, platform::kRequestCancelled);
}

}  // namespace
