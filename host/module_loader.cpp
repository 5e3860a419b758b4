/*
 * Brings the module's shared library into the process and publishes its entries in the procedure
 * registry while the LoadedModule lives. load fills the handle, table and count that the other
 * methods read. Callers run init after load, and kill before the object is destroyed.
 */
#include "host/module_loader.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace host {

std::unique_ptr<LoadedModule> LoadedModule::load(const std::string& path) {
  // Owned from the start, so a throw below runs the destructor and closes a handle already opened.
  std::unique_ptr<LoadedModule> m(new LoadedModule());
  m->handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m->handle_) throw std::runtime_error(std::string("no se pudo cargar el módulo: ") + dlerror());
  using ExportsFn = const suite::Export* (*)(size_t*);
  auto fn = reinterpret_cast<ExportsFn>(dlsym(m->handle_, "qxev_exports"));
  if (!fn) throw std::runtime_error("el módulo no exporta su tabla de entradas: " + path);
  m->table_ = fn(&m->count_);
  suite::ProcedureRegistry::instance().add_all(m->table_, m->count_);
  return m;
}

LoadedModule::~LoadedModule() {
  if (!handle_) return;
  // Entries leave the registry before dlclose, because the table and the code it points to live in
  // the library.
  for (size_t i = 0; i < count_; ++i) suite::ProcedureRegistry::instance().remove(table_[i].name);
  dlclose(handle_);
}

const suite::Export* LoadedModule::find(const std::string& name) const {
  for (size_t i = 0; i < count_; ++i)
    if (name == table_[i].name) return &table_[i];
  return nullptr;
}

void LoadedModule::init(platform::ErrorClass* reporter, platform::INIClass* settings) const {
  const suite::Export* e = find("QXEV:INIT");
  if (!e || e->kind != suite::EntryKind::Init) throw std::runtime_error("el módulo no exporta QXEV:INIT");
  reinterpret_cast<suite::InitEntry>(e->entry)(reporter, settings);
}

void LoadedModule::kill() const {
  const suite::Export* e = find("QXEV:KILL");
  if (!e || e->kind != suite::EntryKind::Kill) throw std::runtime_error("el módulo no exporta QXEV:KILL");
  reinterpret_cast<suite::KillEntry>(e->entry)();
}

std::string module_path() {
  // A variable that is set but empty counts as not set.
  if (const char* p = std::getenv("QXEV_MODULE"); p && *p) return p;
  return std::string(QXEV_MODULE_DIR) + "/libqxev.so";
}

}  // namespace host
