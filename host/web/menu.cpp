#include "host/web/menu.h"

#include <dlfcn.h>

#include <algorithm>

#include "suite/modules/registry.h"

namespace host::web {

namespace {

// Each row of a table of texts that the module exports as `symbol`, `width` texts a row, while
// the module is held; nothing when the module is not loaded or exports no such table.
void each_row(const std::string& module_path, const char* symbol, size_t width,
              const std::function<void(const char* const* row)>& take) {
  // The loader holds the library; this only looks into it and gives the reference back.
  void* handle = dlopen(module_path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return;
  using TableFn = const char* const* (*)(size_t*);
  if (auto fn = reinterpret_cast<TableFn>(dlsym(handle, symbol))) {
    size_t count = 0;
    const char* const* table = fn(&count);
    for (size_t i = 0; i < count; ++i) take(table + width * i);
  }
  dlclose(handle);
}

std::string text_of(const char* s) { return s ? s : ""; }

}  // namespace

std::vector<MenuEntry> module_menu(const std::string& module_path) {
  std::vector<MenuEntry> menu;
  each_row(module_path, "qxev_menu", 4, [&](const char* const* row) {
    menu.push_back({text_of(row[0]), text_of(row[1]), text_of(row[2]), text_of(row[3])});
  });
  return menu;
}

ProcedureDefaults module_defaults(const std::string& module_path) {
  ProcedureDefaults defaults;
  each_row(module_path, "qxev_defaults", 3, [&](const char* const* row) {
    std::vector<std::string>& texts = defaults[exported_procedure(text_of(row[0]))];
    texts = {text_of(row[1])};
    if (row[2]) texts.push_back(row[2]);
  });
  return defaults;
}

std::string menu_label(const MenuEntry& entry) {
  // The host names its menu entries in its own words; the windows keep their titles.
  static const std::map<std::string, std::string> labels = {
      {"BrwFTE", "Factores de Evaluación"},      {"BrwHETV", "Tablas de Valoración y Calificación"},
      {"BrwHEV", "Preparación de Evaluaciones"}, {"BrwHEVE", "Asignación de Empleados a Evaluar"},
      {"SlcHEVE", "Empleados a Evaluar"},        {"ValorizaHEVE", "Valoración de Evaluaciones"},
      {"BrwHEPA", "Planes de Acción"},           {"CierreHEVE", "Cierre de Evaluaciones"},
      {"WndRptHEV", "Informe de Evaluaciones"},  {"SlcHEVEc", "Consulta de Evaluaciones"},
  };
  auto it = labels.find(entry.name);
  return it != labels.end() ? it->second : entry.title;
}

std::string exported_procedure(const std::string& name) {
  return suite::exported_name("QXEV", name);
}

int procedure_arguments(const std::string& exported) {
  const suite::Export* e = suite::ProcedureRegistry::instance().find(exported);
  return e ? suite::text_count(e->kind) : -1;
}

nlohmann::json menu_json(const std::vector<MenuEntry>& menu,
                         const std::function<bool(const MenuEntry&)>& allowed) {
  nlohmann::json groups = nlohmann::json::array();
  for (const auto& m : menu) {
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const nlohmann::json& g) { return g["title"] == m.heading; });
    if (group == groups.end()) {
      groups.push_back({{"title", m.heading}, {"procedures", nlohmann::json::array()}});
      group = groups.end() - 1;
    }
    nlohmann::json p = {{"name", m.name}, {"label", menu_label(m)}, {"title", m.title}};
    int arguments = procedure_arguments(exported_procedure(m.name));
    p["available"] = arguments >= 0;
    p["allowed"] = allowed(m);
    if (arguments >= 0) p["arguments"] = arguments;
    (*group)["procedures"].push_back(std::move(p));
  }
  return {{"groups", groups}};
}

}  // namespace host::web
