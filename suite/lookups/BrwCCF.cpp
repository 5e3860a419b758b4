// The common module's list of compensation funds: by code or by description.
#include "suite/lookups/lookups.h"
#include "suite/lookups/selector.h"

namespace suite::lookups {

namespace {

void select_fund() {
  static const Selector s{
      .key = "COMUN:BrwCCF",
      .title = "Cajas de Compensación",
      .table = "CCF",
      .orders = {{"Por Código", "CCFLLAVE", "Código:", "CCF:CDG_CCF", "@s4"},
                 {"Por Descripción", "CCFLLAVE1", "Descripción:", "CCF:DESCRIPCION", "@s60"}},
      .columns = {
          {.heading = "Código", .picture = "@s4", .field = "CCF:CDG_CCF", .width = 8},
          {.heading = "Descripción", .picture = "@s60", .field = "CCF:DESCRIPCION", .width = 50}}};
  run(s);
}

const Registration kRegistered{BrwCCF, "COMUN:BrwCCF", select_fund};

}  // namespace

}  // namespace suite::lookups
