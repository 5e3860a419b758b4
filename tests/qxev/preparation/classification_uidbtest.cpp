// The classification criteria: the list of attributes with its priorities and limits, the
// criterion form with each limit checked in its attribute's master table, and what the two
// windows leave in the shared criteria list.
#include <algorithm>
#include <mutex>
#include <optional>

#include "platform/text/dates.h"
#include "suite/globals/globals.h"
#include "suite/lookups/lookups.h"
#include "tests/qxev/catalogues/catalogues_fixture.h"

namespace {

using cataloguestest::CatalogueTest;
namespace ui = platform::ui;
namespace db = platform::db;
using V = std::vector<std::string>;

// The other modules' selectors, answered by the test: each logs what it was handed (the
// request, its buffer's key and GLO:INDICE) and chooses `choice`, or cancels when it is blank.
struct Selectors {
  // Guards the log and the choice, which the stubs use through answer() while the test uses them
  // through choose() and selector_log().
  std::mutex mutex;
  std::vector<std::string> log;
  // Stays in force until it is changed: a selector does not consume it, so a test that wants a
  // later cancel must call choose("") again.
  std::string choice;
};
// One instance for the whole program, because the stubs are plain function pointers and can't
// carry a fixture with them. It outlives each test, so SetUp empties it.
Selectors& selectors() {
  static Selectors s;
  return s;
}

// Builds one log line from the table, the request number, the listed columns without trailing
// blanks, and GLO:INDICE, for example "DTS 4 TABLA=Grupo CODIGO=G1 INDICE=Grupo". The columns are
// read before the choice is written, so the line shows what the caller had put in the buffer.
void answer(const char* table, const char* code_column, const std::vector<const char*>& shown) {
  Selectors& s = selectors();
  db::Record& r = db::buffer(suite::table(table));
  std::string line = std::string(table) + " " + std::to_string(platform::GlobalRequest());
  for (const char* c : shown)
    line += std::string(" ") + c + "=" + std::string(platform::text::clip(r.text(c)));
  line += " INDICE=" + suite::glo().INDICE;
  std::string choice;
  {
    // The lock covers only the shared log and choice; the choice is copied out so that the buffer
    // and the response are handled after it is released.
    std::lock_guard g(s.mutex);
    s.log.push_back(line);
    choice = s.choice;
  }
  // A cancel leaves the record buffer untouched.
  if (choice.empty()) {
    platform::GlobalResponse() = platform::kRequestCancelled;
    return;
  }
  // Only the code column changes; the rest of the key stays as the caller set it. The payroll test
  // depends on this: TIPONOM remains 7 while CODNOM becomes the chosen 1.
  r.set(code_column, std::string_view(choice));
  platform::GlobalResponse() = platform::kRequestCompleted;
}

// The lambdas capture nothing, as they must to convert to plain function pointers, which SetUp
// then registers as untyped addresses.
const std::vector<std::pair<const char*, void (*)()>> kStubs = {
    {suite::lookups::BrwOFI, [] { answer("OFI", "OFICIO", {"OFICIO"}); }},
    {suite::lookups::BrwRSI, [] { answer("RSI", "REL_SINDICAL", {"REL_SINDICAL"}); }},
    {suite::lookups::BrwCCF, [] { answer("CCF", "CDG_CCF", {"CDG_CCF"}); }},
    {suite::lookups::SlcNOM,
     [] {
       answer("NOM", "CODNOM", {"TIPONOM", "CODNOM"});
     }},
    {suite::lookups::BrwDTS,
     [] {
       answer("DTS", "CODIGO", {"TABLA", "CODIGO"});
     }},
    {suite::lookups::BrwDTX,
     [] {
       answer("DTX", "CODIGO", {"TABLA", "CODIGO", "COMPANIA"});
     }},
};

// The rows of the criteria list, by attribute, as an empty list receives them.
enum Row {
  // Zero-based positions, valid only while no criterion has a priority, since an accepted one
  // moves to the end. All of them lie within the first ten rows, so they can be selected without
  // scrolling.
  kRelacionLaboral = 0,
  kArea = 2,
  kDepartamento = 3,
  kOficio = 5,
  kGrupo = 7,
  kNivel = 9
};

class ClassificationTest : public CatalogueTest {
 protected:
  void SetUp() override {
    // The globals outlive a test, and the window fills the list only when it finds it empty;
    // leftover entries would make the Row positions wrong.
    suite::glo().QCL.clear();
    suite::glo().CIAUSR = "01";
    suite::glo().INDICE.clear();
    auto& registry = suite::ProcedureRegistry::instance();
    for (const auto& [name, fn] : kStubs) {
      // The entry already registered under the name is copied before the stub replaces it, so
      // TearDown can put it back. A name that had none is not kept and is simply removed later.
      if (const suite::Export* e = registry.find(name)) replaced_.push_back(*e);
      registry.add({name, suite::EntryKind::Procedure, reinterpret_cast<void*>(fn)});
    }
    {
      std::lock_guard g(selectors().mutex);
      selectors().log.clear();
      selectors().choice.clear();
    }
    exec("INSERT INTO OFI (OFICIO, DESCRIPCION) VALUES ('O1', 'Analista'), ('O2', 'Auxiliar')");
    // The flag decides which table holds the codes: Grupo with 0 is looked up in DTS, Nivel with 1
    // in DTX by company. Area gets no row here, which is what leaves it without buttons.
    exec(
        "INSERT INTO DTR (ATRIBUTO, CODIGO, PORCOMPANIA) VALUES ('Grupo', 'GRUPOS', 0), "
        "('Nivel', 'NIVELES', 1)");
    exec("INSERT INTO DTS (TABLA, CODIGO, DESCRIPCION) VALUES ('Grupo', 'G1', 'Uno')");
    // N2 exists only for company 02 while the user's company is 01, so it serves as a code that is
    // present in the table and still not valid.
    exec(
        "INSERT INTO DTX (TABLA, CODIGO, COMPANIA, DESCRIPCION) VALUES "
        "('Nivel', 'N1', '01', 'Uno'), ('Nivel', 'N2', '02', 'Dos')");
  }
  void TearDown() override {
    auto& registry = suite::ProcedureRegistry::instance();
    // The stubs go first and the saved entries return after them; in the other order the removal
    // by name would take the restored ones away.
    for (const auto& [name, fn] : kStubs) registry.remove(name);
    for (const auto& e : replaced_) registry.add(e);
  }
  void exec(const std::string& sql) {
    db::Query q(tdb.db(), sql);
    q.execute();
  }
  void choose(const std::string& code) {
    std::lock_guard g(selectors().mutex);
    selectors().choice = code;
  }
  V selector_log() {
    std::lock_guard g(selectors().mutex);
    return selectors().log;
  }
  // The criteria window open, and the criterion form on its row `row`.
  void edit(int row) {
    // The row counts within the view of a freshly opened window. As in any helper, the failed
    // ASSERT below leaves only this method, not the test.
    start("WinCla");
    d.select("?List", row);
    d.press("?Indicar");
    ASSERT_EQ(d.window().title, "Asignar Clasificacion");
  }
  std::string value(const std::string& control) {
    return std::string(platform::text::clip(d.control(control).value));
  }
  // Points into the shared list itself, so it holds only until the list is cleared, refilled or
  // sorted. Null when no entry has that name, which callers assert before using it.
  const suite::QclEntry* entry(const std::string& name) {
    for (const auto& e : suite::glo().QCL) {
      if (e.CLASIFICA == name) return &e;
    }
    return nullptr;
  }

