#pragma once
// The translator every window registers so that its texts can be translated. The suite
// speaks Spanish only, so it holds no translations unless one is added; an untranslated text
// is returned as it is.
#include <map>
#include <mutex>
#include <string>

namespace platform {

class TranslatorClass {
 public:
  void init();
  void kill();
  bool initialised() const { return initialised_; }
  void add(const std::string& text, const std::string& translation);
  std::string translate(const std::string& text) const;

 private:
  mutable std::mutex mutex_;
  bool initialised_ = false;
  std::map<std::string, std::string> texts_;
};

}  // namespace platform
