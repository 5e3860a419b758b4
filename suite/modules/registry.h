#pragma once
// The suite's procedure registry: every loaded module's entries, by exported name. A module
// calls a sibling's procedure through it, as the host calls the module's.
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform {
class ErrorClass;
class INIClass;
}  // namespace platform

namespace suite {

// The shapes an exported entry can have.
enum class EntryKind {
  Init,        // void(ErrorClass*, INIClass*): a module's initialisation
  Kill,        // void(): a module's shut-down
  Procedure,   // void(): a procedure without parameters
  Procedure1,  // void(const std::string&)
  Procedure2,  // void(const std::string&, const std::string&)
};

using InitEntry = void (*)(platform::ErrorClass*, platform::INIClass*);
using KillEntry = void (*)();
using ProcedureEntry = void (*)();
using Procedure1Entry = void (*)(const std::string&);
using Procedure2Entry = void (*)(const std::string&, const std::string&);

struct Export {
  const char* name;  // "QXEV:BRWHEV": module word, ':', procedure name in capitals
  EntryKind kind;
  void* entry;
};

// The number of texts a procedure of the kind takes; -1 for a module's init and kill.
int text_count(EntryKind kind);

// Runs a procedure entry on the calling thread with its texts. False, calling nothing, when
// the entry is not a procedure or takes another number of texts. The host, the registry and
// the tests start every procedure through it.
bool start_entry(const Export& entry, const std::vector<std::string>& texts);

class ProcedureRegistry {
 public:
  static ProcedureRegistry& instance();

  void add(const Export& e);
  void add_all(const Export* table, size_t count);
  void remove(const std::string& name);
  const Export* find(const std::string& name) const;  // null when unknown
  std::vector<Export> all() const;

  // Calls a registered procedure on the calling thread (start_entry). False when the name is
  // unknown or takes another number of texts.
  bool call(const std::string& name, const std::vector<std::string>& texts) const;
  bool call(const std::string& name) const { return call(name, std::vector<std::string>{}); }
  bool call(const std::string& name, const std::string& a) const {
    return call(name, std::vector<std::string>{a});
  }
  bool call_init(const std::string& name, platform::ErrorClass* reporter,
                 platform::INIClass* settings) const;
  bool call_kill(const std::string& name) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Export> entries_;
};

// The exported name of a procedure: "QXEV" + ":" + name in capitals.
std::string exported_name(const std::string& module_word, const std::string& procedure);

}  // namespace suite
