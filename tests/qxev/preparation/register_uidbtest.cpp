// The register of evaluations: the headers with their evaluators and complementary
// information, the header form's lookups and valuation-table check, its view mode, the
// question before a header with employees is deleted, and the selection the employee
// assignment makes through the register.
#include "tests/qxev/preparation/preparation_fixture.h"

namespace {

using preparationtest::PreparationTest;
using preparationtest::V;
namespace ui = platform::ui;

// Every test starts from the same two headers and works on two sides: it drives the windows
// through `d` and then reads either the window or the tables back. EV1 is the full header, with a
// table, four evaluators and a template; EV2 has two evaluators and neither table nor template.
// The expected lists are spelled out in the tests, so a row added to SetUp changes several of
// them.
class RegisterTest : public PreparationTest {
 protected:
  void SetUp() override {
    // The two tables differ in kind, "V" against "C". The valuation-table check turns on that
    // difference: TV1 is taken and listed by the selector, TC1 is refused and not listed.
    table("TV1", "V");
    table("TC1", "C");
    // The descriptions sort the opposite way to the codes, Alfa (EV2) before Zeta (EV1), so a tab
    // that failed to change the order would show.
    header("EV1", "Zeta anual", "TV1");
    header("EV2", "Alfa semestral");
    employee("E1", "Pérez Gómez", "Ana");
    employee("E2", "Ruiz", "Luis");
    // T2 is an employee's code although EV1 has it as an evaluator of kind "T", while T1 gets no
    // employee here. The pair shows that the name lookup goes by the code and ignores the kind.
    employee("T2", "Tercero Con Codigo", "De Empleado");
    // Surnames and name joined run past the name column. The list is expected to keep 35
    // characters, which ends the text at the "E" of "En".
    employee("E9", "Apellidos Tan Largos Que No Caben", "En La Columna");
    evaluator("EV1", "E1", "E");
    evaluator("EV1", "E9", "E");
    evaluator("EV1", "T1", "T");
    evaluator("EV1", "T2", "T");
    evaluator("EV2", "E2", "E");
    evaluator("EV2", "E3", "E");
    complementary("EV1", "PL1", "Datos de contacto");
  }
  // The header form over the row `code` with `request`, as the register calls it.
  void open_header(const std::string& code, uint8_t request) {
    // The lambda holds its own copy of the code, so it does not depend on the caller's argument
    // when it runs. It has to be set before start(), which opens the form on the row it reads.
    before = [code] { read("HEV", {{"CNSHEV", code}}); };
    start("FrmHEV", request);
    // A failed ASSERT leaves only this helper; the test that called it goes on with whatever
    // window is open.
    ASSERT_EQ(d.window().title, "Registro de Evaluacion");
  }
};

TEST_F(RegisterTest, TheRegisterListsHeadersWithTheEvaluatorsAndTemplatesOfTheHighlightedOne) {
  start("BrwHEV");
  EXPECT_EQ(d.window().title, "Preparacion de Evaluaciones");
  EXPECT_EQ(headers("?BROWSE:1"),
            (V{"Evaluacion", "Descripción", "Fecha Inicial de Validez", "Fecha Final de Validez",
               "Preparador", "Tipo de Valoracion", "Fecha de Realizacion", "Texto", "Documento",
               "Estado", "Codigo de la Tabla", "Código de la Ciudad :"}));
  EXPECT_EQ(d.control("?BROWSE:1").list.columns[2].group, "Fechas de Validez");
  EXPECT_EQ(d.control("?BROWSE:1").list.columns[3].group, "Fechas de Validez");
  EXPECT_TRUE(d.control("?Select:2").hidden) << "only a selection offers it";
  // The register opens with its first row highlighted, so the two lists checked below are EV1's.
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"EV1", "EV2"}));
  EXPECT_EQ(headers("?LIST"), (V{"Evaluador", "Apellidos y Nombres", "Tipo de Evaluador",
                                 "Superiror", "Oficio del Evaluador", "Oficio del Evaluado",
                                 "Evaluacion"}));
  // Names come from the employee master whatever the kind: T1 is nobody's code there.
  EXPECT_EQ(column("?LIST", 0), (V{"E1", "E9", "T1", "T2"}));
  // The blank third name belongs to T1, which has no employee row. An evaluator without a name is
  // still listed.
  EXPECT_EQ(column("?LIST", 1), (V{"Pérez Gómez Ana", "Apellidos Tan Largos Que No Caben E",
                                   "", "Tercero Con Codigo De Empleado"}));
  EXPECT_EQ(platform::text::clip(d.control("?HEVV:EVALUADOR").value), "E1");
  EXPECT_EQ(headers("?LIST:2"), (V{"Plantilla :", "Descripcion", "Consecutivo"}));
  EXPECT_EQ(column("?LIST:2", 0), (V{"PL1"}));

  // Rows count from zero, so this highlights EV2. Its templates must come out empty rather than
  // keep EV1's PL1.
  d.select("?BROWSE:1", 1);
  EXPECT_EQ(column("?LIST", 0), (V{"E2", "E3"})) << "the evaluators follow the header";
  EXPECT_EQ(column("?LIST:2", 0), V{});

  d.choose_tab("?Tab:2");
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"EV2", "EV1"})) << "by description";
  d.choose_tab("?Tab:1");
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"EV1", "EV2"}));
  d.close();
}

