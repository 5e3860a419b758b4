// BrwHEVM: the result lines of the current employee of the current evaluation, each changed
// through FrmHEVM, and the recalculation of the employee's ratings. A line taken out of the
// action plan (its mark cleared, or the line deleted) takes its aspect to improve with it,
// and its plan once the plan holds no other line's aspect.
#include <string>

#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/session/request.h"
#include "platform/text/text.h"
#include "qxev/frame/exports.h"
#include "qxev/scoring/result_lists.h"
#include "qxev/scoring/scoring.h"
#include "suite/dictionary/dictionary.h"
#include "suite/globals/globals.h"
#include "suite/modules/registry.h"

namespace qxev {

namespace {

namespace db = platform::db;
namespace text = platform::text;

void delete_rows(const std::string& table, const std::string& sql,
                 const std::vector<std::string>& values) {
  db::Query q(db::file(suite::table(table)).database(), sql);
  for (const auto& v : values) q.bind(v);
  try {
    q.execute();
  } catch (const soci::soci_error& e) {
    db::halt_rejected_table(db::refusal_error_text(e), table, q.text(),
                            std::string(text::clip(db::refusal_source_text(q.database(), e))));
  }
}

// The line in the buffer no longer goes to the action plan: its aspect to improve goes, and
// the plan with it once no other line's aspect is left in it. A plan holds the aspects of
// all the employee's marked lines, and deleting a plan deletes its aspects, so the plan must
// not go while it still holds another line's.
void drop_action_plan(const db::Record& line) {
  const std::string evaluation(line.text("CNSHEV"));
  const std::string employee(line.text("EMPLEADO"));
  const std::string plan(line.text("CNSHEPA"));
  delete_rows("HEPD",
              "DELETE FROM HEPD WHERE CNSHEV = ? AND CNSHEPA = ? AND CNSHEPD = ? AND EMPLEADO = ?",
              {evaluation, plan, std::string(line.text("CNSHEPD")), employee});
  delete_rows("HEPA",
              "DELETE FROM HEPA WHERE CNSHEV = ? AND CNSHEPA = ? AND EMPLEADO = ? AND NOT EXISTS "
              "(SELECT 1 FROM HEPD D WHERE D.CNSHEPA = HEPA.CNSHEPA)",
              {evaluation, plan, employee});
}

// The mark as a number: "1" and " 1" are marked, anything else is not.
bool marked(std::string_view mark) {
  return std::strtod(std::string(mark).c_str(), nullptr) == 1;
}

}  // namespace

QXEV_PROCEDURE(BrwHEVM);

void BrwHEVM() {
  suite::SuiteGlobals& g = suite::glo();
  g.CALCULADO = 0;
  ResultDescriptions descriptions;
  platform::WindowManager w(this_procedure, results_window(true));
  auto& list = add_result_list(w, true, descriptions);
  const db::Table& lines = suite::table("HEVM");
  list.buttons("?INSERT", "?CHANGE", "?DELETE", [&descriptions, &lines] {
    const uint8_t request = platform::GlobalRequest();
    FrmHEVM();
    descriptions.forget();
    if (platform::GlobalResponse() != platform::kRequestCompleted) return;
    if (request != platform::kChangeRecord && request != platform::kDeleteRecord) return;
    db::Record& line = db::buffer(lines);
    if (request == platform::kDeleteRecord) line.set("INDAPLANACCION", std::string_view("0"));
    if (!marked(line.text("INDAPLANACCION"))) drop_action_plan(line);
  });
  w.on_pressed("?BUTTON7", [&] {
    g.CALCULADO = 1;
    suite::ProcedureRegistry::instance().call("O_CALCCALIFICACION", "P");
    descriptions.forget();
    list.refresh();
  });
  w.on_opened([&w] { show_result_header(w); });
  w.customisable = {"?BUTTON7", "?INSERT", "?CHANGE", "?DELETE", "?SELECT:2", "?CLOSE"};
  platform::GlobalResponse() = w.Run();
}

}  // namespace qxev
