#pragma once
// The module's exported entries, by name. Each procedure's file registers its entry with one
// of the macros below; the host reads the whole table through `qxev_exports`.
#include <cstddef>
#include <vector>

#include "suite/modules/registry.h"

namespace qxev {

// The entries registered so far: QXEV:INIT, QXEV:KILL and every procedure.
const std::vector<suite::Export>& exports();

struct ExportRegistrar {
  ExportRegistrar(const char* name, suite::EntryKind kind, void* entry);
};

}  // namespace qxev

// The table of (exported name, entry) pairs; the host looks entries up by name.
extern "C" const suite::Export* qxev_exports(size_t* count);

// The module's menu, for a host that includes none of its headers: `*count` entries of three
// texts each, in menu order: the subsystem's heading, the procedure's name as spelled and its
// window title. Only procedures that open a window are in it.
extern "C" const char* const* qxev_menu(size_t* count);

#define QXEV_EXPORT(exported_name, kind, function)                                  \
  static const ::qxev::ExportRegistrar qxev_export_registrar_##function{           \
      exported_name, ::suite::EntryKind::kind, reinterpret_cast<void*>(&function)}