  // Entries the stubs displaced, in the order found; empty if none of the names was registered
  // before.
  std::vector<suite::Export> replaced_;
};

TEST_F(ClassificationTest, AnEmptyListReceivesEveryAttributeInOrderUnused) {
  start("WinCla");
  EXPECT_EQ(d.window().title, "Seleccion de Campos de Clasificacion");
  EXPECT_EQ(headers("?List"), (V{"Prioridad", "Clasificacion", "Desde", "Hasta", ""}));
  const auto rows = d.rows("?List");
  // rows() gives only the rows in view, while list.total counts the whole list.
  ASSERT_EQ(rows.size(), 10u) << "ten in view";
  EXPECT_EQ(d.control("?List").list.total, 17);
  EXPECT_EQ(rows[0], (V{"  0", "Relacion laboral", "", "", "EMP.REL_LABORAL"}));
  V names = column("?List", 1);
  d.scroll("?List", ui::ScrollKind::kBottom);
  // The last page overlaps the first: with seventeen entries and ten in view it begins at the
  // eighth, so three names come up twice. Skipping those already seen leaves 10 + 7 = 17 names in
  // list order.
  for (const auto& n : column("?List", 1)) {
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  }
  EXPECT_EQ(names,
            (V{"Relacion laboral", "Relacion Sindical", "Area", "Departamento", "Centro Costo",
               "Oficio", "Ubicacion", "Grupo", "Subgrupo", "Nivel", "Sucursal", "Seccion",
               "ClaseEmpleado", "Division", "SubDivision", "Proyecto", "Caja de Compensacion"}));
  EXPECT_EQ(column("?List", 4).back(), "EMP.CDG_CCF");
  d.scroll("?List", ui::ScrollKind::kTop);
  EXPECT_EQ(column("?List", 1).front(), "Relacion laboral");
  EXPECT_EQ(d.control("?GLO:BORRACLA").text, "Borrar Seleccion Anteriror ?");
  EXPECT_EQ(d.control("?GLO:F_I:Prompt").text, "Fecha Programada :");
  EXPECT_EQ(d.control("?Calendar").text, "C");
  EXPECT_EQ(d.control("?Tab:1").text, "Indicar Forma de Clasificacion");
  EXPECT_EQ(d.control("?Indicar").text, "Indicar Clasificacion");
  EXPECT_EQ(d.control("?Continuar").text, "Continuar ");
  EXPECT_EQ(d.control("?Cancel").text, "Cancelar");
  EXPECT_EQ(suite::glo().F_I, platform::text::today());
  for (const auto& e : suite::glo().QCL) {
    EXPECT_EQ(e.NOMBRE, e.CLASIFICA);
    EXPECT_EQ(e.ORDEN, 0);
  }
  d.press("?Cancel");
  EXPECT_EQ(response, platform::kRequestCancelled);
}

TEST_F(ClassificationTest, AListWithEntriesIsShownAsItIsAndTheDateIsTodayAgain) {
  // A single entry is enough to stop the filling: the list stays at one row and the other
  // attributes are not added.
  suite::glo().QCL = {{.CNS = 3,
                       .CLASIFICA = "Oficio",
                       .DESDE = "O1",
                       .HASTA = "O2",
                       .CAMPO = "EMP.OFICIO",
                       .ORDEN = 3,
                       .NOMBRE = "Oficio"}};
  // An old date, to show that opening the window overwrites it even when the criteria are kept.
  suite::glo().F_I = 1000;
  start("WinCla");
  EXPECT_EQ(d.rows("?List"), (std::vector<V>{{"  3", "Oficio", "O1", "O2", "EMP.OFICIO"}}));
  EXPECT_EQ(suite::glo().F_I, platform::text::today());
  d.close();
}

TEST_F(ClassificationTest, ContinuingWithoutACriterionSaysSoAndStillCompletes) {
  // The list is filled on opening but every entry still has priority 0, and that counts as no
  // criterion.
  start("WinCla");
  d.press("?Continuar");
  auto box = d.message_box();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->caption, "! atencion");
  EXPECT_EQ(box->text, "No Indico Clasificacion");
  EXPECT_EQ(box->icon, ui::Icon::kInformation);
  EXPECT_EQ(box->offered(), std::vector<ui::Button>{ui::kOk});
  d.answer(ui::kOk);
  EXPECT_EQ(response, platform::kRequestCompleted);
}

