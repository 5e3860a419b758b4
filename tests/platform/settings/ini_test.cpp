/*
 * Exercises the settings file manager against real files, comparing the exact bytes left after
 * each change. A test writes a file or leaves it missing, calls init() with its path, then
 * fetches, updates or removes entries and reads the file back. Reading is lenient and falls back
 * to the caller's default, while a change that cannot be made throws and leaves the file as it
 * was. Changes keep the lines, spelling and comments that they do not concern. The last test
 * covers the pointer to the current manager, which needs no file.
 */
#include "platform/settings/ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, removed afterwards.
class IniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "qxev-ini-XXXXXX").string();
    // mkdtemp writes the name it chose over the X characters, so it needs the string's own buffer;
    // tmpl holds the real path afterwards.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = (dir_ / "Qxev.INI").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Binary, here and in read(), so that line ends and a byte order mark are compared exactly as
  // they are on disk.
  void write(const std::string& content) const {
    std::ofstream out(path_, std::ios::binary);
    out << content;
  }
  std::string read() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> folder() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    return names;
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(IniTest, MissingFileReadsAsEmptyAndIsCreatedOnFirstUpdate) {
  INIClass ini;
  ini.init(path_, 0, 0);
  EXPECT_EQ(ini.fetch("Preview", "Zoom", "100"), "100");
  EXPECT_EQ(ini.fetch("Preview", "Zoom"), "");
  EXPECT_FALSE(fs::exists(path_));
  // Removing from a missing file is no error and does not create one; only an update does.
  ini.remove("Preview", "Zoom");
  EXPECT_FALSE(fs::exists(path_));

  ini.update("Preview", "Zoom", "75");
  EXPECT_EQ(read(), "[Preview]\nZoom=75\n");
}

TEST_F(IniTest, RoundTripsThroughTheFile) {
  INIClass ini;
  ini.init(path_, 0, 0);
  ini.update("Preview", "Zoom", "75");
  ini.update("Preview", "Maximize", "Yes");
  ini.update("Empresa01Hi", "FormatoPatron", "FMT Año 2026");
  // Replaces the earlier 75 where it stands: Zoom stays ahead of Maximize in the file.
  ini.update("Preview", "Zoom", "150");

  // A second manager has to take the values from the file, which shows that each update was
  // written out.
  INIClass other;
  other.init(path_, 0, 0);
  EXPECT_EQ(other.fetch("Preview", "Zoom", "100"), "150");
  EXPECT_EQ(other.fetch("Preview", "Maximize", "No"), "Yes");
  EXPECT_EQ(other.fetch("Empresa01Hi", "FormatoPatron", ""), "FMT Año 2026");
  EXPECT_EQ(other.fetch("Preview", "FormatoPatron", "-"), "-");
  EXPECT_EQ(read(),
            "[Preview]\nZoom=150\nMaximize=Yes\n\n[Empresa01Hi]\nFormatoPatron=FMT Año 2026\n");
}

TEST_F(IniTest, NamesCompareCaseInsensitivelyAndValuesKeepTheirCase) {
  write("[Sección]\nClave=Valor Mixto\n");
  INIClass ini;
  ini.init(path_, 0, 0);
  struct Case {
    const char* section;
    const char* key;
  };
  // Case is ignored for accented letters too, and blanks around a name do not count.
  for (const Case& c : {Case{"Sección", "Clave"}, Case{"SECCIÓN", "CLAVE"},
                        Case{"sección", "clave"}, Case{" Sección ", " Clave "}})
    EXPECT_EQ(ini.fetch(c.section, c.key, "?"), "Valor Mixto") << c.section << "/" << c.key;

  ini.update("SECCIÓN", "CLAVE", "Otro Valor");
  EXPECT_EQ(read(), "[Sección]\nClave=Otro Valor\n");  // the file keeps its own spelling
  // Only the entry goes; the header of the emptied section stays.
  ini.remove("sección", "clave");
  EXPECT_EQ(read(), "[Sección]\n");
}

