#pragma once
// The menu of the web page: the module's procedures that open a window, under their
// subsystems' headings, as the module declares them (the host includes no module header).
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace host::web {

struct MenuEntry {
  std::string heading;  // the subsystem, "Catálogos"
  std::string name;     // the procedure as spelled, "BrwFTE"
  std::string title;    // its window's title
};

// The menu of the module loaded from `module_path` (which must be loaded already); empty when
// the module declares none.
std::vector<MenuEntry> module_menu(const std::string& module_path);

// {"groups": [{"title", "procedures": [{"name", "title", "available", "arguments"}]}]}, the
// groups in the order of their first entry. A procedure is available when the module exports
// it; "arguments" (the texts it takes) is there only then.
nlohmann::json menu_json(const std::vector<MenuEntry>& menu);

// The exported name of one of the module's procedures, "QXEV:BRWFTE".
std::string exported_procedure(const std::string& name);

// The number of texts a procedure of the registry takes; -1 when `exported` names no procedure.
int procedure_arguments(const std::string& exported);

}  // namespace host::web
