// The additional data of an employee (FrmHEVXp): the form built from a template's items, a
// control for each kind and data type of item, every bad value refused with a sentence that
// names the item, and the rows stored all together or not at all.
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/text/dates.h"
#include "tests/qxev/preparation/preparation_fixture.h"

namespace {

using preparationtest::PreparationTest;
using preparationtest::V;
namespace ui = platform::ui;
namespace text = platform::text;

// The strings go unchanged into the PLX columns that define() writes. Empty defaults let an item
// name only its leading fields, as the memo does with three.
struct Item {
  const char* type;
  // "Requerido" makes a plain entry required; the other kinds choose how the value is supplied:
  // calendar, fixed list, lookup in a group or file dialog.
  const char* kind;
  const char* prompt;
  const char* picture = "";
  const char* list = "";
  // "Valor" opens the control with default_text, so "Prioridad" starts at "Media"; "Autonumerado"
  // makes the form draw a number instead.
  const char* marker = "";
  const char* default_text = "";
  const char* group = "";
};

// One item of each kind and data type.
const std::vector<Item> kItems = {
    {"String", "", "Observación", "@s10"},
    {"Long", "Requerido", "Horas", "@n5"},
    {"Real", "", "Cumplimiento", "@n6.2"},
    {"Fecha", "Fecha", "Fecha de la entrevista", "@d6."},
    {"String", "En una Lista", "Prioridad", "@s10", "Alta|Media|Baja", "Valor", "Media"},
    {"String", "En un Archivo", "Idioma", "@s20", "", "", "", "IDIOMAS"},
    {"String", "Documento", "Soporte", "@s40"},
    {"String", "", "Formulario", "@s12", "", "Autonumerado"},
    {"Memo", "", "Comentarios"},
};

// Each test starts from evaluation EV1, employee 100 and template PLA. open() shows the form,
// value() and told() read it, and stored() tells how many rows reached HEVX.
class AdditionalDataTest : public PreparationTest {
 protected:
  AdditionalDataTest() {
    header("EV1", "Evaluacion anual");
    employee("100", "Gomez Ruiz", "Ana");
    evaluator("EV1", "900", "E");
    exec("INSERT INTO HEVE (CNSHEV, EMPLEADO, EVALUADOR) VALUES ('EV1', '100', '900')", {});
    for (const char* code : {"ING", "FRA"})
      exec("INSERT INTO WAD (GRUPO, CODIGO, DESCRIPCION) VALUES ('IDIOMAS', ?, ?)", {code, code});
    // EXCEL exists in WAD but under another group, so the form can refuse it for "Idioma" only if
    // it looks up the group together with the code.
    exec("INSERT INTO WAD (GRUPO, CODIGO, DESCRIPCION) VALUES ('CURSOS', 'EXCEL', 'Excel')", {});
    define("PLA", "Datos de la entrevista", kItems);
    // The procedure works on the employee its caller highlighted.
    before = [] { read("HEVE", {{"CNSHEV", "EV1"}, {"EMPLEADO", "100"}}); };
  }

  // Items are numbered from 1 in the order of the vector, and that number is part of the control's
  // name: the third item of kItems, "Cumplimiento", becomes ?PLX:3. A memo is the exception and is
  // edited in ?LOC:CAMPO_MEMO.
  void define(const std::string& code, const std::string& description,
              const std::vector<Item>& items) {
    exec("INSERT INTO PLT (POLITICA, DESCRIPCION, TIPO) VALUES (?, ?, 'Plantilla')",
         {code, description});
    int n = 0;
    for (const Item& i : items) {
      // The values stand in a braced list, which C++ evaluates from left to right, so ++n has run
      // before the name is built: the first item gets "1" and "N1". As ordinary function arguments
      // their order would not be fixed.
      exec("INSERT INTO PLX (POLITICA, CNS_PLX, NOMBRE, ETIQUETA, FORMATO, TIPODATO, CLASE, "
           "LISTAVALORES, DEFECTO, VALORDEFECTO, GRUPOWAD) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {code, std::to_string(++n), "N" + std::to_string(n), i.prompt, i.picture, i.type,
            i.kind, i.list, i.marker, i.default_text, i.group});
    }
  }

