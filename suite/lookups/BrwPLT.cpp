// The template module's list of templates: by code or by description, only those of the kind
// its caller put in GLO:TIPOPLT ("Plantilla"); every template when that is blank.
#include "platform/text/text.h"
#include "suite/globals/globals.h"
#include "suite/lookups/lookups.h"
#include "suite/lookups/selector.h"

namespace suite::lookups {

namespace {

void select_template() {
  static const Selector s{
      .key = "TPOL:BrwPLT",
      .title = "Plantillas",
      .table = "PLT",
      .orders = {{"Por Código", "PLTLLAVE", "Código:", "PLT:POLITICA", "@s8"},
                 {"Por Descripción", "PLTLLAVE1", "Descripción:", "PLT:DESCRIPCION", "@s225"}},
      .columns = {
          {.heading = "Código", .picture = "@s8", .field = "PLT:POLITICA", .width = 10},
          {.heading = "Descripción", .picture = "@s225", .field = "PLT:DESCRIPCION", .width = 60},
          {.heading = "Tipo", .picture = "@s20", .field = "PLT:TIPO", .width = 12}}};
  const std::string kind(platform::text::clip(glo().TIPOPLT));
  if (kind.empty()) {
    run(s);
  } else {
    run(s, {{"TIPO", kind}});
  }
}

const Registration kRegistered{BrwPLT, "TPOL:BrwPLT", select_template};

}  // namespace

}  // namespace suite::lookups
