// The common module's list of union relations: by code or by description.
#include "suite/lookups/lookups.h"
#include "suite/lookups/selector.h"

namespace suite::lookups {

namespace {

void select_union_relation() {
  static const Selector s{
      .key = "COMUN:BrwRSI",
      .title = "Relaciones Sindicales",
      .table = "RSI",
      .orders = {{"Por Código", "RSILLAVE", "Código:", "RSI:REL_SINDICAL", "@s20"},
                 {"Por Descripción", "RSILLAVE1", "Descripción:", "RSI:DESCRIPCION", "@s60"}},
      .columns = {
          {.heading = "Código", .picture = "@s20", .field = "RSI:REL_SINDICAL", .width = 14},
          {.heading = "Descripción", .picture = "@s60", .field = "RSI:DESCRIPCION", .width = 50}}};
  // No limits are passed, so the list is not narrowed to any value; the returned response can be
  // dropped because run() has already put it in GlobalResponse.
  run(s);
}

// The second argument repeats the selector's .key, so lookup_keys() reports the same key the
// window runs under.
const Registration kRegistered{BrwRSI, "COMUN:BrwRSI", select_union_relation};

}  // namespace

}  // namespace suite::lookups
