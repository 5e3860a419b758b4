/*
 * Maps exported names to untyped entry pointers and calls them back through the type their kind
 * stands for. Procedures go through call() and start_entry(), which checks the number of texts; a
 * module's init and kill have their own calls, which check the kind. The mutex guards the map
 * only, and entries run outside it, so a called procedure may itself use the registry.
 */
#include "suite/modules/registry.h"

#include "platform/text/text.h"

namespace suite {

ProcedureRegistry& ProcedureRegistry::instance() {
  static ProcedureRegistry r;
  return r;
}

void ProcedureRegistry::add(const Export& e) {
  std::lock_guard g(mutex_);
  // A name registered again replaces the earlier entry.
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
  // std::map keeps its nodes in place, so the pointer outlives later additions of other names but
  // not the removal of this one.
  return it == entries_.end() ? nullptr : &it->second;
}

std::vector<Export> ProcedureRegistry::all() const {
  std::lock_guard g(mutex_);
  std::vector<Export> v;
  for (const auto& [_, e] : entries_) v.push_back(e);
  return v;
}

int text_count(EntryKind kind) {
  switch (kind) {
    case EntryKind::Procedure:
      return 0;
    case EntryKind::Procedure1:
      return 1;
    case EntryKind::Procedure2:
      return 2;
    case EntryKind::Init:
    case EntryKind::Kill:
      break;
  }
  return -1;
}

bool start_entry(const Export& e, const std::vector<std::string>& texts) {
  // This keeps texts[0] and texts[1] in range; init and kill count as -1, which no size equals, so
  // they are refused here.
  if (text_count(e.kind) != static_cast<int>(texts.size())) return false;
  switch (e.kind) {
    case EntryKind::Procedure:
      // The kind given at registration must match the entry's real signature, since the void*
      // carries no type to check.
      reinterpret_cast<ProcedureEntry>(e.entry)();
      return true;
    case EntryKind::Procedure1:
      reinterpret_cast<Procedure1Entry>(e.entry)(texts[0]);
      return true;
    case EntryKind::Procedure2:
      reinterpret_cast<Procedure2Entry>(e.entry)(texts[0], texts[1]);
      return true;
    case EntryKind::Init:
    case EntryKind::Kill:
      break;
  }
  return false;
}

bool ProcedureRegistry::call(const std::string& name, const std::vector<std::string>& texts) const {
  const Export* e = find(name);
  return e && start_entry(*e, texts);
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