// The evaluators and templates are recorded for the highlighted header, through their forms.
TEST_F(RegisterTest, TheChildListsRecordTheirRowsForTheHighlightedHeader) {
  // The template list takes its description from this master row, so P2 has to exist before it is
  // recorded for the header.
  exec("INSERT INTO PLT (POLITICA, DESCRIPCION, TIPO) VALUES (?, ?, 'Plantilla')",
       {"P2", "Idiomas"});
  start("BrwHEV");
  d.select("?BROWSE:1", 1);  // EV2
  d.press("?Insert:2");
  ASSERT_EQ(d.window().title, "Registro de Evaluadores");
  // The form arrives with the highlighted header's code already in it; the test types only the
  // evaluator. If the code were not primed, the new row would not appear under EV2 below.
  EXPECT_EQ(platform::text::clip(d.control("?HEVV:CNSHEV").value), "EV2");
  d.type("?HEVV:EVALUADOR", "E1");
  d.press("?OK");
  ASSERT_EQ(d.window().title, "Preparacion de Evaluaciones");
  // E1 was added last but is listed first, so the list follows the evaluator's code and not the
  // order of entry. E1 already evaluates EV1, and the same evaluator is accepted under a second
  // header.
  EXPECT_EQ(column("?LIST", 0), (V{"E1", "E2", "E3"}));
  EXPECT_EQ(column("?LIST", 1)[0], "Pérez Gómez Ana");

  d.press("?Insert:3");
  ASSERT_EQ(d.window().title, "Informacion Complementarias");
  d.type("?HEVP:POLITICA", "P2");
  d.press("?OK");
  ASSERT_EQ(d.window().title, "Preparacion de Evaluaciones");
  EXPECT_EQ(d.rows("?LIST:2").size(), 1u);
  EXPECT_EQ(column("?LIST:2", 0), (V{"P2"}));
  EXPECT_EQ(column("?LIST:2", 1), (V{"Idiomas"})) << "the template's description";

  // With E1 inserted in front, E2 has moved from row 0 to row 1.
  d.select("?LIST", 1);  // E2
  d.press("?Delete:2");
  // Delete opens a form as well, and the row goes only when OK is pressed there.
  d.press("?OK");
  EXPECT_EQ(column("?LIST", 0), (V{"E1", "E3"}));
  // E1 now stands under both headers, so this also shows that the child rows are kept apart by
  // header code.
  EXPECT_EQ(text_of("SELECT EVALUADOR FROM HEVV WHERE CNSHEV = 'EV1' ORDER BY EVALUADOR"),
            "E1|E9|T1|T2")
      << "the other header's evaluators are untouched";
  d.close();
}

