// The common module's list of jobs: by code or by description, with the superior's job.
#include "suite/lookups/lookups.h"
#include "suite/lookups/selector.h"

namespace suite::lookups {

namespace {

void select_job() {
  static const Selector s{
      .key = "COMUN:BrwOFI",
      .title = "Oficios",
      .table = "OFI",
      .orders = {{"Por Código", "OFILLAVE", "Código:", "OFI:OFICIO", "@s20"},
                 {"Por Descripción", "OFILLAVE1", "Descripción:", "OFI:DESCRIPCION", "@s150"}},
      .columns = {
          {.heading = "Código", .picture = "@s20", .field = "OFI:OFICIO", .width = 14},
          {.heading = "Descripción", .picture = "@s150", .field = "OFI:DESCRIPCION", .width = 50},
          {.heading = "Oficio Superior",
           .picture = "@s20",
           .field = "OFI:OFICIOSUP",
           .width = 14}}};
  run(s);
}

const Registration kRegistered{BrwOFI, "COMUN:BrwOFI", select_job};

}  // namespace

}  // namespace suite::lookups
