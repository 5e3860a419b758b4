#pragma once
// Loads the evaluation module (libqxev.so) and puts its exported entries in the suite's
// procedure registry, so that the host and the other modules call them by name.
#include <memory>
#include <string>

#include "suite/modules/registry.h"

namespace host {

class LoadedModule {
 public:
  // Loads the library at `path`; throws std::runtime_error with the loader's message.
  static std::unique_ptr<LoadedModule> load(const std::string& path);
  ~LoadedModule();  // unloads the library
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  const suite::Export* find(const std::string& name) const;
  size_t entries() const { return count_; }

  // QXEV:INIT and QXEV:KILL through the exported table.
  void init(platform::ErrorClass* reporter, platform::INIClass* settings) const;
  void kill() const;

 private:
  LoadedModule() = default;
  void* handle_ = nullptr;
  const suite::Export* table_ = nullptr;
  size_t count_ = 0;
};

// Where the module is: $QXEV_MODULE when set, else libqxev.so next to the program's libraries.
std::string module_path();

}  // namespace host
