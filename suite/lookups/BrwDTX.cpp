// The reference-data module's list of the codes that the user's company (GLO:CIAUSR) keeps in
// the reference table named in GLO:INDICE: by code or by description.
#include "platform/text/text.h"
#include "suite/globals/globals.h"
#include "suite/lookups/lookups.h"
#include "suite/lookups/selector.h"

namespace suite::lookups {

namespace {

void select_company_reference() {
  const std::string name(platform::text::clip(glo().INDICE));
  const std::string company(platform::text::clip(glo().CIAUSR));
  const Selector s{
      .key = "BrwDTX",
      .title = name.empty() ? "Datos de Referencia de la Compañía"
                            : "Datos de Referencia de la Compañía: " + name,
      .table = "DTX",
      .orders = {{"Por Código", "DTXLLAVE", "Código:", "DTX:CODIGO", "@s20"},
                 {"Por Descripción", "DTXLLAVE1", "Descripción:", "DTX:DESCRIPCION", "@s20"}},
      .columns = {
          {.heading = "Código", .picture = "@s20", .field = "DTX:CODIGO", .width = 14},
          {.heading = "Descripción", .picture = "@s20", .field = "DTX:DESCRIPCION", .width = 30}}};
  run(s, {{"TABLA", name}, {"COMPANIA", company}});
}

const Registration kRegistered{BrwDTX, "BrwDTX", select_company_reference};

}  // namespace

}  // namespace suite::lookups
