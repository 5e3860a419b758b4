#pragma once
// The menu of the web page: what the host calls from its menu, under the subsystems' headings,
// as the module declares it (the host includes no module header), with the host's own labels.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace host::web {

struct MenuEntry {
  std::string heading;  // the subsystem, "Catálogos"
  std::string name;     // the procedure as spelled, "BrwFTE"
  std::string title;    // its window's title, as the window spells it
  std::string
      key{};  // its procedure key, "Qxev:BrwFTE"; empty for one the framework does not guard
};

// The texts a procedure takes when its caller gives none, by exported name ("QXEV:SLCHETVV").
using ProcedureDefaults = std::map<std::string, std::vector<std::string>>;

// The menu of the module loaded from `module_path` (which must be loaded already); empty when
// the module declares none.
std::vector<MenuEntry> module_menu(const std::string& module_path);

// The documented texts of the procedures of the module loaded from `module_path`; empty when
// the module declares none.
ProcedureDefaults module_defaults(const std::string& module_path);

// What the menu shows for an entry: the host's own words, accents included, or the window's
// title for an entry the host has no words of its own for.
std::string menu_label(const MenuEntry& entry);

// {"groups": [{"title", "procedures": [{"name", "label", "title", "available", "allowed",
// "arguments"}]}]}, the groups in the order of their first entry. A procedure is available when
// the module exports it, and "arguments" (the texts it takes) is there only then; it is allowed
// when `allowed` says the user may run it.
nlohmann::json menu_json(const std::vector<MenuEntry>& menu,
                         const std::function<bool(const MenuEntry&)>& allowed);

// The exported name of one of the module's procedures, "QXEV:BRWFTE".
std::string exported_procedure(const std::string& name);

// The number of texts a procedure of the registry takes; -1 when `exported` names no procedure.
int procedure_arguments(const std::string& exported);

}  // namespace host::web
