#include "qxev/frame/exports.h"

#include "qxev/frame/module.h"

namespace qxev {

namespace {
std::vector<suite::Export>& table() {
  static std::vector<suite::Export> t;
  return t;
}

void init_entry(platform::ErrorClass* reporter, platform::INIClass* settings) {
  INIT(reporter, settings);
}
void kill_entry() { KILL(); }
}  // namespace

ExportRegistrar::ExportRegistrar(const char* name, suite::EntryKind kind, void* entry) {
  table().push_back({name, kind, entry});
}

const std::vector<suite::Export>& exports() { return table(); }

QXEV_EXPORT("QXEV:INIT", Init, init_entry);
QXEV_EXPORT("QXEV:KILL", Kill, kill_entry);

}  // namespace qxev

extern "C" const suite::Export* qxev_exports(size_t* count) {
  const auto& t = qxev::exports();
  *count = t.size();
  return t.data();
}
