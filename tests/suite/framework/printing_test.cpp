// Printing through lp: the command line a stand-in lp receives, every failure told in Spanish
// (and never as success), and the printers a stand-in lpstat lists.
#include "suite/framework/printing.h"

#include <gtest/gtest.h>

#include "tests/suite/framework/output_fixture.h"

namespace {

using outputtest::ScopedPath;
using outputtest::Scratch;

class PrintFile : public ::testing::Test {
 protected:
  // A stand-in lp that writes each argument on a line of its own, and then fails with `rc`
  // after saying something on its error output.
  void fake_lp(int rc = 0, const std::string& err = "") {
    bin_.write("lp",
               "#!/bin/sh\n"
               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                   (bin_.path() / "argv").string() +
                   "'\n"
                   "printf '%s' '" +
                   err +
                   "' >&2\n"
                   "exit " +
                   std::to_string(rc) + "\n",
               0755);
  }
  std::string argv() { return outputtest::contents(bin_.path() / "argv"); }

  Scratch bin_, out_;
};

TEST_F(PrintFile, RunsLpWithThePrinterTheCopiesAndTheFileAsOneArgument) {
  fake_lp();
  ScopedPath path(bin_.path().string());
  // A name with blanks, a leading dash and shell characters reaches lp as it is.
  auto file = out_.write("-informe de $HOME; rm x.pdf", "%PDF");
  EXPECT_EQ(suite::print_file("Oficina_2", 3, file.string()), "");
  EXPECT_EQ(argv(), "-d\nOficina_2\n-n\n3\n--\n" + file.string() + "\n");
}

TEST_F(PrintFile, RefusalsAreSentencesAndLpIsNotRunForBadInput) {
  fake_lp();
  ScopedPath path(bin_.path().string());
  auto file = out_.write("informe.pdf", "%PDF");
  struct Case {
    const char* what;
    std::string printer;
    int copies;
    std::string file;
    std::string expected;
  } cases[] = {
      {"no printer", "", 1, file.string(), "no se indicó la impresora."},
      {"printer like an option", "-h", 1, file.string(), "no es válido."},
      {"printer with a line break", "Ofi\ncina", 1, file.string(), "no es válido."},
      {"no copies", "Oficina", 0, file.string(), "entre 1 y 999."},
      {"too many copies", "Oficina", 1000, file.string(), "entre 1 y 999."},
      {"missing file", "Oficina", 1, (out_.path() / "no.pdf").string(), "el archivo no existe."},
      {"a folder", "Oficina", 1, out_.path().string(), "el archivo no existe."},
  };
  for (const Case& c : cases) {
    std::string e = suite::print_file(c.printer, c.copies, c.file);
    EXPECT_EQ(e.rfind("No se pudo imprimir el archivo " + c.file, 0), 0u) << c.what << ": " << e;
    EXPECT_NE(e.find(c.expected), std::string::npos) << c.what << ": " << e;
  }
  EXPECT_FALSE(std::filesystem::exists(bin_.path() / "argv")) << "lp ran for bad input";
}

TEST_F(PrintFile, LpFailuresAreReportedWithoutItsOwnWords) {
  auto file = out_.write("informe.pdf", "%PDF");
  {
    fake_lp(1, "lp: Error - The printer or class does not exist.");
    ScopedPath path(bin_.path().string());
    std::string e = suite::print_file("Nadie", 1, file.string());
    EXPECT_NE(e.find("la impresora Nadie no existe"), std::string::npos) << e;
  }
  {
    fake_lp(2, "lp: secreto interno del servidor");
    ScopedPath path(bin_.path().string());
    std::string e = suite::print_file("Oficina", 2, file.string());
    EXPECT_NE(e.find("rechazó el trabajo (código 2)"), std::string::npos) << e;
    EXPECT_EQ(e.find("secreto"), std::string::npos) << "lp's words go to the log only: " << e;
  }
  {
    Scratch empty;
    ScopedPath path(empty.path().string());
    std::string e = suite::print_file("Oficina", 1, file.string());
    EXPECT_NE(e.find("(lp) no está instalado"), std::string::npos) << e;
  }
}

// The real lp of the system: there is no CUPS server here, and its failure must come back as
// one, never as a job taken.
TEST_F(PrintFile, TheSystemLpWithoutAServerFails) {
  if (system("command -v lp >/dev/null 2>&1") != 0) GTEST_SKIP() << "lp is not installed";
  auto file = out_.write("informe.pdf", "%PDF");
  std::string e = suite::print_file("qxev-impresora-inexistente", 1, file.string());
  EXPECT_EQ(e.rfind("No se pudo imprimir el archivo " + file.string(), 0), 0u) << e;
}

TEST_F(PrintFile, PrintersAreThoseLpstatLists) {
  bin_.write("lpstat", "#!/bin/sh\n[ \"$1\" = -e ] || exit 3\nprintf 'Oficina\\nPlanta_2 \\n\\n'\n",
             0755);
  {
    ScopedPath path(bin_.path().string());
    EXPECT_EQ(suite::cups_printers(), (std::vector<std::string>{"Oficina", "Planta_2"}));
  }
  bin_.write("lpstat", "#!/bin/sh\necho 'lpstat: Scheduler is not running.' >&2\nexit 1\n", 0755);
  {
    ScopedPath path(bin_.path().string());
    EXPECT_TRUE(suite::cups_printers().empty());
  }
  Scratch empty;
  ScopedPath path(empty.path().string());
  EXPECT_TRUE(suite::cups_printers().empty()) << "without lpstat";
}

}  // namespace
