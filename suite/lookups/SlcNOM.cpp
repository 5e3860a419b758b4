// The payroll module's payroll selector: by payroll type and code, or by description.
#include "suite/lookups/lookups.h"
#include "suite/lookups/selector.h"

namespace suite::lookups {

namespace {

void select_payroll() {
  // The first tab's locator is on the payroll type, not the code: its prompt is "Tipo:" and it
  // finds NOM:TIPONOM, while NOM:CODNOM is only a column of the list.
  static const Selector s{
      .key = "NOM:SlcNOM",
      .title = "Nóminas",
      .table = "NOM",
      .orders = {{"Por Código", "NOMLLAVE", "Tipo:", "NOM:TIPONOM", "@s4"},
                 {"Por Descripción", "NOMLLAVE1", "Descripción:", "NOM:DESCRIPCION", "@s60"}},
      .columns = {
          {.heading = "Tipo", .picture = "@s4", .field = "NOM:TIPONOM", .width = 6},
          {.heading = "Código", .picture = "@s4", .field = "NOM:CODNOM", .width = 8},
          {.heading = "Descripción", .picture = "@s60", .field = "NOM:DESCRIPCION", .width = 50}}};
  // The chosen row is left in the NOM buffer, so the caller reads both type and code there.
  run(s);
}

const Registration kRegistered{SlcNOM, "NOM:SlcNOM", select_payroll};

}  // namespace

}  // namespace suite::lookups
