// SlcHEVa: the open evaluations, to choose one and one of its evaluators. The headers that
// are not closed by code or description and, for the highlighted header, its evaluators and
// its complementary information, with nothing to update. Opened to select, it leaves the
// chosen header in the HEV buffer and the evaluator highlighted below it in the HEVV buffer.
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

// The state of a closed evaluation.
constexpr const char* kClosed = "1";

platform::ui::Window open_evaluations_window() {
  platform::ui::Window w;
  lists::add_header_tabs(w);
  w.add(lists::header_list(lists::HeaderColumns::kSelector, "@d6"));
  w.add(button("?Select:2", "Seleccionar"));
  lists::add_evaluators(w, "?LIST");
  lists::add_templates(w, "?Sheet:3", "?LIST:2");
  w.add(button("?Close", "Salir"));
  w.add(button("?Help", "Ayuda"));
  return w;
}

}  // namespace

QXEV_PROCEDURE(SlcHEVa);

void SlcHEVa() {
  // Opened to select, the list opens on the evaluation its caller typed into the evaluator
  // buffer, and on that evaluator when it is one of the evaluation's.
  const std::string primed_evaluator = lists::prime_from_evaluator_buffer();

  platform::WindowManager w(this_procedure, open_evaluations_window());
  const lists::Lists l = lists::add_lists(w, "?LIST", "?LIST:2");
  l.headers.filter("ESTADO", platform::Compare::kNotEqual, [] { return platform::Value(kClosed); })
      .select_button("?Select:2");
  lists::open_on_evaluator(w, l.evaluators, primed_evaluator);
  w.customisable = {"?Select:2", "?HEV:CNSHEV", "?HEV:DESCRIPCION", "?HEVV:EVALUADOR",
                    "?Close",    "?Help"};
  platform::GlobalResponse() = w.Run();
}

}  // namespace qxev