  void open(const std::string& code = "PLA", uint8_t request = platform::kChangeRecord) {
    start_with("FrmHEVXp", code, request);
  }
  // Answers the message box the last action showed and returns its text.
  std::string told() {
    if (!d.message_box()) return "(no message)";
    // The text is copied before the answer, since a reference into the box could not be relied on
    // once the box is closed. Answering also lets the loops that collect several messages come to
    // an end.
    const std::string said = d.message_box()->text;
    d.answer(ui::kOk);
    return said;
  }
  double stored() { return count("SELECT COUNT(*) FROM HEVX"); }
  std::string value(const std::string& control) { return d.control(control).value; }

  // Fills every item with a good value, the date from the calendar.
  void fill() {
    // Items 5 and 8 are left out because they already hold a value, the default "Media" and the
    // drawn number; item 7 stays blank, which the form accepts.
    d.type("?PLX:1", "Puntual");
    d.type("?PLX:2", "40");
    // The comma is the decimal sign here: the value is stored as 87.5 and shown later as 87.50 by
    // the picture @n6.2.
    d.type("?PLX:3", "87,5");
    d.press("?PLX:4:Boton");
    d.pick_date(text::day_number(2024, 3, 15));
    d.type("?PLX:6", "ING");
    d.type("?LOC:CAMPO_MEMO", "Buen desempeño\nen el año");
  }
};

TEST_F(AdditionalDataTest, EachItemBecomesItsControlOnTheTabForItsPosition) {
  open();
  EXPECT_EQ(d.window().title, "Registro de Datos de la entrevista");
  EXPECT_EQ(d.window().status_bar, "Cambiando Datos");
  EXPECT_EQ(d.control("?PLX:1:Prompt").text, "Observación");
  EXPECT_EQ(d.control("?PLX:1").kind, ui::ControlKind::kEntry);
  EXPECT_EQ(d.control("?PLX:1").picture, "@s10");
  EXPECT_EQ(d.control("?PLX:1").parent, "?Tab:1");
  EXPECT_TRUE(d.control("?PLX:2").required);
  EXPECT_FALSE(d.control("?PLX:1").required);
  // A date is only chosen with the calendar.
  EXPECT_TRUE(d.control("?PLX:4").disabled);
  EXPECT_EQ(d.control("?PLX:4").picture, "@d6.");
  EXPECT_EQ(d.control("?PLX:4:Boton").text, "C");
  EXPECT_THROW(d.type("?PLX:4", "01.01.2024"), ui::DriverError);
  const ui::Control& list = d.control("?PLX:5");
  EXPECT_EQ(list.kind, ui::ControlKind::kDropList);
  V choices;
  for (const auto& c : list.choices) choices.push_back(c.text);
  EXPECT_EQ(choices, (V{"Alta", "Media", "Baja"}));
  EXPECT_EQ(list.value, "Media") << "its default value";
  EXPECT_EQ(d.control("?PLX:6:Boton").text, "...");
  EXPECT_EQ(d.control("?PLX:7:Boton").text, "IM");
  // The autonumber: this year and the first number of the template's numbering.
  EXPECT_TRUE(d.control("?PLX:8").disabled);
  // The year is taken at run time to keep the expectation valid in later years. Year and eight
  // digits make twelve characters, as in 202600000001, which just fit the picture @s12.
  const std::string year = std::to_string(text::civil(text::today()).year);
  EXPECT_EQ(value("?PLX:8"), year + "00000001");
  // The memo has the tab "Texto"; nine items need no further tab.
  EXPECT_EQ(d.window().find("?PLX:9"), nullptr);
  EXPECT_FALSE(d.control("?Tab:2").hidden);
  EXPECT_EQ(d.control("?Tab:2").text, "Texto");
  EXPECT_TRUE(d.control("?Tab:3").hidden);
  EXPECT_TRUE(d.control("?Tab:4").hidden);
  // The template is linked to the evaluation as it opens.
  EXPECT_EQ(text_of("SELECT DESCRIPCION FROM HEVP WHERE CNSHEV = 'EV1' AND POLITICA = 'PLA'"),
            "Datos de la entrevista");
}

