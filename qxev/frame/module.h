#pragma once
// The module's life: its service objects (built when the library is loaded, destroyed when it
// is unloaded), the once-only initialisation and shut-down entries, and the references to the
// error reporter and settings manager in use.
#include <string>

#include "platform/classes/translator.h"
#include "platform/session/errors.h"
#include "platform/settings/ini.h"

namespace qxev {

// The module's own service objects.
struct ModuleServices {
  platform::ErrorClass error_reporter;
  platform::INIClass settings;
  platform::TranslatorClass translator;
  std::string report_text;  // the 255-character module text of the report, cleared at load
  bool settings_shut_down = false;
};

// The objects of the loaded module (null before load and after unload).
ModuleServices* services();

// The error reporter and settings manager every procedure uses: the module's own, or the
// host's once QXEV:INIT gave them.
platform::ErrorClass* error_reporter();
platform::INIClass* settings_manager();

// QXEV:INIT: runs once per loaded module; later calls return at once. Either argument may be
// null, which keeps the module's own object. Attaches the error reporter to every table of
// the dictionary and starts the sibling modules in their order with the arguments received.
void INIT(platform::ErrorClass* reporter, platform::INIClass* settings);
// QXEV:KILL: runs once; stops the sibling modules in the same order.
void KILL();

bool initialised();
bool shut_down();

// The name of the module's settings file.
inline constexpr const char* kSettingsFile = "Qxev.INI";

}  // namespace qxev
