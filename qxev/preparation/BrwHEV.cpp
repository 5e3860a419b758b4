// BrwHEV: the register of evaluations. The headers by code or description and, for the
// highlighted header, its evaluators and its complementary information, each list updated
// through its own form. Opened to select, it leaves the chosen header in the HEV buffer and
// the evaluator highlighted below it in the HEVV buffer.
#include <string>

#include "platform/classes/builders.h"
#include "platform/classes/window_manager.h"
#include "platform/session/request.h"
#include "qxev/frame/exports.h"
#include "qxev/preparation/evaluation_register_lists.h"
#include "qxev/preparation/preparation.h"

namespace qxev {

namespace {

namespace lists = register_lists;
using platform::button;

platform::ui::Window register_window() {
  platform::ui::Window w;
  lists::add_header_tabs(w);
  w.add(lists::header_list(lists::HeaderColumns::kRegister, "@d6"));
  w.add(button("?Select:2", "Seleccionar"));
  platform::add_update_buttons(w, "", "", false);

  lists::add_evaluators(w, "?LIST");
  platform::add_update_buttons(w, ":2", "?Tab:3");

  lists::add_templates(w, "?Sheet:3", "?LIST:2");
  platform::add_update_buttons(w, ":3", "?Tab:4");

  w.add(button("?Close", "Salir"));
  w.add(button("?Help", "Ayuda"));
  return w;
}

}  // namespace

QXEV_PROCEDURE(BrwHEV);

void BrwHEV() {
  // Opened to select, the register opens on the evaluation its caller typed into the
  // evaluator buffer, and on that evaluator when it is one of the evaluation's.
  const std::string primed_evaluator = lists::prime_from_evaluator_buffer();

  platform::WindowManager w(this_procedure, register_window());
  const lists::Lists l = lists::add_lists(w, "?LIST", "?LIST:2");
  l.headers.buttons("?Insert", "?Change", "?Delete", FrmHEV).select_button("?Select:2");
  l.evaluators.buttons("?Insert:2", "?Change:2", "?Delete:2", FrmHEVV);
  l.templates.buttons("?Insert:3", "?Change:3", "?Delete:3", FrmHEVP);
  lists::open_on_evaluator(w, l.evaluators, primed_evaluator);
  w.customisable = {"?Select:2",      "?HEV:CNSHEV", "?HEV:DESCRIPCION", "?Insert",
                    "?Change",        "?Delete",     "?HEVV:EVALUADOR",  "?Insert:2",
                    "?Change:2",      "?Delete:2",   "?Insert:3",        "?Change:3",
                    "?Delete:3",      "?Close",      "?Help"};
  platform::GlobalResponse() = w.Run();
}

}  // namespace qxev
