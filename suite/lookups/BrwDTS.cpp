// The reference-data module's list of the codes of one reference table, the one named in
// GLO:INDICE ("Areas", "Grupo", ...): by code or by description.
#include "platform/text/text.h"
#include "suite/globals/globals.h"
#include "suite/lookups/lookups.h"
#include "suite/lookups/selector.h"

namespace suite::lookups {

namespace {

void select_reference() {
  const std::string name(platform::text::clip(glo().INDICE));
  const Selector s{
      .key = "BrwDTS",
      .title = name.empty() ? "Datos de Referencia" : "Datos de Referencia: " + name,
      .table = "DTS",
      .orders = {{"Por Código", "DTSLLAVE", "Código:", "DTS:CODIGO", "@s20"},
                 {"Por Descripción", "DTSLLAVE1", "Descripción:", "DTS:DESCRIPCION", "@s60"}},
      .columns = {
          {.heading = "Código", .picture = "@s20", .field = "DTS:CODIGO", .width = 14},
          {.heading = "Descripción", .picture = "@s60", .field = "DTS:DESCRIPCION", .width = 50}}};
  run(s, {{"TABLA", name}});
}

const Registration kRegistered{BrwDTS, "BrwDTS", select_reference};

}  // namespace

}  // namespace suite::lookups
