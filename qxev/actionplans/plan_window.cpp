/*
 * Runs the choice of an evaluation and keeps the two lists in step with it. The choice lives in
 * three places: GLO:EVALUACION holds the code typed or picked, listed_ the confirmed code that
 * limits the plans, and the shared HEV buffer the header on display. The event handlers bring
 * these into agreement first and then call refresh_lists, because the lists read listed_ when they
 * are reset.
 */
#include "qxev/actionplans/plan_window.h"

#include "platform/db/table.h"
#include "platform/session/request.h"
#include "platform/text/text.h"
#include "suite/dictionary/dictionary.h"
#include "suite/globals/globals.h"
#include "suite/modules/registry.h"

namespace qxev {

namespace {

namespace db = platform::db;
namespace text = platform::text;
namespace ui = platform::ui;

constexpr const char* kEvaluation = "?GLO:EVALUACION";
constexpr const char* kLookup = "?CallLookup";
constexpr const char* kQueryType = "?LOC:TIPOCONSULTA";

// The evaluation selectors belong to other parts of the module and are called by name.
void call_selector(const char* name) {
  // Set beforehand, so that a selector which leaves the response untouched doesn't pass on an
  // earlier "completed".
  platform::GlobalResponse() = platform::kRequestCancelled;
  suite::ProcedureRegistry::instance().call(name);
}

}  // namespace

PlansWindow::PlansWindow(platform::ProcedureId procedure, bool maintenance, std::string employee,
                         bool query_type)
    : WindowManager(procedure, plans_window(maintenance)),
      employee_(text::clip(employee)) {
  // An employee of nothing but blanks has been clipped to empty and means free choice, which
  // starts without an evaluation. Otherwise the caller must have set GLO:EVALUACION before
  // constructing the window.
  suite::SuiteGlobals& g = suite::glo();
  if (employee_.empty()) {
    g.EVALUACION.clear();
    db::buffer(suite::table("HEV")).clear();
  } else {
    window().at(kEvaluation).disabled = true;
    window().at(kLookup).hidden = true;
    listed_ = typed_code(g.EVALUACION);
    read_evaluation(listed_);
  }
  if (!maintenance) {
    if (query_type) {
      query_type_ = "Abiertas";
    } else {
      // The layout still contains the query type, so it is hidden; query_type_ stays blank, which
      // kind() treats as open.
      window().at(kQueryType).hidden = true;
      window().at(std::string(kQueryType) + ":Prompt").hidden = true;
    }
  }
  close_control = "?Close";
  // The function captures this window, so later changes to listed_ reach the list at its next
  // reset.
  lists_ = add_plan_lists(*this, employee_, details_, [this] { return listed_; });
  open_selector_ = add_call([] { call_selector("QXEV:SLCHEVA"); });
  closed_selector_ = add_call([] { call_selector("QXEV:SLCHEVC"); });
  all_selector_ = add_call([] { call_selector("QXEV:SLCHEVG"); });
  on_accepted(kEvaluation, [this] { evaluation_accepted(); });
  on_pressed(kLookup, [this] {
    choose_in_selector();
    refresh_lists();
  });
  if (!maintenance) on_accepted(kQueryType, [this] { query_type_changed(); });
}

// Blank or unknown text falls through to open evaluations.
PlansWindow::Kind PlansWindow::kind() const {
  const std::string type = text::upper(text::clip(query_type_));
  if (type == "CERRADAS") return Kind::kClosed;
  if (type == "TODAS") return Kind::kAll;
  return Kind::kOpen;
}

void PlansWindow::refresh_lists() {
  // Must precede the reset, or the rows would be drawn again with the details kept from before.
  details_.forget();
  lists_.plans->reset_to_top();
}

void PlansWindow::Display() {
  WindowManager::Display();
  window().at(kEvaluation).value = suite::glo().EVALUACION;
  // The maintenance window lacks this control, hence a search that may find nothing.
  if (ui::Control* type = window().find(kQueryType)) type->value = query_type_;
}

bool PlansWindow::offered(const std::string& code) const {
  if (!read_evaluation(code)) return false;
  // A closed evaluation is one whose state is "1".
  if (kind() == Kind::kClosed)
    return text::clip(db::buffer(suite::table("HEV")).text("ESTADO")) == "1";
  return true;
}

bool PlansWindow::choose_in_selector() {
  suite::SuiteGlobals& g = suite::glo();
  db::Record& header = db::buffer(suite::table("HEV"));
  header.clear();
  header.set("CNSHEV", std::string_view(g.EVALUACION));
  // The evaluation selectors open on the evaluation of the evaluator buffer.
  db::Record& evaluator = db::buffer(suite::table("HEVV"));
  evaluator.clear();
  evaluator.set("CNSHEV", std::string_view(g.EVALUACION));
  const int selector = kind() == Kind::kClosed ? closed_selector_
                       : kind() == Kind::kAll  ? all_selector_
                                               : open_selector_;
  const bool chosen = Call(selector, platform::kSelectRecord) == platform::kRequestCompleted;
  if (chosen) {
    // The selector leaves its choice in the shared buffer, so the code must be taken before
    // read_evaluation overwrites it.
    g.EVALUACION = typed_code(std::string(header.text("CNSHEV")));
    listed_ = g.EVALUACION;
  }
  // The selector moved through other evaluations: the header shown is the listed one's.
  read_evaluation(listed_);
  return chosen;
}

void PlansWindow::evaluation_accepted() {
  suite::SuiteGlobals& g = suite::glo();
  ui::Control& entry = window().at(kEvaluation);
  g.EVALUACION = typed_code(entry.value);
  // A blank code is checked only when the entry is required; otherwise it simply empties the
  // lists.
  if (!g.EVALUACION.empty() || entry.required) {
    if (offered(g.EVALUACION)) {
      listed_ = g.EVALUACION;
    } else {
      // Nothing is listed for a code that was not confirmed; it stays for the user to correct.
      listed_.clear();
      // If " EV9 " is typed and no such evaluation exists, a cancelled selector leaves "EV9" in
      // the entry with empty lists; a completed one has already set listed_.
      if (!choose_in_selector()) window().focus = kEvaluation;
    }
  } else {
    listed_.clear();
    db::buffer(suite::table("HEV")).clear();
  }
  refresh_lists();
}

void PlansWindow::query_type_changed() {
  ui::Control& type = window().at(kQueryType);
  query_type_ = std::string(text::clip(type.value));
  // The earlier choice may not belong to the new type, so it is dropped everywhere.
  suite::glo().EVALUACION.clear();
  listed_.clear();
  db::buffer(suite::table("HEV")).clear();
  refresh_lists();
}

}  // namespace qxev
