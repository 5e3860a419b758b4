// Access rights and screen customisation as windows apply them, with the framework's own
// services: the rights byte on list buttons, actions, context menus and calls; the access
// check; the table, field and control settings; Alt+F11 and Alt+F12.
#include <mutex>

#include "suite/framework/settings.h"
#include "tests/suite/framework/access_fixture.h"

namespace {

namespace ui = platform::ui;
using frameworktest::FrameworkWindowTest;

// The window has three sets of update buttons, one for each list below. As the menus show, the
// plain names serve ?BROWSE:1 and those ending in :3 serve ?LIST:2.
const char* const kUpdateButtons[] = {"?Insert",   "?Change",   "?Delete",
                                      "?Insert:2", "?Change:2", "?Delete:2",
                                      "?Insert:3", "?Change:3", "?Delete:3"};
const char* const kLists[] = {"?BROWSE:1", "?LIST", "?LIST:2"};

class AccessTest : public FrameworkWindowTest {
 protected:
  // One row at each level, factor, question and value, so that each list has something to change
  // or delete.
  void SetUp() override {
    factor("F01", "Liderazgo", 10);
    question("F01", "P1", "Escucha a su equipo", 60);
    value("F01", "P1", "A", "Siempre", 1);
  }
  // The context menu of a list, as the names of the buttons its entries stand for.
  std::vector<std::string> menu(const std::string& list) { return d.control(list).list.menu; }
};

// The four numbers of a rights value are add, change, delete and view only, in that order. With
// the first three set, the window behaves as if it had no restrictions.
TEST_F(AccessTest, AllRightsKeepTheButtonsActionsAndMenus) {
  login("ANA", "RRHH");
  grant("ANA", {1, 1, 1, 0});
  start_list();
  for (const char* b : kUpdateButtons) EXPECT_FALSE(d.control(b).hidden) << b;
  EXPECT_EQ(menu("?BROWSE:1"), (std::vector<std::string>{"?Insert", "?Change", "?Delete"}));
  EXPECT_EQ(menu("?LIST:2"), (std::vector<std::string>{"?Insert:3", "?Change:3", "?Delete:3"}));
  d.press("?Change:3");
  EXPECT_EQ(d.window().title, "Valores Permitidos");
  EXPECT_EQ(suite::ktb().PROCESO, "Prueba:FrmValor") << "the last window to open sets it";
}

// View only takes away the ways to update: the buttons, the menus and the double click, which
// would otherwise press for a change.
TEST_F(AccessTest, AViewOnlyUserGetsNoUpdateButtonsActionsOrMenus) {
  login("ANA", "RRHH");
  grant("ANA", {0, 0, 0, 1});
  start_list();
  for (const char* b : kUpdateButtons) EXPECT_TRUE(d.control(b).hidden) << b;
  for (const char* l : kLists) EXPECT_TRUE(menu(l).empty()) << l;
  d.activate("?BROWSE:1", 0);  // a double click would change
  EXPECT_EQ(d.window().title, "Factores de Evaluacion");
  // A call the window makes itself keeps its request: the rights byte is 1, not 0.
  d.press("?Buscar");
  // Each log line is the called procedure and the request number it received.
  EXPECT_EQ(calls.log.lines(), std::vector<std::string>{"SlcLookup 4"});
}

// No right at all is not the same as view only. The buttons stay visible, but whatever they call
// receives request 6, which opens the form for viewing; even the lookup, which gets 4 in the test
// above, gets 6 here.
TEST_F(AccessTest, AUserWithoutAnyRightOpensEveryCallInViewMode) {
  login("ANA", "RRHH");
  grant("ANA", {0, 0, 0, 0});
  start_list();
  for (const char* b : kUpdateButtons) EXPECT_FALSE(d.control(b).hidden) << b;
  for (const char* l : kLists) EXPECT_TRUE(menu(l).empty()) << l;
  d.press("?Change");
  EXPECT_EQ(d.window().title, "Registro de Factores");
  EXPECT_EQ(d.control("?FTE:CNSFTE").value, "F01");
  EXPECT_TRUE(d.control("?FTE:DESCRIPCION").read_only);
  // The first form has to be closed before the list can take the next press.
  d.press("?OK");
  d.press("?Insert:2");
  EXPECT_EQ(d.window().title, "Registro de Preguntas de Evaluacion");
  EXPECT_EQ(d.window().status_bar, "View Record");
  d.press("?Cancel");
  d.press("?Buscar");
  EXPECT_EQ(calls.log.lines(),
            (std::vector<std::string>{"FrmFactor 6", "FrmPregunta 6", "SlcLookup 6"}));
}

// Only the change right is missing, and only the change buttons go. The context menus are all or
// nothing: they disappear from the three lists although adding and deleting are still allowed.
TEST_F(AccessTest, ButtonsAndActionsFollowEachRight) {
  login("ANA", "RRHH");
  grant("ANA", {1, 0, 1, 0});
  start_list();
  for (const char* b : {"?Insert", "?Delete:2", "?Insert:3"})
    EXPECT_FALSE(d.control(b).hidden) << b;
  for (const char* b : {"?Change", "?Change:2", "?Change:3"}) EXPECT_TRUE(d.control(b).hidden) << b;
  for (const char* l : kLists) EXPECT_TRUE(menu(l).empty()) << l;
  d.activate("?LIST", 0);
  EXPECT_EQ(d.window().title, "Factores de Evaluacion") << "the change action is off";
  d.press("?Delete:2");
  EXPECT_EQ(d.window().title, "Registro de Preguntas de Evaluacion");
  d.press("?Cancel");
  // The single entry also proves that the double click above called nothing.
  EXPECT_EQ(calls.log.lines(), std::vector<std::string>{"FrmPregunta 3"});
}

TEST_F(AccessTest, ARefusedWindowIsNeverShown) {
  login("ANA", "RRHH");
  grant("ANA", {1, 1, 1, 1});
  // Removes the form's rights and keeps the list's, so the list opens and its call is what gets
  // refused. Procedure names are stored in capitals, hence the spelling here.
  exec("DELETE FROM DER WHERE PROCESO = 'PRUEBA:FRMFACTOR'");
  start_list();
  // The refusal is reported on standard error alone, so the capture has to surround the press that
  // causes it.
  testing::internal::CaptureStderr();
  d.press("?Change");
  std::string logged = testing::internal::GetCapturedStderr();
  EXPECT_NE(logged.find("qxev: acceso denegado a Prueba:FrmFactor para "), std::string::npos)
      << logged;
  EXPECT_EQ(d.stack().windows.size(), 1u) << "the form did not open";
  EXPECT_FALSE(d.message_box().has_value()) << "and said nothing";
  // The call is logged even so: the form is entered with request 2 and gives up before it shows.
  EXPECT_EQ(calls.log.lines(), std::vector<std::string>{"FrmFactor 2"});
  d.close();

  // This user was granted nothing, so the list itself is refused and its caller sees a cancelled
  // request.
  login("BETO", "VENT");
  start_list();
  EXPECT_TRUE(d.view().stacks.empty());
  EXPECT_EQ(response, platform::kRequestCancelled);
}

// The user holds every right here, so what shuts the form is the table's setting and not the
// access check.
TEST_F(AccessTest, ATableSettingShutsItsFormsBeforeTheyShow) {
  login("ANA", "RRHH");
  grant("ANA", {1, 1, 1, 1});
  exec("INSERT INTO SFL (TABLA, CAMPOS, PORGRUPO, BLOQUEADA) VALUES ('FTE', 0, 0, 1)");
  // Opens the form directly, without a list, to read the response it leaves. The request is a
  // global, so it is set right before the call.
  d.start([this] {
    platform::GlobalRequest() = platform::kInsertRecord;
    classestest::FrmFactor(calls);
    response = platform::GlobalResponse();
  });
  EXPECT_TRUE(d.view().stacks.empty()) << "nothing shown";
  EXPECT_EQ(response, platform::kRequestCancelled);
  // The one factor is the row from `SetUp`; the refused insert left nothing behind.
  EXPECT_EQ(count("SELECT COUNT(*) FROM FTE"), 1);
  start_list();
  d.press("?Insert:2");
  EXPECT_EQ(d.window().title, "Registro de Preguntas de Evaluacion")
      << "another table's form opens";
}

// A field, the request its form is opened with, and the state the settings should leave it in.
struct FieldCase {
  const char* control;
  uint8_t request;
  bool hidden, disabled, required;
  const char* prompt;
};

TEST_F(AccessTest, FieldSettingsRelabelHideDisableAndRequire) {
  login("ANA", "RRHH");
  grant("ANA", {1, 1, 1, 1});
  // The 1 is CAMPOS, which makes the form read the field settings of this table; without it the
  // rows below would have no effect.
  exec("INSERT INTO SFL (TABLA, CAMPOS, PORGRUPO, BLOQUEADA) VALUES ('FTE', 1, 0, 0)");
  exec("INSERT INTO SFC VALUES ('FTE', '?FTE:CNSFTE', '', 'Código', 0, 0, 1, 0, 1)");
  exec("INSERT INTO SFC VALUES ('FTE', '?FTE:DESCRIPCION', '', '', 1, 0, 0, 1, 0)");
  exec("INSERT INTO SFC VALUES ('FTE', '?FTE:PONDERADOR', '', '', 1, 0, 1, 0, 0)");
  // The key field and the weight are disabled on a change, and the key stays open on an insert,
  // where it must be typed. A setting with an empty prompt keeps the window's own text, as
  // "Descripción :" shows.
  const FieldCase cases[] = {
      {"?FTE:CNSFTE", platform::kInsertRecord, false, false, true, "Código"},
      {"?FTE:CNSFTE", platform::kChangeRecord, false, true, true, "Código"},
      {"?FTE:DESCRIPCION", platform::kInsertRecord, true, false, false, "Descripción :"},
      {"?FTE:DESCRIPCION", platform::kChangeRecord, true, false, false, "Descripción :"},
      {"?FTE:PONDERADOR", platform::kChangeRecord, false, true, false, "Ponderador :"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " request " + std::to_string(c.request));
    d.start([this, &c] {
      // A change needs to know its record, so the key is put in the table's buffer before the form
      // opens.
      platform::db::buffer(suite::table("FTE")).set("CNSFTE", "F01");
      platform::GlobalRequest() = c.request;
      classestest::FrmFactor(calls);
    });
    const ui::Control& entry = d.control(c.control);
    EXPECT_EQ(entry.hidden, c.hidden);
    EXPECT_EQ(entry.disabled, c.disabled);
    EXPECT_EQ(entry.required, c.required);
    // The label is a separate control named after the field, and it must be hidden together with
    // it.
    EXPECT_EQ(d.control(std::string(c.control) + ":Prompt").text, c.prompt);
    EXPECT_EQ(d.control(std::string(c.control) + ":Prompt").hidden, c.hidden);
    d.press("?Cancel");
  }
}

// Two settings compete for the same field, one for everybody, with a blank group, and one for the
// user's group.
TEST_F(AccessTest, FieldSettingsArePerGroupOnlyWhenTheTableSaysSo) {
  login("ANA", "RRHH");
  grant("ANA", {1, 1, 1, 1});
  exec("INSERT INTO SFC VALUES ('FTE', '?FTE:CNSFTE', '', 'Para todos', 0, 0, 0, 0, 0)");
  exec("INSERT INTO SFC VALUES ('FTE', '?FTE:CNSFTE', 'RRHH', 'Para RRHH', 0, 0, 0, 0, 0)");
  struct Case {
    const char* setting;
    const char* prompt;
  };
  // The cases build on each other and must keep their order: the first inserts the table's row,
  // the next two update it. With CAMPOS at 0 the window's own label stays even though PORGRUPO is
  // 1.
  const Case cases[] = {
      {"INSERT INTO SFL VALUES ('FTE', 0, 1, 0)", "Factor :"},
      {"UPDATE SFL SET CAMPOS = 1, PORGRUPO = 0", "Para todos"},
      {"UPDATE SFL SET PORGRUPO = 1", "Para RRHH"},
  };
  for (const auto& c : cases) {
    exec(c.setting);
    d.start([this] {
      platform::GlobalRequest() = platform::kInsertRecord;
      classestest::FrmFactor(calls);
    });
    EXPECT_EQ(d.control("?FTE:CNSFTE:Prompt").text, c.prompt) << c.setting;
    d.press("?Cancel");
  }
}

// A control setting names the program, procedure, control, group, kind and letter. Control names
// are in capitals in the table and still match ?Insert or ?Close in the window, and a small "d"
// disables.
TEST_F(AccessTest, ControlSettingsHideOrDisableByKindAndLetter) {
  login("ANA", "RRHH");
  grant("ANA", {1, 1, 1, 1});
  exec("INSERT INTO SPR VALUES ('QXEV', 'PRUEBA:BRWFACTORES', 1, '')");
  exec("INSERT INTO SCC VALUES ('QXEV', 'PRUEBA:BRWFACTORES', '?INSERT', '', '1', 'd')");
  exec("INSERT INTO SCC VALUES ('QXEV', 'PRUEBA:BRWFACTORES', '?CHANGE', 'RRHH', '1', 'x')");
  exec("INSERT INTO SCC VALUES ('QXEV', 'PRUEBA:BRWFACTORES', '?DELETE', '', '1', '')");
  exec("INSERT INTO SCC VALUES ('QXEV', 'PRUEBA:BRWFACTORES', '?HELP', 'VENT', '1', 'D')");
  exec("INSERT INTO SCC VALUES ('QXEV', 'PRUEBA:BRWFACTORES', '?CLOSE', '', '2', 'x')");
  start_list();
  struct Case {
    const char* control;
    bool hidden, disabled;
  };
  const Case cases[] = {
      {"?Insert", false, true},  // kind 1, "d": disabled
      {"?Change", true, false},  // kind 1, another letter, the user's group: hidden
      {"?Delete", true, false},  // kind 1, blank letter: hidden
      {"?Help", false, false},   // another group's setting
      {"?Close", false, false},  // kind 2 disables on a change request only
  };
  for (const auto& c : cases) {
    EXPECT_EQ(d.control(c.control).hidden, c.hidden) << c.control;
    EXPECT_EQ(d.control(c.control).disabled, c.disabled) << c.control;
  }
  d.close();

  // Kind 2 on a form opened for a change.
  exec("INSERT INTO SPR VALUES ('QXEV', 'PRUEBA:FRMFACTOR', 1, '')");
  exec("INSERT INTO SCC VALUES ('QXEV', 'PRUEBA:FRMFACTOR', '?OK', '', '2', 'S')");
  // The same setting is tried with both requests: the OK button must stay enabled on the insert
  // and be disabled on the change.
  for (uint8_t request : {platform::kInsertRecord, platform::kChangeRecord}) {
    d.start([this, request] {
      platform::db::buffer(suite::table("FTE")).set("CNSFTE", "F01");
      platform::GlobalRequest() = request;
      classestest::FrmFactor(calls);
    });
    EXPECT_EQ(d.control("?OK").disabled, request == platform::kChangeRecord) << int(request);
    d.press("?Cancel");
  }

  // Without the procedure's own setting its controls' settings are not read.
  exec("UPDATE SPR SET CONTROLES = 0");
  start_list();
  EXPECT_FALSE(d.control("?Change").hidden);
}

// The setting hides one button, yet inserting stops in the three lists. The other two insert
// buttons are still drawn, but pressing them does nothing, and the context menus are gone as a
// whole.
TEST_F(AccessTest, OneHiddenInsertButtonStopsEveryListInserting) {
  login("ANA", "RRHH");
  grant("ANA", {1, 1, 1, 1});
  exec("INSERT INTO SPR VALUES ('QXEV', 'PRUEBA:BRWFACTORES', 1, '')");
  exec("INSERT INTO SCC VALUES ('QXEV', 'PRUEBA:BRWFACTORES', '?INSERT:2', '', '1', 'O')");
  start_list();
  EXPECT_TRUE(d.control("?Insert:2").hidden);
  EXPECT_FALSE(d.control("?Insert").hidden);
  EXPECT_FALSE(d.control("?Insert:3").hidden);
  for (const char* l : kLists) EXPECT_TRUE(menu(l).empty()) << l;
  d.press("?Insert");
  d.press("?Insert:3");
  EXPECT_EQ(d.window().title, "Factores de Evaluacion");
  d.press("?Change:3");
  EXPECT_EQ(d.window().title, "Valores Permitidos") << "the other actions stay";
  d.press("?Cancel");
  // Neither press of an insert button reached a form; the change is the only call made.
  EXPECT_EQ(calls.log.lines(), std::vector<std::string>{"FrmValor 2"});
}

TEST_F(AccessTest, AltF11ShowsTheProceduresDocument) {
  login("ANA", "RRHH");
  grant("ANA", {1, 1, 1, 1});
  // The 0 means the procedure has no control settings, which does not keep its document from being
  // shown.
  exec("INSERT INTO SPR VALUES ('QXEV', 'PRUEBA:BRWFACTORES', 0, '/docs/factores.pdf')");
  std::mutex m;
  std::vector<std::string> shown;
  suite::set_document_presenter([&](const std::string& name, const std::string& address) {
    std::lock_guard g(m);
    shown.push_back(name + " " + address);
  });
  start_list();
  d.key(ui::kAltF11);
  // The presenter holds references to `m` and `shown`, so it is taken out before they go out of
  // scope.
  suite::set_document_presenter(nullptr);
  // The colon of the procedure's name becomes an underscore in the name handed to the presenter.
  EXPECT_EQ(shown, std::vector<std::string>{"Prueba_BrwFactores /docs/factores.pdf"});
}

TEST_F(AccessTest, AltF12AsksAndOpensTheSecurityDefinitionForThoseAllowed) {
  login("ANA", "RRHH");
  grant("ANA", {1, 1, 1, 1});
  // The trailing blanks are there to be trimmed: the caption below ends in "3.1".
  suite::ktb().CNFOPCION = "3.1   ";
  start_list();
  d.key(ui::kAltF12);
  ASSERT_TRUE(d.message_box().has_value());
  // A copy, so that the checks do not depend on the box that `answer` closes.
  const ui::MessageBox box = *d.message_box();
  EXPECT_EQ(box.caption, "PRUEBA VERSION 3.1");
  EXPECT_EQ(box.text, "Define Seguridad en Prueba| para el Procedimiento :| ? Prueba:BrwFactores");
  EXPECT_EQ(box.icon, ui::Icon::kInformation);
  EXPECT_EQ(box.buttons, ui::kYes | ui::kCancel);
  EXPECT_EQ(box.default_button, ui::kCancel);
  d.answer(ui::kCancel);
  EXPECT_EQ(d.stack().windows.size(), 1u);

  // Ana may not define security: yes changes nothing.
  d.key(ui::kAltF12);
  d.answer(ui::kYes);
  EXPECT_EQ(d.stack().windows.size(), 1u);
  // A window that opens puts its own name in PROCESO, so the list's name still being there shows
  // that no other window opened.
  EXPECT_EQ(suite::ktb().PROCESO, "Prueba:BrwFactores");
  d.close();

  // An administrator with no group and no rights granted; both the list and the security window
  // open for him.
  login("JEFE", "", true);
  start_list();
  d.key(ui::kAltF12);
  d.answer(ui::kYes);
  // An assertion, since the controls read next exist only in the security window.
  ASSERT_EQ(d.window().title, "Definición de Seguridad");
  EXPECT_EQ(d.control("?PROCESO").value, "Prueba:BrwFactores");
  std::vector<std::string> controls;
  for (const auto& r : d.rows("?CONTROLES")) controls.push_back(r[0]);
  // The order is checked as well as the names, so a control added to the list window or moved in
  // it changes this expectation.
  EXPECT_EQ(controls, (std::vector<std::string>{"?Select:2", "?FTE:CNSFTE", "?Insert", "?Change",
                                                "?Delete", "?FTE:DESCRIPCION", "?Close", "?Help",
                                                "?Insert:2", "?Change:2", "?Delete:2", "?Insert:3",
                                                "?Change:3", "?Delete:3"}));
  EXPECT_TRUE(d.rows("?CAMPOS").empty()) << "a list window has no field list";
}

}  // namespace
