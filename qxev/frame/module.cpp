#include "qxev/frame/module.h"

#include <atomic>
#include <memory>

#include "platform/classes/access.h"
#include "platform/classes/window_manager.h"
#include "suite/dictionary/dictionary.h"
#include "suite/framework/access_adapter.h"
#include "suite/modules/registry.h"
#include "suite/modules/siblings.h"

namespace qxev {

namespace {

std::unique_ptr<ModuleServices> g_services;
std::atomic<platform::INIClass*> g_settings{nullptr};
std::atomic<bool> g_initialised{false};
std::atomic<bool> g_shut_down{false};

// Module load: the service objects are built in this order and the current references set.
void load() {
  g_services = std::make_unique<ModuleServices>();
  g_services->report_text.clear();
  g_services->settings.init(kSettingsFile, 0, 0);
  g_settings = &g_services->settings;
  platform::set_current_settings_manager(&g_services->settings);
  if (!platform::current_error_reporter())
    platform::set_current_error_reporter(&g_services->error_reporter);
  g_services->translator.init();
  // Every window asks the framework for access and settings, and registers the translator.
  suite::install_access_services();
  platform::WindowManager::set_translator(&g_services->translator);
}

// Module unload: translator and settings shut down, references cleared, objects destroyed.
void unload() {
  if (!g_services) return;
  platform::set_access_services(nullptr);
  platform::WindowManager::set_translator(nullptr);
  // The tables must not keep reporting to the module's own reporter once it is gone.
  for (const auto& t : suite::dictionary().tables())
    if (t->reporter() == &g_services->error_reporter) t->attach_reporter(nullptr);
  g_services->translator.kill();
  g_services->settings_shut_down = true;
  g_settings = nullptr;
  platform::set_current_settings_manager(nullptr);
  platform::set_current_error_reporter(nullptr);
  g_services.reset();
}

struct LoadUnload {
  LoadUnload() { load(); }
  ~LoadUnload() { unload(); }
} g_load_unload;

}  // namespace

ModuleServices* services() { return g_services.get(); }
platform::ErrorClass* error_reporter() { return platform::current_error_reporter(); }
platform::INIClass* settings_manager() { return g_settings.load(); }
bool initialised() { return g_initialised.load(); }
bool shut_down() { return g_shut_down.load(); }

void INIT(platform::ErrorClass* reporter, platform::INIClass* settings) {
  if (g_initialised.exchange(true)) return;
  if (reporter) platform::set_current_error_reporter(reporter);
  if (settings) {
    g_settings = settings;
    platform::set_current_settings_manager(settings);
  }
  platform::ErrorClass* current = platform::current_error_reporter();
  for (const auto& t : suite::dictionary().tables()) t->attach_reporter(current);
  // The siblings get what the host passed, not the replacements.
  for (const auto& m : suite::sibling_modules())
    suite::ProcedureRegistry::instance().call_init(m.init_name, reporter, settings);
}

void KILL() {
  if (g_shut_down.exchange(true)) return;
  for (const auto& m : suite::sibling_modules())
    suite::ProcedureRegistry::instance().call_kill(m.kill_name);
}

}  // namespace qxev
