// The module's load, QXEV:INIT, QXEV:KILL and unload, each scenario in a process of its own
// (the once-only flags live as long as the loaded library).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "host/module_loader.h"
#include "platform/session/errors.h"
#include "platform/settings/ini.h"
#include "suite/dictionary/dictionary.h"
#include "suite/modules/siblings.h"

namespace {

// Position matters: check_sibling_calls compares each recorded call with the name at the same
// index, for INIT and KILL alike. Its literal 8 is the length of this list.
const char* kOrder[] = {"QXCO2", "QXPL", "QXCOMUN", "QXDTS", "QXDIC", "QXLQ", "QXFMT", "QXNOM"};

// Checks made in the child; the first failure ends it with a message on stderr.
#define CHECK(cond)                                                       \
  do {                                                                    \
    if (!(cond)) {                                                        \
      std::cerr << "check failed at line " << __LINE__ << ": " #cond "\n"; \
      std::_Exit(1);                                                      \
    }                                                                     \
  } while (0)

void check_sibling_calls(size_t from, const char* entry, const platform::ErrorClass* r,
                         const platform::INIClass* s) {
  // The log keeps growing, so `from` is the number of calls already in it: 0 for INIT, 8 for the
  // KILL that follows. The exact size is checked first, which catches an extra call and keeps the
  // indexes below in range.
  auto calls = suite::sibling_calls();
  CHECK(calls.size() == from + 8);
  for (size_t i = 0; i < 8; ++i) {
    const auto& c = calls[from + i];
    CHECK(c.module == kOrder[i]);
    CHECK(c.entry == entry);
    CHECK(c.reporter == r);
    CHECK(c.settings == s);
  }
}

bool every_table_reports_to(const platform::ErrorClass* r) {
  // An empty dictionary would pass the loop without checking anything, so it counts as a failure.
  if (suite::dictionary().tables().empty()) return false;
  for (const auto& t : suite::dictionary().tables())
    if (t->reporter() != r) return false;
  return true;
}

void with_host_objects() {
  suite::clear_sibling_calls();
  auto module = host::LoadedModule::load(host::module_path());
  // No reporter was set before the load, so the module must have installed one of its own.
  platform::ErrorClass* own = platform::current_error_reporter();
  CHECK(own != nullptr);
  CHECK(platform::current_settings_manager() != nullptr);
  CHECK(platform::current_settings_manager()->path() == "Qxev.INI");
  // Loading alone starts no sibling; that is left to init.
  CHECK(suite::sibling_calls().empty());

  // These objects must outlive the module's use of them, since init makes them current by address.
  // The module is unloaded below while they still exist.
  platform::ErrorClass host_reporter;
  platform::INIClass host_settings;
  module->init(&host_reporter, &host_settings);
  CHECK(platform::current_error_reporter() == &host_reporter);
  CHECK(platform::current_settings_manager() == &host_settings);
  CHECK(every_table_reports_to(&host_reporter));
  check_sibling_calls(0, "INIT", &host_reporter, &host_settings);

  // A second INIT, even with other objects, changes nothing and calls no sibling again.
  platform::ErrorClass other_reporter;
  platform::INIClass other_settings;
  module->init(&other_reporter, &other_settings);
  CHECK(platform::current_error_reporter() == &host_reporter);
  CHECK(platform::current_settings_manager() == &host_settings);
  CHECK(every_table_reports_to(&host_reporter));
  CHECK(suite::sibling_calls().size() == 8);

  module->kill();
  // KILL hands the siblings null objects, not the ones INIT gave them. The second kill adds no
  // calls, so the log stays at 8 + 8 = 16.
  check_sibling_calls(8, "KILL", nullptr, nullptr);
  module->kill();
  CHECK(suite::sibling_calls().size() == 16);

  module.reset();
  // With RTLD_NOLOAD, dlopen loads nothing and gives a handle only if the library is still in
  // memory, so null proves that the reset really unloaded it.
  CHECK(dlopen(host::module_path().c_str(), RTLD_NOW | RTLD_NOLOAD) == nullptr);
  CHECK(platform::current_error_reporter() == nullptr);
  CHECK(platform::current_settings_manager() == nullptr);
  std::cerr << "ok\n";
  // Leaves at once, without running destructors or exit handlers that could change the status or
  // add to stderr.
  std::_Exit(0);
}

void without_host_objects() {
  suite::clear_sibling_calls();
  // The module's settings file is "Qxev.INI" in the working folder.
  char tmpl[] = "/tmp/qxev-module-XXXXXX";
  CHECK(mkdtemp(tmpl) != nullptr);
  // Must come before the load, because the settings path is relative. Only the child process
  // changes folder, so the other tests are not affected.
  CHECK(chdir(tmpl) == 0);
  auto module = host::LoadedModule::load(host::module_path());
  // Taken before init so that the same addresses can be expected after it: null arguments leave
  // the module's own objects current, while the siblings receive the nulls as passed.
  platform::ErrorClass* own = platform::current_error_reporter();
  platform::INIClass* own_settings = platform::current_settings_manager();
  module->init(nullptr, nullptr);
  CHECK(platform::current_error_reporter() == own);
  CHECK(platform::current_settings_manager() == own_settings);
  CHECK(every_table_reports_to(own));
  check_sibling_calls(0, "INIT", nullptr, nullptr);

  own_settings->update("Preview", "Zoom", "Ancho de Pagina");
  // Read with the module still loaded and not killed, so the update must already have reached the
  // file.
  std::ifstream file(std::string(tmpl) + "/Qxev.INI");
  std::stringstream content;
  content << file.rdbuf();
  CHECK(content.str().find("Zoom=Ancho de Pagina") != std::string::npos);
  platform::INIClass reader;
  reader.init(std::string(tmpl) + "/Qxev.INI");
  // Written as "Preview" and "Zoom" but fetched in lower case: section and key names match
  // whatever their case. A separate reader is used so that the value comes from the file.
  CHECK(reader.fetch("preview", "zoom") == "Ancho de Pagina");
  std::cerr << "ok\n";
  std::_Exit(0);
}

void keeps_an_earlier_reporter() {
  platform::ErrorClass earlier;
  // Set before the load: the module installs its own reporter only when none is current.
  platform::set_current_error_reporter(&earlier);
  auto module = host::LoadedModule::load(host::module_path());
  CHECK(platform::current_error_reporter() == &earlier);
  std::cerr << "ok\n";
  std::_Exit(0);
}

TEST(ModuleLifecycle, InitWithTheHostsObjectsRunsOnceAndKillOnce) {
  // The scenario runs in a child process. A failed CHECK there exits with 1 and a different text,
  // so both the status and the "ok" line must match.
  EXPECT_EXIT(with_host_objects(), ::testing::ExitedWithCode(0), "^ok\n$");
}

TEST(ModuleLifecycle, InitWithoutObjectsKeepsTheModulesOwnAndStillStartsEverything) {
  EXPECT_EXIT(without_host_objects(), ::testing::ExitedWithCode(0), "^ok\n$");
}

TEST(ModuleLifecycle, LoadKeepsAnErrorReporterThatWasAlreadyCurrent) {
  EXPECT_EXIT(keeps_an_earlier_reporter(), ::testing::ExitedWithCode(0), "^ok\n$");
}

TEST(ModuleLifecycle, ExportsEveryEntryByName) {
  // INIT is looked up both through the loaded module and in the process-wide registry, and an
  // unknown name must give null rather than an error.
  EXPECT_EXIT(
      {
        auto module = host::LoadedModule::load(host::module_path());
        CHECK(module->find("QXEV:INIT") != nullptr);
        CHECK(module->find("QXEV:KILL") != nullptr);
        CHECK(suite::ProcedureRegistry::instance().find("QXEV:INIT") != nullptr);
        CHECK(module->find("QXEV:NOEXISTE") == nullptr);
        std::cerr << "ok\n";
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "^ok\n$");
}

}  // namespace