TEST_F(RegisterTest, ANewHeaderIsValuedAutomaticallyAndIsWrittenAsTyped) {
  start("BrwHEV");
  d.press("?Insert");
  EXPECT_EQ(d.window().title, "Registro de Evaluacion");
  EXPECT_EQ(d.window().status_bar, "Adding a MND Record");
  const ui::Control& kind = d.control("?HEV:TPVALORACION");
  ASSERT_EQ(kind.choices.size(), 2u);
  EXPECT_EQ(kind.choices[0].text + "=" + kind.choices[0].value, "Manual=M");
  EXPECT_EQ(kind.choices[1].text + "=" + kind.choices[1].value, "Automatica=A");
  // The valuation type is preset and the test never types it, so the "A" read back from the row at
  // the end comes from this default.
  EXPECT_EQ(kind.value, "A");
  EXPECT_EQ(d.control("?HEV:FIV").parent, "?Group:1");
  EXPECT_EQ(d.control("?Group:1").text, "Fechas de Validez");
  d.type("?HEV:CNSHEV", "EV3");
  d.type("?HEV:DESCRIPCION", "Nueva");
  d.type("?HEV:FIV", "31/12/26");
  d.type("?HEV:FFV", "01/01/26");  // no order is asked between the dates
  d.type("?HEV:ESTADO", "X");
  d.press("?OK");
  EXPECT_EQ(d.window().title, "Preparacion de Evaluaciones");
  EXPECT_EQ(text_of("SELECT DESCRIPCION || '/' || TPVALORACION || '/' || ESTADO FROM HEV "
                    "WHERE CNSHEV = 'EV3'"),
            "Nueva/A/X");
  // The comparison is made in the table: it counts the row only if both dates were stored and
  // neither was swapped or dropped, since a comparison with a null date would not match.
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEV WHERE CNSHEV = 'EV3' AND FIV > FFV"), 1);
  d.close();
}

// A valuation-table code as typed: only a table of another kind is refused, with the
// message, and the refusal holds until the code is mended.
TEST_F(RegisterTest, OnlyAValuationTableIsTaken) {
  struct Case {
    const char* code;
    bool refused;
  };
  // The order of the cases matters, because all three work on EV2. The refused TC1 comes first,
  // while the stored code is still empty, so the check for "" proves that nothing was written. TV1
  // is then saved, and the last case clears it again, which shows that an emptied code is accepted
  // and written over an earlier one.
  for (const Case& c : std::vector<Case>{{"TC1", true}, {"TV1", false}, {"", false}}) {
    open_header("EV2", platform::kChangeRecord);
    d.type("?HEV:CNSHETV", c.code);
    const auto box = d.message_box();
    // The message is expected as soon as the code is entered, before OK is pressed.
    ASSERT_EQ(box.has_value(), c.refused) << c.code;
    if (c.refused) {
      EXPECT_EQ(box->caption, "Atencion");
      EXPECT_EQ(box->text, "Esta Tabla no es de valoracion");
      EXPECT_EQ(box->icon, ui::Icon::kQuestion);
      EXPECT_EQ(box->offered(), std::vector<ui::Button>{ui::kOk});
      d.answer(ui::kOk);
      EXPECT_EQ(d.window().focus, "?HEV:CNSHETV");
      // Pressing OK with the code unchanged runs the check again, so the message comes a second
      // time and the form stays open.
      d.press("?OK");
      ASSERT_TRUE(d.message_box()) << "the form cannot be completed with it";
      d.answer(ui::kOk);
      EXPECT_EQ(d.window().title, "Registro de Evaluacion");
      EXPECT_EQ(text_of("SELECT CNSHETV FROM HEV WHERE CNSHEV = 'EV2'"), "");
      // The refused form is still open and has to be closed before the next case opens its own.
      d.close();
    } else {
      d.press("?OK");
      EXPECT_EQ(response, platform::kRequestCompleted) << c.code;
      EXPECT_EQ(text_of("SELECT CNSHETV FROM HEV WHERE CNSHEV = 'EV2'"), c.code);
    }
  }
}

// NOPE is in no table at all, unlike TC1, which exists with the wrong kind. The first leads to the
// selector and the second to a message, and the two paths are tested apart.
TEST_F(RegisterTest, ATableCodeNotFoundOpensTheSelectorAndItsCancelLeavesTheCursorThere) {
  open_header("EV2", platform::kChangeRecord);
  d.type("?HEV:CNSHETV", "NOPE");
  EXPECT_EQ(d.window().title, "Tablas de Valoracion de Evaluaciones");
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"TV1"})) << "valuation tables only";
  d.close();
  EXPECT_EQ(d.window().title, "Registro de Evaluacion");
  EXPECT_FALSE(d.message_box());
  EXPECT_EQ(d.window().focus, "?HEV:CNSHETV");
  EXPECT_EQ(platform::text::clip(d.control("?HEV:CNSHETV").value), "NOPE");
  // OK must neither complete the form nor leave a selector or message in the way; the cursor
  // simply stays on the code to be mended.
  d.press("?OK");
  EXPECT_EQ(d.window().title, "Registro de Evaluacion") << "not completed with a code not found";
  EXPECT_EQ(d.window().focus, "?HEV:CNSHETV");

  // Picking a table replaces the code; the "..." button opens the selector directly.
  d.type("?HEV:CNSHETV", "NOPE");
  // Typing NOPE has already opened the selector, so this button belongs to it and takes its
  // highlighted row, the single TV1.
  d.press("?Select:2");
  EXPECT_EQ(platform::text::clip(d.control("?HEV:CNSHETV").value), "TV1");
  d.press("?CallLookup:4");
  EXPECT_EQ(d.window().title, "Tablas de Valoracion de Evaluaciones");
  d.press("?Select:2");
  d.press("?OK");
  EXPECT_EQ(response, platform::kRequestCompleted);
  EXPECT_EQ(text_of("SELECT CNSHETV FROM HEV WHERE CNSHEV = 'EV2'"), "TV1");
}

