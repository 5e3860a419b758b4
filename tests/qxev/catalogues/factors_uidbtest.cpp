// The factor catalogue: the three-level list and its forms as the module exports them, in
// update, view and select mode, and the factor picker.
#include "tests/qxev/catalogues/catalogues_fixture.h"

namespace {

using cataloguestest::CatalogueTest;
namespace ui = platform::ui;
using V = std::vector<std::string>;

// Seven rows stand in for a small catalogue: two factors, three questions and two values. F02 has
// no questions, and P1 is the one question with values, so moving a highlight can empty the lists
// below it. Tests that count rows or pick them by position rely on this set.
class FactorsTest : public CatalogueTest {
 protected:
  void SetUp() override {
    factor("F01", "Liderazgo", 10);
    factor("F02", "Actitud", 5, "02");
    // Codes, texts and weights are chosen to sort differently. By code the order is P1, P2, P3; by
    // weight P2 (20), P3 (40), P1 (60); by text Decide, Delega, Escucha, that is P3, P2, P1. A
    // sort test can therefore tell which column was used.
    question("F01", "P1", "Escucha a su equipo", 60);
    question("F01", "P2", "Delega", 20);
    question("F01", "P3", "Decide", 40);
    value("F01", "P1", "A", "Siempre", 1);
    value("F01", "P1", "B", "Nunca", 0);
  }
};

TEST_F(FactorsTest, TheListShowsFactorsWithTheQuestionsAndValuesOfTheHighlightedOnes) {
  start("BrwFTE");
  EXPECT_EQ(d.window().title, "Factores de Evaluacion");
  EXPECT_EQ(headers("?BROWSE:1"), (V{"Factor", "Descripción", "Ponderador", "Compañía"}));
  EXPECT_EQ(d.rows("?BROWSE:1")[0][2], "     10.00") << "@n10.2";
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"F01", "F02"}));
  EXPECT_EQ(column("?BROWSE:1", 3), (V{"01", "02"})) << "every company's factors";
  EXPECT_EQ(column("?LIST", 0), (V{"P1", "P2", "P3"}));
  EXPECT_EQ(headers("?LIST:2"), (V{"Código", "Descripción", "Valor"}));
  EXPECT_EQ(d.rows("?LIST:2")[0][2], "  1.000") << "@n7.3";
  EXPECT_TRUE(d.control("?Select:2").hidden) << "not opened to select";
  // P2 has no values, so the value list must be emptied rather than keep those of P1.
  d.select("?LIST", 1);
  EXPECT_TRUE(d.rows("?LIST:2").empty());
  // F02 has no questions, so the change of factor has to clear the question list too.
  d.select("?BROWSE:1", 1);
  EXPECT_TRUE(d.rows("?LIST").empty());
  // The second row was highlighted just before, so finding row 0 shows that the typed code moved
  // the highlight.
  d.type("?FTE:CNSFTE", "F01");
  EXPECT_EQ(d.control("?BROWSE:1").list.selected, 0) << "the code locates in the code order";
  d.choose_tab("?Tab:2");
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"F02", "F01"})) << "the description order";
  // Part of the text is enough: "Lid" finds Liderazgo, which is at row 1 here because Actitud
  // sorts before it.
  d.type("?FTE:DESCRIPCION", "Lid");
  EXPECT_EQ(d.control("?BROWSE:1").list.selected, 1) << "the description locates in its order";
  d.choose_tab("?Tab:1");
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"F01", "F02"}));
  d.close();
  EXPECT_EQ(response, platform::kRequestCancelled);
}

TEST_F(FactorsTest, TheQuestionHeadersSortTheQuestionList) {
  start("BrwFTE");
  d.click_header("?LIST", 2);
  EXPECT_EQ(headers("?LIST"), (V{"Pregunta", "Descripción", "Peso[+]"}));
  EXPECT_EQ(column("?LIST", 0), (V{"P2", "P3", "P1"}));
  // A second click on the same header turns the order round: weights 60, 40, 20.
  d.click_header("?LIST", 2);
  EXPECT_EQ(column("?LIST", 0), (V{"P1", "P3", "P2"}));
  d.click_header("?LIST", 1);
  EXPECT_EQ(column("?LIST", 0), (V{"P3", "P2", "P1"})) << "by text";
  EXPECT_EQ(headers("?BROWSE:1"), (V{"Factor", "Descripción", "Ponderador", "Compañía"}))
      << "the factor list's headers do not sort it";
}

