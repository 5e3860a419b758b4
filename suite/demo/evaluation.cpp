// A sample evaluation over the employees in the database, of any size: the demo company's
// evaluation and the calculation benchmark's evaluations of up to a million result lines.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/rejected.h"
#include "platform/db/stamp.h"
#include "platform/db/statement.h"
#include "platform/text/dates.h"
#include "platform/text/text.h"
#include "suite/demo/parts.h"
#include "suite/demo/random.h"
#include "suite/demo/rows.h"
#include "suite/dictionary/dictionary.h"

namespace suite::demo {

using platform::db::Database;
using platform::db::Query;
using platform::db::row_date;
using platform::db::row_number;
using platform::db::row_text;

namespace {

// Goes to Random together with the plan's seed. Changing it changes the drawn scores, dates and
// hours for a given seed.
constexpr uint32_t kEvaluationStream = 11;

// Binds the values to the question marks in order. Returning true from the inner callback keeps
// the reading going to the last row, unlike first_code, which stops after one.
void each(Database& db, const std::string& sql, const std::vector<std::string>& values,
          const std::function<void(const soci::row&)>& on_row) {
  Query q(db, sql);
  for (const auto& v : values) q.bind(v);
  platform::db::each_or_halt(q, [&](const soci::row& r) {
    on_row(r);
    return true;
  });
}

struct Level {
  double lower;
  std::string name;
};

// The levels stand in ascending order of lower limit, so index 0 is the weakest result. The
// scoring in build_evaluation relies on that order.
struct Scale {
  std::string code;
  std::vector<Level> levels;
};

// The scale tables of a kind ("C" rating, "V" valuation), by code, with their levels.
std::vector<Scale> scales(Database& db, const std::string& kind) {
  std::vector<Scale> out;
  each(db, "SELECT CNSHETV, TIPOESCALA FROM HETV ORDER BY CNSHETV", {}, [&](const soci::row& r) {
    // The kind is compared here and not in the SQL, so same_code decides which codes count as
    // equal.
    if (platform::text::same_code(row_text(r, 1), kind)) out.push_back({row_text(r, 0), {}});
  });
  for (auto& s : out)
    each(db, "SELECT LIMITE_INF, NIVEL FROM HETP WHERE CNSHETV = ? ORDER BY LIMITE_INF", {s.code},
         [&](const soci::row& r) {
           s.levels.push_back({row_number(r, 0), row_text(r, 1)});
         });
  return out;
}

// The first match wins, and since scales() sorts by code, a blank `wanted` takes the lowest code.
// With `need_levels`, a table without levels is passed over even when it is the one named: given A
// without levels and B with five, a blank request yields B and a request for A throws.
Scale choose(const std::vector<Scale>& all, const std::string& wanted, bool need_levels,
             const char* what) {
  for (const auto& s : all)
    if ((wanted.empty() || platform::text::same_code(s.code, wanted)) &&
        (!need_levels || !s.levels.empty()))
      return s;
  throw std::invalid_argument(std::string("no hay ") + what + (wanted.empty() ? "" : " " + wanted));
}

struct Question {
  std::string competency, code, text;
  double factor, partial_weight, weighting;
};

struct Employee {
  std::string code, job;
  int entered = 0;
  std::vector<std::string> snapshot;  // HEVE's classification columns, from AREA on
};

// Reads one row at most and gives an empty string when there is none; the callers take empty to
// mean that the record does not exist.
std::string first_code(Database& db, const std::string& sql) {
  std::string code;
  Query q(db, sql);
  platform::db::each_or_halt(q, [&](const soci::row& r) {
    code = row_text(r, 0);
    return false;
  });
  return code;
}

// One decimal, halves away from zero: 0.25 becomes 2.5, then 3, then 0.3.
double round1(double v) { return std::round(v * 10) / 10; }

void check(const EvaluationSpec& plan) {
  std::string code(platform::text::clip(plan.code));
  if (code.empty() || platform::text::length(code) > 20)
    throw std::invalid_argument("el código de la evaluación debe tener de 1 a 20 caracteres");
  if (plan.employees < 0 || plan.lines_per_employee < 0)
    throw std::invalid_argument("empleados y líneas por empleado no pueden ser negativos");
  // Written as a negated range test so that NaN, for which both comparisons are false, is refused
  // too.
  if (!(plan.answered_fraction >= 0 && plan.answered_fraction <= 1))
    throw std::invalid_argument("la fracción respondida debe estar entre 0 y 1");
}

}  // namespace

// Leaves both table codes blank, so the defaults described in EvaluationSpec apply.
Summary build_evaluation(Database& db, const std::string& code, int employees,
                         int lines_per_employee, double answered_fraction, uint32_t seed) {
  EvaluationSpec plan;
  plan.code = code;
  plan.employees = employees;
  plan.lines_per_employee = lines_per_employee;
  plan.answered_fraction = answered_fraction;
  plan.seed = seed;
  return build_evaluation(db, plan);
}

Summary build_evaluation(Database& db, const EvaluationSpec& plan) {
  check(plan);
  const std::string code(platform::text::clip(plan.code));
  Summary summary;
  // Opened before the first read. The exceptions thrown below leave the function before
  // tx.commit(), so a refused plan commits nothing.
  platform::db::Transaction tx(db);

  {
    Query q(db, "SELECT COUNT(*) FROM HEV WHERE CNSHEV = ?");
    q.bind(code);
    double n = 0;
    platform::db::each_or_halt(q, [&](const soci::row& r) {
      n = row_number(r, 0);
      return false;
    });
    if (n > 0) throw std::invalid_argument("la evaluación " + code + " ya existe");
  }

  // The rating table must have levels because a level from 1 to their number is drawn for each
  // answered line. The valuation table needs none: only its code is used, in the header.
  const Scale rating = choose(scales(db, "C"), plan.rating_table, true, "tabla de calificación");
  const Scale valuation =
      choose(scales(db, "V"), plan.valuation_table, false, "tabla de valoración");

  std::map<std::string, std::string> superior;  // job -> superior job
  each(db, "SELECT OFICIO, OFICIOSUP FROM OFI", {},
       [&](const soci::row& r) { superior[row_text(r, 0)] = row_text(r, 1); });

  std::map<std::string, std::vector<Question>> questions;  // by job, in key order
  each(
      db,
      "SELECT OFICIO, HABILIDAD, CODPREGUNTA, PREGUNTA, FACTOR, PESOPARCIAL, PONDERADOR FROM OHAV "
      "ORDER BY OFICIO, HABILIDAD, CODPREGUNTA",
      {}, [&](const soci::row& r) {
        // A job gets an entry only when it has at least one question, which is what the count()
        // test on employees checks later. The query's order becomes the order of the result lines.
        questions[row_text(r, 0)].push_back({row_text(r, 1), row_text(r, 2), row_text(r, 3),
                                             row_number(r, 4), row_number(r, 5), row_number(r, 6)});
      });

  // The snapshot columns of HEVE are EMP's columns of the same names.
  const auto& heve_table = table("HEVE");
  std::vector<std::string> snapshot_columns;
  // Takes the columns from AREA to the end of HEVE, whatever they are. A column added to HEVE
  // after AREA must therefore exist in EMP under the same name, or the SELECT built below names an
  // unknown column.
  for (size_t i = static_cast<size_t>(heve_table.column_index("AREA"));
       i < heve_table.columns.size(); ++i)
    snapshot_columns.push_back(heve_table.columns[i].name);
  // Three fixed columns come first, so snapshot column i is read from position 3 + i.
  std::string select = "SELECT EMPLEADO, OFICIO, FECHAINGRESO";
  for (const auto& c : snapshot_columns) select += ", " + c;
  select += " FROM EMP ORDER BY EMPLEADO";

  std::map<std::string, std::string> first_holder;  // job -> its first holder
  std::vector<Employee> chosen;
  size_t wanted = static_cast<size_t>(plan.employees);
  // Every employee is read even after enough have been chosen, because an evaluator may be
  // somebody who is not evaluated and first_holder has to know them all.
  each(db, select, {}, [&](const soci::row& r) {
    Employee e{row_text(r, 0), row_text(r, 1), row_date(r, 2), {}};
    // emplace keeps an existing entry, so with the rows in code order the lowest code holding a
    // job stays: if E3 and E7 share a job, E3 is its first holder.
    first_holder.emplace(e.job, e.code);
    if ((wanted == 0 || chosen.size() < wanted) && questions.count(e.job)) {
      for (size_t i = 0; i < snapshot_columns.size(); ++i) e.snapshot.push_back(row_text(r, 3 + i));
      chosen.push_back(std::move(e));
    }
  });
  // Asking for 0 employees fails only when nobody qualifies; asking for a number fails when fewer
  // qualify.
  if (chosen.empty() || (wanted > 0 && chosen.size() < wanted))
    throw std::invalid_argument("la base tiene " + std::to_string(chosen.size()) +
                                " empleados con preguntas en su oficio; se pidieron " +
                                std::to_string(plan.employees));

  // Evaluators: the first holder of the superior job; the board (an external person) where
  // the job has no superior or nobody holds it.
  struct Evaluator {
    // One record per evaluator, however many people they evaluate; evaluated_job is the job of the
    // first such employee met in the loop below.
    std::string code, kind, superior, evaluated_job, own_job;
  };
  // Keyed by code, so walking it gives the sorted order that the later rounds of questions follow.
  std::map<std::string, Evaluator> evaluators;
  std::vector<std::string> evaluator_of(chosen.size());
  std::string external, external_job;
  for (size_t i = 0; i < chosen.size(); ++i) {
    const Employee& e = chosen[i];
    // Tested with count() first, as operator[] would insert an empty entry for an unknown job. A
    // job missing from OFI and one with a blank superior both end up with the external evaluator.
    std::string sup_job = superior.count(e.job) ? superior[e.job] : "";
    auto holder = sup_job.empty() ? first_holder.end() : first_holder.find(sup_job);
    if (holder != first_holder.end()) {
      evaluator_of[i] = holder->second;
      if (!evaluators.count(holder->second)) {
        std::string sup_of_sup = superior.count(sup_job) ? superior[sup_job] : "";
        auto boss = sup_of_sup.empty() ? first_holder.end() : first_holder.find(sup_of_sup);
        // For example, an employee in job J3 under J2, first held by E5, with J2 under J1, first
        // held by E1, gives evaluator E5 of kind "E", superior E1, evaluated job J3 and own job
        // J2.
        evaluators[holder->second] = {
            holder->second, "E", boss == first_holder.end() ? "" : boss->second, e.job, sup_job};
      }
      continue;
    }
    // Looked up on first need and then reused. PRO may be empty as long as every chosen employee
    // has a superior to evaluate them; an empty OFX just leaves the external person's job blank.
    if (external.empty()) {
      external = first_code(db, "SELECT CODIGO FROM PRO ORDER BY CODIGO");
      external_job = first_code(db, "SELECT OFICIO FROM OFX ORDER BY OFICIO");
      if (external.empty())
        throw std::invalid_argument("no hay terceros (PRO) para evaluar los oficios sin superior");
    }
    evaluator_of[i] = external;
    if (!evaluators.count(external))
      evaluators[external] = {external, "T", "", e.job, external_job};
  }
  std::vector<std::string> evaluator_codes;
  for (const auto& [c, ev] : evaluators) evaluator_codes.push_back(c);

  const int reference = detail::reference_day();
  auto year_of = [](int day) { return platform::text::civil(day).year; };
  const int year = year_of(reference);
  const int start = platform::text::day_number(year, 1, 1);
  const int end = platform::text::day_number(year, 12, 31);
  std::string format = first_code(db, "SELECT CNSFMT FROM FMT WHERE CNSFMT = 'EVDES'");
  std::string preparer;
  // The first of these jobs that somebody holds supplies the preparer, whether or not that person
  // is evaluated; failing both, it is the first chosen employee.
  for (const char* job : {"DGHU", "JSEL"})
    if (first_holder.count(job)) {
      preparer = first_holder[job];
      break;
    }
  if (preparer.empty()) preparer = chosen.front().code;
  std::string description = "Evaluación de desempeño " + std::to_string(year);
  if (code != kEvaluation) description += " (" + code + ")";

  {
    BulkRows hev(db, table("HEV"),
                 {"CNSHEV", "DESCRIPCION", "FIV", "FFV", "FECHAREAL", "IDPREPARADOR", "TEXTO",
                  "CNSFMT", "ESTADO", "CNSHETV", "CIUDAD", "TPVALORACION"});
    hev.add({code, description, Day{start}, Day{end}, Day{reference}, preparer,
             "Evaluación anual de competencias: cada jefe inmediato evalúa a sus colaboradores; "
             "la junta directiva evalúa a la gerencia general.",
             format, "", valuation.code, "11001", "A"});
    summary.add("HEV", hev.finish());
  }
  {
    BulkRows hevv(db, table("HEVV"),
                  {"CNSHEV", "EVALUADOR", "TPEVALUADOR", "SUPEVALUADOR", "OFICIOEVALUADO",
                   "OFICIOEVALUADOR"});
    for (const auto& [c, ev] : evaluators)
      hevv.add({code, c, ev.kind, ev.superior, ev.evaluated_job, ev.own_job});
    summary.add("HEVV", hevv.finish());
  }
  {
    std::string policy = first_code(db, "SELECT POLITICA FROM PLT WHERE POLITICA = 'EVDESEMP'");
    BulkRows hevp(db, table("HEVP"), {"CNSHEV", "POLITICA", "DESCRIPCION"});
    // Without the template no link is written, and the summary still lists HEVP, with 0 rows.
    if (!policy.empty())
      hevp.add({code, policy, "Datos complementarios de la evaluación de desempeño"});
    summary.add("HEVP", hevp.finish());
  }

  std::vector<std::string> heve_columns = {"CNSHEV",     "EMPLEADO",    "EVALUADOR", "TIEMPOCONC",
                                           "TIEMPOAORD", "FPROGRAMADA", "FREAL"};
  // The snapshot names follow the seven fixed ones in the same order in which the values are
  // appended to each row below; the two must change together.
  heve_columns.insert(heve_columns.end(), snapshot_columns.begin(), snapshot_columns.end());
  BulkRows heve(db, heve_table, heve_columns);
  // HEVE and HEVM fill separate batches, so a full batch of lines can be inserted before the HEVE
  // rows of the same employees.
  BulkRows hevm(db, table("HEVM"),
                {"CNSHEV", "EMPLEADO", "CNSHEVM", "INDEVALUACION", "OFICIO", "HABILIDAD",
                 "CODPREGUNTA", "PREGUNTA", "CNSHETV", "LIMITE_INF", "NIVEL", "FACTOR",
                 "PONDERADOR", "PESOPARCIAL", "INDAPLANACCION", "EVALUADOR", "FECHAEVAL"});

  // One generator serves all employees in turn, so adding, removing or reordering a draw in the
  // loop changes everything drawn after it.
  Random r(plan.seed, kEvaluationStream);
  const int levels = static_cast<int>(rating.levels.size());
  for (size_t i = 0; i < chosen.size(); ++i) {
    const Employee& e = chosen[i];
    const auto& qs = questions[e.job];
    // With 5 questions and 12 lines asked, the questions are put twice in full and then the first
    // two again.
    size_t count =
        plan.lines_per_employee > 0 ? static_cast<size_t>(plan.lines_per_employee) : qs.size();
    size_t own = static_cast<size_t>(
        std::find(evaluator_codes.begin(), evaluator_codes.end(), evaluator_of[i]) -
        evaluator_codes.begin());
    // How well this employee does, so that results differ between people more than between
    // the questions of one person.
    double performance = 0.35 + 0.6 * r.unit();
    // Both dates are capped at the reference day, which keeps scheduled <= answered_on <=
    // reference.
    int scheduled = std::min(reference, start + r.between(60, 300));
    int answered_on = std::min(reference, scheduled + r.between(0, 15));
    bool all_answered = true;
    for (size_t n = 0; n < count; ++n) {
      const Question& q = qs[n % qs.size()];
      size_t round = n / qs.size();
      // With evaluators A, B and C and C as the employee's own, round 0 goes to C, round 1 to A
      // (index 3 % 3 = 0), round 2 to B and round 3 to C again.
      const std::string& by =
          round == 0 ? evaluator_of[i] : evaluator_codes[(own + round) % evaluator_codes.size()];
      if (r.chance(plan.answered_fraction)) {
        // With 5 levels and a performance of 0.65 the mean is 3.6. The draw shifts it by -1 up to
        // just under 1: a unit of 0.1 gives 2.8, so level 3. The clamp catches results past either
        // end, such as 5.7 rounding to 6.
        double mean = 1 + (levels - 1) * performance;
        int level = std::clamp(static_cast<int>(std::lround(mean + 2 * r.unit() - 1)), 1, levels);
        const Level& l = rating.levels[static_cast<size_t>(level - 1)];
        // The weakest answers are the ones an evaluator takes to the action plan.
        bool to_plan = level <= std::max(1, levels / 2 - 1) && r.chance(0.5);
        // The plan threshold above is 1 for 5 levels (5 / 2 - 1) and 3 for 8 levels; about half of
        // the answers at or below it are flagged.
        hevm.add({code, e.code, platform::db::next_stamp(), "C", e.job, q.competency, q.code,
                  q.text, rating.code, l.lower, l.name, q.factor, q.weighting, q.partial_weight,
                  to_plan ? "1" : "0", by, Day{answered_on}});
      } else {
        all_answered = false;
        // An unanswered line keeps the question, factor and weights but has no rating table,
        // level, plan flag, evaluator or date.
        hevm.add({code, e.code, platform::db::next_stamp(), "C", e.job, q.competency, q.code,
                  q.text, "", 0.0, "", q.factor, q.weighting, q.partial_weight, "", "", Day{0}});
      }
    }
    double seniority = std::max(0.0, (reference - e.entered) / 365.0);
    // For 10 years of seniority and both draws at 0.5, known is 10 * 0.65 = 6.5 and under is 6.5 *
    // 0.75 = 4.875, rounded to 4.9. The floor of 0.5 covers recent entrants.
    double known = round1(std::max(0.5, seniority * (0.3 + 0.7 * r.unit())));
    double under = round1(known * (0.5 + 0.5 * r.unit()));
    // The last value, FREAL, is set only when all lines were answered; a single open line leaves
    // it without a date.
    std::vector<Value> row = {code,
                              e.code,
                              evaluator_of[i],
                              known,
                              under,
                              Day{scheduled},
                              Day{all_answered && count > 0 ? answered_on : 0}};
    for (const auto& v : e.snapshot) row.emplace_back(v);
    heve.add(row);
  }
  // Both finish() calls must come before the commit, since the last partial batches are still in
  // memory until then.
  summary.add("HEVE", heve.finish());
  summary.add("HEVM", hevm.finish());
  tx.commit();
  return summary;
}

}  // namespace suite::demo
