// The evaluation entry of one employee: the evaluation, the employee's data from the master and
// the company's structures, the three facts kept in the caller's employee row, the format that
// the employee's policies choose and its tree of sections and items.
#include <filesystem>
#include <mutex>

#include "platform/settings/ini.h"
#include "platform/text/dates.h"
#include "suite/globals/globals.h"
#include "suite/query/variables.h"
#include "tests/qxev/catalogues/catalogues_fixture.h"

namespace {

using cataloguestest::CatalogueTest;
namespace ui = platform::ui;
namespace db = platform::db;
using V = std::vector<std::string>;

constexpr const char* kTree = "?Tree";

class EvaluationEntryTest : public CatalogueTest {
 protected:
  EvaluationEntryTest() {
    suite::glo().CIAUSR = "01";
    suite::glo().COMPANIA = "01";
    employee_row({"E1", "Pérez Gómez", "Ana María", "m", "Ca", "BOG", "MED", "O1", "ADM", "N1"});
    exec("UPDATE EMP SET HIJOS = 2, DIRECCION = 'Calle 1 # 2-3', TELEFONO = '6015551234', "
         "AREA = 'A1', UBICACION = 'U1', SECCION = 'S1', SUC_CIA = 'B1', CCOSTO = 'C1' "
         "WHERE EMPLEADO = 'E1'",
         {});
    exec("INSERT INTO CIU (CIUDAD, NOMBRE) VALUES ('BOG', 'Bogotá'), ('MED', 'Medellín')", {});
    exec("INSERT INTO OFI (OFICIO, DESCRIPCION) VALUES ('O1', 'Analista de nómina')", {});
    // The structures of the company: the cost centre comes after the location and shows in
    // the same place.
    int index = 0;
    for (const char* s : {"Ubicaciones", "Areas", "Grupos", "Secciones", "Sucursales", "Ccosto",
                          "Niveles"}) {
      exec("INSERT INTO TRC (COMPANIA, NOMBRE, INDICE) VALUES ('01', ?, ?)",
           {s, std::to_string(++index)});
      exec("INSERT INTO DTR (ATRIBUTO, CODIGO, PORCOMPANIA) VALUES (?, ?, ?)",
           {s, s, std::string(s) == "Ubicaciones" ? "1" : "0"});
    }
    exec("INSERT INTO TRC (COMPANIA, NOMBRE, INDICE) VALUES ('02', 'Deptos', 1)", {});
    for (const V& r : std::vector<V>{{"Areas", "A1", "Área de nómina"},
                                     {"Grupos", "ADM", "Administrativo"},
                                     {"Secciones", "S1", "Sección liquidación"},
                                     {"Sucursales", "B1", "Sucursal centro"},
                                     {"Ccosto", "C1", "Centro de costo uno"},
                                     {"Ubicaciones", "U1", "Común, no mostrada"}})
      exec("INSERT INTO DTS (TABLA, CODIGO, DESCRIPCION) VALUES (?, ?, ?)", r);
    exec("INSERT INTO DTX (TABLA, CODIGO, COMPANIA, DESCRIPCION) VALUES "
         "('Ubicaciones', 'U1', '01', 'Sede norte'), ('Ubicaciones', 'U1', '02', 'Sede sur')",
         {});
    exec("INSERT INTO HEV (CNSHEV, DESCRIPCION, CNSFMT) VALUES ('EV1', 'Desempeño 2026', 'F1')",
         {});
  }

