// The list of the jobs of external persons: by code or by description.
#include "suite/lookups/lookups.h"
#include "suite/lookups/selector.h"

namespace suite::lookups {

namespace {

void select_external_job() {
  static const Selector s{
      .key = "QXCOMUN:BrwOFX",
      .title = "Oficios de Terceros",
      .table = "OFX",
      .orders = {{"Por Código", "OFXLLAVE", "Código:", "OFX:OFICIO", "@s20"},
                 {"Por Descripción", "OFXLLAVE1", "Descripción:", "OFX:DESCRIPCION", "@s60"}},
      .columns = {
          {.heading = "Código", .picture = "@s20", .field = "OFX:OFICIO", .width = 14},
          {.heading = "Descripción", .picture = "@s60", .field = "OFX:DESCRIPCION", .width = 50}}};
  run(s);
}

const Registration kRegistered{BrwOFX, "QXCOMUN:BrwOFX", select_external_job};

}  // namespace

}  // namespace suite::lookups
