/*
 * Turns a Selector description into a window with tabs, locators and a list, runs it, and settles
 * what the caller finds in the table's buffer and in GlobalResponse. Registration objects feed two
 * stores as they are constructed: the procedure registry, through which a lookup is called, and a
 * map of procedure keys read by lookup_keys(). The buffer is both input and output, so a caller
 * must prime it before run().
 */
#include "suite/lookups/selector.h"

#include <map>
#include <mutex>

#include "platform/classes/builders.h"
#include "platform/db/table.h"
#include "platform/session/request.h"
#include "suite/dictionary/dictionary.h"
#include "suite/modules/registry.h"

namespace suite::lookups {

namespace ui = platform::ui;

namespace {

constexpr const char* kList = "?BROWSE:1";
constexpr const char* kSheet = "?Sheet:1";
constexpr const char* kSelect = "?Select";
constexpr const char* kClose = "?Close";
constexpr int kPage = 12;

// Index 0 gives "?Tab:1"; window_of() and run() both use it, which ties each key order to its tab.
std::string tab_name(size_t i) { return "?Tab:" + std::to_string(i + 1); }

ui::Window window_of(const Selector& s) {
  ui::Window w;
  for (size_t i = 0; i < s.orders.size(); ++i) {
    const Order& o = s.orders[i];
    platform::add_tab(w, kSheet, tab_name(i), o.tab);
    platform::add_entry(w, o.prompt, o.field, o.picture, tab_name(i));
  }
  w.add(platform::list_control(kList, s.columns, kPage));
  w.add(platform::button(kSelect, "&Seleccionar"));
  w.add(platform::button(kClose, "&Cancelar"));
  return w;
}

// Function-local statics, here and in keys(), exist from first use, so Registration objects in
// other source files can be constructed before this file's own globals.
std::mutex& keys_mutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, std::string>& keys() {  // exported name -> procedure key
  static std::map<std::string, std::string> k;
  return k;
}

}  // namespace

platform::Response run(const Selector& s, const std::vector<Limit>& limits) {
  const platform::db::Table& table = suite::table(s.table);
  platform::db::Record& buffer = platform::db::buffer(table);
  // Copied before the limits are set, so cancelling also undoes the columns they overwrite.
  const platform::db::Record primed = buffer;
  for (const Limit& l : limits) buffer.set(l.column, std::string_view(l.value));

  platform::WindowManager w(platform::ProcedureId{s.key, s.title}, window_of(s));
  platform::BrowseClass& list = w.add_list(kList, table);
  for (size_t i = 0; i < s.orders.size(); ++i) {
    const Order& o = s.orders[i];
    list.order({o.key, tab_name(i), platform::control_name(o.field)});
  }
  for (const Limit& l : limits) {
    // The closure owns a copy of the value, so the range stays fixed whatever later happens to the
    // buffer.
    list.range(l.column, [value = l.value] { return platform::Value(value); });
  }
  list.select_button(kSelect);
  w.close_control = kClose;
  const platform::Response response = w.Run();
  // Whatever was highlighted, a selector left without choosing hands back what it was given.
  if (response != platform::kRequestCompleted) buffer = primed;
  platform::GlobalResponse() = response;
  return response;
}

Registration::Registration(const char* exported, const char* key, void (*entry)()) {
  ProcedureRegistry::instance().add(
      {exported, EntryKind::Procedure, reinterpret_cast<void*>(entry)});
  std::lock_guard g(keys_mutex());
  keys()[exported] = key;
}

std::vector<std::string> lookup_keys() {
  std::lock_guard g(keys_mutex());
  std::vector<std::string> out;
  // Order follows the exported names, not the keys: QXCOMUN:BRWRSI precedes QXDTS:BRWPRO, so
  // "COMUN:BrwRSI" comes before "BrwPRO".
  for (const auto& [_, key] : keys()) out.push_back(key);
  return out;
}

}  // namespace suite::lookups
