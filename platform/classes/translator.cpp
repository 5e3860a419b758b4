/*
 * Each operation here holds the same mutex, so a translation can be added while another thread
 * looks one up; kill() also drops the texts, so a later init() starts with none.
 */
#include "platform/classes/translator.h"

namespace platform {

void TranslatorClass::init() {
  std::lock_guard g(mutex_);
  initialised_ = true;
}

void TranslatorClass::kill() {
  std::lock_guard g(mutex_);
  texts_.clear();
  initialised_ = false;
}

void TranslatorClass::add(const std::string& text, const std::string& translation) {
  std::lock_guard g(mutex_);
  texts_[text] = translation;
}

std::string TranslatorClass::translate(const std::string& text) const {
  std::lock_guard g(mutex_);
  auto it = texts_.find(text);
  return it == texts_.end() ? text : it->second;
}

}  // namespace platform