// The header's codes from the other modules' masters: a code found is taken as typed, a code
// not found opens the master's selector, whose cancel leaves the code and the cursor in the
// entry without a word, and a row picked there (or through the "..." button) replaces it.
TEST_F(RegisterTest, TheHeadersCodesFromOtherModulesAreLookedUpInTheirMasters) {
  // Each "found" code below needs its row in the master. The city and the document are added here,
  // while the preparer E2 comes from SetUp.
  exec("INSERT INTO CIU (CIUDAD, NOMBRE) VALUES (?, ?)", {"11001", "Bogotá"});
  exec("INSERT INTO FMT (CNSFMT, DESCRIPCION, TP_FMT) VALUES (?, ?, 'Ev')", {"DOC1", "Formato"});
  struct Case {
    const char* entry;
    const char* button;
    const char* found;
    const char* selector;
    const char* column;
  };
  const std::vector<Case> cases = {
      {"?HEV:IDPREPARADOR", "?CallLookup", "E2", "Empleados", "IDPREPARADOR"},
      {"?HEV:CNSFMT", "?CallLookup:2", "DOC1", "Documentos", "CNSFMT"},
      {"?HEV:CIUDAD", "?CallLookup:3", "11001", "Ciudades", "CIUDAD"},
  };
  // The three entries go through the same steps on EV2: a code found, a code not found and
  // cancelled, OK refused, then a pick through the button. Each round ends in a completed form, so
  // the next one opens afresh.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    open_header("EV2", platform::kChangeRecord);
    d.type(c.entry, c.found);
    EXPECT_EQ(d.window().title, "Registro de Evaluacion") << "found: no selector";
    // ZZ is in none of the three masters, so the one code serves every entry.
    d.type(c.entry, "ZZ");
    ASSERT_EQ(d.window().title, c.selector);
    d.close();
    EXPECT_EQ(d.window().title, "Registro de Evaluacion");
    EXPECT_FALSE(d.message_box());
    EXPECT_EQ(d.window().focus, c.entry);
    EXPECT_EQ(platform::text::clip(d.control(c.entry).value), "ZZ");
    d.press("?OK");
    EXPECT_EQ(d.window().title, "Registro de Evaluacion") << "not completed with ZZ";
    d.press(c.button);
    ASSERT_EQ(d.window().title, c.selector);
    d.select("?BROWSE:1", 0);
    // The first row's code is read from the selector instead of being fixed in the case, so the
    // check does not depend on which rows the master holds. It is copied into a string before
    // ?Select leaves the selector.
    const std::string first(platform::text::clip(d.rows("?BROWSE:1").at(0).at(0)));
    d.press("?Select");
    EXPECT_EQ(platform::text::clip(d.control(c.entry).value), first);
    d.press("?OK");
    EXPECT_EQ(response, platform::kRequestCompleted);
    EXPECT_EQ(text_of(std::string("SELECT ") + c.column + " FROM HEV WHERE CNSHEV = 'EV2'"), first);
  }
}

