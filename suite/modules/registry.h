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

class ProcedureRegistry {
 public:
  static ProcedureRegistry& instance();

  void add(const Export& e);
  void add_all(const Export* table, size_t count);
  void remove(const std::string& name);
  const Export* find(const std::string& name) const;  // null when unknown
  std::vector<Export> all() const;

  // Calls a registered procedure on the calling thread. False when the name is unknown or
  // has another shape.
  bool call(const std::string& name) const;
  bool call(const std::string& name, const std::string& a) const;
  bool call(const std::string& name, const std::string& a, const std::string& b) const;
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
