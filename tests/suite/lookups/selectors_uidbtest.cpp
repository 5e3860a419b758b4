// The other modules' lookups, one table of cases over all of them: each opens on the code its
// caller primed (or the next one), locates by what is typed in either order, leaves the chosen
// row and 1, and on a cancel 2 with the buffer as it was primed; the limited ones show only
// their reference table, company, group or kind of template.
#include "tests/suite/lookups/lookups_fixture.h"

namespace {

using lookupstest::LookupTest;
using lookupstest::Values;
using V = std::vector<std::string>;
namespace lk = suite::lookups;

// One line of the table that drives the shared tests. The first six fields are needed for every
// lookup; the last three default to empty, so a lookup without a limit gives just six values.
struct Case {
  const char* name;  // registered name
  const char* key;   // procedure key
  const char* title;
  const char* table;
  const char* code;              // the column the first tab locates
  const char* description;       // the column the second tab locates
  Values fixed{};                // further columns of every row shown
  std::vector<Values> others{};  // rows with code "C2" that the list must leave out
  // Runs inside the started call, before the table's buffer is cleared and primed; when it is left
  // empty, call() skips it.
  std::function<void()> globals{};
};

// Codes C1, C3 and C5, whose descriptions sort otherwise: C3, C5, C1.
const std::vector<std::pair<std::string, std::string>> kRows = {
    {"C1", "Zeta"}, {"C3", "Alfa"}, {"C5", "Media"}};

// The employee lookup must stay first, since the test of the employee list's headers takes it with
// cases().front().
std::vector<Case> cases() {
  // Shared by the two reference-table lookups. The values must agree with the fixed columns of
  // those cases, TABLA "Areas" and COMPANIA "01", or none of the rows in kRows would show.
  auto reference = [] {
    suite::glo().INDICE = "Areas";
    suite::glo().CIAUSR = "01";
  };
  return {
      {lk::SlcEMP, "CO2:SlcEMP", "Empleados", "EMP", "EMPLEADO", "APELLIDOS"},
      {lk::BrwCIU, "COMUN:BrwCIU", "Ciudades", "CIU", "CIUDAD", "NOMBRE"},
      {lk::BrwOFI, "COMUN:BrwOFI", "Oficios", "OFI", "OFICIO", "DESCRIPCION"},
      {lk::BrwOFX, "QXCOMUN:BrwOFX", "Oficios de Terceros", "OFX", "OFICIO", "DESCRIPCION"},
      {lk::BrwPRO, "BrwPRO", "Terceros", "PRO", "CODIGO", "NOMBRE"},
      {lk::BrwFMT, "BrwFMT", "Documentos", "FMT", "CNSFMT", "DESCRIPCION"},
      {lk::BrwREL, "COMUN:BrwREL", "Relaciones Laborales", "REL", "REL_LABORAL", "DESCRIPCION"},
      {lk::BrwRSI, "COMUN:BrwRSI", "Relaciones Sindicales", "RSI", "REL_SINDICAL", "DESCRIPCION"},
      {lk::BrwCCF, "COMUN:BrwCCF", "Cajas de Compensación", "CCF", "CDG_CCF", "DESCRIPCION"},
      // A payroll is known by its type and code; the list locates by the type.
      {lk::SlcNOM, "NOM:SlcNOM", "Nóminas", "NOM", "TIPONOM", "DESCRIPCION", {{"CODNOM", "01"}}},
      {lk::BrwPLT,
       "TPOL:BrwPLT",
       "Plantillas",
       "PLT",
       "POLITICA",
       "DESCRIPCION",
       {{"TIPO", "Plantilla"}},
       {{{"TIPO", "Politica"}}},
       [] { suite::glo().TIPOPLT = "Plantilla"; }},
      {lk::BrwDTS,
       "BrwDTS",
       "Datos de Referencia: Areas",
       "DTS",
       "CODIGO",
       "DESCRIPCION",
       {{"TABLA", "Areas"}},
       {{{"TABLA", "Deptos"}}},
       reference},
      {lk::BrwDTX,
       "BrwDTX",
       "Datos de Referencia de la Compañía: Areas",
       "DTX",
       "CODIGO",
       "DESCRIPCION",
       {{"TABLA", "Areas"}, {"COMPANIA", "01"}},
       {{{"TABLA", "Deptos"}, {"COMPANIA", "01"}}, {{"TABLA", "Areas"}, {"COMPANIA", "02"}}},
       reference},
      // The group comes with the code its caller primes.
      {lk::SlcWAD,
       "COMUN:SlcWAD",
       "Códigos del Grupo IDIOMAS",
       "WAD",
       "CODIGO",
       "DESCRIPCION",
       {{"GRUPO", "IDIOMAS"}},
       {{{"GRUPO", "CURSOS"}}}},
  };
}

class SelectorsTest : public LookupTest {
 protected:
  // Adds the three rows the list must show, then one row with code C2 for each entry of `others`.
  // For DTX that makes five rows, of which three may appear. C2 sorts between C1 and C3, so a row
  // that slipped past the limit would change both the list and the opening position.
  void fill(const Case& c) {
    for (const auto& [code, text] : kRows) {
      Values v = c.fixed;
      v.emplace_back(c.code, code);
      v.emplace_back(c.description, text);
      row(c.table, v);
    }
    // Taken by value, so that the code and description can be appended without changing the case.
    for (Values v : c.others) {
      v.emplace_back(c.code, "C2");
      v.emplace_back(c.description, "Beta");
      row(c.table, v);
    }
  }
  // The fixed columns go into the buffer along with the code, because a caller may give the limit
  // that way: the WAD lookup gets its group IDIOMAS from here and has no globals to set.
  Values primed(const Case& c, const std::string& code) {
    Values v = c.fixed;
    v.emplace_back(c.code, code);
    return v;
  }
  // Logs the code and description once the lookup ends, so choosing C5 makes last_line() "buffer
  // C5|Media".
  void open(const Case& c, const std::string& code, uint8_t request = platform::kSelectRecord) {
    call(c.name, c.table, primed(c, code), {c.code, c.description}, c.globals, request);
  }
};

TEST_F(SelectorsTest, EachOpensOnThePrimedCodeOrTheNextOneAmongItsOwnRows) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    fill(c);
    // Pairs of primed code and highlighted row. C2 has no row of its own in the list, so the next
    // one, C3, is taken; a blank sorts before every code and gives C1. In the limited lists C2
    // does exist in the table, so landing on C3 shows that positioning respects the limit too.
    const std::vector<std::pair<std::string, std::string>> openings = {
        {"C3", "C3"}, {"C2", "C3"}, {"", "C1"}, {"C9", "C5"}};  // past the end: the last
    for (const auto& [code, expected] : openings) {
      SCOPED_TRACE("primed '" + code + "'");
      open(c, code);
      EXPECT_EQ(d.window().title, c.title);
      EXPECT_EQ(column("?BROWSE:1", 0), (V{"C1", "C3", "C5"}));
      EXPECT_EQ(highlighted(0), expected);
      EXPECT_FALSE(d.control("?Select").hidden);
      // The call stays open until its window is left, and `called` and `response` are written
      // after it returns, so they are checked only from here on.
      d.press("?Close");
      EXPECT_TRUE(called);
      EXPECT_EQ(response, platform::kRequestCancelled);
    }
    // The latest check recorded belongs to the lookup just closed, since the cases run one after
    // another.
    EXPECT_EQ(access.verified.back(), c.key) << "the access check knows it by its own key";
  }
}

