// "Asignacion Global de Competencias": the result lines of every employee of the evaluation
// (all evaluators), in employee order: one per competency question of the employee's job,
// then, when asked, one per factor question in question-code order. With
// delete-previous-selection the evaluation's lines are deleted first; without it an employee
// who has lines already is left alone.
//
// One transaction, a few set-based statements. The employees and the number of questions of
// each job are read once, so that the work is cut in slices of about kSliceRows lines and the
// progress counts employees. Each slice is one INSERT ... SELECT that numbers its own lines:
// the line codes are a block of time-stamp numbers taken from the process's generator, which
// never hands a number out twice, so the lines of one statement never meet each other. A code
// that another process wrote meanwhile is the one refusal the generation ignores; the lines it
// kept out are inserted again with fresh codes. Any other refusal halts the session and rolls
// the whole generation back.
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/rejected.h"
#include "platform/db/stamp.h"
#include "platform/db/statement.h"
#include "platform/session/session.h"
#include "platform/text/text.h"
#include "platform/ui/channel.h"
#include "qxev/preparation/generation.h"
#include "qxev/preparation/generation_support.h"
#include "suite/globals/globals.h"

namespace qxev {

namespace {

constexpr const char* kLinesTitle = " Atencion No se Generan Competencias";
constexpr const char* kLinesProgress = "Asignacion Global de Competencias";
constexpr long long kSliceRows = 50000;
// Bounds the codes a retry lists one by one.
constexpr size_t kSliceEmployees = 5000;

struct Employee {
  std::string code, job;
  bool has_lines = false;
};

// A run of employees in code order, from `first` to `last` inclusive.
struct Slice {
  size_t first = 0, last = 0;
  long long lines = 0;       // lines its employees get
  bool has_skipped = false;  // some employee of the run keeps the lines it has
};

// The lines of the employees of a slice, numbered from the value of the first two "?" on.
// The employees are a range of codes (`skip_present`: less those who have lines), or, for the
// retry after codes another process took, `listed` codes given one by one, and then only the
// lines that are not there yet.
std::string insert_text(bool factors, bool skip_present, size_t listed) {
  std::string employees = "E.CNSHEV = ? AND ";
  if (listed > 0) {
    employees += "E.EMPLEADO IN (?";
    for (size_t i = 1; i < listed; ++i) employees += ", ?";
    employees += ")";
  } else {
    employees += "E.EMPLEADO >= ? AND E.EMPLEADO <= ?";
    if (skip_present)
      employees +=
          " AND NOT EXISTS (SELECT 1 FROM HEVM P WHERE P.CNSHEV = E.CNSHEV AND P.EMPLEADO = "
          "E.EMPLEADO)";
  }
  std::string lines =
      "SELECT E.CNSHEV, E.EMPLEADO, 'C' AS K, E.OFICIO, V.HABILIDAD, V.CODPREGUNTA, "
      "V.PREGUNTA, '' AS CNSFTE, '' AS CNSFTEG, V.PESOPARCIAL, V.PONDERADOR, V.FACTOR, "
      "V.HABILIDAD AS O1, V.CODPREGUNTA AS O2 FROM HEVE E JOIN OHAV V ON V.OFICIO = E.OFICIO "
      "WHERE " +
      employees;
  if (factors)
    lines +=
        " UNION ALL SELECT E.CNSHEV, E.EMPLEADO, 'F', E.OFICIO, '', '', '', G.CNSFTE, "
        "G.CNSFTEG, G.PESO, COALESCE(F.PONDERADOR, 0), 0, G.CNSFTEG, G.CNSFTE FROM HEVE E "
        "CROSS JOIN FTEG G LEFT JOIN FTE F ON F.CNSFTE = G.CNSFTE WHERE " +
        employees;
  std::string where = "1 = 1";
  if (listed > 0)
    where =
        "NOT EXISTS (SELECT 1 FROM HEVM M WHERE M.CNSHEV = L.CNSHEV AND M.EMPLEADO = L.EMPLEADO "
        "AND M.INDEVALUACION = L.K AND M.OFICIO = L.OFICIO AND M.HABILIDAD = L.HABILIDAD AND "
        "M.CODPREGUNTA = L.CODPREGUNTA AND M.CNSFTE = L.CNSFTE AND M.CNSFTEG = L.CNSFTEG)";
  return "INSERT INTO HEVM (CNSHEV, EMPLEADO, CNSHEVM, INDEVALUACION, OFICIO, HABILIDAD, "
         "CODPREGUNTA, PREGUNTA, CNSFTE, CNSFTEG, PESOPARCIAL, PONDERADOR, FACTOR) SELECT "
         "L.CNSHEV, L.EMPLEADO, CAST((? + L.RN) / " +
         std::to_string(platform::db::kStampsPerDay) + " AS TEXT) || CAST((? + L.RN) % " +
         std::to_string(platform::db::kStampsPerDay) +
         " AS TEXT), L.K, L.OFICIO, L.HABILIDAD, L.CODPREGUNTA, L.PREGUNTA, L.CNSFTE, "
         "L.CNSFTEG, L.PESOPARCIAL, L.PONDERADOR, L.FACTOR FROM (SELECT Q.*, ROW_NUMBER() OVER "
         "(ORDER BY Q.EMPLEADO, Q.K, Q.O1, Q.O2) - 1 AS RN FROM (" +
         lines + ") Q) L WHERE " + where + " ON CONFLICT DO NOTHING";
}

long insert_slice(platform::db::Database& db, const std::string& evaluation,
                  const std::vector<Employee>& employees, const Slice& s, bool factors,
                  bool retry) {
  std::vector<const std::string*> listed;
  if (retry)
    for (size_t i = s.first; i <= s.last; ++i)
      if (!employees[i].has_lines) listed.push_back(&employees[i].code);
  platform::db::Query q(db, insert_text(factors, s.has_skipped, listed.size()));
  const long long base = platform::db::reserve_stamps(s.lines);
  q.bind(base).bind(base);
  for (int branch = 0; branch < (factors ? 2 : 1); ++branch) {
    q.bind(evaluation);
    if (retry) {
      for (const std::string* code : listed) q.bind(*code);
    } else {
      q.bind(employees[s.first].code).bind(employees[s.last].code);
    }
  }
  return platform::db::execute_or_halt(q);
}

std::vector<Employee> read_employees(platform::db::Database& db, const std::string& evaluation,
                                     bool keep_present) {
  std::vector<Employee> out;
  std::string text = "SELECT E.EMPLEADO, E.OFICIO";
  if (keep_present)
    text +=
        ", CASE WHEN EXISTS (SELECT 1 FROM HEVM M WHERE M.CNSHEV = E.CNSHEV AND M.EMPLEADO = "
        "E.EMPLEADO) THEN 1 ELSE 0 END";
  text += " FROM HEVE E WHERE E.CNSHEV = ? ORDER BY E.EMPLEADO";
  platform::db::Query q(db, text);
  q.bind(evaluation);
  platform::db::each_or_halt(q, [&](const soci::row& r) {
    Employee e{platform::db::row_text(r, 0), platform::db::row_text(r, 1)};
    if (keep_present) e.has_lines = platform::db::row_number(r, 2) != 0;
    out.push_back(std::move(e));
    return true;
  });
  return out;
}

std::unordered_map<std::string, long long> questions_per_job(platform::db::Database& db) {
  std::unordered_map<std::string, long long> out;
  platform::db::Query q(db, "SELECT OFICIO, COUNT(*) FROM OHAV GROUP BY OFICIO");
  platform::db::each_or_halt(q, [&](const soci::row& r) {
    out[platform::db::row_text(r, 0)] = static_cast<long long>(platform::db::row_number(r, 1));
    return true;
  });
  return out;
}

long long factor_questions(platform::db::Database& db) {
  long long n = 0;
  platform::db::Query q(db, "SELECT COUNT(*) FROM FTEG");
  platform::db::each_or_halt(q, [&](const soci::row& r) {
    n = static_cast<long long>(platform::db::row_number(r, 0));
    return false;
  });
  return n;
}

void generate(platform::db::Database& db, const std::string& evaluation, bool delete_previous,
              bool factors) {
  platform::ui::progress(0, kLinesProgress);
  if (delete_previous) {
    platform::db::Query del(db, "DELETE FROM HEVM WHERE CNSHEV = ?");
    del.bind(evaluation);
    platform::db::execute_or_halt(del);
  }
  const std::vector<Employee> employees = read_employees(db, evaluation, !delete_previous);
  const auto per_job = questions_per_job(db);
  const long long per_employee_factors = factors ? factor_questions(db) : 0;
  const long total = static_cast<long>(employees.size());

  Slice s;
  bool open = false;
  auto flush = [&](size_t done) {
    if (open && s.lines > 0) {
      long inserted = insert_slice(db, evaluation, employees, s, factors, false);
      // Fewer lines than counted: another process holds some of the codes. The lines it kept
      // out go in again with new ones, until a round adds nothing more.
      while (inserted < s.lines) {
        const long more = insert_slice(db, evaluation, employees, s, factors, true);
        if (more == 0) break;
        inserted += more;
      }
    }
    open = false;
    generation::progress(kLinesProgress, static_cast<long>(done), total);
  };
  for (size_t i = 0; i < employees.size(); ++i) {
    const Employee& e = employees[i];
    if (!open) {
      s = Slice{i, i, 0, false};
      open = true;
    }
    s.last = i;
    if (e.has_lines) {
      s.has_skipped = true;
    } else {
      auto it = per_job.find(e.job);
      s.lines += (it == per_job.end() ? 0 : it->second) + per_employee_factors;
    }
    if (s.lines >= kSliceRows || s.last - s.first + 1 >= kSliceEmployees) flush(i + 1);
  }
  if (open) flush(employees.size());
}

}  // namespace

void generate_competencies() {
  using platform::text::clip;
  platform::Session* session = platform::Session::current();
  if (!session) throw std::logic_error("generate_competencies called outside a host session");
  platform::db::Database& db = session->database();
  const suite::SuiteGlobals& glo = suite::glo();
  const std::string evaluation(clip(glo.EVALUACION));

  bool found = false;
  {
    platform::db::Transaction transaction(db);
    found = generation::evaluation_exists(db, evaluation);
    if (found) {
      generate(db, evaluation, glo.BORRACLA == 1, glo.GENFACTORES == 1);
      transaction.commit();
    }
  }
  // Told only after the transaction ended: no message box waits with the write lock held.
  if (!found)
    generation::notice(kLinesTitle, "La evaluación " + evaluation + " no existe.",
                       platform::ui::Icon::kInformation);
}

}  // namespace qxev
