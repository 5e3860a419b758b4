// The employee module's employee selector: by code or by surnames.
#include "suite/lookups/lookups.h"
#include "suite/lookups/selector.h"

namespace suite::lookups {

namespace {

void select_employee() {
  // The two orders become the tabs ?Tab:1 and ?Tab:2, in this sequence, with locators on
  // EMP:EMPLEADO and EMP:APELLIDOS; the other four columns are shown without a locator of their
  // own.
  static const Selector s{
      .key = "CO2:SlcEMP",
      .title = "Empleados",
      .table = "EMP",
      .orders = {{"Por Código", "EMPLLAVE", "Código:", "EMP:EMPLEADO", "@s20"},
                 {"Por Apellidos", "EMPLLAVE2", "Apellidos:", "EMP:APELLIDOS", "@s40"}},
      .columns = {
          {.heading = "Código", .picture = "@s20", .field = "EMP:EMPLEADO", .width = 9},
          {.heading = "Apellidos", .picture = "@s40", .field = "EMP:APELLIDOS", .width = 22},
          {.heading = "Nombres", .picture = "@s40", .field = "EMP:NOMBRES", .width = 20},
          {.heading = "Oficio", .picture = "@s20", .field = "EMP:OFICIO", .width = 9},
          {.heading = "Área", .picture = "@s20", .field = "EMP:AREA", .width = 7},
          {.heading = "Departamento", .picture = "@s20", .field = "EMP:DPTO", .width = 13}}};
  run(s);
}

// select_employee must keep the form void(): Registration stores it as EntryKind::Procedure, which
// start_entry() calls back through that type and with no texts.
const Registration kRegistered{SlcEMP, "CO2:SlcEMP", select_employee};

}  // namespace

}  // namespace suite::lookups
