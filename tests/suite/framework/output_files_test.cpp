// Output files: every name the user types becomes a file in the output folder of the settings,
// and a name that could reach elsewhere is refused with the reason.
#include <gtest/gtest.h>

#include "suite/framework/output.h"
#include "tests/suite/framework/output_fixture.h"

namespace {

using outputtest::ScopedSettings;
using outputtest::Scratch;

TEST(OutputFiles, NamesBecomeFilesInTheOutputFolderOrAreRefused) {
  Scratch scratch;
  ScopedSettings settings(scratch.path() / "qxev.ini");
  const auto folder = scratch.path() / "salidas";
  settings.set("Salidas", "Carpeta", folder.string());
  EXPECT_EQ(suite::output_folder(), folder.string());
  EXPECT_TRUE(std::filesystem::is_directory(folder)) << "made when missing";
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);

  struct Case {
    std::string name;
    std::string path;   // expected, relative to the folder; empty when refused
    std::string error;  // part of the refusal
  } cases[] = {
      {"Informe-ANA", "Informe-ANA", ""},
      {"evaluación 2024.v2", "evaluación 2024.v2", ""},
      {"informe  ", "informe", ""},  // trailing blanks are not part of a name
      {"", "", "Indique el nombre"},
      {"   ", "", "Indique el nombre"},
      {"../informe", "", "no puede llevar carpeta"},
      {"/etc/passwd", "", "no puede llevar carpeta"},
      {"sub/informe", "", "no puede llevar carpeta"},
      {"..\\informe", "", "no puede llevar carpeta"},
      {"..", "", "no puede empezar"},
      {".oculto", "", "no puede empezar"},
      {"-rf", "", "no puede empezar"},
      {"a*b", "", "solo admite"},
      {"a\nb", "", "solo admite"},
      {"$(id)", "", "solo admite"},
      {std::string(41, 'a'), "", "hasta 40 caracteres"},
      {std::string(40, 'a'), std::string(40, 'a'), ""},
  };
  for (const Case& c : cases) {
    suite::OutputPath p = suite::output_path(c.name);
    if (c.path.empty()) {
      EXPECT_FALSE(p.ok()) << c.name;
      EXPECT_NE(p.error.find(c.error), std::string::npos) << c.name << ": " << p.error;
    } else {
      EXPECT_TRUE(p.ok()) << c.name << ": " << p.error;
      EXPECT_EQ(p.path, (folder / c.path).string()) << c.name;
    }
  }
}

TEST(OutputFiles, TheFolderDefaultsToSalidasInTheWorkingFolder) {
  Scratch scratch;
  ScopedSettings settings(scratch.path() / "qxev.ini");
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(scratch.path());
  const std::string folder = suite::output_folder();
  std::filesystem::current_path(before);
  EXPECT_EQ(folder, (scratch.path() / "salidas").string());
}

}  // namespace