TEST_F(SelectorsTest, ChoosingLeavesTheRowInTheBufferAndCompletes) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    fill(c);
    open(c, "");
    // Rows count from 0, so 2 is C5, away from C1 where a blank code opens the list.
    d.select("?BROWSE:1", 2);
    d.press("?Select");
    EXPECT_EQ(response, platform::kRequestCompleted);
    EXPECT_EQ(last_line(), "buffer C5|Media");
    // Enter or a double click on a row chooses it as well.
    open(c, "C5");
    // Opened on C5 but activated on row 1, so C3 coming back shows that the activated row counts,
    // not the one highlighted at the start.
    d.activate("?BROWSE:1", 1);
    EXPECT_EQ(response, platform::kRequestCompleted);
    EXPECT_EQ(last_line(), "buffer C3|Alfa");
  }
}

TEST_F(SelectorsTest, CancellingLeavesTheBufferAsItWasPrimed) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    fill(c);
    // A code that is not there, then another row highlighted, then the window left two ways.
    for (bool by_button : {true, false}) {
      // With C2 primed the list opens on C3, so the highlight already differs from the buffer
      // before anything is selected.
      open(c, "C2");
      d.select("?BROWSE:1", 2);
      EXPECT_EQ(highlighted(0), "C5");
      if (by_button) {
        d.press("?Close");
      } else {
        d.close();
      }
      EXPECT_EQ(response, platform::kRequestCancelled);
      // Neither C3, highlighted on opening, nor C5, selected later, may remain. The description is
      // blank because call() clears the buffer and primed() sets no description.
      EXPECT_EQ(last_line(), "buffer C2|");
    }
  }
}

