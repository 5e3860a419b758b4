#include "host/web/menu.h"

#include <dlfcn.h>

#include <algorithm>

#include "suite/modules/registry.h"

namespace host::web {

std::vector<MenuEntry> module_menu(const std::string& module_path) {
  std::vector<MenuEntry> menu;
  // The loader holds the library; this only looks into it and gives the reference back.
  void* handle = dlopen(module_path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return menu;
  using MenuFn = const char* const* (*)(size_t*);
  if (auto fn = reinterpret_cast<MenuFn>(dlsym(handle, "qxev_menu"))) {
    size_t count = 0;
    const char* const* table = fn(&count);
    for (size_t i = 0; i < count; ++i)
      menu.push_back({table[3 * i], table[3 * i + 1], table[3 * i + 2]});
  }
  dlclose(handle);
  return menu;
}

std::string exported_procedure(const std::string& name) {
  return suite::exported_name("QXEV", name);
}

int procedure_arguments(const std::string& exported) {
  const suite::Export* e = suite::ProcedureRegistry::instance().find(exported);
  return e ? suite::text_count(e->kind) : -1;
}

nlohmann::json menu_json(const std::vector<MenuEntry>& menu) {
  nlohmann::json groups = nlohmann::json::array();
  for (const auto& m : menu) {
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const nlohmann::json& g) { return g["title"] == m.heading; });
    if (group == groups.end()) {
      groups.push_back({{"title", m.heading}, {"procedures", nlohmann::json::array()}});
      group = groups.end() - 1;
    }
    nlohmann::json p = {{"name", m.name}, {"title", m.title}};
    int arguments = procedure_arguments(exported_procedure(m.name));
    p["available"] = arguments >= 0;
    if (arguments >= 0) p["arguments"] = arguments;
    (*group)["procedures"].push_back(std::move(p));
  }
  return {{"groups", groups}};
}

}  // namespace host::web
