// The output device window as a clerk uses it: the preview by default, the printer with its
// copies, a file name that stays in the output folder, the font; what is chosen is left in the
// KTB globals, and a cancelled window leaves 2 in GlobalRequest and the globals as they were.
#include "platform/ui/keys.h"
#include "suite/framework/output.h"
#include "tests/suite/framework/access_fixture.h"
#include "tests/suite/framework/output_fixture.h"

namespace {

namespace ui = platform::ui;
namespace fs = std::filesystem;
using frameworktest::FrameworkWindowTest;

// Opens the window as JEFE for one report, with a settings file and output folder of its own.
// `request` receives what GlobalRequest holds when O_GETDEV returns.
class DeviceWindowTest : public FrameworkWindowTest {
 protected:
  DeviceWindowTest() : settings_(scratch_.path() / "qxev.ini") {
    settings_.set("Salidas", "Carpeta", folder_.string());
    settings_.set("Salidas", "Logo", "/srv/qxev/logo.png");
    // The window does not ask for the company; it is taken from this global and ends up in
    // ktb().COMPANIA.
    suite::glo().COMPANIA = "07";
  }
  void SetUp() override {
    login("JEFE", "", true);
    suite::ktb().PROCESO = "Qxev:RptHEV";
  }

  void open() {
    d.start(
        [this] {
          suite::O_GETDEV();
          // Runs only when O_GETDEV has returned, so `request` keeps its earlier value for as long
          // as the window is open.
          request = platform::GlobalRequest();
        },
        "O_GETDEV");
    ASSERT_EQ(d.window().title, "Destino del Informe");
  }
  // A refusal: the message box says `part`, and once answered the focus is on `control`.
  void expect_refused(const std::string& what, const std::string& part,
                      const std::string& control) {
    // The box has to be answered before the window can be used again, so each call uses up exactly
    // one refusal.
    auto box = d.message_box();
    ASSERT_TRUE(box.has_value()) << what;
    EXPECT_EQ(box->caption, "Revise") << what;
    EXPECT_NE(box->text.find(part), std::string::npos) << what << ": " << box->text;
    d.answer(ui::kOk);
    EXPECT_EQ(d.window().title, "Destino del Informe") << what;
    EXPECT_EQ(d.window().focus, control) << what;
  }

