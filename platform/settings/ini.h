#pragma once
// Settings files: [sections] of key=value lines.
//
// Section and key names compare case-insensitively (Spanish letters included); values keep
// their case and are read without surrounding blanks. Entries above the first section belong
// to the section "". Every call reads the file afresh, so that two managers on one file, or a
// user editing it, never see stale settings; comments (";" or "#"), blank and unknown lines
// survive every rewrite. Writing through a manager that was never initialised throws
// std::logic_error.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class INIClass {
 public:
  // Binds the manager to the settings file at `path`; the two options are kept as given.
  void init(std::string path, int option1 = 0, int option2 = 0);

  // The value of `key` in `section`, or `default_value` when the file, section or key is absent.
  std::string fetch(std::string_view section, std::string_view key,
                    std::string_view default_value = "") const;

  // Sets `key` in `section` to `value` and writes the file at once, atomically (a temporary file
  // in the same folder renamed over it), creating it when missing; throws std::runtime_error when
  // the file cannot be read or written, and std::invalid_argument for a name or value that cannot
  // be written on one line.
  void update(std::string_view section, std::string_view key, std::string_view value);

  // Removes `key` from `section` and writes the file at once when it was there; throws as update.
  void remove(std::string_view section, std::string_view key);

  // The settings file and the two options given to init.
  std::string path() const;
  int option1() const;
  int option2() const;

 private:
  mutable std::mutex mutex_;
  std::string path_;
  int option1_ = 0;
  int option2_ = 0;
};

// What INIClass reads from and makes of a settings file, on the file's text in memory.
namespace ini_text {

// What fetch gives on a file holding `content`.
std::string fetch(std::string_view content, std::string_view section, std::string_view key,
                  std::string_view default_value = "");

// What the file holds after update; throws std::invalid_argument as update does.
std::string updated(std::string_view content, std::string_view section, std::string_view key,
                    std::string_view value);

// What the file holds after remove; nothing when the key is not there and the file stays as it
// was.
std::optional<std::string> removed(std::string_view content, std::string_view section,
                                   std::string_view key);

}  // namespace ini_text

// The settings manager that the process uses now (null until one is set).
INIClass* current_settings_manager();
// Makes `manager` (which may be null) the current settings manager.
void set_current_settings_manager(INIClass* manager);

}  // namespace platform