TEST_F(AdditionalDataTest, EachBadValueIsNamedAndKeepsTheFormOpenWithNothingStored) {
  struct Case {
    const char* control;
    const char* typed;
    const char* said;
  };
  // Each row breaks one rule: no number at all, a fraction for a Long, six digits against @n5, two
  // decimal commas, 15 characters against @s10, and a code of another group.
  const std::vector<Case> cases = {
      {"?PLX:2", "doce", "Dato «Horas»: Número no válido: doce."},
      {"?PLX:2", "2.5", "Dato «Horas»: debe ser un número entero, no «2.5»."},
      {"?PLX:2", "123456", "Dato «Horas»: Número no válido: 123456."},
      {"?PLX:3", "8,7,5", "Dato «Cumplimiento»: Número no válido: 8,7,5."},
      {"?PLX:1", "Demasiado largo", "Dato «Observación»: admite a lo sumo 10 caracteres y se "
                                    "escribieron 15."},
      {"?PLX:6", "EXCEL", "Dato «Idioma»: el código «EXCEL» no existe en el grupo «IDIOMAS»."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " '" + c.typed + "'");
    open();
    // Everything else is made good first, so the one bad value must be what "Aceptar" refuses, and
    // the count of zero shows that the good values are not stored without it.
    fill();
    d.type(c.control, c.typed);
    EXPECT_EQ(told(), c.said);
    EXPECT_EQ(d.window().focus, c.control);
    // "Aceptar" finds it again.
    d.press("?OK");
    EXPECT_EQ(told(), c.said);
    EXPECT_EQ(d.window().title, "Registro de Datos de la entrevista") << "still open";
    EXPECT_EQ(stored(), 0);
    d.press("?Cancel");
    EXPECT_EQ(response, platform::kRequestCancelled);
  }
}

TEST_F(AdditionalDataTest, ADefaultThatIsNoDateIsRefusedUntilTheCalendarSetsOne) {
  define("FEC", "Fechas", {{"Fecha", "Fecha", "Inicio", "@d6.", "", "Valor", "31/02/2024"}});
  open("FEC");
  // A default is shown as it stands in the template, even when it is no date; pressing ?OK is what
  // brings the refusal.
  EXPECT_EQ(value("?PLX:1"), "31/02/2024");
  d.press("?OK");
  EXPECT_EQ(told(), "Dato «Inicio»: Fecha no válida: 31/02/2024.");
  EXPECT_EQ(stored(), 0);
  d.press("?PLX:1:Boton");
  ASSERT_TRUE(d.calendar().has_value());
  // 2024 is a leap year, so 29 February is a real day, and it replaces the refused text in the
  // form of @d6.
  d.pick_date(text::day_number(2024, 2, 29));
  EXPECT_EQ(value("?PLX:1"), "29.02.2024");
  d.press("?OK");
  EXPECT_EQ(response, platform::kRequestCompleted);
  EXPECT_EQ(tdb.scalar("SELECT FECHA FROM HEVX WHERE POLITICA = 'FEC'") > 0, true);
}

TEST_F(AdditionalDataTest, ARequiredItemLeftBlankBlocksAceptar) {
  open();
  fill();
  d.type("?PLX:2", "");
  d.press("?OK");
  EXPECT_EQ(told(), "El campo Horas es obligatorio");
  EXPECT_EQ(d.window().focus, "?PLX:2");
  EXPECT_EQ(stored(), 0);
  // Zero counts as a value: a required item asks for an entry that is not blank, not for a number
  // other than 0.
  d.type("?PLX:2", "0");
  d.press("?OK");
  EXPECT_EQ(response, platform::kRequestCompleted);
}

