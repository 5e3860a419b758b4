/*
 * Runs one selector window for two lists of evaluations, all or only the closed ones; the lists
 * are attached after the window is built, then filtered, and opened on the evaluator taken from
 * the buffer at the start.
 */
#include "qxev/reports/evaluation_selectors.h"

#include <string>

#include "platform/classes/builders.h"
#include "platform/classes/window_manager.h"
#include "platform/session/request.h"
#include "qxev/preparation/evaluation_register_lists.h"

namespace qxev {

namespace {

namespace lists = register_lists;
using platform::button;

constexpr const char* kClosed = "1";

platform::ui::Window evaluations_window() {
  platform::ui::Window w;
  w.add(lists::header_list(lists::HeaderColumns::kSelector, "@d6."));
  w.add(button("?Select:2", "Seleccionar"));
  lists::add_header_tabs(w);
  w.add(button("?Close", "Salir"));
  w.add(button("?Help", "Ayuda"));
  lists::add_evaluators(w, "?LIST:2");
  lists::add_templates(w, "?Sheet:2", "?LIST");
  return w;
}

}  // namespace

void run_evaluation_selector(platform::ProcedureId procedure, EvaluationsListed listed) {
  // Taken before the window and its lists exist, and kept until open_on_evaluator can use it.
  const std::string primed_evaluator = lists::prime_from_evaluator_buffer();

  platform::WindowManager w(std::move(procedure), evaluations_window());
  const lists::Lists l = lists::add_lists(w, "?LIST:2", "?LIST");
  l.headers.select_button("?Select:2");
  if (listed == EvaluationsListed::kClosed) {
    // Only the closed selector filters the headers; for kAll the list keeps them whatever their
    // state.
    l.headers.filter("ESTADO", platform::Compare::kEqual, [] { return platform::Value(kClosed); });
  }
  lists::open_on_evaluator(w, l.evaluators, primed_evaluator);
  w.customisable = {"?Select:2", "?HEV:CNSHEV", "?HEV:DESCRIPCION", "?Close", "?Help",
                    "?HEVV:EVALUADOR"};
  platform::GlobalResponse() = w.Run();
}

}  // namespace qxev
