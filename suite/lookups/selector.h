#pragma once
// What the other modules' lookups share: a window over one master table with a locator per
// key order (one tab each), its list, "Seleccionar" and "Cancelar". Called with the select
// request and the table's buffer primed with a code, the list opens on that code (or the row
// after it); choosing leaves the row in the buffer and responds 1, cancelling puts the buffer
// back as it was primed and responds 2.
#include <string>
#include <vector>

#include "platform/classes/window_manager.h"
#include "platform/ui/control.h"

namespace suite::lookups {

// One order of the list: the tab that chooses it, its key and the locator entry on the tab.
struct Order {
  std::string tab;      // "Por Código"
  std::string key;      // "EMPLLAVE"
  std::string prompt;   // "Código:"
  std::string field;    // "EMP:EMPLEADO", the column the locator finds
  std::string picture;  // "@s20"
};

struct Selector {
  std::string key;    // procedure key, for the access check and the customisation
  std::string title;  // the window's title
  std::string table;  // "EMP"
  std::vector<Order> orders;
  std::vector<platform::ui::Column> columns;
};

// A column whose rows are limited to one value, fixed when the window opens.
struct Limit {
  std::string column;
  std::string value;
};

// Runs the selector on this thread with the request in GlobalRequest; leaves its response in
// GlobalResponse and returns it. The limits' columns are set in the buffer before the list
// opens, so that the primed code is found among the rows shown.
platform::Response run(const Selector& selector, const std::vector<Limit>& limits = {});

// Registers a lookup's entry in the suite's procedure registry under its exported name
// (lookups.h) as the suite loads; its procedure key is remembered for lookup_keys().
struct Registration {
  Registration(const char* exported, const char* key, void (*entry)());
};

// The procedure keys of every lookup registered ("CO2:SlcEMP", ...), in name order.
std::vector<std::string> lookup_keys();

}  // namespace suite::lookups