TEST_F(IniTest, PreservesCommentsBlankAndUnknownLines) {
  write(
      "; settings of the module\n"
      "# written by hand\n"
      "\n"
      "[Preview]\n"
      "; zoom in percent\n"
      "Zoom = 100\n"
      "a line that is no setting\n"
      "\n"
      "[Other]\n"
      "Key=Value\n");
  INIClass ini;
  ini.init(path_, 0, 0);
  EXPECT_EQ(ini.fetch("Preview", "Zoom"), "100");
  // Only the value changes: the blanks around the equals sign stay as they were written.
  ini.update("Preview", "Zoom", "80");
  // A new key goes right after the section's last setting, here Zoom, and so ahead of the line
  // that is no setting.
  ini.update("Preview", "Maximize", "1");
  // An unknown section is added at the end of the file, with a blank line before it.
  ini.update("New", "Entry", "x");
  ini.remove("Other", "Key");
  EXPECT_EQ(read(),
            "; settings of the module\n"
            "# written by hand\n"
            "\n"
            "[Preview]\n"
            "; zoom in percent\n"
            "Zoom = 80\n"
            "Maximize=1\n"
            "a line that is no setting\n"
            "\n"
            "[Other]\n"
            "\n"
            "[New]\n"
            "Entry=x\n");
  // A comment line cannot be fetched as if it were a key.
  EXPECT_EQ(ini.fetch("Preview", "; zoom in percent", "none"), "none");
}

TEST_F(IniTest, ReadsValuesWithoutSurroundingBlanksAndKeepsInnerOnes) {
  // A line is split at its first equals sign, so Eq holds "a=b". A key that is present but empty
  // gives "", not the default.
  write("[S]\n  Key  =   two words  \nEmpty=\nEq=a=b\n");
  INIClass ini;
  ini.init(path_, 0, 0);
  EXPECT_EQ(ini.fetch("S", "Key"), "two words");
  EXPECT_EQ(ini.fetch("S", "Empty", "default"), "");
  EXPECT_EQ(ini.fetch("S", "Eq"), "a=b");
}

TEST_F(IniTest, FirstOfDuplicatedKeysWinsAndRemoveTakesAll) {
  // [S] and [s] are the same section written twice. Fetch takes the first K, 1, and remove deletes
  // both, but not the one in [T].
  write("[S]\nK=1\n[T]\nK=9\n[s]\nK=2\n");
  INIClass ini;
  ini.init(path_, 0, 0);
  EXPECT_EQ(ini.fetch("S", "K"), "1");
  ini.remove("S", "K");
  EXPECT_EQ(read(), "[S]\n[T]\nK=9\n[s]\n");
}

TEST_F(IniTest, EntriesAboveTheFirstSectionBelongToTheEmptySection) {
  write("Top=1\n[S]\nTop=2\n");
  INIClass ini;
  ini.init(path_, 0, 0);
  EXPECT_EQ(ini.fetch("", "Top"), "1");
  EXPECT_EQ(ini.fetch("S", "Top"), "2");
  // Goes after Top and before [S]; placed any later, it would belong to that section.
  ini.update("", "Other", "3");
  EXPECT_EQ(read(), "Top=1\nOther=3\n[S]\nTop=2\n");
}

TEST_F(IniTest, KeepsWindowsLineEndsAndAByteOrderMark) {
  // The mark must be skipped for [S] to be recognised as a header, and must still be the first
  // thing in the file after the rewrite. The added line takes the file's own line ends.
  write("\xEF\xBB\xBF[S]\r\nK=1\r\n");
  INIClass ini;
  ini.init(path_, 0, 0);
  EXPECT_EQ(ini.fetch("S", "K"), "1");
  ini.update("S", "L", "2");
  EXPECT_EQ(read(), "\xEF\xBB\xBF[S]\r\nK=1\r\nL=2\r\n");
}

TEST_F(IniTest, CarriageReturnsEndingALineBelongToItsLineEnd) {
  // Line ends as editors and transfers leave them: a value reads the same before and after
  // another key is set, and a second rewrite changes nothing.
  write("[S]\nK=1\r\r\nM=2\r\n[T]\r\r\nN=3\n");
  INIClass ini;
  ini.init(path_, 0, 0);
  EXPECT_EQ(ini.fetch("S", "K"), "1");
  EXPECT_EQ(ini.fetch("T", "N"), "3");
  // Adding L rewrites the file: the mixed line ends come out as plain line feeds, and L follows M,
  // the last entry of [S].
  ini.update("S", "L", "x");
  const std::string once = read();
  EXPECT_EQ(once, "[S]\nK=1\nM=2\nL=x\n[T]\nN=3\n");
  EXPECT_EQ(ini.fetch("S", "K"), "1");
  ini.update("S", "L", "x");
  EXPECT_EQ(read(), once);
}