TEST_F(ClassificationTest, TheBoxAndTheDateGoIntoTheirVariables) {
  suite::glo().BORRACLA = 0;
  start("WinCla");
  d.press("?GLO:BORRACLA");
  EXPECT_EQ(suite::glo().BORRACLA, 1);
  d.type("?GLO:F_I", "15/03/2026");
  EXPECT_EQ(suite::glo().F_I, platform::text::day_number(2026, 3, 15));
  // The day does not exist in February. The message has to be answered before the form goes on,
  // and the variable keeps the last valid date.
  d.type("?GLO:F_I", "31/02/2026");
  ASSERT_TRUE(d.message_box());
  d.answer(ui::kOk);
  EXPECT_EQ(suite::glo().F_I, platform::text::day_number(2026, 3, 15)) << "a bad date is refused";
  EXPECT_EQ(value("?GLO:F_I"), "15/03/2026");
  d.press("?GLO:BORRACLA");
  EXPECT_EQ(suite::glo().BORRACLA, 0);
  d.press("?Calendar");
  ASSERT_TRUE(d.calendar());
  d.pick_date(platform::text::day_number(2026, 4, 1));
  EXPECT_EQ(value("?GLO:F_I"), "01/04/2026");
  d.press("?Continuar");
  // No criterion was given in this test either, so the same notice appears and must be answered
  // before the window completes.
  d.answer(ui::kOk);
  EXPECT_EQ(response, platform::kRequestCompleted);
  EXPECT_EQ(suite::glo().F_I, platform::text::day_number(2026, 4, 1));
}

