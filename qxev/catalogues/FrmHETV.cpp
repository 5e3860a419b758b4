// FrmHETV: one valuation or rating table. A new table starts as a rating table evaluated by
// value.
#include "platform/classes/builders.h"
#include "platform/classes/form.h"
#include "platform/session/request.h"
#include "qxev/catalogues/catalogues.h"
#include "qxev/frame/exports.h"
#include "suite/dictionary/dictionary.h"

namespace qxev {

QXEV_PROCEDURE(FrmHETV);

void FrmHETV() {
  platform::FormManager form(
      this_procedure,
      platform::FormWindow()
          .with_status_bar()
          .entry("Codigo de la Tabla :", "HETV:CNSHETV", "@s20")
          .entry("Descripcion :", "HETV:DESCRIPCION", "@s254")
          .drop("Evalua por", "HETV:TPPONDERADOR", {{"% Porcentaje", "%"}, {"V Valor", "V"}})
          .drop("Tipo de Escala :", "HETV:TIPOESCALA",
                {{"Valoracion", "V"}, {"Calificacion", "C"}}),
      suite::table("HETV"));
  form.initial_values = {{"TPPONDERADOR", "V"}, {"TIPOESCALA", "C"}};
  platform::GlobalResponse() = form.Run();
}

}  // namespace qxev
