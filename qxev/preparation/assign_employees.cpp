// "Asignacion Global de Empleados": every employee of the master that meets the classification
// criteria is assigned to the chosen evaluator, with a copy of the employee's classification,
// unless the employee is in the evaluation already (under any evaluator). With
// delete-previous-selection the evaluation's assignments are deleted first.
//
// One transaction, a few set-based statements: the matching employee codes are read once (for
// the progress and to cut the work in slices), then each slice of employees is inserted by one
// INSERT ... SELECT. An employee already in the evaluation is the refusal the assignment
// ignores (ON CONFLICT DO NOTHING); any other refusal halts the session and rolls all back.
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/session/session.h"
#include "platform/text/text.h"
#include "platform/ui/channel.h"
#include "platform/ui/message_box.h"
#include "qxev/preparation/employee_condition.h"
#include "qxev/preparation/generation.h"
#include "qxev/preparation/generation_support.h"
#include "suite/dictionary/dictionary.h"
#include "suite/globals/globals.h"

namespace qxev {

namespace {

constexpr const char* kEmployeesTitle = " Atencion No se Generan Empleados";
constexpr size_t kAssignSlice = 5000;

// The classification snapshot: the columns of HEVE that the employee record has under the same
// name, the employee code aside.
std::vector<std::string> snapshot_columns() {
  const auto& heve = suite::table("HEVE");
  const auto& emp = suite::table("EMP");
  std::vector<std::string> out;
  for (const auto& c : heve.columns) {
    if (c.name == "EMPLEADO" || emp.column_index(c.name) < 0) continue;
    out.push_back(c.name);
  }
  return out;
}

}  // namespace

void assign_employees() {
  using platform::text::clip;
  platform::Session* session = platform::Session::current();
  if (!session) throw std::logic_error("assign_employees called outside a host session");
  platform::db::Database& db = session->database();
  suite::SuiteGlobals& glo = suite::glo();

  const EmployeeCondition condition = employee_condition(glo.QCL);
  if (condition.criteria == 0) {
    generation::notice(kEmployeesTitle, "No se Indico Clasificacion ", platform::ui::Icon::kQuestion);
    return;
  }
  glo.FILTRADO = condition.sql;
  const std::string evaluation(clip(glo.EVALUACION));
  const std::string evaluator(clip(glo.EVALUADOR));
  if (evaluator.empty()) {
    generation::notice(kEmployeesTitle, "No se indicó el evaluador de la evaluación " + evaluation + ".",
                       platform::ui::Icon::kInformation);
    return;
  }
  for (const auto& column : condition.unknown_columns)
    generation::notice(kEmployeesTitle,
                       "El campo " + column +
                           " no es un campo de clasificación: ningún empleado cumple la "
                           "condición.",
                       platform::ui::Icon::kInformation);

  // The user is told of a missing header only after the transaction ended: no message box
  // waits for an answer while the write lock is held.
  bool found = false, cancelled = false;
  {
    platform::db::Transaction transaction(db);
    found = generation::evaluation_exists(db, evaluation);
    if (found) {
      platform::ui::progress_or_cancel(0, "Asignacion Global de Empleados");
      if (glo.BORRACLA == 1) {
        platform::db::Query del(db, "DELETE FROM HEVE WHERE CNSHEV = ?");
        del.bind(evaluation);
        platform::db::execute_or_halt(del);
      }

      // The codes of the employees that qualify, in code order, to cut the work in slices.
      std::vector<std::string> codes;
      {
        platform::db::Query q(
            db, "SELECT EMP.EMPLEADO FROM EMP WHERE " + condition.sql + " ORDER BY EMP.EMPLEADO");
        for (const auto& v : condition.values) q.bind(v);
        platform::db::each_or_halt(q, [&](const soci::row& r) {
          codes.push_back(platform::db::row_text(r, 0));
          return true;
        });
      }

      std::string columns = "CNSHEV, EMPLEADO, EVALUADOR, FPROGRAMADA",
                  values = "?, EMP.EMPLEADO, ?, ?";
      for (const auto& c : snapshot_columns()) {
        columns += ", " + c;
        values += ", EMP." + c;
      }
      const std::string text =
          "INSERT INTO HEVE (" + columns + ") SELECT " + values + " FROM EMP WHERE (" +
          condition.sql + ") AND EMP.EMPLEADO >= ? AND EMP.EMPLEADO <= ? ON CONFLICT DO NOTHING";
      const long total = static_cast<long>(codes.size());
      for (size_t first = 0; first < codes.size(); first += kAssignSlice) {
        const size_t last = std::min(codes.size(), first + kAssignSlice) - 1;
        platform::db::Query q(db, text);
        q.bind(evaluation).bind(evaluator).bind(platform::db::DateValue{glo.F_I});
        for (const auto& v : condition.values) q.bind(v);
        q.bind(codes[first]).bind(codes[last]);
        platform::db::execute_or_halt(q);
        if (!generation::progress("Asignacion Global de Empleados", static_cast<long>(last + 1),
                                  total)) {
          cancelled = true;  // the transaction rolls back: the evaluation stays as it was
          break;
        }
      }
      if (!cancelled) transaction.commit();
    }
  }
  if (cancelled)
    generation::cancelled(kEmployeesTitle, "la asignación de empleados", evaluation);
  if (!found)
    generation::notice(kEmployeesTitle, "La evaluación " + evaluation + " no existe.",
                       platform::ui::Icon::kInformation);
}

}  // namespace qxev
