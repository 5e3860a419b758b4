// CierreHEVE: the closing of an evaluation, or the reversal of a closing, as the user
// variable HEV:TPCierre says when the window opens ("R" reversal, anything else closing). The
// window reviews the employees of one evaluator first; the run itself covers the header and
// the employees of every evaluator, in one transaction. A reversal is an administrator's: it
// is armed by setting the variable to "R" and disarms itself by putting it back to "A".
#include <string>

#include "platform/db/record.h"
#include "platform/db/table.h"
#include "platform/session/request.h"
#include "platform/text/text.h"
#include "platform/ui/message_box.h"
#include "qxev/actionplans/actionplans.h"
#include "qxev/actionplans/closing.h"
#include "qxev/actionplans/evaluation_review.h"
#include "qxev/frame/exports.h"
#include "qxev/preparation/generation_support.h"
#include "suite/dictionary/dictionary.h"
#include "suite/globals/globals.h"
#include "suite/query/variables.h"

namespace qxev {

namespace {

namespace ui = platform::ui;
namespace text = platform::text;

constexpr const char* kRun = "?Button6";
constexpr const char* kReversalTitle = "Reversion de Cierre de Evaluaciones";

bool reversal_armed() {
  const std::string type = suite::LEERVSV_TEXTO(
      kClosingTypeVariable, "Tipo de Cierre A-Activo,R-Reversar", "A");
  return text::upper(text::clip(type)) == "R";
}

// Whether the user of the session administers evaluations.
bool administers() { return !text::clip(suite::glo().ESADMIN).empty(); }

ui::Button box(const std::string& caption, const std::string& said, ui::Icon icon,
               ui::Buttons buttons = ui::kOk, ui::Button default_button = ui::kOk) {
  return ui::message({caption, said, icon, buttons, default_button});
}

void run(ReviewWindow& w, bool reversal) {
  const std::string evaluation = w.evaluation();
  // An evaluation must exist and have its valuation table.
  platform::db::Record& header = platform::db::buffer(suite::table("HEV"));
  header.clear();
  header.set("CNSHEV", std::string_view(evaluation));
  if (platform::db::file(suite::table("HEV")).fetch("HEVLLAVE") != platform::db::Outcome::Done)
    header.clear();
  if (text::clip(header.text("CNSHETV")).empty()) {
    box("Revise la Evaluacion " + std::string(text::clip(header.text("CNSHEV"))),
        "Evaluacion No Encontrada", ui::Icon::kQuestion);
    return;
  }
  const ui::Button answer = box(
      " Confirme Por Favor ",
      reversal ? "Va a realizar el Proceso de Reversion del Cierre - Esta Seguro ? "
               : "Va a realizar el Proceso de Cierre - Esta Seguro ? ",
      ui::Icon::kInformation, ui::kYes | ui::kCancel, ui::kCancel);
  if (answer != ui::kYes) {
    box("Indico Cancelar ",
        reversal ? "Proceso de Reversion del Cierre No realizado" : "Proceso de Cierre No realizado",
        ui::Icon::kQuestion);
    return;
  }
  const ClosingOutcome done =
      run_closing(evaluation, reversal ? ClosingRun::kReversal : ClosingRun::kClosing);
  if (!done.header_found) {
    box("Revise la Evaluacion " + evaluation, "Evaluacion No Encontrada", ui::Icon::kQuestion);
    return;
  }
  if (done.cancelled) {
    generation::cancelled(reversal ? kReversalTitle : "Cierre de Evaluaciones",
                          reversal ? "la reversión del cierre" : "el cierre", evaluation);
    return;
  }
  if (reversal && done.variable_reset) {
    box(" Variable de Usuarios ",
        std::string("La Variable ") + kClosingTypeVariable +
            " Fue Restaurada a su valor Original - ",
        ui::Icon::kInformation);
  }
}

}  // namespace

QXEV_PROCEDURE(CierreHEVE);

void CierreHEVE() {
  suite::SuiteGlobals& g = suite::glo();
  g.EVALUACION.clear();
  g.EVALUADOR.clear();
  const bool reversal = reversal_armed();

  platform::ui::Window window;
  add_review_controls(window, reversal ? "Reversion" : "Cierre");
  ReviewWindow w(this_procedure, std::move(window));
  if (reversal) w.window().title = kReversalTitle;
  w.declare([reversal] {
    return reversal ? EvaluationsOffered::kClosed : EvaluationsOffered::kOpen;
  });
  w.need_evaluator = {kRun};
  w.clear_choice();

  // The reversal reopens what the personnel department closed: only an administrator of
  // evaluations may run it, whoever armed it.
  const bool refused = reversal && !administers();
  w.on_opened([&w, refused] {
    if (!refused) return;
    box(kReversalTitle,
        "La reversión del cierre está preparada (variable HEV:TPCierre en R), pero solo un "
        "administrador de evaluaciones puede realizarla.",
        ui::Icon::kHand);
    w.post_close();
  });
  w.on_pressed(kRun, [&w, reversal, refused] {
    if (refused) return;
    run(w, reversal);
    w.reload();
  });
  w.customisable = {"?GLO:EVALUACION", "?CallLookup", "?GLO:EVALUADOR", "?Button9", kRun,
                    "?Button8",        "?Close",      "?Help",          "?Select:2"};
  platform::GlobalResponse() = w.Run();
}

}  // namespace qxev