// The levels are filled from the top down, a factor, then a question, then a value. Each later
// form takes its parent codes from the rows highlighted in the list, so the order of the steps
// matters.
TEST_F(FactorsTest, EachListInsertsThroughItsFormWithTheHighlightedRowsAsItsParents) {
  start("BrwFTE");
  d.press("?Insert");
  EXPECT_EQ(d.window().title, "Registro de Factores");
  EXPECT_FALSE(d.window().status_bar.has_value()) << "the action text is not shown";
  d.type("?FTE:CNSFTE", "F09");
  d.type("?FTE:DESCRIPCION", "Iniciativa");
  d.type("?FTE:PONDERADOR", "-2.5");
  d.press("?OK");
  EXPECT_EQ(text_of("SELECT CDGCIA FROM FTE WHERE CNSFTE = 'F09'"), "01")
      << "a new factor is the user's company's";
  // A negative weight is accepted and keeps its sign and decimals.
  EXPECT_EQ(count("SELECT PONDERADOR FROM FTE WHERE CNSFTE = 'F09'"), -2.5);

  // Adding F09 may have moved the highlight, so F01 is chosen again to be the parent of the next
  // question.
  d.select("?BROWSE:1", 0);
  d.press("?Insert:2");
  EXPECT_EQ(d.window().title, "Registro de Preguntas de Evaluacion");
  EXPECT_EQ(d.window().status_bar, "Adding a MND Record");
  EXPECT_EQ(platform::text::clip(d.control("?FTE:CNSFTE").value), "F01");
  EXPECT_EQ(d.control("?FTE:CNSFTE").kind, ui::ControlKind::kString) << "shown, not editable";
  // A weight of zero must be stored as typed, not refused as if the field were empty.
  d.type("?FTEG:PESO", "0");
  d.type("?FTEG:CNSFTEG", "P4");
  d.type("?FTEG:DESCRIPCION", "Planifica");
  d.press("?OK");
  EXPECT_EQ(count("SELECT COUNT(*) FROM FTEG WHERE CNSFTE = 'F01' AND CNSFTEG = 'P4' AND "
                  "PESO = 0"),
            1);

  // Nothing is selected between saving P4 and this press, so the parent question shows where the
  // highlight went after the insertion.
  d.press("?Insert:3");
  EXPECT_EQ(d.window().title, "Valores Permitidos");
  EXPECT_EQ(platform::text::clip(d.control("?FTEG:CNSFTEG").value), "P4")
      << "the question just added is the highlighted one";
  d.type("?FTEV:COD_VALOR", "C");
  d.type("?FTEV:DESCRIPCION", "A veces");
  d.type("?FTEV:FTEVALOR", "-0.5");
  d.press("?OK");
  EXPECT_EQ(count("SELECT FTEVALOR FROM FTEV WHERE CNSFTE = 'F01' AND CNSFTEG = 'P4' AND "
                  "COD_VALOR = 'C'"),
            -0.5);
  // A and B belong to P1, so seeing C alone proves that the value list follows P4.
  EXPECT_EQ(column("?LIST:2", 0), (V{"C"}));
}

// The first form saves a question; the second starts anew and gets its contents from the key
// alone. That second form is still open at the end, and the fixture's destructor closes it
// together with the list.
TEST_F(FactorsTest, TheDittoKeyBringsBackEachFieldOfTheLastQuestionSaved) {
  start("BrwFTE");
  d.press("?Insert:2");
  d.type("?FTEG:PESO", "15");
  d.type("?FTEG:CNSFTEG", "P7");
  d.type("?FTEG:DESCRIPCION", "Comunica");
  d.press("?OK");
  d.press("?Insert:2");
  for (const char* c : {"?FTEG:PESO", "?FTEG:CNSFTEG", "?FTEG:DESCRIPCION"}) {
    // The key is sent to one control at a time, since it restores the field it is pressed in.
    d.key(ui::kDittoKey, c);
  }
  // The weight comes back in the entry's format: typed as 15, shown as 15.00.
  EXPECT_EQ(platform::text::clip(d.control("?FTEG:PESO").value), "15.00");
  EXPECT_EQ(platform::text::clip(d.control("?FTEG:CNSFTEG").value), "P7");
  EXPECT_EQ(platform::text::clip(d.control("?FTEG:DESCRIPCION").value), "Comunica");
}

TEST_F(FactorsTest, TheUserRightsHideTheUpdateButtonsOfAllThreeLists) {
  // The first flag keeps the insert buttons; the zeros take away change and delete. The entry is
  // set before the start so that the list opens with it, and its key is the module and procedure
  // name.
  access.rights["Qxev:BrwFTE"] = {1, 0, 0, 0};
  start("BrwFTE");
  for (const char* b : {"?Insert", "?Insert:2", "?Insert:3"})
    EXPECT_FALSE(d.control(b).hidden) << b;
  for (const char* b : {"?Change", "?Delete", "?Change:2", "?Delete:2", "?Change:3", "?Delete:3"})
    EXPECT_TRUE(d.control(b).hidden) << b;
}