TEST_F(RegisterTest, AViewedHeaderShowsTheAutomaticValuationButSavesNothing) {
  // With the stored type blanked, the "A" shown by the form can come only from its own preset.
  exec("UPDATE HEV SET TPVALORACION = '' WHERE CNSHEV = ?", {"EV1"});
  open_header("EV1", platform::kViewRecord);
  EXPECT_EQ(d.window().status_bar, "View Record");
  EXPECT_EQ(platform::text::clip(d.control("?HEV:DESCRIPCION").value), "Zeta anual");
  EXPECT_EQ(d.control("?HEV:TPVALORACION").value, "A");
  for (const char* c : {"?HEV:CNSHEV", "?HEV:DESCRIPCION", "?HEV:CNSHETV"}) {
    EXPECT_TRUE(d.control(c).read_only) << c;
  }
  EXPECT_TRUE(d.control("?Calendar").disabled);
  d.press("?OK");
  // OK on a viewed header ends as cancelled, and the type in the table is still blank: the preset
  // lives in the form only.
  EXPECT_EQ(response, platform::kRequestCancelled);
  EXPECT_EQ(text_of("SELECT TPVALORACION FROM HEV WHERE CNSHEV = 'EV1'"), "");

  // Nothing is typed this time, yet OK stores the preset "A". Opening a header for change and
  // accepting it is enough to fill a blank type.
  open_header("EV1", platform::kChangeRecord);
  d.press("?OK");
  EXPECT_EQ(text_of("SELECT TPVALORACION FROM HEV WHERE CNSHEV = 'EV1'"), "A")
      << "saved once the header is changed";
}

