// The documents module's list of documents: by code or by description. Its callers read the
// chosen code from GLO:STRING99 as well as from the buffer.
#include "platform/db/table.h"
#include "suite/dictionary/dictionary.h"
#include "suite/globals/globals.h"
#include "suite/lookups/lookups.h"
#include "suite/lookups/selector.h"

namespace suite::lookups {

namespace {

void select_document() {
  static const Selector s{
      .key = "BrwFMT",
      .title = "Documentos",
      .table = "FMT",
      .orders = {{"Por Código", "FMTLLAVE", "Código:", "FMT:CNSFMT", "@s40"},
                 {"Por Descripción", "FMTLLAVE1", "Descripción:", "FMT:DESCRIPCION", "@s100"}},
      .columns = {
          {.heading = "Código", .picture = "@s40", .field = "FMT:CNSFMT", .width = 16},
          {.heading = "Descripción", .picture = "@s100", .field = "FMT:DESCRIPCION", .width = 50},
          {.heading = "Tipo", .picture = "@s4", .field = "FMT:TP_FMT", .width = 6},
          {.heading = "Política", .picture = "@s8", .field = "FMT:POLITICA", .width = 10}}};
  if (run(s) == platform::kRequestCompleted)
    glo().STRING99 = std::string(platform::db::buffer(table("FMT")).text("CNSFMT"));
}

const Registration kRegistered{BrwFMT, "BrwFMT", select_document};

}  // namespace

}  // namespace suite::lookups
