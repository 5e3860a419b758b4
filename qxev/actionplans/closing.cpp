// The employees are read once in code order to cut the work in slices for the progress; each
// slice is one UPDATE over a range of employee codes, then the header and, for a reversal, the
// variable. Nothing waits for the user while the transaction holds its locks: the progress
// box only offers to cancel, and a cancel rolls everything back.
#include "qxev/actionplans/closing.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/session/session.h"
#include "platform/ui/channel.h"
#include "qxev/preparation/generation_support.h"

namespace qxev {

namespace {

namespace db = platform::db;

constexpr size_t kClosingSlice = 5000;
constexpr const char* kProgressText = "Cierre de Evaluaciones";
constexpr const char* kReversalProgressText = "Reversion de Cierre de Evaluaciones";

std::vector<std::string> employees_of(db::Database& database, const std::string& evaluation) {
  std::vector<std::string> codes;
  db::Query q(database, "SELECT EMPLEADO FROM HEVE WHERE CNSHEV = ? ORDER BY EMPLEADO");
  q.bind(evaluation);
  db::each_or_halt(q, [&](const soci::row& r) {
    codes.push_back(db::row_text(r, 0));
    return true;
  });
  return codes;
}

bool variable_exists(db::Database& database) {
  bool found = false;
  db::Query q(database, "SELECT 1 FROM VSV WHERE IDVARIABLE = ?");
  q.bind(std::string(kClosingTypeVariable));
  db::each_or_halt(q, [&](const soci::row&) {
    found = true;
    return false;
  });
  return found;
}

}  // namespace

ClosingOutcome run_closing(const std::string& evaluation, ClosingRun run) {
  platform::Session* session = platform::Session::current();
  if (!session) throw std::logic_error("run_closing called outside a host session");
  db::Database& database = session->database();
  const std::string state = run == ClosingRun::kClosing ? kClosedState : "";
  const std::string what = run == ClosingRun::kClosing ? kProgressText : kReversalProgressText;

  ClosingOutcome out;
  db::Transaction transaction(database);
  out.header_found = generation::evaluation_exists(database, evaluation);
  if (!out.header_found) return out;
  platform::ui::progress_or_cancel(0, what);

  const std::vector<std::string> codes = employees_of(database, evaluation);
  const long total = static_cast<long>(codes.size());
  for (size_t first = 0; first < codes.size(); first += kClosingSlice) {
    const size_t last = std::min(codes.size(), first + kClosingSlice) - 1;
    db::Query q(database,
                "UPDATE HEVE SET ESTADO = ? WHERE CNSHEV = ? AND EMPLEADO >= ? AND EMPLEADO <= ?");
    q.bind(state).bind(evaluation).bind(codes[first]).bind(codes[last]);
    out.employees += db::execute_or_halt(q);
    if (!generation::progress(what, static_cast<long>(last + 1), total)) {
      out.cancelled = true;
      out.employees = 0;
      return out;  // the transaction rolls back: the evaluation stays as it was
    }
  }

  db::Query header(database, "UPDATE HEV SET ESTADO = ? WHERE CNSHEV = ?");
  header.bind(state).bind(evaluation);
  db::execute_or_halt(header);

  if (run == ClosingRun::kReversal && variable_exists(database)) {
    db::Query reset(database, "UPDATE VSV SET VALOR = ? WHERE IDVARIABLE = ?");
    reset.bind(std::string("A")).bind(std::string(kClosingTypeVariable));
    db::execute_or_halt(reset);
    out.variable_reset = true;
  }
  transaction.commit();
  out.done = true;
  return out;
}

}  // namespace qxev