TEST_F(IniTest, RefusesWhatCannotBeWrittenOnOneLine) {
  write("[S]\nK=1\n");
  INIClass ini;
  ini.init(path_, 0, 0);
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  // Written out, these would read back as something else: a line break could start a new section,
  // an equals sign would end the key early, and a leading ;, # or [ would turn the entry into a
  // comment or a header. A byte order mark at the start of the first key would be taken for the
  // file's own.
  const Case cases[] = {
      {"S", "K", "1\n[Admin]\nPassword=x"},
      {"S", "K", "a\rb"},
      {"S\n", "K", "1"},
      {"S]", "K", "1"},
      {"S", "K=", "1"},
      {"S", "", "1"},
      {"S", "  ", "1"},
      {"S", ";K", "1"},
      {"S", "#K", "1"},
      {"S", "[K", "1"},
      {"S", "K\n", "1"},
      {"", "\xEF\xBB\xBFK", "1"},
  };
  for (const auto& c : cases)
    EXPECT_THROW(ini.update(c.section, c.key, c.value), std::invalid_argument)
        << c.section << "/" << c.key;
  // Each refusal comes before anything is written.
  EXPECT_EQ(read(), "[S]\nK=1\n");
}

TEST_F(IniTest, ReportsAFileItCannotWrite) {
  INIClass ini;
  // Update does not create missing folders: it throws, while a fetch still gives the default.
  ini.init((dir_ / "no such folder" / "Qxev.INI").string(), 0, 0);
  EXPECT_THROW(ini.update("S", "K", "1"), std::runtime_error);
  EXPECT_EQ(ini.fetch("S", "K", "d"), "d");
}

TEST_F(IniTest, NeverOverwritesAFileItCannotRead) {
  fs::create_directory(path_);  // a folder where the file should be cannot be read as one
  INIClass ini;
  ini.init(path_, 0, 0);
  EXPECT_EQ(ini.fetch("S", "K", "d"), "d");
  // If an unreadable file were taken as empty, the update would replace its contents with this one
  // entry.
  EXPECT_THROW(ini.update("S", "K", "1"), std::runtime_error);
  EXPECT_TRUE(fs::is_directory(path_));
}

TEST_F(IniTest, RewritesLeaveNoTemporaryFilesAndKeepThePermissions) {
  write("[S]\nK=1\n");
  // Set to a definite mode, so a rewrite that left the file with other permissions would show.
  ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
  INIClass ini;
  ini.init(path_, 0, 0);
  ini.update("S", "K", "2");
  ini.update("S", "L", "3");
  ini.remove("S", "K");
  // After three rewrites the settings file must be the only entry in the folder.
  EXPECT_EQ(folder(), std::vector<std::string>{"Qxev.INI"});
  struct stat st;
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(IniTest, UseBeforeInitIsAProgrammingError) {
  INIClass ini;
  // Without a path a fetch still answers with the default; only the calls that would write throw.
  EXPECT_EQ(ini.fetch("S", "K", "d"), "d");
  EXPECT_THROW(ini.update("S", "K", "1"), std::logic_error);
  EXPECT_THROW(ini.remove("S", "K"), std::logic_error);
}

TEST_F(IniTest, KeepsThePathAndOptions) {
  INIClass ini;
  ini.init(path_, 3, 7);
  EXPECT_EQ(ini.path(), path_);
  EXPECT_EQ(ini.option1(), 3);
  EXPECT_EQ(ini.option2(), 7);
}

TEST_F(IniTest, ConcurrentUpdatesThroughTwoManagersLoseNothing) {
  INIClass a, b;
  a.init(path_, 0, 0);
  b.init(path_, 0, 0);
  constexpr int kThreads = 4, kKeys = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Threads 1 and 3 share a, 0 and 2 share b, so updates meet both within one manager and
      // between two. Each must read, change and write the file as one step, or a thread would
      // write back an old copy without the others' keys.
      INIClass& ini = t % 2 ? a : b;
      for (int k = 0; k < kKeys; ++k)
        ini.update("T" + std::to_string(t), "K" + std::to_string(k), std::to_string(t * 100 + k));
    });
  }
  for (auto& th : threads) th.join();
  // A fresh manager reads all 100 entries from the file. The values tell the threads apart: key 5
  // of thread 2 holds 205.
  INIClass check;
  check.init(path_, 0, 0);
  for (int t = 0; t < kThreads; ++t)
    for (int k = 0; k < kKeys; ++k)
      EXPECT_EQ(check.fetch("T" + std::to_string(t), "K" + std::to_string(k)),
                std::to_string(t * 100 + k))
          << t << "/" << k;
}

TEST(CurrentSettingsManager, IsWhatWasLastSet) {
  // Kept and put back at the end, because the pointer outlives this test while mine and theirs do
  // not.
  INIClass* before = current_settings_manager();
  INIClass mine, theirs;
  set_current_settings_manager(&mine);
  EXPECT_EQ(current_settings_manager(), &mine);
  set_current_settings_manager(&theirs);
  EXPECT_EQ(current_settings_manager(), &theirs);
  set_current_settings_manager(nullptr);
  EXPECT_EQ(current_settings_manager(), nullptr);
  set_current_settings_manager(before);
}

}  // namespace
}  // namespace platform
