/*
 * Provides init and kill entries for eight sibling modules that do nothing but append to one
 * process-wide log. The first call to sibling_modules() builds the table and registers its sixteen
 * entries; until then this code has put nothing in the registry. Each call to an entry passes
 * through record(), and sibling_calls() returns a copy of the log so far.
 */
#include "suite/modules/siblings.h"

#include <mutex>

namespace suite {

namespace {

std::mutex g_mutex;
std::vector<SiblingCall> g_calls;

void record(const char* module, const char* entry, platform::ErrorClass* reporter,
            platform::INIClass* settings) {
  std::lock_guard g(g_mutex);
  g_calls.push_back({module, entry, reporter, settings});
}

// The entry types have no parameter for the module, so the word is a template argument and each
// module gets its own function.
template <const char* Word>
void init_entry(platform::ErrorClass* reporter, platform::INIClass* settings) {
  record(Word, "INIT", reporter, settings);
}

template <const char* Word>
void kill_entry() {
  record(Word, "KILL", nullptr, nullptr);
}

// Named arrays, because a string literal cannot itself be a template argument.
constexpr char kCO2[] = "QXCO2";
constexpr char kPL[] = "QXPL";
constexpr char kCOMUN[] = "QXCOMUN";
constexpr char kDTS[] = "QXDTS";  // reference data
constexpr char kDIC[] = "QXDIC";  // shared dictionary and class library
constexpr char kLQ[] = "QXLQ";
constexpr char kFMT[] = "QXFMT";  // documents
constexpr char kNOM[] = "QXNOM";

}  // namespace

const std::vector<SiblingModule>& sibling_modules() {
  static const std::vector<SiblingModule> modules = {
      {kCO2, "QXCO2:INIT", "QXCO2:KILL", init_entry<kCO2>, kill_entry<kCO2>},       {kPL, "QXPL:INIT", "QXPL:KILL", init_entry<kPL>, kill_entry<kPL>},
      {kCOMUN, "QXCOMUN:INIT", "QXCOMUN:KILL", init_entry<kCOMUN>, kill_entry<kCOMUN>}, {kDTS, "QXDTS:INIT", "QXDTS:KILL", init_entry<kDTS>, kill_entry<kDTS>},
      {kDIC, "QXDIC:INIT", "QXDIC:KILL", init_entry<kDIC>, kill_entry<kDIC>},       {kLQ, "QXLQ:INIT", "QXLQ:KILL", init_entry<kLQ>, kill_entry<kLQ>},
      {kFMT, "QXFMT:INIT", "QXFMT:KILL", init_entry<kFMT>, kill_entry<kFMT>},       {kNOM, "QXNOM:INIT", "QXNOM:KILL", init_entry<kNOM>, kill_entry<kNOM>},
  };
  // A static initialiser runs once even with several threads calling, so the entries are
  // registered a single time; the table must come first because the lambda walks it.
  static const bool registered = [] {
    for (const auto& m : modules) {
      ProcedureRegistry::instance().add(
          {m.init_name, EntryKind::Init, reinterpret_cast<void*>(m.init)});
      ProcedureRegistry::instance().add(
          {m.kill_name, EntryKind::Kill, reinterpret_cast<void*>(m.kill)});
    }
    return true;
  }();
  (void)registered;
  return modules;
}

std::vector<SiblingCall> sibling_calls() {
  std::lock_guard g(g_mutex);
  return g_calls;
}

void clear_sibling_calls() {
  std::lock_guard g(g_mutex);
  g_calls.clear();
}

}  // namespace suite
