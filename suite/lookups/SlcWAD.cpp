// The common module's code lookup over the codes of one file group: the group its caller left
// in WAD:GRUPO with the code to position on. By code or by description.
#include "platform/db/table.h"
#include "platform/text/text.h"
#include "suite/dictionary/dictionary.h"
#include "suite/lookups/lookups.h"
#include "suite/lookups/selector.h"

namespace suite::lookups {

namespace {

void select_code() {
  const std::string group(platform::text::clip(platform::db::buffer(table("WAD")).text("GRUPO")));
  const Selector s{
      .key = "COMUN:SlcWAD",
      .title = group.empty() ? "Códigos por Grupo" : "Códigos del Grupo " + group,
      .table = "WAD",
      .orders = {{"Por Código", "WADLLAVE", "Código:", "WAD:CODIGO", "@s40"},
                 {"Por Descripción", "WADLLAVE1", "Descripción:", "WAD:DESCRIPCION", "@s60"}},
      .columns = {
          {.heading = "Código", .picture = "@s40", .field = "WAD:CODIGO", .width = 16},
          {.heading = "Descripción", .picture = "@s60", .field = "WAD:DESCRIPCION", .width = 50}}};
  run(s, {{"GRUPO", group}});
}

const Registration kRegistered{SlcWAD, "COMUN:SlcWAD", select_code};

}  // namespace

}  // namespace suite::lookups