TEST_F(AdditionalDataTest, StoredValuesAreShownAgainTheNextTimeAutonumberIncluded) {
  // The process id keeps runs at the same time out of each other's folder. The long subfolder
  // name, with spaces and an ñ, helps to take the path beyond the 40 characters of the item's
  // picture.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("qxev-docs-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "evaluaciones del año");
  const std::filesystem::path document = folder / "evaluaciones del año" / "informe.doc";
  std::ofstream(document) << "x";
  settings().update("Documentos", "Carpeta", folder.string());

  open();
  fill();
  // The code from the group's lookup.
  d.press("?PLX:6:Boton");
  EXPECT_EQ(d.window().title, "Códigos del Grupo IDIOMAS");
  d.select("?BROWSE:1", 0);
  d.press("?Select");
  EXPECT_EQ(value("?PLX:6"), "FRA");
  // The document from the dialog: only its path, cut to the stored width, is kept.
  d.press("?PLX:7:Boton");
  ASSERT_TRUE(d.file_dialog().has_value());
  EXPECT_EQ(d.file_dialog()->title, "Documentos Word");
  EXPECT_EQ(d.file_dialog()->pattern, "*.doc");
  d.choose_file(document.string());
  // The form keeps the resolved path, so symbolic links in the temporary folder must be resolved
  // here too or the comparison would fail.
  const std::string path = std::filesystem::weakly_canonical(document).string();
  ASSERT_GT(text::length(path), 40);
  d.type("?PLX:5", "Alta");
  const std::string number = value("?PLX:8");
  d.press("?OK");
  ASSERT_EQ(response, platform::kRequestCompleted) << "nothing refused";
  // There is one row for each of the nine items, and the value's type decides its column: TEXTO
  // for strings, VALOR for numbers, FECHA for dates and MEMOS for the memo.
  EXPECT_EQ(stored(), 9);
  EXPECT_EQ(text_of("SELECT TEXTO FROM HEVX WHERE CNS_PLX IN (1, 5, 6, 7, 8) ORDER BY CNS_PLX"),
            "Puntual|Alta|FRA|" + text::cut(path, 40) + "|" + number);
  EXPECT_EQ(tdb.scalar("SELECT VALOR FROM HEVX WHERE CNS_PLX = 2"), 40);
  EXPECT_EQ(tdb.scalar("SELECT VALOR FROM HEVX WHERE CNS_PLX = 3"), 87.5);
  EXPECT_EQ(text_of("SELECT MEMOS FROM HEVX WHERE CNS_PLX = 9"), "Buen desempeño\nen el año");

  open();
  EXPECT_EQ(value("?PLX:1"), "Puntual");
  EXPECT_EQ(value("?PLX:2"), "40");
  EXPECT_EQ(value("?PLX:3"), "87.50");
  EXPECT_EQ(value("?PLX:4"), "15.03.2024");
  EXPECT_EQ(value("?PLX:5"), "Alta");
  EXPECT_EQ(value("?PLX:6"), "FRA");
  EXPECT_EQ(value("?PLX:7"), text::cut(path, 40));
  EXPECT_EQ(value("?PLX:8"), number) << "the stored number, not the one drawn now";
  EXPECT_EQ(value("?LOC:CAMPO_MEMO"), "Buen desempeño\nen el año");
  // A change goes into the same rows.
  d.type("?PLX:2", "12");
  d.press("?OK");
  EXPECT_EQ(stored(), 9);
  EXPECT_EQ(tdb.scalar("SELECT VALOR FROM HEVX WHERE CNS_PLX = 2"), 12);
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEVP"), 1);
  std::filesystem::remove_all(folder);
}

TEST_F(AdditionalDataTest, CancellingTheLookupOrTheDialogLeavesTheValue) {
  open();
  d.type("?PLX:6", "ING");
  d.press("?PLX:6:Boton");
  d.press("?Close");
  EXPECT_EQ(value("?PLX:6"), "ING");
  // Without a documents folder in the settings no dialog shows the server's files.
  d.type("?PLX:7", "anterior.doc");
  d.press("?PLX:7:Boton");
  EXPECT_FALSE(d.file_dialog().has_value());
  EXPECT_EQ(told().rfind("No está indicada la carpeta de los documentos", 0), 0u);
  EXPECT_EQ(value("?PLX:7"), "anterior.doc");
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  // The folder is set while the form is already open, so the button must read the setting when it
  // is pressed.
  settings().update("Documentos", "Carpeta", folder.string());
  d.press("?PLX:7:Boton");
  ASSERT_TRUE(d.file_dialog().has_value());
  EXPECT_EQ(d.file_dialog()->folder, folder.string());
  EXPECT_EQ(d.file_dialog()->name, "anterior.doc");
  d.cancel_file();
  EXPECT_EQ(value("?PLX:7"), "anterior.doc");
}

