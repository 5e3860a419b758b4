// "Asignacion Global de Competencias": the result lines of every employee of the evaluation
// (all evaluators), in employee order: one per competency question of the employee's job,
// then, when asked, one per factor question in question-code order. With
// delete-previous-selection the evaluation's lines are deleted first; without it an employee
// who has lines already is left alone.
//
// One transaction, a few set-based statements. The questions are numbered once, per job and
// across the factors, into temporary tables; the employees are read once, so that the work is
// cut in slices of about kSliceRows lines and the progress counts employees. A slice's
// employees go into a temporary table with the first time-stamp number of each (a block taken
// from the process's generator, which never hands a number out twice), and two INSERT ...
// SELECT statements write their competency and factor lines, each line's code being its
// employee's first number plus the line's place. A code that another process wrote meanwhile
// is the one refusal the generation ignores; the lines it kept out are inserted again with
// fresh codes. Any other refusal halts the session and rolls the whole generation back.
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/rejected.h"
#include "platform/db/row_sink.h"
#include "platform/db/stamp.h"
#include "platform/db/statement.h"
#include "platform/session/session.h"
#include "platform/text/text.h"
#include "platform/ui/channel.h"
#include "qxev/preparation/generation.h"
#include "qxev/preparation/generation_support.h"
#include "suite/dictionary/dictionary.h"
#include "suite/globals/globals.h"

namespace qxev {

namespace {

using platform::db::Column;
using platform::db::Type;

constexpr const char* kLinesTitle = " Atencion No se Generan Competencias";
constexpr const char* kLinesProgress = "Asignacion Global de Competencias";
constexpr long long kSliceRows = 50000;

struct Employee {
  std::string code, job;
  bool has_lines = false;
};

// The work tables: the questions of every job numbered from 0 within the job (QXGENQ), the
// factor questions numbered from 0 in question-code order (QXGENF), and the employees of one
// slice with the day and hundredth of their first line's code and their number of competency
// questions (QXGENE).
struct WorkTables {
  Column r{"R", Type::Long}, dia{"DIA", Type::Long}, cent{"CENT", Type::Long}, nq{"NQ", Type::Long};
  platform::db::TempTable questions, factors, employees;

