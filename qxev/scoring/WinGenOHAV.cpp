// WinGenOHAV: how the global generation of an evaluation's result lines runs: whether the
// lines generated before are deleted (asked afresh each time) and whether the factor
// questions are generated too (the last answer stands). It only collects the answers.
#include "platform/classes/builders.h"
#include "platform/classes/window_manager.h"
#include "platform/session/request.h"
#include "qxev/frame/exports.h"
#include "qxev/scoring/scoring.h"
#include "suite/globals/globals.h"

namespace qxev {

QXEV_PROCEDURE(WinGenOHAV);

namespace {

namespace ui = platform::ui;

constexpr const char* kDelete = "?GLO:BORRACLA";
constexpr const char* kFactors = "?GLO:GENFACTORES";

ui::Window options_window() {
  ui::Window w;
  w.add({.name = kDelete, .kind = ui::ControlKind::kCheck, .text = "Borrar Seleccion Anteriror ?"});
  w.add({.name = kFactors,
         .kind = ui::ControlKind::kCheck,
         .text = "Genera Ademas Factores de Evaluacion?"});
  w.add({.name = "?BUTTON3",
         .kind = ui::ControlKind::kButton,
         .text = "Continuar ",
         .default_button = true});
  w.add(platform::button("?CANCEL", "Cancelar"));
  w.focus = kDelete;
  return w;
}

unsigned char checked(const ui::Control& c) { return c.value == c.on_value ? 1 : 0; }

}  // namespace

void WinGenOHAV() {
  suite::SuiteGlobals& glo = suite::glo();
  platform::WindowManager w(this_procedure, options_window());
  w.close_control = "?CANCEL";
  w.on_opened([&] {
    glo.BORRACLA = 0;
    ui::Window& win = w.window();
    win.at(kDelete).value = "0";
    win.at(kFactors).value = glo.GENFACTORES == 1 ? "1" : "0";
  });
  // The boxes go into the variables only when the user continues.
  w.on_pressed("?BUTTON3", [&] {
    glo.BORRACLA = checked(w.window().at(kDelete));
    glo.GENFACTORES = checked(w.window().at(kFactors));
    w.set_response(platform::kRequestCompleted);
    w.post_close();
  });
  platform::GlobalResponse() = w.Run();
}

}  // namespace qxev