TEST_F(AdditionalDataTest, LeavingAControlWithAGoodValueMovesToTheNextOneThatCanBeUsed) {
  open();
  EXPECT_EQ(d.window().focus, "?PLX:1");
  d.type("?PLX:1", "Puntual");
  EXPECT_EQ(d.window().focus, "?PLX:2");
  // The date is not typed: its calendar button comes next.
  d.type("?PLX:3", "80");
  EXPECT_EQ(d.window().focus, "?PLX:4:Boton");
  d.press("?PLX:4:Boton");
  d.pick_date(text::day_number(2024, 3, 15));
  EXPECT_EQ(d.window().focus, "?PLX:5");
  // The autonumber is skipped: after the document comes "Aceptar".
  d.type("?PLX:7", "informe.doc");
  EXPECT_EQ(d.window().focus, "?OK");
}

// The field customisation of HEVX names the items' controls.
TEST_F(AdditionalDataTest, TheFieldCustomisationRelabelsHidesAndRequires) {
  // A field entry has 25 characters: the label padded to 20, then five flags at positions 20 to
  // 24. "Nota breve" gets ten blanks, and a flag of 0 sets none. The label must not exceed 20
  // characters, or the unsigned subtraction wraps round and the string cannot be built.
  auto field = [](const std::string& label, size_t flag) {
    std::string s = label + std::string(20 - label.size(), ' ') + "     ";
    if (flag) s[flag] = '1';
    return s;
  };
  // Here the 1 stands at position 18, and the form opens with the field entries below applied. At
  // the end of the test it stands at position 20, which keeps the form from opening.
  access.tables["HEVX"] = std::string(18, ' ') + "1  ";
  access.fields[{"HEVX", "?PLX:1", ""}] = field("Nota breve", 22);   // required
  access.fields[{"HEVX", "?PLX:2", ""}] = field("", 21);             // not required
  access.fields[{"HEVX", "?PLX:3", ""}] = field("", 23);             // hidden
  open();
  EXPECT_EQ(d.control("?PLX:1:Prompt").text, "Nota breve");
  EXPECT_TRUE(d.control("?PLX:1").required);
  EXPECT_FALSE(d.control("?PLX:2").required);
  EXPECT_TRUE(d.control("?PLX:3").hidden);
  EXPECT_TRUE(d.control("?PLX:3:Prompt").hidden);
  d.press("?OK");
  EXPECT_EQ(told(), "El campo Nota breve es obligatorio");
  EXPECT_EQ(stored(), 0);
  d.type("?PLX:1", "Puntual");
  d.press("?OK");
  EXPECT_EQ(response, platform::kRequestCompleted) << "the hours are no longer required";
  // Hidden and blank items get their rows too, so the count stays at nine.
  EXPECT_EQ(stored(), 9);

  access.tables["HEVX"] = std::string(20, ' ') + "1";
  open();
  EXPECT_EQ(response, platform::kRequestCancelled) << "the table's setting shuts the form";
}

TEST_F(AdditionalDataTest, CancelStoresNothing) {
  open();
  fill();
  d.press("?Cancel");
  EXPECT_EQ(response, platform::kRequestCancelled);
  EXPECT_EQ(stored(), 0);
}

