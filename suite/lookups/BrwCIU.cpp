// The common module's list of cities: by code or by name.
#include "suite/lookups/lookups.h"
#include "suite/lookups/selector.h"

namespace suite::lookups {

namespace {

void select_city() {
  static const Selector s{
      .key = "COMUN:BrwCIU",
      .title = "Ciudades",
      .table = "CIU",
      .orders = {{"Por Código", "CIULLAVE", "Código:", "CIU:CIUDAD", "@s5"},
                 {"Por Nombre", "CIULLAVE1", "Nombre:", "CIU:NOMBRE", "@s20"}},
      .columns = {{.heading = "Código", .picture = "@s5", .field = "CIU:CIUDAD", .width = 8},
                  {.heading = "Nombre", .picture = "@s20", .field = "CIU:NOMBRE", .width = 30}}};
  run(s);
}

const Registration kRegistered{BrwCIU, "COMUN:BrwCIU", select_city};

}  // namespace

}  // namespace suite::lookups