TEST_F(SelectorsTest, TypingLocatesInTheOrderOfTheChosenTab) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    fill(c);
    open(c, "");
    // The locator fields are named after table and column, for example "?EMP:EMPLEADO" for the
    // employee code.
    const std::string code_locator = "?" + std::string(c.table) + ":" + c.code;
    const std::string name_locator = "?" + std::string(c.table) + ":" + c.description;
    // There is no C4, so the locator moves to the next code, C5, just as opening on a missing code
    // does.
    d.type(code_locator, "C4");
    EXPECT_EQ(highlighted(0), "C5");
    d.choose_tab("?Tab:2");
    // The descriptions sort as Alfa, Media, Zeta, which puts the codes in the order C3, C5, C1.
    EXPECT_EQ(column("?BROWSE:1", 0), (V{"C3", "C5", "C1"})) << "by description";
    EXPECT_EQ(highlighted(0), "C5") << "the row stays highlighted";
    // Only Zeta starts with Z, so the highlight goes to C1, now the last row.
    d.type(name_locator, "Z");
    EXPECT_EQ(highlighted(0), "C1");
    // Typed on the list itself instead of in the field. It still follows the description order, so
    // "Al" finds Alfa.
    d.locate("?BROWSE:1", "Al");
    EXPECT_EQ(highlighted(0), "C3");
    d.press("?Select");
    EXPECT_EQ(last_line(), "buffer C3|Alfa");
  }
}

TEST_F(SelectorsTest, NotOpenedToSelectItOnlyShowsTheRows) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    fill(c);
    // With no request to select, the window serves for looking only: the button is hidden and
    // activating a row must not end the call.
    open(c, "C3", platform::kNoRequest);
    EXPECT_TRUE(d.control("?Select").hidden);
    d.activate("?BROWSE:1", 0);
    EXPECT_TRUE(d.running(d.current_stack())) << "a double click chooses nothing";
    d.press("?Close");
    EXPECT_EQ(response, platform::kRequestCancelled);
    // Only the primed code is there; the description Alfa of the row shown is not copied into the
    // buffer.
    EXPECT_EQ(last_line(), "buffer C3|");
  }
}

TEST_F(SelectorsTest, EveryLookupIsRegisteredUnderItsName) {
  for (const char* name :
       {lk::SlcEMP, lk::BrwCIU, lk::BrwOFI, lk::BrwREL, lk::BrwRSI, lk::BrwCCF, lk::SlcWAD,
        lk::BrwOFX, lk::SlcNOM, lk::BrwPLT, lk::BrwPRO, lk::BrwDTS, lk::BrwDTX, lk::BrwFMT}) {
    // A name that is not registered gives a null entry, so the assertion below has to stop the
    // test before `e` is read.
    const suite::Export* e = suite::ProcedureRegistry::instance().find(name);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_EQ(e->kind, suite::EntryKind::Procedure) << name;
  }
}

TEST_F(SelectorsTest, TheEmployeeListShowsWhatAClerkTellsEmployeesBy) {
  // The only employee in the table, so row 0 below is this one.
  row("EMP", {{"EMPLEADO", "E01"},
              {"APELLIDOS", "Gómez Ruiz"},
              {"NOMBRES", "Ana María"},
              {"OFICIO", "ANALISTA"},
              {"AREA", "ADM"},
              {"DPTO", "CONT"}});
  open(cases().front(), "E01");
  EXPECT_EQ(headers("?BROWSE:1"),
            (V{"Código", "Apellidos", "Nombres", "Oficio", "Área", "Departamento"}));
  // Eleven bytes for ten characters, because the ó takes two in UTF-8. The cut leaves out whatever
  // follows the surname in the cell, such as padding.
  EXPECT_EQ(d.rows("?BROWSE:1").at(0).at(1).substr(0, 11), "Gómez Ruiz");
  EXPECT_EQ(d.control("?Tab:1").text, "Por Código");
  EXPECT_EQ(d.control("?Tab:2").text, "Por Apellidos");
  EXPECT_EQ(d.control("?Select").text, "&Seleccionar");
  EXPECT_EQ(d.control("?Close").text, "&Cancelar");
  d.press("?Select");
  EXPECT_EQ(last_line(), "buffer E01|Gómez Ruiz");
}