  outputtest::Scratch scratch_;
  const fs::path folder_ = scratch_.path() / "salidas";
  outputtest::ScopedSettings settings_;
  // Starts at -1 to mean that the window has not returned; a test that opens it again sets this
  // back first if it relies on that.
  std::atomic<int> request{-1};
};

TEST_F(DeviceWindowTest, ThePreviewIsTheDefault) {
  open();
  EXPECT_EQ(d.control("?KTB:DESTINO").value, "Pantalla");
  EXPECT_EQ(d.window().focus, "?KTB:DESTINO");
  EXPECT_EQ(d.control("?KTB:NCOPIAS").value, "1");
  // The suggested name is the part of PROCESO after the colon, a hyphen and the user: Qxev:RptHEV
  // and JEFE give RptHEV-JEFE.
  EXPECT_EQ(d.control("?KTB:TMPFILE").value, "RptHEV-JEFE");
  EXPECT_EQ(d.control("?CarpetaSalidas").value, "En la carpeta de salidas : " + folder_.string());
  for (const char* c :
       {"?KTB:GENPRINT", "?KTB:NCOPIAS", "?KTB:TMPFILE", "?KTB:TYPEFACE", "?KTB:FONTSIZE"})
    EXPECT_TRUE(d.control(c).disabled) << c << " has no use for the preview";
  EXPECT_TRUE(d.control("?Aceptar").default_button) << "Enter on the last field takes it";
  d.press("?Aceptar");
  EXPECT_EQ(request, platform::kRequestCompleted);
  const suite::FrameworkGlobals& k = suite::ktb();
  EXPECT_EQ(k.DESTINO, "Pantalla");
  // The user sees the bare name; the global gets the full path with the output folder in front.
  EXPECT_EQ(k.TMPFILE, (folder_ / "RptHEV-JEFE").string());
  EXPECT_EQ(k.PROCESO, "Qxev:RptHEV") << "a blank key would tell the report it was cancelled";
  EXPECT_EQ(k.LOGO, "/srv/qxev/logo.png");
  EXPECT_EQ(k.COMPANIA, "07");
  EXPECT_FALSE(k.LANDSCAPE);
  EXPECT_EQ(k.SLCFONT, "");
}

TEST_F(DeviceWindowTest, CancellingLeavesTwoAndTheGlobalsAsTheyWere) {
  for (bool by_key : {false, true}) {
    // These stand for an earlier choice, and differ from what is typed below, so a value that
    // leaked out before Aceptar would show.
    suite::ktb().DESTINO = "Email";
    suite::ktb().TMPFILE = (folder_ / "anterior").string();
    open();
    // The window is changed before it is cancelled; without that, unchanged globals would prove
    // nothing.
    d.type("?KTB:DESTINO", "Impresora");
    d.type("?KTB:NCOPIAS", "4");
    if (by_key) {
      d.close();  // Esc, or the window's close box
    } else {
      d.press("?Cancelar");
    }
    EXPECT_EQ(request, platform::kRequestCancelled) << by_key;
    EXPECT_EQ(suite::ktb().DESTINO, "Email") << by_key;
    EXPECT_EQ(suite::ktb().NCOPIAS, 1) << by_key;
    EXPECT_EQ(suite::ktb().TMPFILE, (folder_ / "anterior").string()) << by_key;
  }
}

TEST_F(DeviceWindowTest, ThePrinterTakesItsNameAndCopiesOrSaysWhatIsWrong) {
  open();
  d.type("?KTB:DESTINO", "Impresora");
  EXPECT_FALSE(d.control("?KTB:GENPRINT").disabled);
  EXPECT_FALSE(d.control("?KTB:NCOPIAS").disabled);
  // Holds where lpstat reports no printers; with some known, the control is a drop list instead.
  EXPECT_EQ(d.control("?KTB:GENPRINT").kind, ui::ControlKind::kEntry)
      << "with no CUPS printers known the name is typed";
  // `part` is a piece of the message and `focus` the control the user is sent back to. The limits
  // are tried from just outside, with 0 and 1000 for a range of 1 to 999.
  struct Case {
    const char* what;
    std::string printer, copies, part, focus;
  } cases[] = {
      {"no printer", "", "2", "Indique la impresora", "?KTB:GENPRINT"},
      {"a printer like an option", "-h", "2", "no es válido", "?KTB:GENPRINT"},
      {"a printer with a blank", "Planta 2", "2", "no es válido", "?KTB:GENPRINT"},
      {"letters for copies", "Oficina", "abc", "\"abc\" no lo es", "?KTB:NCOPIAS"},
      {"no copies", "Oficina", "0", "entre 1 y 999", "?KTB:NCOPIAS"},
      {"too many copies", "Oficina", "1000", "entre 1 y 999", "?KTB:NCOPIAS"},
      {"a decimal comma", "Oficina", "2,5", "\"2,5\" no lo es", "?KTB:NCOPIAS"},
      {"a negative number", "Oficina", "-3", "\"-3\" no lo es", "?KTB:NCOPIAS"},
  };
  for (const Case& c : cases) {
    // Both fields are typed for each case, so a bad value from the one before does not carry over.
    d.type("?KTB:GENPRINT", c.printer);
    d.type("?KTB:NCOPIAS", c.copies);
    // Bad copies are told as soon as they are typed, and again on Aceptar.
    if (c.focus == "?KTB:NCOPIAS") expect_refused(c.what, c.part, c.focus);
    // A bad printer name is told only here, while bad copies bring a second box, since Aceptar
    // checks everything again.
    d.press("?Aceptar");
    expect_refused(c.what, c.part, c.focus);
  }
  // None of the refused attempts let O_GETDEV return, so the starting -1 is still there.
  EXPECT_EQ(request, -1) << "the window is still open";
  d.type("?KTB:GENPRINT", "Oficina_2");
  d.type("?KTB:NCOPIAS", "3");
  d.press("?Aceptar");
  EXPECT_EQ(request, platform::kRequestCompleted);
  EXPECT_EQ(suite::ktb().DESTINO, "Impresora");
  EXPECT_EQ(suite::ktb().GENPRINT, "Oficina_2");
  EXPECT_EQ(suite::ktb().NCOPIAS, 3);

  // The next opening offers what was chosen.
  request = -1;
  open();
  EXPECT_EQ(d.control("?KTB:DESTINO").value, "Impresora");
  EXPECT_EQ(d.control("?KTB:GENPRINT").value, "Oficina_2");
  EXPECT_EQ(d.control("?KTB:NCOPIAS").value, "3");
}

TEST_F(DeviceWindowTest, TheFileStaysInTheOutputFolder) {
  open();
  // Choosing Email frees the file name and leaves the printer disabled, so each destination opens
  // only the fields it needs.
  d.type("?KTB:DESTINO", "Email");
  EXPECT_FALSE(d.control("?KTB:TMPFILE").disabled);
  EXPECT_TRUE(d.control("?KTB:GENPRINT").disabled);
  // The 300 x's pass the limit of 40 characters, and the semicolon is outside the characters
  // allowed. An empty name is refused too, not replaced by the suggested one.
  struct Case {
    std::string name, part;
  } cases[] = {
      {"../../etc/cron.d/x", "no puede llevar carpeta"},
      {"/tmp/informe", "no puede llevar carpeta"},
      {"", "Indique el nombre del archivo de salida"},
      {".bashrc", "no puede empezar"},
      {std::string(300, 'x'), "hasta 40 caracteres"},
      {"informe;rm", "solo admite"},
  };
  for (const Case& c : cases) {
    d.type("?KTB:TMPFILE", c.name);
    // The name is checked on leaving the field and again on Aceptar, so each bad name brings two
    // boxes.
    expect_refused(c.name, c.part, "?KTB:TMPFILE");
    d.press("?Aceptar");
    expect_refused(c.name, c.part, "?KTB:TMPFILE");
  }
  // Blanks and accented letters are allowed, and the name reaches the global unchanged behind the
  // folder.
  d.type("?KTB:TMPFILE", "Evaluación 2024");
  d.press("?Aceptar");
  EXPECT_EQ(request, platform::kRequestCompleted);
  EXPECT_EQ(suite::ktb().DESTINO, "Email");
  EXPECT_EQ(suite::ktb().TMPFILE, (folder_ / "Evaluación 2024").string());
}

TEST_F(DeviceWindowTest, TheOwnFontAndLandscapeAreTakenOnlyWhenAsked) {
  open();
  d.press("?KTB:LANDSCAPE");
  // The font's fields stay disabled until this box is ticked, so it has to come before the
  // typeface and size.
  d.press("?KTB:SLCFONT");
  EXPECT_FALSE(d.control("?KTB:TYPEFACE").disabled);
  d.type("?KTB:TYPEFACE", "Courier New");
  d.type("?KTB:FONTSTYLE", "Negrita");
  d.type("?KTB:FONTCOLOR", "#000080");
  // 99 and 5 lie on either side of the range 6 to 36 and x is no number; one message serves for
  // all three.
  for (const char* size : {"99", "5", "x"}) {
    d.type("?KTB:FONTSIZE", size);
    expect_refused(size, "El tamaño de la letra debe ser un número entero entre 6 y 36",
                   "?KTB:FONTSIZE");
  }
  d.type("?KTB:FONTSIZE", "12");
  d.press("?Aceptar");
  const suite::FrameworkGlobals& k = suite::ktb();
  EXPECT_TRUE(k.LANDSCAPE);
  EXPECT_EQ(k.SLCFONT, "1");
  EXPECT_EQ(k.TYPEFACE, "Courier New");
  EXPECT_EQ(k.FONTSIZE, 12);
  EXPECT_EQ(k.FONTSTYLE, "Negrita");
  EXPECT_EQ(k.FONTCOLOR, "#000080");
}

TEST_F(DeviceWindowTest, PrintersKnownToCupsAreChosenFromAList) {
  outputtest::Scratch bin;
  bin.write("lpstat", "#!/bin/sh\nprintf 'Oficina\\nPlanta_2\\n'\n", 0755);
  // Its folder goes first so that this lpstat is found before a real one. The old PATH stays
  // behind it for other programs, and an unset PATH counts as empty.
  outputtest::ScopedPath path(bin.path().string() + ":" + (getenv("PATH") ? getenv("PATH") : ""));
  open();
  d.type("?KTB:DESTINO", "Impresora");
  const ui::Control& printer = d.control("?KTB:GENPRINT");
  // Tested before the choices are read, because choices[1] below needs a list of two.
  ASSERT_EQ(printer.kind, ui::ControlKind::kDropList);
  ASSERT_EQ(printer.choices.size(), 2u);
  EXPECT_EQ(printer.choices[1].value, "Planta_2");
  // With no printer chosen before, the first in the list is offered.
  EXPECT_EQ(printer.value, "Oficina");
  d.type("?KTB:GENPRINT", "Planta_2");
  d.press("?Aceptar");
  EXPECT_EQ(suite::ktb().GENPRINT, "Planta_2");
}

TEST_F(DeviceWindowTest, WithoutAReportOrItsRightNothingOpensAndItIsCancelled) {
  suite::ktb().PROCESO = "";
  // With no report named, O_GETDEV returns without opening a window. This starts it directly
  // because open() would fail on the missing title.
  int stack = d.start([this] {
    suite::O_GETDEV();
    request = platform::GlobalRequest();
  });
  EXPECT_EQ(request, platform::kRequestCancelled);
  EXPECT_FALSE(d.running(stack)) << "no window waits for the user";

  // This fixture grants ANA nothing, so a named report is refused for lack of the right to it.
  login("ANA", "RRHH");
  suite::ktb().PROCESO = "Qxev:RptHEV";
  // Cleared so that the result of the first call cannot pass for that of the second.
  request = -1;
  d.start([this] {
    suite::O_GETDEV();
    request = platform::GlobalRequest();
  });
  EXPECT_EQ(request, platform::kRequestCancelled) << "ANA may not run the report";
}

}  // namespace