  void exec(const std::string& sql, const V& values) {
    db::Query q(tdb.db(), sql);
    for (const auto& v : values) q.bind(v);
    q.execute();
  }
  // code, surnames, names, sex, marital status, city, birth city, job, group, level.
  void employee_row(const V& v) {
    exec("INSERT INTO EMP (EMPLEADO, APELLIDOS, NOMBRES, SEXO, ESTADOCIVIL, CIUDAD, LUGARNAC, "
         "OFICIO, GRUPO, NIVEL) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         v);
  }
  void born(const std::string& employee, int day) {
    db::Query q(tdb.db(), "UPDATE EMP SET FECHANAC = ?, FECHAINGRESO = ? WHERE EMPLEADO = ?");
    q.bind(db::DateValue{day}).bind(db::DateValue{platform::text::day_number(2015, 3, 9)});
    q.bind(employee);
    q.execute();
  }
  void format(const std::string& code, const std::string& policy, const std::string& kind = "Ev") {
    exec("INSERT INTO FMT (CNSFMT, DESCRIPCION, POLITICA, TP_FMT) VALUES (?, ?, ?, ?)",
         {code, "Formato " + code, policy, kind});
  }
  void section(const std::string& format, const std::string& code, const std::string& text,
               int priority) {
    exec("INSERT INTO FMTM (CNSFMT, CNSFMTM, DESCRIPCION, PRIORIDAD) VALUES (?, ?, ?, ?)",
         {format, code, text, std::to_string(priority)});
  }
  void item(const std::string& format, const std::string& section, int n, const std::string& title,
            const std::string& kind, const std::string& target, const std::string& policy = "") {
    exec("INSERT INTO FMTX (CNSFMT, CNSFMTM, CNSFMTX, TITULO, TIPO, DESTINO, POLITICA) "
         "VALUES (?, ?, ?, ?, ?, ?, ?)",
         {format, section, std::to_string(n), title, kind, target, policy});
  }
  // One criterion of a policy: table, field, operator, value.
  void criterion(const std::string& policy, int n, const V& c) {
    exec("INSERT INTO PLX (POLITICA, CNS_PLX, TABLA, CAMPO, OPERADOR, VALOR) "
         "VALUES (?, ?, ?, ?, ?, ?)",
         {policy, std::to_string(n), c[0], c[1], c[2], c[3]});
  }
  void assigned(const std::string& employee, const std::string& known = "1.5") {
    exec("INSERT INTO HEVE (CNSHEV, EMPLEADO, EVALUADOR, TIEMPOCONC) VALUES ('EV1', ?, 'V1', ?)",
         {employee, known});
  }

  // Opens the entry as the employee selector does: the evaluation and the employee's row read
  // into the buffers; when it ends, what it left in the row is kept.
  void open(const std::string& employee) {
    d.start(
        [this, employee] {
          read("HEV", {{"CNSHEV", "EV1"}});
          read("HEVE", {{"CNSHEV", "EV1"}, {"EMPLEADO", employee}});
          platform::GlobalRequest() = platform::kNoRequest;
          if (!suite::ProcedureRegistry::instance().call("QXEV:WINEVA"))
            throw std::logic_error("no WinEva");
          const db::Record& r = db::buffer(suite::table("HEVE"));
          std::lock_guard g(left_.mutex);
          left_.text = platform::text::plain_number(r.real("TIEMPOCONC")) + "|" +
                       platform::text::plain_number(r.real("TIEMPOAORD")) + "|" +
                       platform::text::iso_date(r.date("FREAL")) + "|" + suite::glo().E_D;
        },
        "caller");
  }
  std::string left() {
    std::lock_guard g(left_.mutex);
    return left_.text;
  }
  std::string value(const std::string& control) { return d.control(control).value; }

  // The tree as "level text" lines.
  std::vector<std::string> tree() {
    std::vector<std::string> out;
    for (const auto& r : d.control(kTree).list.rows)
      out.push_back(std::to_string(r.level) + " " + r.cells.at(0).text);
    return out;
  }
  // The messages shown, answered one by one.
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    while (auto m = d.message_box()) {
      out.push_back(m->caption + ": " + m->text);
      d.answer(ui::kOk);
    }
    return out;
  }

