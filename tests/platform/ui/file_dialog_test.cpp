// The file dialog's choices stay inside the folder the procedure names and match its pattern.
#include "platform/ui/file_dialog.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace {

namespace ui = platform::ui;
namespace fs = std::filesystem;

// Each test gets its own real tree on disk, since links, folders and missing files have to exist
// for the checks to mean anything. One PDF lies outside the named folder, beside it, so a choice
// that escapes would find a real file and could not be refused merely as missing.
class FileChoices : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six trailing X characters in place, so the name has to be a writable
    // string and is read again afterwards for the real path.
    std::string name = (fs::temp_directory_path() / "qxev_files_XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    // The expected paths are compared as plain strings, so the root is resolved first; a temporary
    // directory reached through a link would otherwise differ from the resolved path that
    // check_choice returns.
    root_ = fs::canonical(name);
    folder_ = root_ / "informes";
    fs::create_directories(folder_ / "2024");
    std::ofstream(folder_ / "a.pdf") << "x";
    std::ofstream(folder_ / "B.PDF") << "x";
    std::ofstream(folder_ / "notas.txt") << "x";
    std::ofstream(folder_ / "2024" / "c.pdf") << "x";
    std::ofstream(root_ / "secreto.pdf") << "x";
    // The link sits inside the folder but points at its parent, so "atajo/secreto.pdf" looks
    // inside by its text and resolves to root_/secreto.pdf, which is outside.
    fs::create_directory_symlink(root_, folder_ / "atajo");
  }
  // remove_all deletes a link itself and does not follow it, so the loop from atajo back to root_
  // does no harm here.
  void TearDown() override { fs::remove_all(root_); }

  ui::FileRequest request(ui::FileRequest::Mode mode, std::string pattern = "*.pdf") const {
    return {.mode = mode, .folder = folder_.string(), .pattern = std::move(pattern)};
  }

  fs::path root_, folder_;
};

TEST_F(FileChoices, OpeningTakesAnExistingMatchingFileInsideTheFolder) {
  using M = ui::FileRequest::Mode;
  struct Case {
    const char* name;
    std::string chosen;
    std::string path;   // when taken
    std::string error;  // start of the refusal otherwise
  };
  // Dot segments are judged by where they end: "2024/../a.pdf" comes back as the path of a.pdf,
  // while "../secreto.pdf" is refused although that file exists.
  const Case cases[] = {
      {"a file of the folder", "a.pdf", (folder_ / "a.pdf").string(), ""},
      {"a pattern ignores case", "B.PDF", (folder_ / "B.PDF").string(), ""},
      {"a subfolder", "2024/c.pdf", (folder_ / "2024" / "c.pdf").string(), ""},
      {"absolute inside", (folder_ / "a.pdf").string(), (folder_ / "a.pdf").string(), ""},
      {"dot segments that stay inside", "2024/../a.pdf", (folder_ / "a.pdf").string(), ""},
      {"up and out", "../secreto.pdf", "", "El archivo debe estar en la carpeta "},
      {"absolute outside", (root_ / "secreto.pdf").string(), "", "El archivo debe estar"},
      {"a link that leads out", "atajo/secreto.pdf", "", "El archivo debe estar"},
      {"the folder itself", ".", "", "El archivo debe estar"},
      {"another type", "notas.txt", "", "El archivo no corresponde a *.pdf"},
      {"missing", "nada.pdf", "", "No existe el archivo nada.pdf"},
      {"a folder that matches", "2024", "", "El archivo no corresponde"},
      {"nothing", "", "", "Falta el nombre del archivo"},
  };
  for (const auto& c : cases) {
    ui::FileChoice choice = ui::check_choice(request(M::kOpen), c.chosen);
    // This holds for refusals too: their expected path is empty, so a refused choice must not hand
    // back a path beside its error.
    EXPECT_EQ(choice.path, c.path) << c.name;
    if (c.error.empty()) {
      EXPECT_TRUE(choice.ok()) << c.name << ": " << choice.error;
    } else {
      // rfind with position 0 can match only at the start, which makes it a prefix test; the full
      // message may go on with the folder's path, which changes on each run.
      EXPECT_EQ(choice.error.rfind(c.error, 0), 0u) << c.name << ": " << choice.error;
    }
  }
}

TEST_F(FileChoices, SavingNeedsAnExistingFolderInsideAndNoFolderOfThatName) {
  using M = ui::FileRequest::Mode;
  EXPECT_EQ(ui::check_choice(request(M::kSave), "nuevo.pdf").path,
            (folder_ / "nuevo.pdf").string());
  EXPECT_TRUE(ui::check_choice(request(M::kSave), "a.pdf").ok())
      << "an existing file may be replaced";
  // When saving, the file may be missing but its parent may not: "falta" does not exist, so the
  // choice is refused and no folder is implied.
  EXPECT_EQ(ui::check_choice(request(M::kSave), "falta/nuevo.pdf").error,
            "No existe la carpeta de falta/nuevo.pdf");
  EXPECT_EQ(ui::check_choice(request(M::kSave, ""), "2024").error, "2024 es una carpeta");
  EXPECT_EQ(ui::check_choice(request(M::kSave), "../fuera.pdf").error.rfind("El archivo debe", 0),
            0u);
  // A pattern may hold several alternatives split by a semicolon, with a space after it allowed;
  // x.pdf fits the second one and need not exist yet.
  EXPECT_EQ(ui::check_choice(request(M::kSave, "*.txt; *.pdf"), "x.pdf").error, "");
  // The folder of the request is itself checked, and the error names that folder, not the choice
  // "x".
  ui::FileRequest gone{.folder = (root_ / "no-existe").string()};
  EXPECT_EQ(ui::check_choice(gone, "x").error, "No existe la carpeta " + gone.folder);
}

TEST_F(FileChoices, AFolderListsItsFoldersThenTheMatchingFiles) {
  auto entries = ui::folder_entries(request(ui::FileRequest::Mode::kOpen), "");
  ASSERT_TRUE(entries);
  std::vector<std::string> names;
  for (const auto& e : *entries)
    names.push_back((e.folder ? "[" : "") + e.name + (e.folder ? "]" : ""));
  // Folders come first, then files in byte order, where the capital B sorts before the small a.
  // notas.txt is left out by the pattern, and the link is listed as a folder even though entering
  // it is refused below.
  EXPECT_EQ(names, (std::vector<std::string>{"[2024]", "[atajo]", "B.PDF", "a.pdf"}));
  auto sub = ui::folder_entries(request(ui::FileRequest::Mode::kOpen), "2024");
  ASSERT_TRUE(sub);
  ASSERT_EQ(sub->size(), 1u);
  EXPECT_EQ((*sub)[0].name, "c.pdf");
  // No list comes back for a step up, for a link that leads out, or for a file given as a folder;
  // an empty optional tells refusal apart from a folder with no entries.
  EXPECT_FALSE(ui::folder_entries(request(ui::FileRequest::Mode::kOpen), ".."));
  EXPECT_FALSE(ui::folder_entries(request(ui::FileRequest::Mode::kOpen), "atajo"));
  EXPECT_FALSE(ui::folder_entries(request(ui::FileRequest::Mode::kOpen), "a.pdf"));
}

}  // namespace
