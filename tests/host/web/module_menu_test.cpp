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

// What the host reads of the module, as JSON, read in a child process: its menu, as
// [heading, name, title, key] rows, and its procedures' default texts by exported name.
nlohmann::json module_from_child(const std::string& path) {
  int fds[2];
  if (pipe(fds) != 0) return nullptr;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    nlohmann::json out = {{"menu", nlohmann::json::array()},
                          {"defaults", nlohmann::json::object()}};
    {
      auto module = host::LoadedModule::load(host::module_path());
      for (const auto& m : host::web::module_menu(path))
        out["menu"].push_back({m.heading, m.name, m.title, m.key});
      for (const auto& [name, texts] : host::web::module_defaults(path))
        out["defaults"][name] = texts;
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

// The host's menu holds the list windows, the processes and the reports; the forms and the
// selectors open from the windows that call them.
TEST(ModuleMenuTest, TheMenuHoldsWhatTheHostCallsUnderTheFiveSubsystems) {
  nlohmann::json module = module_from_child(host::module_path());
  ASSERT_TRUE(module.is_object()) << "the child failed";
  const nlohmann::json& menu = module["menu"];
  std::vector<std::string> names, headings;
  for (const auto& m : menu) {
    names.push_back(m[1]);
    if (headings.empty() || headings.back() != m[0]) headings.push_back(m[0]);
    EXPECT_FALSE(m[2].get<std::string>().empty()) << m[1];
    EXPECT_EQ(m[3], "Qxev:" + m[1].get<std::string>()) << "the key the framework grants";
  }
  EXPECT_EQ(names, (std::vector<std::string>{"BrwFTE", "BrwHETV", "BrwHEV", "BrwHEVE", "SlcHEVE",
                                             "ValorizaHEVE", "BrwHEPA", "CierreHEVE", "WndRptHEV",
                                             "SlcHEVEc"}));
  EXPECT_EQ(headings, (std::vector<std::string>{"Catálogos", "Preparación", "Calificación",
                                                "Planes de Acción", "Informes"}));
  EXPECT_EQ(menu.front(),
            nlohmann::json({"Catálogos", "BrwFTE", "Factores de Evaluacion", "Qxev:BrwFTE"}));
}

// A procedure that takes texts starts with its documented ones when its caller gives none;
// one whose texts have no documented value (the data form, the calculation's mode) has none.
TEST(ModuleMenuTest, TheProceduresThatTakeTextsDeclareTheirDefaults) {
  nlohmann::json module = module_from_child(host::module_path());
  ASSERT_TRUE(module.is_object()) << "the child failed";
  EXPECT_EQ(module["defaults"],
            nlohmann::json(
                {{"QXEV:SLCHETVV", {""}}, {"QXEV:BRWHEPA", {""}}, {"QXEV:SLCHEPA", {"", ""}}}));
}

TEST(ModuleMenuTest, ALibraryThatIsNotLoadedGivesNoMenu) {
  EXPECT_TRUE(host::web::module_menu(host::module_path()).empty()) << "not loaded here";
  EXPECT_TRUE(host::web::module_menu("/nonexistent/libqxev.so").empty());
}

}  // namespace