TEST_F(SelectorsTest, TheDocumentListAlsoLeavesTheChosenCodeInTheSharedString) {
  row("FMT", {{"CNSFMT", "EVDES"}, {"DESCRIPCION", "Desempeño"}, {"TP_FMT", "Ev"}});
  row("FMT", {{"CNSFMT", "EVDIR"}, {"DESCRIPCION", "Directivos"}, {"TP_FMT", "Ev"}});
  // A known value to start from, so that a string left alone can be told from one that was
  // written. The fixture copies it into `after` when the lookup returns.
  auto before = [] { suite::glo().STRING99 = "ANTES"; };
  call(lk::BrwFMT, "FMT", {}, {"CNSFMT"}, before);
  // EVDES sorts before EVDIR, so row 1 is EVDIR.
  d.select("?BROWSE:1", 1);
  d.press("?Select");
  EXPECT_EQ(after, "EVDIR");
  call(lk::BrwFMT, "FMT", {}, {"CNSFMT"}, before);
  d.select("?BROWSE:1", 1);
  d.press("?Close");
  EXPECT_EQ(after, "ANTES") << "a cancel leaves it alone";
}

// What a caller sets when it opens a limited list decides what it shows: another reference
// table, another company, another group, or every template when no kind is given.
TEST_F(SelectorsTest, TheLimitedListsFollowWhatTheCallerGives) {
  // Two rows per table that differ in the limiting column, so each list below can be seen to keep
  // one and drop the other. Both DTX rows belong to "Nivel", which leaves the company alone to
  // separate them.
  row("DTS", {{"TABLA", "Areas"}, {"CODIGO", "ADM"}, {"DESCRIPCION", "Administración"}});
  row("DTS", {{"TABLA", "Grupo"}, {"CODIGO", "G1"}, {"DESCRIPCION", "Operativo"}});
  row("DTX", {{"TABLA", "Nivel"}, {"CODIGO", "N1"}, {"COMPANIA", "01"}, {"DESCRIPCION", "Uno"}});
  row("DTX", {{"TABLA", "Nivel"}, {"CODIGO", "N2"}, {"COMPANIA", "02"}, {"DESCRIPCION", "Dos"}});
  row("WAD", {{"GRUPO", "IDIOMAS"}, {"CODIGO", "ING"}, {"DESCRIPCION", "Inglés"}});
  row("WAD", {{"GRUPO", "CURSOS"}, {"CODIGO", "EXCEL"}, {"DESCRIPCION", "Excel"}});
  row("PLT", {{"POLITICA", "P1"}, {"DESCRIPCION", "Uno"}, {"TIPO", "Plantilla"}});
  row("PLT", {{"POLITICA", "P2"}, {"DESCRIPCION", "Dos"}, {"TIPO", "Politica"}});
  struct Limited {
    const char* name;
    const char* table;
    Values primed;
    std::function<void()> globals;
    V shown;
    const char* title;
  };
  // A limit can match nothing: "Otra" has no rows, yet the window opens with its title and an
  // empty list. WAD without a group is empty as well and falls back to a general title, while a
  // blank TIPOPLT lifts the limit and shows P1 and P2.
  const std::vector<Limited> limited = {
      {lk::BrwDTS,
       "DTS",
       {{"TABLA", "Grupo"}},
       [] { suite::glo().INDICE = "Grupo"; },
       {"G1"},
       "Datos de Referencia: Grupo"},
      {lk::BrwDTS,
       "DTS",
       {},
       [] { suite::glo().INDICE = "Otra"; },
       {},
       "Datos de Referencia: Otra"},
      {lk::BrwDTX,
       "DTX",
       {},
       [] {
         // Both globals are needed here: INDICE selects the table "Nivel" and CIAUSR "02" leaves
         // N2 without N1.
         suite::glo().INDICE = "Nivel";
         suite::glo().CIAUSR = "02";
       },
       {"N2"},
       "Datos de Referencia de la Compañía: Nivel"},
      {lk::SlcWAD, "WAD", {{"GRUPO", "CURSOS"}}, {}, {"EXCEL"}, "Códigos del Grupo CURSOS"},
      {lk::SlcWAD, "WAD", {}, {}, {}, "Códigos por Grupo"},
      {lk::BrwPLT, "PLT", {}, [] { suite::glo().TIPOPLT = ""; }, {"P1", "P2"}, "Plantillas"},
      {lk::BrwPLT, "PLT", {}, [] { suite::glo().TIPOPLT = "Politica"; }, {"P2"}, "Plantillas"},
  };
  for (const Limited& l : limited) {
    SCOPED_TRACE(std::string(l.name) + " " + l.title);
    // No columns are logged, because this test looks at the title and the rows and not at the
    // buffer.
    call(l.name, l.table, l.primed, {}, l.globals);
    EXPECT_EQ(d.window().title, l.title);
    EXPECT_EQ(column("?BROWSE:1", 0), l.shown);
    d.press("?Close");
    EXPECT_EQ(response, platform::kRequestCancelled);
  }
}

}  // namespace
