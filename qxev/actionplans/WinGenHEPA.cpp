// WinGenHEPA: asks, before the action plans are generated, whether the plans made earlier are
// deleted first. The box starts unticked each time; it only collects the answer.
#include "platform/classes/builders.h"
#include "platform/classes/window_manager.h"
#include "platform/session/request.h"
#include "qxev/actionplans/actionplans.h"
#include "qxev/frame/exports.h"
#include "suite/globals/globals.h"

namespace qxev {

QXEV_PROCEDURE(WinGenHEPA);

namespace {

namespace ui = platform::ui;

constexpr const char* kDelete = "?GLO:BORRACLA";
constexpr const char* kContinue = "?Button3";

ui::Window options_window() {
  ui::Window w;
  w.add({.name = kDelete, .kind = ui::ControlKind::kCheck, .text = "Borrar Seleccion Anteriror ?"});
  w.add({.name = kContinue,
         .kind = ui::ControlKind::kButton,
         .text = "Continuar ",
         .default_button = true});
  w.add(platform::button("?Cancel", "Cancelar"));
  w.focus = kDelete;
  return w;
}

}  // namespace

void WinGenHEPA() {
  suite::SuiteGlobals& glo = suite::glo();
  platform::WindowManager w(this_procedure, options_window());
  w.close_control = "?Cancel";
  w.on_opened([&] {
    glo.BORRACLA = 0;
    w.window().at(kDelete).value = "0";
  });
  // The box goes into the variable only when the user continues.
  w.on_pressed(kContinue, [&] {
    const ui::Control& box = w.window().at(kDelete);
    glo.BORRACLA = box.value == box.on_value ? 1 : 0;
    w.set_response(platform::kRequestCompleted);
    w.post_close();
  });
  platform::GlobalResponse() = w.Run();
}

}  // namespace qxev