// A "Desde" above "Hasta" raises it; a "Hasta" below "Desde" stays as typed. Departamento
// has no master, so any limit stands.
TEST_F(ClassificationTest, TheUpperLimitIsRaisedToTheLowerOneOnlyFromDesde) {
  // The order of typing is part of each case, because only the entry of Desde compares the two
  // limits.
  struct Case {
    const char* first;  // control typed first, then the other
    const char* first_value;
    const char* second;
    const char* second_value;
    const char* desde;
    const char* hasta;
  };
  // With Hasta B, typing Desde C raises Hasta to C; with Hasta D it stays, as D is already above
  // C. Typed the other way round, Desde C and then Hasta A, the pair remains C and A. A blank
  // Hasta sorts below X and is raised like any lower value.
  const std::vector<Case> cases = {
      {"?QCL:HASTA", "B", "?QCL:DESDE", "C", "C", "C"},
      {"?QCL:HASTA", "D", "?QCL:DESDE", "C", "C", "D"},
      {"?QCL:DESDE", "C", "?QCL:HASTA", "A", "C", "A"},
      {"?QCL:HASTA", "b", "?QCL:DESDE", "B", "B", "b"},  // text order: "b" is above "B"
      {"?QCL:HASTA", "", "?QCL:DESDE", "X", "X", "X"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + "=" + c.first_value + " " + c.second + "=" +
                 c.second_value);
    // The previous pass gave Departamento a priority and so moved it to the end; a cleared list
    // puts it back at its row.
    suite::glo().QCL.clear();
    edit(kDepartamento);
    d.type(c.first, c.first_value);
    d.type(c.second, c.second_value);
    EXPECT_EQ(value("?QCL:DESDE"), c.desde);
    EXPECT_EQ(value("?QCL:HASTA"), c.hasta);
    d.type("?QCL:CNS", "1");
    d.press("?OK");
    EXPECT_EQ(d.window().title, "Seleccion de Campos de Clasificacion");
    const suite::QclEntry* e = entry("Departamento");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->DESDE, c.desde);
    EXPECT_EQ(e->HASTA, c.hasta);
    d.close();
  }
  // Covers all the cases at once: no limit of this attribute was ever looked up.
  EXPECT_TRUE(selector_log().empty());
}

