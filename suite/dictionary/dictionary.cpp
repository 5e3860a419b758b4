/*
 * Builds the shared dictionary inside a function-local static and answers table lookups from that
 * one object.
 */
#include "suite/dictionary/dictionary.h"

namespace suite {

const platform::db::Dictionary& dictionary() {
  // Concurrent first calls wait for one build; if a declaration throws, the next call builds
  // afresh.
  static const platform::db::Dictionary d = [] {
    platform::db::Dictionary d;
    declare_framework_tables(d);
    declare_master_tables(d);
    declare_module_tables(d);
    return d;
  }();
  return d;
}

const platform::db::Table& table(const std::string& code) { return dictionary().table(code); }

}  // namespace suite