  WorkTables() {
    const auto& ohav = suite::table("OHAV");
    const auto& fteg = suite::table("FTEG");
    const auto& fte = suite::table("FTE");
    const auto& heve = suite::table("HEVE");
    questions = {"QXGENQ",
                 {&ohav.column("OFICIO"), &r, &ohav.column("HABILIDAD"),
                  &ohav.column("CODPREGUNTA"), &ohav.column("PREGUNTA"),
                  &ohav.column("PESOPARCIAL"), &ohav.column("PONDERADOR"), &ohav.column("FACTOR")},
                 2};
    factors = {"QXGENF",
               {&r, &fteg.column("CNSFTE"), &fteg.column("CNSFTEG"), &fteg.column("PESO"),
                &fte.column("PONDERADOR")},
               1};
    employees = {"QXGENE", {&heve.column("EMPLEADO"), &heve.column("OFICIO"), &dia, &cent, &nq}, 1};
  }
};

void create(platform::db::Database& db, const platform::db::TempTable& t) {
  try {
    db.dialect().create_temp_table(db.sql(), t);
  } catch (const soci::soci_error& e) {
    platform::db::halt_rejected(platform::db::refusal_error_text(e),
                                "CREATE TEMPORARY TABLE " + t.name,
                                platform::db::refusal_source_text(db, e));
  }
}

void run(platform::db::Database& db, const std::string& text,
         const std::vector<std::string>& values = {}) {
  platform::db::Query q(db, text);
  for (const auto& v : values) q.bind(v);
  platform::db::execute_or_halt(q);
}

long count(platform::db::Database& db, const std::string& text) {
  long n = 0;
  platform::db::Query q(db, text);
  platform::db::each_or_halt(q, [&](const soci::row& r) {
    n = static_cast<long>(platform::db::row_number(r, 0));
    return false;
  });
  return n;
}

// The line's code: its employee's first number plus `place`, as day and hundredth digits.
std::string code_of(const std::string& place) {
  const std::string per_day = std::to_string(platform::db::kStampsPerDay);
  const std::string h = "(G.CENT + " + place + ")";
  return "CAST(G.DIA + " + h + " / " + per_day + " AS TEXT) || CAST(" + h + " % " + per_day +
         " AS TEXT)";
}

// The competency lines of the slice's employees; `only_missing`: those not there yet.
std::string competency_text(bool only_missing) {
  return "INSERT INTO HEVM (CNSHEV, EMPLEADO, CNSHEVM, INDEVALUACION, OFICIO, HABILIDAD, "
         "CODPREGUNTA, PREGUNTA, PESOPARCIAL, PONDERADOR, FACTOR) SELECT ?, G.EMPLEADO, " +
         code_of("V.R") +
         ", 'C', G.OFICIO, V.HABILIDAD, V.CODPREGUNTA, V.PREGUNTA, V.PESOPARCIAL, V.PONDERADOR, "
         "V.FACTOR FROM QXGENE G JOIN QXGENQ V ON V.OFICIO = G.OFICIO WHERE " +
         (only_missing ? "NOT EXISTS (SELECT 1 FROM HEVM M WHERE M.CNSHEV = ? AND M.EMPLEADO = "
                         "G.EMPLEADO AND M.INDEVALUACION = 'C' AND M.OFICIO = G.OFICIO AND "
                         "M.HABILIDAD = V.HABILIDAD AND M.CODPREGUNTA = V.CODPREGUNTA)"
                       : "1 = 1") +
         " ON CONFLICT DO NOTHING";
}

// The factor lines, after the employee's competency lines.
std::string factor_text(bool only_missing) {
  return "INSERT INTO HEVM (CNSHEV, EMPLEADO, CNSHEVM, INDEVALUACION, OFICIO, CNSFTE, CNSFTEG, "
         "PESOPARCIAL, PONDERADOR) SELECT ?, G.EMPLEADO, " +
         code_of("G.NQ + F.R") +
         ", 'F', G.OFICIO, F.CNSFTE, F.CNSFTEG, F.PESO, F.PONDERADOR FROM QXGENE G CROSS JOIN "
         "QXGENF F WHERE " +
         (only_missing ? "NOT EXISTS (SELECT 1 FROM HEVM M WHERE M.CNSHEV = ? AND M.EMPLEADO = "
                         "G.EMPLEADO AND M.INDEVALUACION = 'F' AND M.CNSFTE = F.CNSFTE AND "
                         "M.CNSFTEG = F.CNSFTEG)"
                       : "1 = 1") +
         " ON CONFLICT DO NOTHING";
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

class Generation {
 public:
  Generation(platform::db::Database& db, std::string evaluation, bool factors)
      : db_(db), evaluation_(std::move(evaluation)), factors_(factors) {}

  void prepare() {
    create(db_, work_.questions);
    run(db_,
        "INSERT INTO QXGENQ (OFICIO, R, HABILIDAD, CODPREGUNTA, PREGUNTA, PESOPARCIAL, "
        "PONDERADOR, FACTOR) SELECT OFICIO, ROW_NUMBER() OVER (PARTITION BY OFICIO ORDER BY "
        "HABILIDAD, CODPREGUNTA) - 1, HABILIDAD, CODPREGUNTA, PREGUNTA, PESOPARCIAL, "
        "PONDERADOR, FACTOR FROM OHAV");
    platform::db::Query q(db_, "SELECT OFICIO, COUNT(*) FROM QXGENQ GROUP BY OFICIO");
    platform::db::each_or_halt(q, [&](const soci::row& r) {
      per_job_[platform::db::row_text(r, 0)] = static_cast<long>(platform::db::row_number(r, 1));
      return true;
    });
    if (factors_) {
      create(db_, work_.factors);
      run(db_,
          "INSERT INTO QXGENF (R, CNSFTE, CNSFTEG, PESO, PONDERADOR) SELECT ROW_NUMBER() OVER "
          "(ORDER BY G.CNSFTEG, G.CNSFTE) - 1, G.CNSFTE, G.CNSFTEG, G.PESO, "
          "COALESCE(F.PONDERADOR, 0) FROM FTEG G LEFT JOIN FTE F ON F.CNSFTE = G.CNSFTE");
      per_employee_factors_ = count(db_, "SELECT COUNT(*) FROM QXGENF");
    }
    create(db_, work_.employees);
  }

  long questions_of(const std::string& job) const {
    auto it = per_job_.find(job);
    return it == per_job_.end() ? 0 : it->second;
  }
  long lines_of(const std::string& job) const { return questions_of(job) + per_employee_factors_; }

  // Writes the lines of `slice` (employees without lines), `lines` in all.
  void write(const std::vector<const Employee*>& slice, long lines) {
    long competency = 0;
    for (const Employee* e : slice) competency += questions_of(e->job);
    const long factor = per_employee_factors_ * static_cast<long>(slice.size());
    load(slice, lines);
    long done_c = insert(competency_text(false), false);
    long done_f = factors_ ? insert(factor_text(false), false) : 0;
    // Fewer lines than counted: another process holds some of the codes. The lines it kept
    // out go in again with new ones, until a round adds nothing more.
    while (done_c < competency || done_f < factor) {
      load(slice, lines);
      const long more_c = done_c < competency ? insert(competency_text(true), true) : 0;
      const long more_f = done_f < factor ? insert(factor_text(true), true) : 0;
      if (more_c == 0 && more_f == 0) break;
      done_c += more_c;
      done_f += more_f;
    }
  }

  void finish() {
    run(db_, "DROP TABLE QXGENE");
    run(db_, "DROP TABLE QXGENQ");
    if (factors_) run(db_, "DROP TABLE QXGENF");
  }

 private:
  // The slice's employees, each with the first number of its lines, from a block as large as
  // the slice's lines.
  void load(const std::vector<const Employee*>& slice, long lines) {
    run(db_, "DELETE FROM QXGENE");
    long long t = platform::db::reserve_stamps(lines);
    try {
      auto sink = db_.dialect().row_loader(db_.sql(), work_.employees);
      for (const Employee* e : slice) {
        sink->text(e->code);
        sink->text(e->job);
        sink->number(static_cast<double>(t / platform::db::kStampsPerDay));
        sink->number(static_cast<double>(t % platform::db::kStampsPerDay));
        sink->number(static_cast<double>(questions_of(e->job)));
        sink->end_row();
        t += lines_of(e->job);
      }
      sink->finish();
    } catch (const soci::soci_error& e) {
      platform::db::halt_rejected(platform::db::refusal_error_text(e), "COPY QXGENE",
                                  platform::db::refusal_source_text(db_, e));
    }
  }

  long insert(const std::string& text, bool only_missing) {
    platform::db::Query q(db_, text);
    q.bind(evaluation_);
    if (only_missing) q.bind(evaluation_);
    return platform::db::execute_or_halt(q);
  }

  platform::db::Database& db_;
  std::string evaluation_;
  bool factors_;
  WorkTables work_;
  std::unordered_map<std::string, long> per_job_;
  long per_employee_factors_ = 0;
};

// False when the user cancelled it: the caller's transaction then rolls all of it back.
bool generate(platform::db::Database& db, const std::string& evaluation, bool delete_previous,
              bool factors) {
  platform::ui::progress_or_cancel(0, kLinesProgress);
  if (delete_previous) run(db, "DELETE FROM HEVM WHERE CNSHEV = ?", {evaluation});
  const std::vector<Employee> employees = read_employees(db, evaluation, !delete_previous);
  Generation g(db, evaluation, factors);
  g.prepare();
  const long total = static_cast<long>(employees.size());
  std::vector<const Employee*> slice;
  long lines = 0;
  for (size_t i = 0; i < employees.size(); ++i) {
    const Employee& e = employees[i];
    if (!e.has_lines && g.lines_of(e.job) > 0) {
      slice.push_back(&e);
      lines += g.lines_of(e.job);
    }
    if (lines >= kSliceRows || i + 1 == employees.size()) {
      if (!slice.empty()) g.write(slice, lines);
      slice.clear();
      lines = 0;
      if (!generation::progress(kLinesProgress, static_cast<long>(i + 1), total)) return false;
    }
  }
  g.finish();
  return true;
}

}  // namespace

void generate_competencies() {
  using platform::text::clip;
  platform::Session* session = platform::Session::current();
  if (!session) throw std::logic_error("generate_competencies called outside a host session");
  platform::db::Database& db = session->database();
  const suite::SuiteGlobals& glo = suite::glo();
  const std::string evaluation(clip(glo.EVALUACION));

  bool found = false, cancelled = false;
  {
    platform::db::Transaction transaction(db);
    found = generation::evaluation_exists(db, evaluation);
    if (found) {
      cancelled = !generate(db, evaluation, glo.BORRACLA == 1, glo.GENFACTORES == 1);
      if (!cancelled) transaction.commit();
    }
  }
  if (cancelled) generation::cancelled(kLinesTitle, "la generación de competencias", evaluation);
  // Told only after the transaction ended: no message box waits with the write lock held.
  if (!found)
    generation::notice(kLinesTitle, "La evaluación " + evaluation + " no existe.",
                       platform::ui::Icon::kInformation);
}

}  // namespace qxev
