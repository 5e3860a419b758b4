/*
 * Collects the entries that registrars add during static initialisation and gives the host plain
 * pointers with counts. The menu and the default texts come from the procedure rows instead,
 * flattened into pointer tables on the first call and reused afterwards. The module keeps
 * ownership of what the pointers refer to, so they must not be used once it is unloaded.
 */
#include "qxev/frame/exports.h"

#include <deque>

#include "qxev/frame/module.h"
#include "qxev/frame/procedures.h"

namespace qxev {

namespace {
// The function-local static is built at its first use, so a registrar in another file can add its
// entry whatever the order in which the files' static objects are initialised.
std::vector<suite::Export>& table() {
  static std::vector<suite::Export> t;
  return t;
}

void init_entry(platform::ErrorClass* reporter, platform::INIClass* settings) {
  INIT(reporter, settings);
}
void kill_entry() { KILL(); }
}  // namespace

ExportRegistrar::ExportRegistrar(std::string name, suite::EntryKind kind, void* entry) {
  // The table hands out the names as C texts, which must live as long as the module.
  static std::deque<std::string> names;
  // A deque keeps its existing strings in place when it grows at the end, so pointers already in
  // the table stay valid.
  names.push_back(std::move(name));
  table().push_back({names.back().c_str(), kind, entry});
}

const std::vector<suite::Export>& exports() { return table(); }

const ExportRegistrar init_registrar{
    "QXEV:INIT", suite::EntryKind::Init,
    reinterpret_cast<void*>(static_cast<suite::InitEntry>(&init_entry))};
const ExportRegistrar kill_registrar{
    "QXEV:KILL", suite::EntryKind::Kill,
    reinterpret_cast<void*>(static_cast<suite::KillEntry>(&kill_entry))};

}  // namespace qxev

extern "C" const suite::Export* qxev_exports(size_t* count) {
  const auto& t = qxev::exports();
  *count = t.size();
  return t.data();
}

namespace {

const char* heading(qxev::Subsystem s) {
  switch (s) {
    case qxev::Subsystem::Catalogues:
      return "Catálogos";
    case qxev::Subsystem::Preparation:
      return "Preparación";
    case qxev::Subsystem::Scoring:
      return "Calificación";
    case qxev::Subsystem::ActionPlans:
      return "Planes de Acción";
    case qxev::Subsystem::Reports:
      return "Informes";
  }
  return "";
}

}  // namespace

extern "C" const char* const* qxev_menu(size_t* count) {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    for (const auto& p : qxev::procedures())
      if (p.offer == qxev::Offer::Menu) k.push_back(p.key());
    return k;
  }();
  static const std::vector<const char*> table = [] {
    std::vector<const char*> t;
    size_t i = 0;
    for (const auto& p : qxev::procedures()) {
      if (p.offer != qxev::Offer::Menu) continue;
      // The index moves only on menu rows, as in the loop that filled the keys, so each row gets
      // its own key.
      t.insert(t.end(), {heading(p.subsystem), p.name, p.title, keys[i++].c_str()});
    }
    return t;
  }();
  *count = table.size() / 4;
  return table.data();
}

extern "C" const char* const* qxev_defaults(size_t* count) {
  static const std::vector<const char*> table = [] {
    std::vector<const char*> t;
    for (const auto& p : qxev::procedures()) {
      if (p.default_count() == 0) continue;
      // With one default the third pointer is null, which keeps the stride at three.
      t.insert(t.end(), {p.name, p.defaults[0], p.defaults[1]});
    }
    return t;
  }();
  *count = table.size() / 3;
  return table.data();
}
