#pragma once
// What the output services' tests share: a scratch folder, a settings file made current for
// the test, and PATH pointed at stand-in programs.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/settings/ini.h"

namespace outputtest {

namespace fs = std::filesystem;

class Scratch {
 public:
  Scratch() {
    std::string t = (fs::temp_directory_path() / "qxev-salidas-XXXXXX").string();
    if (!mkdtemp(t.data())) throw std::runtime_error("no temporary folder");
    path_ = t;
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path write(const std::string& name, const std::string& content, int mode = 0644) const {
    fs::path p = path_ / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    ::chmod(p.c_str(), mode);
    return p;
  }

 private:
  fs::path path_;
};

inline std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A settings file of the test's own, current while the object lives.
class ScopedSettings {
 public:
  explicit ScopedSettings(const fs::path& file) : before_(platform::current_settings_manager()) {
    ini_.init(file.string());
    platform::set_current_settings_manager(&ini_);
  }
  ~ScopedSettings() { platform::set_current_settings_manager(before_); }
  void set(const std::string& section, const std::string& key, const std::string& value) {
    ini_.update(section, key, value);
  }
  void remove(const std::string& section, const std::string& key) { ini_.remove(section, key); }

 private:
  platform::INIClass* before_;
  platform::INIClass ini_;
};

// PATH as given while the object lives.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& path) {
    if (const char* p = getenv("PATH")) before_ = p;
    setenv("PATH", path.c_str(), 1);
  }
  ~ScopedPath() { setenv("PATH", before_.c_str(), 1); }
  const std::string& before() const { return before_; }

 private:
  std::string before_;
};

}  // namespace outputtest