// Deleting a header from the register: with employees the user is asked first.
TEST_F(RegisterTest, DeletingAHeaderWithEmployeesAsksFirst) {
  struct Case {
    const char* label;
    int employees;
    ui::Button answer;  // kOk: no question expected
    std::string left;
  };
  // One count for the header's table and one for each of the seven tables that hang from it, so a
  // row left behind in any of them fails the case.
  const std::string none = "HEV=0 HEVV=0 HEVP=0 HEVE=0 HEVM=0 HEVX=0 HEPA=0 HEPD=0";
  // The "no" case shows what must survive: four evaluators, one template, two employees, and 2 + 1
  // = 3 result lines in HEVM.
  const std::vector<Case> cases = {
      {"yes", 2, ui::kYes, none},
      {"no", 2, ui::kNo, "HEV=1 HEVV=4 HEVP=1 HEVE=2 HEVM=3 HEVX=2 HEPA=2 HEPD=2"},
      {"one employee", 1, ui::kYes, none},
      {"no employees", 0, ui::kOk, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case rebuilds EV1 from nothing. The delete has to take the dependent rows with it;
    // otherwise the evaluators added below would meet the old ones, and the counts of 4 evaluators
    // and 1 template could not hold.
    exec("DELETE FROM HEV WHERE CNSHEV = ?", {"EV1"});
    header("EV1", "Zeta anual", "TV1");
    for (const char* e : {"E1", "E9", "T1", "T2"}) evaluator("EV1", e, "E");
    complementary("EV1", "PL1", "Datos");
    // The last argument is the number of result lines. E1 brings 2 and E2 brings 1, which gives
    // the totals 2 and 3 that the message is expected to quote.
    if (c.employees >= 1) assigned("EV1", "E1", "E1", 2);
    if (c.employees >= 2) assigned("EV1", "E2", "E1", 1);
    start("BrwHEV");
    d.press("?Delete");
    EXPECT_EQ(d.window().status_bar, "Borrando Registro");
    // The question belongs to OK in the delete form, not to the register's Delete button.
    d.press("?OK");
    const auto box = d.message_box();
    // This case still has four evaluators and a template, yet no question is asked: employees
    // alone bring it up.
    if (c.answer == ui::kOk) {
      EXPECT_FALSE(box);
    } else {
      ASSERT_TRUE(box);
      EXPECT_EQ(box->caption, "Borrar Evaluacion");
      // The wording changes with the number: one employee takes the singular "empleado", two take
      // the plural.
      const std::string counts = c.employees == 1
                                     ? "1 empleado a evaluar y 2 líneas de resultados"
                                     : "2 empleados a evaluar y 3 líneas de resultados";
      EXPECT_EQ(box->text, "La evaluación EV1 (Zeta anual) tiene " + counts +
                               ".|Al borrarla se borran también sus evaluadores, sus empleados, "
                               "sus resultados, sus datos adicionales y sus planes de "
                               "acción.|¿Desea borrar la evaluación?");
      EXPECT_EQ(box->offered(), (std::vector<ui::Button>{ui::kYes, ui::kNo}));
      // The default is No, so an answer given without reading keeps the evaluation.
      EXPECT_EQ(box->default_answer(), ui::kNo);
      d.answer(c.answer);
    }
    EXPECT_EQ(rows_of("EV1"), c.left);
    if (c.answer == ui::kNo) {
      EXPECT_EQ(d.window().title, "Registro de Evaluacion") << "the form stays for a cancel";
      d.press("?Cancel");
    }
    EXPECT_EQ(d.window().title, "Preparacion de Evaluaciones");
    // The first twelve characters are exactly "HEV=1 HEVV=2": EV2's header and its two evaluators.
    EXPECT_EQ(rows_of("EV2").substr(0, 12), "HEV=1 HEVV=2") << "the other evaluation stays";
    d.close();
  }
}

// The employee assignment asks the register for an evaluation and one of its evaluators.
TEST_F(RegisterTest, ASelectionOpensOnThePrimedEvaluationAndReturnsTheHighlightedEvaluator) {
  // Neither EV2 nor E3 is the first row of its list, so finding both highlighted proves that the
  // register opened on what the caller primed.
  call_from_caller("QXEV:BRWHEV", platform::kSelectRecord, "EV2", "E3");
  EXPECT_EQ(d.window().title, "Preparacion de Evaluaciones");
  EXPECT_FALSE(d.control("?Select:2").hidden);
  const ui::ListData& evaluations = d.control("?BROWSE:1").list;
  // A negative selection means that no row is highlighted; stopping here keeps it from being used
  // as an index.
  ASSERT_GE(evaluations.selected, 0);
  EXPECT_EQ(platform::text::clip(evaluations.rows[evaluations.selected].cells[0].text), "EV2");
  const ui::ListData& evaluators = d.control("?LIST").list;
  ASSERT_GE(evaluators.selected, 0);
  EXPECT_EQ(platform::text::clip(evaluators.rows[evaluators.selected].cells[0].text), "E3");
  d.select("?LIST", 0);
  d.press("?Select:2");
  // The highlight was moved from the primed E3 to row 0, so E2 must come back. The text starts
  // with 1 for a choice and 2 for a window closed without one, followed by the header's code, the
  // evaluator row's header code, the evaluator and the kind.
  EXPECT_EQ(left_text(), "1 EV2|EV2|E2|E");

  call_from_caller("QXEV:BRWHEV", platform::kSelectRecord, "EV1", "");
  d.close();
  EXPECT_EQ(left_text().substr(0, 1), "2") << "closed without choosing";
}

// What the security definition is handed: the controls offered to the customisation and, for
// the form, its fields, in window order.
TEST_F(RegisterTest, TheCustomisationIsOfferedTheRegistersControlsAndTheFormsFields) {
  start("BrwHEV");
  define_security();
  EXPECT_EQ(access.current, "Qxev:BrwHEV");
  // The comparison is by position, so moving, adding or removing a control on the window means
  // changing this list too.
  EXPECT_EQ(access.defined_controls,
            (V{"?Select:2", "?HEV:CNSHEV", "?HEV:DESCRIPCION", "?Insert", "?Change", "?Delete",
               "?HEVV:EVALUADOR", "?Insert:2", "?Change:2", "?Delete:2", "?Insert:3",
               "?Change:3", "?Delete:3", "?Close", "?Help"}));
  EXPECT_TRUE(access.defined_fields.empty());
  d.close();

  open_header("EV1", platform::kChangeRecord);
  define_security();
  EXPECT_EQ(access.current, "Qxev:FrmHEV");
  // One list serves both expectations: the fields are these entries paired with the table HEV, and
  // the controls are the same entries followed by the three buttons. The valuation type is not
  // among them.
  const V entries = {"?HEV:CNSHEV",   "?HEV:DESCRIPCION", "?HEV:FIV",    "?HEV:FFV",
                     "?HEV:IDPREPARADOR", "?HEV:FECHAREAL", "?HEV:ESTADO", "?HEV:CNSFMT",
                     "?HEV:CIUDAD",   "?HEV:CNSHETV"};
  V fields;
  for (const auto& f : access.defined_fields) fields.push_back(f.control + "|" + f.table);
  V expected_fields;
  for (const auto& e : entries) expected_fields.push_back(e + "|HEV");
  EXPECT_EQ(fields, expected_fields);
  V expected_controls = entries;
  for (const char* b : {"?OK", "?Cancel", "?Help"}) expected_controls.push_back(b);
  EXPECT_EQ(access.defined_controls, expected_controls);
  d.close();
}

}  // namespace