TEST_F(AdditionalDataTest, TwentyFiveItemsFillThreeTabsAndAMemoAloneShowsOnlyTexto) {
  // Ten entries go on a tab. ?Tab:2 is kept for the memo, so 25 items take 10 on ?Tab:1, 10 on
  // ?Tab:3 and 5 on ?Tab:4.
  define("LARGA", "Larga", std::vector<Item>(25, Item{"String", "", "Dato", "@s5"}));
  open("LARGA");
  std::map<std::string, int> on_tab;
  for (const auto& c : d.window().controls)
    if (c.kind == ui::ControlKind::kEntry) ++on_tab[c.parent];
  EXPECT_EQ(on_tab, (std::map<std::string, int>{{"?Tab:1", 10}, {"?Tab:3", 10}, {"?Tab:4", 5}}));
  EXPECT_EQ(d.control("?Tab:3").text, "Continuación 2..");
  EXPECT_EQ(d.control("?Tab:4").text, "Continuación 3..");
  EXPECT_FALSE(d.control("?Tab:3").hidden);
  EXPECT_FALSE(d.control("?Tab:4").hidden);
  EXPECT_TRUE(d.control("?Tab:2").hidden) << "no memo";
  d.close();

  define("MEMO", "Solo texto", {{"Memo", "", "Notas"}});
  open("MEMO");
  EXPECT_TRUE(d.window().children("?Tab:1").empty());
  EXPECT_FALSE(d.control("?Tab:2").hidden);
  const std::string too_long = "El texto admite a lo sumo 12000 caracteres y tiene 12001.";
  // This is one character above the limit of 12000. The text is refused on leaving the control and
  // again by ?OK, so answering the first message does not let it through.
  d.type("?LOC:CAMPO_MEMO", std::string(12001, 'x'));
  EXPECT_EQ(told(), too_long);
  d.press("?OK");
  EXPECT_EQ(told(), too_long);
  EXPECT_EQ(stored(), 0);
  d.type("?LOC:CAMPO_MEMO", "Nota");
  d.press("?OK");
  EXPECT_EQ(response, platform::kRequestCompleted);
  EXPECT_EQ(text_of("SELECT MEMOS FROM HEVX WHERE POLITICA = 'MEMO'"), "Nota");
}

TEST_F(AdditionalDataTest, ViewingChangesNothingAndDrawsNoNumber) {
  open("PLA", platform::kViewRecord);
  EXPECT_EQ(d.window().status_bar, "View Record");
  EXPECT_TRUE(d.control("?PLX:1").read_only);
  EXPECT_TRUE(d.control("?PLX:6:Boton").read_only);
  // No number is drawn for viewing; the empty CNS table below confirms that the numbering was not
  // advanced.
  EXPECT_EQ(value("?PLX:8"), "");
  d.press("?OK");
  EXPECT_EQ(response, platform::kRequestCancelled);
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEVP"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM CNS"), 0);
}

TEST_F(AdditionalDataTest, AnEvaluationThatIsGoneIsToldAndNothingIsStored) {
  // The keys are put into the buffer without reading a row, which hands the form an evaluation,
  // EV9, that is not in the database.
  before = [] {
    platform::db::Record& r = platform::db::buffer(suite::table("HEVE"));
    r.clear();
    r.set("CNSHEV", "EV9");
    r.set("EMPLEADO", "100");
  };
  open();
  // The link cannot be added for an evaluation that does not exist.
  std::string said;
  while (d.message_box()) said += told() + "/";
  EXPECT_NE(said.find("Error al Insertar HEVP ..."), std::string::npos) << said;
  fill();
  d.press("?OK");
  // The messages from opening are dropped, so that the check below looks at the first one raised
  // by ?OK.
  said.clear();
  while (d.message_box()) said += told() + "/";
  EXPECT_EQ(said.rfind("Error al Buscar Politica... en HEVP/", 0), 0u) << said;
  EXPECT_EQ(d.window().title, "Registro de Datos de la entrevista") << "still open";
  EXPECT_EQ(stored(), 0);
}

TEST_F(AdditionalDataTest, ATemplateThatDoesNotExistOffersNothingToStore) {
  open("NOHAY");
  EXPECT_EQ(d.window().title, "Actualizar Datos");
  EXPECT_EQ(value("?LOC:AVISO"), "No existe la plantilla «NOHAY»: no hay datos que registrar.");
  // With no items to store, ?OK is shut off and ?Cancel is used to leave; the opening must not
  // have left a link in HEVP either.
  EXPECT_TRUE(d.control("?OK").disabled);
  d.press("?Cancel");
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEVP"), 0);
}

}  // namespace
