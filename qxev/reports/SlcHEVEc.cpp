// SlcHEVEc: the consultation of the employees of one evaluator of an evaluation, with the
// closing window's columns and marks, changing nothing. The query type decides which
// evaluations can be chosen (open, closed, or all); it does not filter the employees.
#include <string>

#include "platform/session/request.h"
#include "platform/text/text.h"
#include "qxev/actionplans/evaluation_review.h"
#include "qxev/frame/exports.h"
#include "qxev/reports/reports.h"
#include "suite/globals/globals.h"

namespace qxev {

namespace {

namespace ui = platform::ui;
namespace text = platform::text;

constexpr const char* kQueryType = "?LOC:TIPOCONSULTA";

EvaluationsOffered offered_by(const std::string& type) {
  const std::string t = text::upper(text::clip(type));
  if (t == "CERRADAS") return EvaluationsOffered::kClosed;
  if (t == "TODAS") return EvaluationsOffered::kAll;
  return EvaluationsOffered::kOpen;
}

std::string title_of(EvaluationsOffered offered) {
  switch (offered) {
    case EvaluationsOffered::kClosed:
      return "Consulta de Evaluaciones Cerradas";
    case EvaluationsOffered::kAll:
      return "Consulta de Evaluaciones General";
    case EvaluationsOffered::kOpen:
      break;
  }
  return "Consulta de Evaluaciones Abiertas";
}

}  // namespace

QXEV_PROCEDURE(SlcHEVEc);

void SlcHEVEc() {
  suite::SuiteGlobals& g = suite::glo();
  g.EVALUACION.clear();
  g.EVALUADOR.clear();

  ui::Window window;
  window.add({.name = std::string(kQueryType) + ":Prompt",
              .kind = ui::ControlKind::kPrompt,
              .text = "Tipo de Consulta :"});
  window.add({.name = kQueryType,
              .kind = ui::ControlKind::kDropList,
              .value = "Abiertas",
              .choices = {{"Abiertas", "Abiertas"}, {"Cerradas", "Cerradas"}, {"Todas", "Todas"}}});
  add_review_controls(window, "");
  ReviewWindow w(this_procedure, std::move(window));
  std::string type = "Abiertas";
  w.window().title = title_of(offered_by(type));
  w.declare([&type] { return offered_by(type); });
  w.clear_choice();

  // Another type empties the choice: the evaluation chosen may not be one of the new type's.
  w.on_accepted(kQueryType, [&w, &type] {
    type = w.window().at(kQueryType).value;
    w.clear_choice();
    w.window().title = title_of(offered_by(type));
  });
  w.customisable = {"?GLO:EVALUACION", "?CallLookup", "?GLO:EVALUADOR", "?Button9",
                    "?Button8",        "?Close",      "?Help",          "?Select:2"};
  platform::GlobalResponse() = w.Run();
}

}  // namespace qxev
