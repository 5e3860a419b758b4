// The reference-data module's list of external persons: by code or by name.
#include "suite/lookups/lookups.h"
#include "suite/lookups/selector.h"

namespace suite::lookups {

namespace {

void select_external_person() {
  static const Selector s{
      .key = "BrwPRO",
      .title = "Terceros",
      .table = "PRO",
      .orders = {{"Por Código", "PROLLAVE", "Código:", "PRO:CODIGO", "@s20"},
                 {"Por Nombre", "PROLLAVE1", "Nombre:", "PRO:NOMBRE", "@s45"}},
      .columns = {{.heading = "Código", .picture = "@s20", .field = "PRO:CODIGO", .width = 14},
                  {.heading = "Nombre", .picture = "@s45", .field = "PRO:NOMBRE", .width = 45}}};
  run(s);
}

const Registration kRegistered{BrwPRO, "BrwPRO", select_external_person};

}  // namespace

}  // namespace suite::lookups