TEST_F(FactorsTest, ChangeAndDeleteRewriteAndRemoveTheHighlightedRow) {
  start("BrwFTE");
  // The values are in code order, so row 1 is B and row 0, deleted further on, is A.
  d.select("?LIST:2", 1);
  d.press("?Change:3");
  EXPECT_EQ(platform::text::clip(d.control("?FTEV:COD_VALOR").value), "B");
  d.type("?FTEV:FTEVALOR", "0.25");
  d.press("?OK");
  EXPECT_EQ(count("SELECT FTEVALOR FROM FTEV WHERE COD_VALOR = 'B'"), 0.25);
  d.select("?LIST:2", 0);
  d.press("?Delete:3");
  // Deletion also goes through the form: the row is removed once this button confirms it.
  d.press("?OK");
  EXPECT_EQ(count("SELECT COUNT(*) FROM FTEV WHERE COD_VALOR = 'A'"), 0);
  EXPECT_EQ(column("?LIST:2", 0), (V{"B"}));
}

TEST_F(FactorsTest, OpenedToViewTheUpdateButtonsDoNothing) {
  start("BrwFTE", platform::kViewRecord);
  for (const char* b : {"?Insert", "?Change", "?Delete", "?Insert:2", "?Change:2", "?Delete:2",
                        "?Insert:3", "?Change:3", "?Delete:3"}) {
    // A called form would become the top window and change the title, so an unchanged title shows
    // that the press had no effect.
    d.press(b);
    EXPECT_EQ(d.window().title, "Factores de Evaluacion") << b << " called a form";
  }
  // The sum is the fixture's 2 factors, 3 questions and 2 values.
  EXPECT_EQ(count("SELECT COUNT(*) FROM FTE") + count("SELECT COUNT(*) FROM FTEG") +
                count("SELECT COUNT(*) FROM FTEV"),
            7);
  d.close();
  EXPECT_EQ(response, platform::kRequestCancelled);
}

TEST_F(FactorsTest, AFormOpenedToViewOnlyClosesOnAceptar) {
  // The form is started without its list, so the row must be read first. It is read in the
  // procedure's own thread, because the record buffer belongs to the thread.
  before = [] { read("FTE", {{"CNSFTE", "F01"}}); };
  const int stack = start("FrmFTE", platform::kViewRecord);
  EXPECT_TRUE(d.control("?FTE:PONDERADOR").read_only);
  EXPECT_EQ(d.window().title, "Registro de Factores");
  d.press("?OK");
  EXPECT_FALSE(d.running(stack));
  // Although closed with the accept button, a form that only showed its row reports a cancelled
  // request, so a caller does not take it for a change.
  EXPECT_EQ(response, platform::kRequestCancelled);
  EXPECT_EQ(count("SELECT PONDERADOR FROM FTE WHERE CNSFTE = 'F01'"), 10);
}

TEST_F(FactorsTest, OpenedToSelectTheListReturnsTheHighlightedFactor) {
  start("BrwFTE", platform::kSelectRecord);
  EXPECT_FALSE(d.control("?Select:2").hidden);
  d.select("?BROWSE:1", 1);
  d.press("?Select:2");
  EXPECT_EQ(response, platform::kRequestCompleted);
  // Entry 0 of the log is the response and entry 1 the factor buffers. F02 has no questions, so
  // the question and value codes are blank and just their separating spaces remain.
  EXPECT_EQ(calls.log.lines().at(1), "buffers F02  ");
}

TEST_F(FactorsTest, ThePickerLeavesTheHighlightedFactorQuestionAndValue) {
  start("SlcFTE", platform::kSelectRecord);
  EXPECT_EQ(d.window().title, "Factores de Evaluacion");
  // Unlike a list without rights, which has the buttons but hides them, the picker does not have
  // these controls, hence the null result.
  for (const char* b : {"?Insert", "?Change", "?Delete", "?Insert:2", "?Insert:3"})
    EXPECT_EQ(d.window().find(b), nullptr) << b;
  EXPECT_EQ(headers("?LIST"), (V{"Pregunta", "Descripción", "Peso"}));
  d.click_header("?LIST", 2);
  EXPECT_EQ(column("?LIST", 0), (V{"P2", "P3", "P1"})) << "its question headers sort";
  // With the weights ascending, row 2 is P1, the question that has values; row 1 of the value list
  // is then B.
  d.select("?LIST", 2);
  d.select("?LIST:2", 1);
  d.press("?Select:2");
  EXPECT_EQ(response, platform::kRequestCompleted);
  EXPECT_EQ(calls.log.lines().at(1), "buffers F01 P1 B");
}