// Which attributes offer the "..." buttons, and what each button opens with.
TEST_F(ClassificationTest, TheButtonsOfEachAttributeAndWhatTheyOpen) {
  struct Case {
    int row;
    bool shown;
    const char* opened;  // the selector's log line; empty: nothing opens
    int per_company;
  };
  // Nivel is opened with COMPANIA=01, the user's company, and for both Grupo and Nivel INDICE
  // holds the attribute's name. Oficio shows a blank key although G1 was typed before.
  const std::vector<Case> cases = {
      {kArea, false, "", 0},  // a reference attribute without a reference table
      {kGrupo, true, "DTS 4 TABLA=Grupo CODIGO=G1 INDICE=Grupo", 0},
      {kNivel, true, "DTX 4 TABLA=Nivel CODIGO=G1 COMPANIA=01 INDICE=Nivel", 1},
      {kDepartamento, true, "", 0},     // no master: the buttons open nothing
      {kRelacionLaboral, true, "", 0},  // named otherwise than the labour relations' master
      {kOficio, true, "OFI 4 OFICIO= INDICE=", 0},  // opened as it stands, not primed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    suite::glo().QCL.clear();
    suite::glo().INDICE.clear();
    {
      std::lock_guard g(selectors().mutex);
      selectors().log.clear();
    }
    edit(c.row);
    EXPECT_EQ(d.control("?CallLookup").hidden, !c.shown);
    EXPECT_EQ(d.control("?CallLookup:2").hidden, !c.shown);
    if (c.shown) {
      // G1 exists for Grupo only. For Nivel and Oficio the check fails and opens the selector,
      // which cancels because no choice is set.
      d.type("?QCL:DESDE", "G1");  // Departamento and Relacion laboral take it unchecked
      if (d.message_box()) d.answer(ui::kOk);
      {
        std::lock_guard g(selectors().mutex);
        // Drops the line that a failed check may have logged, so what remains comes from the
        // button alone.
        selectors().log.clear();
      }
      d.press("?CallLookup");
      // An empty expectation has to become an empty log; V{""} would instead expect one blank
      // line.
      EXPECT_EQ(selector_log(), c.opened[0] ? V{c.opened} : V{});
    }
    d.press("?Cancel");
    // Closes the criteria window so that the next pass can open it afresh; the notice appears
    // since nothing was given a priority.
    d.press("?Continuar");
    if (d.message_box()) d.answer(ui::kOk);
  }
}

TEST_F(ClassificationTest, APerCompanyFlagComesFromTheDefinitionWhenTheCriterionIsStored) {
  edit(kNivel);
  d.type("?QCL:DESDE", "N1");
  EXPECT_TRUE(selector_log().empty()) << "N1 is a level of the user's company";
  // The lookup includes the company, so N2 misses although DTX has it, and the cancelled selector
  // leaves the limit for the button to correct.
  d.type("?QCL:HASTA", "N2");
  EXPECT_EQ(selector_log(), V{"DTX 4 TABLA=Nivel CODIGO=N2 COMPANIA=01 INDICE=Nivel"})
      << "N2 is of another company";
  // Set only now, so that the failed check above was cancelled and the button is what brings N1.
  choose("N1");
  d.press("?CallLookup:2");
  EXPECT_EQ(value("?QCL:HASTA"), "N1");
  d.press("?OK");
  const suite::QclEntry* e = entry("Nivel");
  ASSERT_TRUE(e);
  // Nothing in the form types this flag; it matches the 1 stored for Nivel in DTR, and is read
  // after accepting.
  EXPECT_EQ(e->PORCOMPANIA, 1);
  EXPECT_EQ(e->HASTA, "N1");
}

