// The security definition window: an administrator hides or disables a procedure's controls
// and gives its form fields labels and flags, for a group or for all; the framework's tables
// keep them and the procedure's next opening applies them.
#include "tests/suite/framework/access_fixture.h"

namespace {

namespace ui = platform::ui;
using frameworktest::FrameworkWindowTest;

// SetUp stores one factor and three users. The last login is the session in force, so each test
// starts as JEFE, who defines the settings, and logs in as ANA or LUIS to see them applied.
class SecurityDefinitionTest : public FrameworkWindowTest {
 protected:
  void SetUp() override {
    factor("F01", "Liderazgo", 10);
    login("ANA", "RRHH");
    grant("ANA", {1, 1, 1, 1});
    login("LUIS", "VENT");
    grant("LUIS", {1, 1, 1, 1});
    login("JEFE", "", true);
  }

  // The buffer and the request are set inside the started procedure, right before the form reads
  // them. The request is captured by value because the form is still open after open_form has
  // returned.
  void open_form(uint8_t request = platform::kChangeRecord) {
    d.start([this, request] {
      platform::db::buffer(suite::table("FTE")).set("CNSFTE", "F01");
      platform::GlobalRequest() = request;
      classestest::FrmFactor(calls);
    });
  }
  // Needs a form already open, since the key acts on the procedure in front. The ASSERT leaves
  // only this helper when it fails, not the test that called it.
  void define() {
    d.key(ui::kAltF12);
    d.answer(ui::kYes);
    ASSERT_EQ(d.window().title, "Definición de Seguridad");
  }
  // Gives one column of a list from top to bottom; a row too short for it throws instead of being
  // skipped.
  std::vector<std::string> column_of(const std::string& list, size_t column) {
    std::vector<std::string> out;
    for (const auto& r : d.rows(list)) out.push_back(r.at(column));
    return out;
  }
};

TEST_F(SecurityDefinitionTest, ControlSettingsApplyFromTheNextOpening) {
  open_form();
  define();
  EXPECT_EQ(column_of("?CONTROLES", 0),
            (std::vector<std::string>{"?FTE:CNSFTE", "?FTE:DESCRIPCION", "?FTE:PONDERADOR", "?OK",
                                      "?Cancel", "?Help"}));
  // The buttons are controls but not fields, so this list has three rows where the other has six.
  EXPECT_EQ(column_of("?CAMPOS", 0),
            (std::vector<std::string>{"?FTE:CNSFTE", "?FTE:DESCRIPCION", "?FTE:PONDERADOR"}));
  EXPECT_EQ(column_of("?CAMPOS", 1), (std::vector<std::string>{"FTE", "FTE", "FTE"}));
  // Rows count from 0: 5 is ?Help, 2 is ?FTE:PONDERADOR and 0 is ?FTE:CNSFTE.
  d.select("?CONTROLES", 5);
  d.press("?Ocultar");
  d.select("?CONTROLES", 2);
  d.press("?Deshabilitar");
  // Hiding a control and then choosing Normal must leave its state blank, as if it had never been
  // set.
  d.select("?CONTROLES", 0);
  d.press("?Ocultar");
  d.press("?Normal");
  EXPECT_EQ(column_of("?CONTROLES", 1),
            (std::vector<std::string>{"", "", "Deshabilitado", "", "", "Oculto"}));
  d.press("?Close");
  EXPECT_FALSE(d.control("?Help").hidden) << "the open window keeps its controls";
  d.press("?Cancel");

  // The control is stored upper-cased as ?HELP, and the empty GRUPO makes the setting one for all
  // groups.
  EXPECT_EQ(count("SELECT COUNT(*) FROM SCC WHERE APLICACION = 'QXEV' AND "
                  "PROCESO = 'PRUEBA:FRMFACTOR' AND CONTROL = '?HELP' AND GRUPO = '' AND "
                  "TIPO = '1' AND LETRA = 'O'"),
            1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM SPR WHERE PROCESO = 'PRUEBA:FRMFACTOR' AND CONTROLES = 1"),
            1);
  // The setting was made for all, so a user of group RRHH gets it too, in a form opened after the
  // definition was stored.
  login("ANA", "RRHH");
  open_form();
  EXPECT_TRUE(d.control("?Help").hidden);
  EXPECT_TRUE(d.control("?FTE:PONDERADOR").disabled);
  EXPECT_FALSE(d.control("?FTE:CNSFTE").hidden) << "set back to normal";
}

TEST_F(SecurityDefinitionTest, FieldSettingsForAGroupOrForAll) {
  open_form();
  define();
  d.choose_tab("?Tab:Campos");
  // Row 1 is ?FTE:DESCRIPCION. With ?GRUPO still empty, this first setting is the one for all
  // groups.
  d.select("?CAMPOS", 1);
  d.type("?ETIQUETA", "Resumen");
  d.press("?NOCAMBIA");
  d.press("?Guardar");
  d.type("?GRUPO", "rrhh");
  // The row is chosen again after the group changes, so that the entry fields show that group's
  // setting and not the earlier one.
  d.select("?CAMPOS", 1);
  EXPECT_EQ(d.control("?ETIQUETA").value, "") << "the group has no setting of its own yet";
  d.type("?ETIQUETA", "Solo RRHH");
  d.press("?OCULTA");
  d.press("?Guardar");
  EXPECT_EQ(d.rows("?CAMPOS")[1][2], "Solo RRHH");
  EXPECT_EQ(d.rows("?CAMPOS")[1][3], "Oculto");
  // Emptying the group brings back the general setting, which the group's own has not overwritten.
  d.type("?GRUPO", "");
  EXPECT_EQ(d.rows("?CAMPOS")[1][2], "Resumen");
  EXPECT_EQ(d.rows("?CAMPOS")[1][3], "Deshabilitado al cambiar");
  d.close();
  d.press("?Cancel");
  EXPECT_EQ(count("SELECT COUNT(*) FROM SFL WHERE TABLA = 'FTE' AND CAMPOS = 1 AND PORGRUPO = 1"),
            1);

  struct Case {
    const char* user;
    const char* group;
    uint8_t request;
    const char* prompt;
    bool hidden, disabled;
  };
  // A group's setting replaces the general one whole: ANA's field is hidden but not disabled.
  // LUIS's group has none, so the general one applies, and it disables the field on a change but
  // not on an insert.
  const Case cases[] = {
      {"ANA", "RRHH", platform::kChangeRecord, "Solo RRHH", true, false},
      {"LUIS", "VENT", platform::kChangeRecord, "Resumen", false, true},
      {"LUIS", "VENT", platform::kInsertRecord, "Resumen", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user + std::string(" request ") + std::to_string(c.request));
    login(c.user, c.group);
    open_form(c.request);
    EXPECT_EQ(d.control("?FTE:DESCRIPCION:Prompt").text, c.prompt);
    EXPECT_EQ(d.control("?FTE:DESCRIPCION").hidden, c.hidden);
    EXPECT_EQ(d.control("?FTE:DESCRIPCION").disabled, c.disabled);
    d.press("?Cancel");
  }
}

}  // namespace
