#include "suite/modules/registry.h"

#include "platform/text/text.h"

namespace suite {

ProcedureRegistry& ProcedureRegistry::instance() {
  static ProcedureRegistry r;
  return r;
}

void ProcedureRegistry::add(const Export& e) {
  std::lock_guard g(mutex_);
  entries_[e.name] = e;
}

void ProcedureRegistry::add_all(const Export* table, size_t count) {
  for (size_t i = 0; i < count; ++i) add(table[i]);
}

void ProcedureRegistry::remove(const std::string& name) {
  std::lock_guard g(mutex_);
  entries_.erase(name);
}

const Export* ProcedureRegistry::find(const std::string& name) const {
  std::lock_guard g(mutex_);
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

std::vector<Export> ProcedureRegistry::all() const {
  std::lock_guard g(mutex_);
  std::vector<Export> v;
  for (const auto& [_, e] : entries_) v.push_back(e);
  return v;
}

bool ProcedureRegistry::call(const std::string& name) const {
  const Export* e = find(name);
  if (!e || e->kind != EntryKind::Procedure) return false;
  reinterpret_cast<ProcedureEntry>(e->entry)();
  return true;
}

bool ProcedureRegistry::call(const std::string& name, const std::string& a) const {
  const Export* e = find(name);
  if (!e || e->kind != EntryKind::Procedure1) return false;
  reinterpret_cast<Procedure1Entry>(e->entry)(a);
  return true;
}

bool ProcedureRegistry::call(const std::string& name, const std::string& a,
                             const std::string& b) const {
  const Export* e = find(name);
  if (!e || e->kind != EntryKind::Procedure2) return false;
  reinterpret_cast<Procedure2Entry>(e->entry)(a, b);
  return true;
}

bool ProcedureRegistry::call_init(const std::string& name, platform::ErrorClass* reporter,
                                  platform::INIClass* settings) const {
  const Export* e = find(name);
  if (!e || e->kind != EntryKind::Init) return false;
  reinterpret_cast<InitEntry>(e->entry)(reporter, settings);
  return true;
}

bool ProcedureRegistry::call_kill(const std::string& name) const {
  const Export* e = find(name);
  if (!e || e->kind != EntryKind::Kill) return false;
  reinterpret_cast<KillEntry>(e->entry)();
  return true;
}

std::string exported_name(const std::string& module_word, const std::string& procedure) {
  return platform::text::upper(module_word) + ":" + platform::text::upper(procedure);
}

}  // namespace suite