TEST_F(ClassificationTest, ALimitNotInItsMasterOpensTheSelectorAndHoldsTheFormUntilValid) {
  edit(kOficio);
  // No choice is set yet, so the selector that opens is cancelled and the limit remains invalid.
  d.type("?QCL:DESDE", "ZZ");
  EXPECT_EQ(selector_log(), V{"OFI 4 OFICIO=ZZ INDICE="}) << "the selector finds the value typed";
  EXPECT_EQ(d.window().title, "Asignar Clasificacion");
  EXPECT_EQ(d.window().focus, "?QCL:DESDE") << "the cursor stays on the limit";
  EXPECT_EQ(value("?QCL:DESDE"), "ZZ");
  EXPECT_EQ(value("?QCL:HASTA"), "") << "no raise while the limit is not valid";
  d.press("?OK");
  auto box = d.message_box();
  ASSERT_TRUE(box) << "Aceptar is refused";
  // The message must name the refused value.
  EXPECT_NE(box->text.find("ZZ"), std::string::npos);
  d.answer(ui::kOk);
  EXPECT_EQ(d.window().title, "Asignar Clasificacion");
  EXPECT_EQ(d.window().focus, "?QCL:DESDE");
  // A value the selector picks replaces what was typed, and raises Hasta.
  choose("O2");
  // Q is not in OFI either, but now the selector answers O2. Hasta is still blank, so it is raised
  // to O2 as if that had been typed.
  d.type("?QCL:DESDE", "Q");
  EXPECT_EQ(value("?QCL:DESDE"), "O2");
  EXPECT_EQ(value("?QCL:HASTA"), "O2");
  // Blanked, a limit is not checked.
  choose("");
  d.type("?QCL:HASTA", "");
  // The two lines are those of ZZ and Q; neither the refused accept nor the blanked Hasta opened
  // the selector again.
  EXPECT_EQ(selector_log().size(), 2u);
  d.type("?QCL:CNS", "4");
  d.press("?OK");
  EXPECT_EQ(d.window().title, "Seleccion de Campos de Clasificacion");
  const suite::QclEntry* e = entry("Oficio");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->CNS, 4);
  // The order key takes the priority given: 4 places Oficio after the sixteen entries that still
  // have 0.
  EXPECT_EQ(e->ORDEN, 4);
  EXPECT_EQ(e->DESDE, "O2");
  EXPECT_EQ(e->HASTA, "");
  EXPECT_EQ(column("?List", 1).back(), "Oficio") << "sorted by its order key, after the unused";
}

TEST_F(ClassificationTest, CancellingTheFormLeavesTheEntryAsItWas) {
  // With a single entry the form can be opened without selecting a row first.
  suite::glo().QCL = {{.CNS = 2,
                       .CLASIFICA = "Departamento",
                       .DESDE = "A",
                       .HASTA = "B",
                       .CAMPO = "EMP.DPTO",
                       .ORDEN = 2,
                       .NOMBRE = "Departamento"}};
  // Leaving by the button and closing the window must both discard the edit. The second pass uses
  // the list left by the first, so a value that leaked would also show there.
  for (const char* how : {"?Cancel", "close"}) {
    SCOPED_TRACE(how);
    start("WinCla");
    d.press("?Indicar");
    // All three fields are changed, so that a leak in any one of them is seen.
    d.type("?QCL:CNS", "9");
    d.type("?QCL:DESDE", "Z");
    d.type("?QCL:HASTA", "ZZ");
    if (std::string(how) == "close") {
      d.close();
    } else {
      d.press(how);
    }
    EXPECT_EQ(d.rows("?List").at(0), (V{"  2", "Departamento", "A", "B", "EMP.DPTO"}));
    const suite::QclEntry& e = suite::glo().QCL.at(0);
    EXPECT_EQ(e.CNS, 2);
    EXPECT_EQ(e.DESDE, "A");
    EXPECT_EQ(e.HASTA, "B");
    EXPECT_EQ(e.ORDEN, 2);
    // Opened again, the form shows the entry as it was.
    d.press("?Indicar");
    EXPECT_EQ(value("?QCL:CNS"), "2");
    EXPECT_EQ(value("?QCL:DESDE"), "A");
    d.press("?Cancel");
    // The first cancel closes the form, this one the criteria window, ready for the next pass.
    d.press("?Cancel");
  }
}

