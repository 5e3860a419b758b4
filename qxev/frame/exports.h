#pragma once
// The module's exported entries, by name. Each procedure's file declares its procedure with
// QXEV_PROCEDURE; the host reads the whole table through `qxev_exports`.
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "qxev/frame/procedures.h"
#include "suite/modules/registry.h"

namespace qxev {

// The entries registered so far: QXEV:INIT, QXEV:KILL and every procedure.
const std::vector<suite::Export>& exports();

struct ExportRegistrar {
  ExportRegistrar(std::string name, suite::EntryKind kind, void* entry);
};

// The signatures a procedure may have: no parameters, or one or two texts.
template <class F>
concept ProcedureSignature =
    std::is_same_v<F, void()> || std::is_same_v<F, void(const std::string&)> ||
    std::is_same_v<F, void(const std::string&, const std::string&)>;

// The entry kind of a procedure, from its signature.
template <ProcedureSignature F>
consteval suite::EntryKind procedure_kind() {
  if constexpr (std::is_same_v<F, void()>) {
    return suite::EntryKind::Procedure;
  } else if constexpr (std::is_same_v<F, void(const std::string&)>) {
    return suite::EntryKind::Procedure1;
  } else {
    return suite::EntryKind::Procedure2;
  }
}

// Whether a row's default texts, if it gives any, are one for each text the procedure takes.
template <ProcedureSignature F>
consteval bool defaults_fit(const ProcedureInfo& row) {
  const int texts = std::is_same_v<F, void()>                     ? 0
                    : std::is_same_v<F, void(const std::string&)> ? 1
                                                                  : 2;
  return row.default_count() == 0 || row.default_count() == texts;
}

}  // namespace qxev

// The table of (exported name, entry) pairs; the host looks entries up by name.
extern "C" const suite::Export* qxev_exports(size_t* count);

// The module's menu, for a host that includes none of its headers: `*count` entries of four
// texts each, in menu order: the subsystem's heading, the procedure's name as spelled, its
// window title and its procedure key ("Qxev:BrwFTE", by which the framework grants it). Only
// what the host calls from its menu is in it: the list windows, the processes and the reports.
extern "C" const char* const* qxev_menu(size_t* count);

// The documented texts of the procedures that have some, for a caller that gives none:
// `*count` entries of three texts each: the procedure's name as spelled, its first text and
// its second (null when it takes one).
extern "C" const char* const* qxev_defaults(size_t* count);

// Declares the procedure `function` (declared before, defined in the same file): it must have
// a row in the procedure table, and it is exported under the row's name with the entry kind
// its signature gives; another signature does not compile. In the file, `this_procedure` is
// the row, whose key and title the procedure's window takes.
#define QXEV_PROCEDURE(function)                                                                 \
  static_assert(::qxev::find_procedure(#function) != nullptr,                                    \
                #function " has no row in the procedure table (qxev/frame/procedures.h)");       \
  static_assert(::qxev::ProcedureSignature<decltype(function)>,                                  \
                #function " must take no parameters, or one or two texts (const std::string&)"); \
  static_assert(::qxev::defaults_fit<decltype(function)>(*::qxev::find_procedure(#function)),    \
                #function "'s row gives default texts, but not one for each text it takes");     \
  namespace {                                                                                    \
  [[maybe_unused]] constexpr const ::qxev::ProcedureInfo& this_procedure =                       \
      *::qxev::find_procedure(#function);                                                        \
  const ::qxev::ExportRegistrar qxev_export_registrar{                                           \
      this_procedure.exported_name(), ::qxev::procedure_kind<decltype(function)>(),              \
      reinterpret_cast<void*>(&function)};                                                       \
  }                                                                                              \
  static_assert(true)
