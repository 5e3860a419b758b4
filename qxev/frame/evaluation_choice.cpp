#include "qxev/frame/evaluation_choice.h"

#include <utility>

#include "platform/classes/builders.h"
#include "platform/db/table.h"
#include "platform/session/request.h"
#include "platform/text/text.h"
#include "qxev/preparation/assignment_names.h"
#include "suite/dictionary/dictionary.h"
#include "suite/globals/globals.h"

namespace qxev {

namespace db = platform::db;
namespace ui = platform::ui;
namespace text = platform::text;

namespace {

constexpr int kCodeWidth = 20;

const db::Table& headers() { return suite::table("HEV"); }
const db::Table& evaluators() { return suite::table("HEVV"); }

}  // namespace

std::string entered_code(const std::string& typed) {
  const size_t start = typed.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : text::cut(typed.substr(start), kCodeWidth);
}

void add_evaluation_controls(ui::Window& w, const char* selector_button) {
  w.add({.name = std::string(kEvaluationEntry) + ":Prompt",
         .kind = ui::ControlKind::kPrompt,
         .text = "Evaluacion :"});
  w.add({.name = kEvaluationEntry, .kind = ui::ControlKind::kEntry, .picture = "@s20"});
  w.add(platform::button(selector_button, "..."));
  w.add({.name = "?HEV:DESCRIPCION",
         .kind = ui::ControlKind::kString,
         .picture = "@s60",
         .field = "HEV:DESCRIPCION"});
}

void add_evaluator_controls(ui::Window& w) {
  w.add({.name = std::string(kEvaluatorEntry) + ":Prompt",
         .kind = ui::ControlKind::kPrompt,
         .text = "Evaluador :"});
  w.add({.name = kEvaluatorEntry, .kind = ui::ControlKind::kEntry, .picture = "@s20"});
  w.add({.name = kEvaluatorNameText, .kind = ui::ControlKind::kString, .picture = "@s45"});
}

void clear_evaluation_choice() {
  suite::SuiteGlobals& g = suite::glo();
  g.EVALUACION.clear();
  g.EVALUADOR.clear();
  db::buffer(headers()).clear();
}

EvaluationChoice::EvaluationChoice(platform::WindowManager& window, EvaluationChoiceSetup setup)
    : window_(window), setup_(std::move(setup)) {
  window_.on_accepted(setup_.evaluation_entry, [this] { take_typed_evaluation(); });
  window_.on_pressed(setup_.selector_button, [this] { pick(); });
  window_.on_accepted(setup_.evaluator_entry, [this] { take_typed_evaluator(); });
}

void EvaluationChoice::set_name(std::string name) {
  if (setup_.evaluator_name) *setup_.evaluator_name = std::move(name);
}

// The evaluation and evaluator of an evaluator row become the chosen ones, its evaluation
// the current header.
void EvaluationChoice::choose(const std::string& evaluation, const db::Record* evaluator) {
  suite::SuiteGlobals& g = suite::glo();
  g.EVALUACION = evaluation;
  g.EVALUADOR = evaluator ? std::string(text::clip(evaluator->text("EVALUADOR"))) : "";
  set_name(evaluator ? evaluator_name(evaluator->text("TPEVALUADOR"), evaluator->text("EVALUADOR"))
                     : "");
  db::Record& header = db::buffer(headers());
  header.clear();
  header.set("CNSHEV", std::string_view(evaluation));
  if (db::file(headers()).fetch("HEVLLAVE") != db::Outcome::Done) header.clear();
  if (setup_.changed) setup_.changed();
}

// Nothing confirmed: the code typed stays for the user to correct, and no evaluator is
// chosen, so that nothing is done for an evaluation that was not found.
void EvaluationChoice::unchosen() {
  suite::glo().EVALUADOR.clear();
  set_name("");
  db::buffer(headers()).clear();
  if (setup_.changed) setup_.changed();
}

// The selector, opened on the evaluation and evaluator typed.
bool EvaluationChoice::pick() {
  const suite::SuiteGlobals& g = suite::glo();
  db::Record& evaluator = db::buffer(evaluators());
  evaluator.clear();
  evaluator.set("CNSHEV", std::string_view(g.EVALUACION));
  evaluator.set("EVALUADOR", std::string_view(g.EVALUADOR));
  const db::Record header = db::buffer(headers());
  if (window_.Call(setup_.selector, platform::kSelectRecord) != platform::kRequestCompleted) {
    // The selector moved through other headers: the chosen one is shown again.
    db::buffer(headers()) = header;
    return false;
  }
  const db::Record& chosen = db::buffer(evaluators());
  if (!text::clip(chosen.text("CNSHEV")).empty()) {
    choose(std::string(text::clip(chosen.text("CNSHEV"))), &chosen);
  } else {
    // An evaluation without evaluators: the evaluation is chosen, no evaluator is.
    choose(std::string(text::clip(db::buffer(headers()).text("CNSHEV"))), nullptr);
  }
  return true;
}

// Whether the evaluation typed, whose evaluator row was found, is taken without the selector:
// any, or only an open one (a closed one goes to the selector).
bool EvaluationChoice::typed_taken(const std::string& evaluation) const {
  if (!setup_.typed_open_only) return true;
  db::Record header(headers());
  header.set("CNSHEV", std::string_view(evaluation));
  db::FileManager header_file(headers(), header);
  return header_file.fetch("HEVLLAVE") == db::Outcome::Done &&
         text::clip(header.text("ESTADO")) != "1";
}

void EvaluationChoice::take_typed_evaluation() {
  suite::SuiteGlobals& g = suite::glo();
  ui::Control& entry = window_.window().at(setup_.evaluation_entry);
  g.EVALUACION = entered_code(entry.value);
  if (g.EVALUACION.empty() && !entry.required) {
    unchosen();
    return;
  }
  db::Record evaluator(evaluators());
  evaluator.set("CNSHEV", std::string_view(g.EVALUACION));
  evaluator.set("EVALUADOR", std::string_view(g.EVALUADOR));
  db::FileManager file(evaluators(), evaluator);
  if (file.fetch("HEVVLLAVE") == db::Outcome::Done && typed_taken(g.EVALUACION)) {
    choose(g.EVALUACION, &evaluator);
    return;
  }
  if (!pick()) {
    unchosen();
    window_.window().focus = setup_.evaluation_entry;
  }
}

// An evaluator typed is taken as it is: the list follows it.
void EvaluationChoice::take_typed_evaluator() {
  suite::SuiteGlobals& g = suite::glo();
  g.EVALUADOR = entered_code(window_.window().at(setup_.evaluator_entry).value);
  if (setup_.typed_evaluator != TypedEvaluator::kUnnamed) {
    db::Record evaluator(evaluators());
    evaluator.set("CNSHEV", std::string_view(g.EVALUACION));
    evaluator.set("EVALUADOR", std::string_view(g.EVALUADOR));
    db::FileManager file(evaluators(), evaluator);
    const bool given =
        setup_.typed_evaluator == TypedEvaluator::kNamedWhenFound || !g.EVALUADOR.empty();
    set_name(given && file.fetch("HEVVLLAVE") == db::Outcome::Done
                 ? evaluator_name(evaluator.text("TPEVALUADOR"), g.EVALUADOR)
                 : "");
  }
  if (setup_.changed) setup_.changed();
}

}  // namespace qxev
