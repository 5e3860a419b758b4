// The common module's list of labour relations: by code or by description.
#include "suite/lookups/lookups.h"
#include "suite/lookups/selector.h"

namespace suite::lookups {

namespace {

void select_labour_relation() {
  // Static, so the descriptor is built on the first call and reused; run() receives it by const
  // reference.
  static const Selector s{
      .key = "COMUN:BrwREL",
      .title = "Relaciones Laborales",
      .table = "REL",
      .orders = {{"Por Código", "RELLLAVE", "Código:", "REL:REL_LABORAL", "@s20"},
                 {"Por Descripción", "RELLLAVE1", "Descripción:", "REL:DESCRIPCION", "@s60"}},
      .columns = {
          {.heading = "Código", .picture = "@s20", .field = "REL:REL_LABORAL", .width = 14},
          {.heading = "Descripción", .picture = "@s60", .field = "REL:DESCRIPCION", .width = 50}}};
  run(s);
}

// Its constructor runs as the program loads and files the entry under the value of BrwREL,
// QXCOMUN:BRWREL; callers use that name, not the second argument.
const Registration kRegistered{BrwREL, "COMUN:BrwREL", select_labour_relation};

}  // namespace

}  // namespace suite::lookups