TEST_F(ClassificationTest, AcceptedCriteriaAreListedByPriority) {
  start("WinCla");
  // Accepted in reverse of their priorities, so that the sort has to reorder them. Grupo must
  // still go first: moving Area to the end would shift Grupo from row 7 to 6, whereas moving Grupo
  // leaves Area at row 2.
  const std::vector<std::pair<int, const char*>> given = {{kGrupo, "2"}, {kArea, "1"}};
  for (const auto& [row, priority] : given) {
    // After an edit the view follows the criterion to the end of the list, and select() counts
    // from the top of the view, so it is scrolled back before each row is chosen.
    d.scroll("?List", ui::ScrollKind::kTop);
    d.select("?List", row);
    d.press("?Indicar");
    d.type("?QCL:CNS", priority);
    d.press("?OK");
  }
  V names;
  for (const auto& e : suite::glo().QCL) names.push_back(e.CLASIFICA);
  ASSERT_EQ(names.size(), 17u);
  // Fifteen entries keep 0 and come first, then Area with 1 and Grupo with 2.
  EXPECT_EQ(V(names.end() - 2, names.end()), (V{"Area", "Grupo"}));
  EXPECT_EQ(names.front(), "Relacion laboral") << "the unused keep their order";
  // The highlight follows the criterion edited, and the view shows it.
  const ui::ListData& list = d.control("?List").list;
  ASSERT_GE(list.selected, 0);
  // The selected row counts from the first one in view, so the sum is the position in the whole
  // list: after the fifteen unused, Area is at 15.
  EXPECT_EQ(list.first + list.selected, 15);
  EXPECT_EQ(platform::text::clip(d.rows("?List").at(static_cast<size_t>(list.selected)).at(1)),
            "Area");
  // Enter on a row edits it, as the button does.
  d.activate("?List", list.selected);
  EXPECT_EQ(d.window().title, "Asignar Clasificacion");
  EXPECT_EQ(platform::text::clip(d.control("?QCL:CLASIFICA").value), "Area");
  d.press("?Cancel");
  d.close();
}

TEST_F(ClassificationTest, AUserWithoutRightsSeesTheCriterionButChangesNothing) {
  // Set before the window opens, so that the form is built without any rights.
  access.all = {0, 0, 0, 0};
  edit(kOficio);
  for (const char* name :
       {"?QCL:CNS", "?QCL:DESDE", "?QCL:HASTA", "?CallLookup", "?CallLookup:2"}) {
    EXPECT_TRUE(d.control(name).read_only) << name;
  }
  // Accepting still closes the form, with no message; the entry keeps priority 0 and no limit is
  // looked up.
  d.press("?OK");
  EXPECT_EQ(d.window().title, "Seleccion de Campos de Clasificacion");
  const suite::QclEntry* e = entry("Oficio");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->CNS, 0);
  EXPECT_TRUE(selector_log().empty());
  d.close();
}

// A payroll limit holds its two codes of two characters each.
TEST_F(ClassificationTest, APayrollLimitIsLookedUpByItsTwoCodes) {
  // The second payroll has codes of one character, to show how a short first code is padded.
  exec(
      "INSERT INTO NOM (TIPONOM, CODNOM, DESCRIPCION) VALUES ('01', '02', 'Quincenal'), "
      "('7', '1', 'Semanal')");
  // Nomina is not among the attributes the window adds by itself, so the test supplies the entry;
  // as the list is not empty, it remains the only row.
  suite::glo().QCL = {
      {.CLASIFICA = "Nomina", .DESDE = "", .HASTA = "", .CAMPO = "EMP.NOMINA", .NOMBRE = "Nomina"}};
  start("WinCla");
  d.press("?Indicar");
  // Split after two characters: TIPONOM 01 and CODNOM 02, a payroll that exists.
  d.type("?QCL:DESDE", "0102");
  EXPECT_TRUE(selector_log().empty()) << "found by its two codes";
  d.type("?QCL:HASTA", "0103");
  EXPECT_EQ(selector_log(), V{"NOM 4 TIPONOM=01 CODNOM=03 INDICE="});
  // The payroll chosen gives both codes, the first one kept to its two characters.
  choose("1");
  // Leaves 7 and 1 as the only payroll, so that nothing below can match the earlier codes.
  exec("DELETE FROM NOM WHERE TIPONOM = '01'");
  // The first two characters are "7 ", the code 7 with its padding blank, and the third is CODNOM
  // 1.
  d.type("?QCL:HASTA", "7 1");
  EXPECT_EQ(value("?QCL:HASTA"), "7 1") << "found as typed";
  // CODNOM 9 does not exist, so the selector opens and sets CODNOM to 1; TIPONOM is still 7 in the
  // buffer, and the two joined give "7 1".
  d.type("?QCL:HASTA", "7 9");
  EXPECT_EQ(value("?QCL:HASTA"), "7 1") << "chosen: TIPONOM 7 padded, then CODNOM";
  d.press("?Cancel");
  d.close();
}

}  // namespace