 private:
  struct {
    std::mutex mutex;
    std::string text;
  } left_;
};

TEST_F(EvaluationEntryTest, ShowsTheEvaluationAndTheEmployeesDataFromTheMasterAndStructures) {
  format("F1", "");
  const int today = platform::text::today();
  born("E1", today - (30 * 365 + 10));
  assigned("E1");
  open("E1");
  EXPECT_EQ(d.window().title, "Evaluacion");
  const std::vector<std::pair<const char*, std::string>> shown = {
      {"?HEV:CNSHEV", "EV1"},
      {"?HEV:DESCRIPCION", "Desempeño 2026"},
      {"?HEVE:EVALUADOR", "V1"},
      {"?HEVE:TIEMPOCONC", "1.50"},
      {"?GLO:E_D", "E1"},
      {"?LOC:NOMBRES", "Ana María Pérez Gómez"},
      {"?LOC:DIRECCION", "Calle 1 # 2-3"},
      {"?LOC:CIUDAD", "Bogotá"},
      {"?LOC:FECHAINGRESO", "03.09.2015"},
      {"?LOC:LUGARNAC", "Medellín"},
      {"?LOC:EDAD", "30"},
      {"?LOC:SEXO", "Masculino"},
      {"?LOC:HIJOS", "2"},
      {"?LOC:ESTADOCIVIL", "Casado"},
      {"?LOC:TELEFONO", "6015551234"},
      {"?LOC:OFICIO", "Analista de nómina"},
      {"?LOC:UNIDADORG", "Área de nómina"},
      {"?LOC:DIVISION", "Sucursal centro"},
      // The location, per company, is overwritten by the cost centre that follows it.
      {"?LOC:SUBDIVISION", "Centro de costo uno"},
      {"?LOC:GRUPO", "Administrativo"},
      {"?LOC:AREA", "Sección liquidación"},
  };
  for (const auto& [control, expected] : shown) EXPECT_EQ(value(control), expected) << control;
  EXPECT_EQ(d.control("?HEV:CNSHEV:Prompt").text, "Evaluacion :");
  EXPECT_EQ(d.control("?HEVE:FREAL:Prompt").text, "Fecha de Realizacion :");
  EXPECT_EQ(d.control("?LOC:AREA:Prompt").text, "Area de Personal :");
  EXPECT_EQ(d.control("?Tab:2").text, "Unidad Organizacional");
  // A row without a date is given today's.
  const platform::text::Ymd t = platform::text::civil(today);
  char day[16];
  std::snprintf(day, sizeof day, "%02d.%02d.%04d", t.day, t.month, t.year);
  EXPECT_EQ(value("?HEVE:FREAL"), day);
  d.press("?BUTTON1");
  EXPECT_EQ(left(), "1.5|0|" + platform::text::iso_date(today) + "|E1");
}

TEST_F(EvaluationEntryTest, PersonalTextsAgeAndAMissingEmployee) {
  format("F1", "");
  const int today = platform::text::today();
  struct Case {
    V row;
    const char* days_in_year;  // blank: never set
    std::string sex, marital, age;
  };
  const std::vector<Case> cases = {
      {{"E2", "Ruiz", "Luisa", "F", "ca", "", "", "", "", ""}, "", "Femenino", "", "30"},
      {{"E3", "Soto", "Juan", "x", "SN", "", "", "", "", ""}, "0", "", "SND-NoDefinido", "30"},
      {{"E4", "Mora", "Eva", "M", "Un", "", "", "", "", ""}, "400", "Masculino", "Union Libre",
       "27"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row[0]);
    employee_row(c.row);
    born(c.row[0], today - (30 * 365 + 10));
    assigned(c.row[0]);
    if (*c.days_in_year) suite::set_variable("VSY:DiasANO", c.days_in_year);
    open(c.row[0]);
    EXPECT_EQ(value("?LOC:SEXO"), c.sex);
    EXPECT_EQ(value("?LOC:ESTADOCIVIL"), c.marital);
    EXPECT_EQ(value("?LOC:EDAD"), c.age);
    EXPECT_EQ(value("?LOC:CIUDAD"), "");
    EXPECT_EQ(value("?LOC:OFICIO"), "");
    d.press("?BUTTON1");
  }
  // An employee row whose employee is not in the master shows nothing of it.
  assigned("GONE");
  open("GONE");
  for (const char* c : {"?GLO:E_D", "?LOC:NOMBRES", "?LOC:EDAD", "?LOC:HIJOS", "?LOC:UNIDADORG"})
    EXPECT_EQ(value(c), "") << c;
  d.press("?BUTTON1");
  EXPECT_EQ(suite::glo().E_D, "");
}

TEST_F(EvaluationEntryTest, TheThreeFactsGoIntoTheCallersRowAndABadValueIsRefused) {
  format("F1", "");
  assigned("E1");
  open("E1");
  d.type("?HEVE:TIEMPOCONC", "3.25");
  d.type("?HEVE:TIEMPOAORD", "dos años");
  ASSERT_TRUE(d.message_box());
  d.answer(ui::kOk);
  d.type("?HEVE:TIEMPOAORD", "12");
  d.type("?HEVE:FREAL", "05.03.2026");
  EXPECT_EQ(value("?HEVE:TIEMPOAORD"), "12.00");
  // The calendar opens on the date and puts the one chosen back.
  d.press("?Calendar");
  ASSERT_TRUE(d.calendar());
  EXPECT_EQ(d.calendar()->day, platform::text::day_number(2026, 3, 5));
  d.pick_date(platform::text::day_number(2026, 3, 6));
  EXPECT_EQ(value("?HEVE:FREAL"), "06.03.2026");
  d.press("?BUTTON1");
  EXPECT_EQ(left(), "3.25|12|2026-03-06|E1");
}

// A format of three sections in priority order; an item excluded by its policy is left out,
// and a section whose items are all excluded is still listed.
TEST_F(EvaluationEntryTest, TheTreeListsTheSectionsAndTheItemsThePoliciesAllow) {
  format("F1", "");
  section("F1", "S01", "Datos generales", 2);
  section("F1", "S02", "Competencias", 1);
  section("F1", "S03", "Dirección", 3);
  item("F1", "S01", 1, "Información complementaria", "Plantilla", "EVDESEMP");
  item("F1", "S01", 2, "Relaciones del cargo", "Relaciones", "CARGO", "PADM");
  item("F1", "S02", 1, "Resultados por competencia", "Tabla", "HEVMRelaciones");
  item("F1", "S03", 1, "Plan de directivos", "Plantilla", "DIR", "PDIR");
  criterion("PADM", 1, {"EMP", "grupo", "=", "ADM"});
  criterion("PADM", 2, {"emp", "HIJOS", ">=", "2"});
  criterion("PDIR", 1, {"EMP", "NIVEL", "=", "N9"});
  assigned("E1");
  open("E1");
  EXPECT_EQ(messages(), V{});
  EXPECT_EQ(tree(), (V{"0 Formato F1", "1 Competencias", "2 Resultados por competencia",
                       "1 Datos generales", "2 Información complementaria",
                       "2 Relaciones del cargo", "1 Dirección"}));
  const auto& rows = d.control(kTree).list.rows;
  EXPECT_TRUE(rows[0].children && rows[0].expanded);
  EXPECT_TRUE(rows[3].children);
  EXPECT_FALSE(rows[6].children);  // nothing left under it
  // The format keeps the list's colour; sections show in blue, items in dark red.
  std::vector<std::string> colours;
  for (const auto& r : rows) colours.push_back(r.colour);
  EXPECT_EQ(colours, (V{"", "#0000FF", "#800000", "#0000FF", "#800000", "#800000", "#0000FF"}));
  EXPECT_TRUE(d.control("?BUTTON3").hidden);
  // A section folds away its items, and unfolds them again.
  d.contract(kTree, 3);
  EXPECT_EQ(tree().size(), 5u);
  EXPECT_EQ(tree()[4], "1 Dirección");
  d.expand(kTree, 3);
  EXPECT_EQ(tree().size(), 7u);
  // The criteria of the last policy tested stay in the shared list.
  ASSERT_EQ(suite::glo().QCL.size(), 1u);
  EXPECT_EQ(suite::glo().QCL[0].CAMPO, "EMP.NIVEL");
  d.press("?BUTTON1");
  platform::INIClass ini;
  ini.init((std::filesystem::path(platform::current_settings_manager()->path()).parent_path() /
            "KtbEmpr.ini")
               .string());
  EXPECT_EQ(ini.fetch("01Hi", "FormatoPatron", "-"), "F1");
}

// A format applies when its policy is blank or met; a policy item that names a column that is
// not the employee table's, or an operator that is not a comparison, is told by policy and item
// and matches nobody. Values are compared, never read as statement text.
TEST_F(EvaluationEntryTest, TheFormatsPolicyChoosesItAndABadPolicyItemMatchesNobody) {
  struct Case {
    const char* name;
    std::vector<V> criteria;
    bool applies;
    std::string message;
  };
  const std::string nobody = ": la política no la cumple ningún empleado.";
  const std::vector<Case> cases = {
      {"met", {{"EMP", "GRUPO", "=", "ADM"}, {"EMP", "NIVEL", "<>", "N9"}}, true, ""},
      {"no items", {}, true, ""},
      {"not met", {{"EMP", "GRUPO", "=", "ADM"}, {"EMP", "NIVEL", "=", "N9"}}, false, ""},
      {"number", {{"EMP", "HIJOS", ">", "1"}}, true, ""},
      {"date", {{"EMP", "FECHANAC", "<", "01/01/2000"}}, true, ""},
      {"quoted value", {{"EMP", "GRUPO", "=", "X' OR '1'='1"}}, false, ""},
      {"unknown column",
       {{"EMP", "GRUPO", "=", "ADM"}, {"EMP", "SUELDO", "=", "1"}},
       false,
       "La política P, en su variable 2, compara el campo \"EMP.SUELDO\", que no es una columna "
       "de la tabla de empleados" + nobody},
      {"text in the field",
       {{"EMP", "GRUPO = GRUPO OR 1", "=", "1"}},
       false,
       "La política P, en su variable 1, compara el campo \"EMP.GRUPO = GRUPO OR 1\", que no es "
       "una columna de la tabla de empleados" + nobody},
      {"other table",
       {{"HEV", "CNSHEV", "=", "EV1"}},
       false,
       "La política P, en su variable 1, compara el campo \"HEV.CNSHEV\", que no es de la tabla "
       "de empleados" + nobody},
      {"unknown operator",
       {{"EMP", "GRUPO", "LIKE", "A%"}},
       false,
       "La política P, en su variable 1, usa el operador \"LIKE\", que no es uno de los "
       "operadores de comparación (=, <>, <, <=, >, >=)" + nobody},
      {"not a number",
       {{"EMP", "HIJOS", ">", "dos"}},
       false,
       "La política P, en su variable 1, compara el número \"EMP.HIJOS\" con \"dos\", que no es "
       "un número" + nobody},
  };
  born("E1", platform::text::day_number(1990, 6, 1));
  assigned("E1");
  format("F1", "P");
  section("F1", "S01", "Datos generales", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM PLX", {});
    int n = 0;
    for (const auto& v : c.criteria) criterion("P", ++n, v);
    open("E1");
    const V told = c.message.empty() ? V{} : V{"Evaluacion: " + c.message};
    EXPECT_EQ(messages(), told);
    // With no format the employee's results open at once.
    if (!c.applies) {
      EXPECT_EQ(d.window().title, "Evaluaciones");
      d.close();
    }
    EXPECT_EQ(d.window().title, "Evaluacion");
    const V expected = c.applies ? V{"0 Formato F1", "1 Datos generales"}
                                 : V{"0 No existe el FormatoEvaluacion"};
    EXPECT_EQ(tree(), expected);
    // The button that opened them hides again.
    EXPECT_TRUE(d.control("?BUTTON3").hidden);
    d.press("?BUTTON1");
  }
  platform::INIClass ini;
  ini.init((std::filesystem::path(platform::current_settings_manager()->path()).parent_path() /
            "KtbEmpr.ini")
               .string());
  EXPECT_EQ(ini.fetch("01Hi", "FormatoPatron", "-"), "");
}

// Running an item: a template opens the employee's additional data under it, the results table
// the employee's results; a template that does not exist, another table and a relation open
// nothing. The tree keeps the line run selected.
TEST_F(EvaluationEntryTest, RunningAnItemOpensTheAdditionalDataOrTheResults) {
  format("F1", "");
  section("F1", "S01", "Datos generales", 1);
  item("F1", "S01", 1, "Información complementaria", "plantilla", "T1");
  item("F1", "S01", 2, "Plantilla borrada", "Plantilla", "NOPE");
  item("F1", "S01", 3, "Relaciones del cargo", "Relaciones", "CARGO");
  item("F1", "S01", 4, "Resultados", "TABLA", "hevmRelaciones");
  item("F1", "S01", 5, "Otra tabla", "Tabla", "HEVM");
  exec("INSERT INTO PLT (POLITICA, DESCRIPCION, TIPO) VALUES ('T1', 'Entrevista', 'Plantilla')",
       {});
  exec("INSERT INTO PLX (POLITICA, CNS_PLX, NOMBRE, ETIQUETA, FORMATO, TIPODATO) "
       "VALUES ('T1', 1, 'OBS', 'Observación', '@s20', 'String')",
       {});
  assigned("E1");
  open("E1");
  struct Case {
    int row;
    std::string window;  // the top window after the line ran
  };
  for (const Case& c : std::vector<Case>{{2, "Registro de Entrevista"},
                                          {3, "Evaluacion"},
                                          {4, "Evaluacion"},
                                          {5, "Evaluaciones"},
                                          {6, "Evaluacion"}}) {
    SCOPED_TRACE(c.row);
    d.activate(kTree, c.row);
    EXPECT_EQ(d.window().title, c.window);
    EXPECT_FALSE(d.message_box());
    if (c.window == "Evaluaciones") d.close();
    if (c.window == "Registro de Entrevista") {
      d.type("?PLX:1", "Puntual");
      d.press("?OK");
    }
    EXPECT_EQ(d.window().title, "Evaluacion");
    EXPECT_EQ(d.control(kTree).list.selected, c.row);
  }
  EXPECT_EQ(text_of("SELECT TEXTO FROM HEVX WHERE CNSHEV = 'EV1' AND EMPLEADO = 'E1'"),
            "Puntual");
  d.press("?BUTTON1");
}

TEST_F(EvaluationEntryTest, AFormatThatIsNotAnEvaluationFormatDoesNotApply) {
  format("F1", "", "Co");
  section("F1", "S01", "Cláusulas", 1);
  assigned("E1");
  open("E1");
  EXPECT_EQ(d.window().title, "Evaluaciones");
  d.close();
  EXPECT_EQ(tree(), V{"0 No existe el FormatoEvaluacion"});
  // The line itself runs nothing.
  d.activate(kTree, 0);
  EXPECT_EQ(d.window().title, "Evaluacion");
  d.press("?BUTTON1");
}

}  // namespace