TEST_F(FactorsTest, ThePickerNotOpenedToSelectHidesSeleccionarAndReturnsTwo) {
  // Without a request given, the fixture passes kNoRequest, so there is no caller waiting for a
  // selection.
  start("SlcFTE");
  EXPECT_TRUE(d.control("?Select:2").hidden);
  d.press("?Close");
  EXPECT_EQ(response, platform::kRequestCancelled);
}

// The controls and fields each procedure hands the security definition.
TEST_F(FactorsTest, EachProcedureOffersItsControlsToTheCustomisation) {
  // A field is written as its control and its table, "?FTE:CNSFTE|FTE"; lists and pickers offer
  // none.
  struct Case {
    const char* procedure;
    V controls;
    V fields;
  };
  // The vectors are compared whole, so the order counts as well as the names. The description
  // entries of FrmFTEG and FrmFTEV are absent from the expected lists although other tests type
  // into them. A control added to one of these windows may need a change here.
  const std::vector<Case> cases = {
      {"BrwFTE",
       {"?Select:2", "?FTE:CNSFTE", "?Insert", "?Change", "?Delete", "?FTE:DESCRIPCION", "?Close",
        "?Help", "?Insert:2", "?Change:2", "?Delete:2", "?Insert:3", "?Change:3", "?Delete:3"},
       {}},
      {"SlcFTE", {"?Select:2", "?FTE:CNSFTE", "?FTE:DESCRIPCION", "?Close", "?Help"}, {}},
      {"FrmFTE",
       {"?FTE:CNSFTE", "?FTE:DESCRIPCION", "?FTE:PONDERADOR", "?OK", "?Cancel", "?Help"},
       {"?FTE:CNSFTE|FTE", "?FTE:DESCRIPCION|FTE", "?FTE:PONDERADOR|FTE"}},
      {"FrmFTEG",
       {"?FTEG:PESO", "?FTEG:CNSFTEG", "?OK", "?Cancel", "?Help"},
       {"?FTEG:PESO|FTEG", "?FTEG:CNSFTEG|FTEG"}},
      {"FrmFTEV",
       {"?FTEV:COD_VALOR", "?FTEV:FTEVALOR", "?OK", "?Cancel", "?Help"},
       {"?FTEV:COD_VALOR|FTEV", "?FTEV:FTEVALOR|FTEV"}},
      {"BrwHETV",
       {"?Select:2", "?Insert:3", "?Change:3", "?Delete:3", "?HETV:CNSHETV", "?Close", "?Help",
        "?Insert", "?Change", "?Delete"},
       {}},
      {"FrmHETV",
       {"?HETV:CNSHETV", "?HETV:DESCRIPCION", "?OK", "?Cancel", "?Help"},
       {"?HETV:CNSHETV|HETV", "?HETV:DESCRIPCION|HETV"}},
      {"FrmHETP",
       {"?HETP:LIMITE_INF", "?HETP:LIMITE_SUP", "?HETP:NIVEL", "?HETP:NIV_ACT", "?OK", "?Cancel",
        "?Help"},
       {"?HETP:LIMITE_INF|HETP", "?HETP:LIMITE_SUP|HETP", "?HETP:NIVEL|HETP",
        "?HETP:NIV_ACT|HETP"}},
      {"SlcHETVv", {"?Select:2", "?HETV:CNSHETV", "?Close", "?Help"}, {}},
      {"SlcHETVc", {"?Select:2", "?HETV:CNSHETV", "?Close", "?Help"}, {}},
  };
  for (const auto& c : cases) {
    // Every procedure gets the insert request, lists and pickers included; the table pickers,
    // which take a text, receive a blank one.
    start(c.procedure, platform::kInsertRecord);
    define_security();
    EXPECT_EQ(access.current, "Qxev:" + std::string(c.procedure));
    EXPECT_EQ(access.defined_controls, c.controls) << c.procedure;
    V fields;
    for (const auto& f : access.defined_fields) fields.push_back(f.control + "|" + f.table);
    EXPECT_EQ(fields, c.fields) << c.procedure;
    // Closing ends this case's procedure before the next starts, since the security key goes to
    // the top window.
    d.close();
  }
}

}  // namespace
