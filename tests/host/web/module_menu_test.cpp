// The menu the module declares, read as the host reads it: from the loaded library, without
// its headers. The library is loaded in a child process, as the module's once-only state
// lives as long as the library and must not leak into other tests.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "host/module_loader.h"
#include "host/web/menu.h"

namespace {

// The menu of the module, as JSON lines, read in a child process.
nlohmann::json menu_from_child(const std::string& path) {
  int fds[2];
  if (pipe(fds) != 0) return nullptr;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    nlohmann::json out = nlohmann::json::array();
    {
      auto module = host::LoadedModule::load(host::module_path());
      for (const auto& m : host::web::module_menu(path))
        out.push_back({m.heading, m.name, m.title});
    }
    std::string text = out.dump();
    ssize_t written = write(fds[1], text.data(), text.size());
    _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  close(fds[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return nullptr;
  return nlohmann::json::parse(text, nullptr, false);
}

TEST(ModuleMenuTest, TheModuleDeclaresItsWindowsUnderTheFiveSubsystems) {
  nlohmann::json menu = menu_from_child(host::module_path());
  ASSERT_TRUE(menu.is_array()) << "the child failed";
  ASSERT_EQ(menu.size(), 40u) << "every procedure but the calculation has a window";
  std::vector<std::string> headings;
  for (const auto& m : menu) {
    if (headings.empty() || headings.back() != m[0]) headings.push_back(m[0]);
    EXPECT_FALSE(m[2].get<std::string>().empty()) << m[1];
    EXPECT_NE(m[1], "O_CALCCALIFICACION");
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"Catálogos", "Preparación", "Calificación",
                                                "Planes de Acción", "Informes"}));
  EXPECT_EQ(menu.front(), nlohmann::json({"Catálogos", "BrwFTE", "Factores de Evaluacion"}));
  EXPECT_EQ(menu.back()[1], "SlcHEVg");
}

TEST(ModuleMenuTest, ALibraryThatIsNotLoadedGivesNoMenu) {
  EXPECT_TRUE(host::web::module_menu(host::module_path()).empty()) << "not loaded here";
  EXPECT_TRUE(host::web::module_menu("/nonexistent/libqxev.so").empty());
}

}  // namespace
