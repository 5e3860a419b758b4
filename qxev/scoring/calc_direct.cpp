#include <soci/soci.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/dialect.h"
#include "platform/db/row_source.h"
#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/text/picture.h"
#include "platform/text/text.h"
#include "qxev/scoring/calc_methods.h"
#include "suite/dictionary/dictionary.h"

namespace qxev::scoring {

namespace {

// Where a line's steps stop short of its score.
enum class Gap { None, Unanswered, NoLevels, NoQuestions, NoWeight, NoCompetencies };

// What the direct method finds for a competency of a job; the same for every line of it, so it
// is found once per calculation.
struct Shares {
  long question_count = 0, competency_count = 0;
  double weight = 0;
  Gap gap = Gap::None;
  double per_question = 0, per_competency = 0;  // rounded
  // The competency buffer as the question and competency look-ups leave it (the detail lines
  // show the last competency looked up).
  Competency after_questions, after_competencies;
};

Shares find_shares(Catalog& catalog, const Codes& codes, uint32_t oficio, uint32_t habilidad_id) {
  Shares s;
  const std::string& habilidad = codes.text(habilidad_id);
  Competency looked_up = catalog.competency(habilidad_id);
  const std::string type = compared(looked_up.tipocomp);

  const JobQuestions& questions = catalog.questions(oficio);
  auto q = questions.per_type.find(type);
  s.question_count = q == questions.per_type.end() ? 0 : q->second;
  if (questions.any) looked_up = questions.last;
  s.after_questions = looked_up;

  const JobCompetencies& competencies = catalog.competencies(oficio);
  auto w = competencies.weight.find(habilidad);
  s.weight = w == competencies.weight.end() ? 0 : w->second;
  auto c = competencies.per_type.find(type);
  s.competency_count = c == competencies.per_type.end() ? 0 : c->second;
  if (competencies.any) looked_up = competencies.last;
  s.after_competencies = looked_up;

  if (s.question_count <= 0)
    s.gap = Gap::NoQuestions;
  else if (!(s.weight > 0))
    s.gap = Gap::NoWeight;
  else if (s.competency_count <= 0)
    s.gap = Gap::NoCompetencies;
  else {
    s.per_question =
        platform::text::round_hundredths(s.weight / static_cast<double>(s.question_count));
    s.per_competency =
        platform::text::round_hundredths(s.weight / static_cast<double>(s.competency_count));
  }
  return s;
}

// A job, competency, rating table and answer: all a line's values depend on.
struct Combination {
  uint32_t oficio = 0, habilidad = 0, cnshetv = 0;
  double limite_inf = 0;
  bool operator==(const Combination& o) const {
    return oficio == o.oficio && habilidad == o.habilidad && cnshetv == o.cnshetv &&
           limite_inf == o.limite_inf;
  }
};
struct CombinationHash {
  size_t operator()(const Combination& c) const {
    // Equal answers hash alike, minus zero as zero.
    const double v = c.limite_inf == 0 ? 0.0 : c.limite_inf;
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    uint64_t h = (static_cast<uint64_t>(c.oficio) << 32 | c.habilidad) * 0x9E3779B97F4A7C15ull;
    h ^= (static_cast<uint64_t>(c.cnshetv) + (h << 6) + (h >> 2)) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<size_t>(h ^ (bits + 0x165667B19E3779F9ull + (h << 6) + (h >> 2)));
  }
};

// What the steps give a combination: the gap they stop at and the four values stored.
struct Outcome {
  Gap gap = Gap::None;
  long levels = 0;
  const Shares* shares = nullptr;
  double weight = 0, per_question = 0, per_competency = 0, score = 0;
};

using Outcomes = std::unordered_map<Combination, Outcome, CombinationHash>;

const char* kCombinations = "qx_calc_direct";
const char* kLogged = "qx_calc_logged";

void run_or_halt(platform::db::Database& db, const std::string& text,
                 const std::vector<std::string>& values = {}) {
  platform::db::Query q(db, text);
  for (const auto& v : values) q.bind(v);
  platform::db::execute_or_halt(q);
}

// What the log says of a line of `empleado` whose combination came to `o`: the detail lines
// when asked for, and the gap its steps stopped at.
void log_line(Rating& r, const Outcome& o, const Line& line, const std::string& empleado) {
  Codes& codes = r.codes;
  const std::string& habilidad = codes.text(line.habilidad);
  const std::string& oficio = codes.text(line.oficio);
  // The log lines keep their documents' spelling letter for letter: the capitals, the
  // double blanks, "OHA", "HEMV:HABILIDAD", "compretenciAS" and "pONDERADOR$" are theirs,
  // not slips to correct.
  if (o.gap == Gap::Unanswered) {
    r.log.write(" Pregunta " + std::string(platform::text::clip(codes.text(line.codpregunta))) +
                " No evaluada Para el Empleado " +
                std::string(platform::text::clip(empleado)) + " Atencion Revise ");
    return;
  }
  if (r.detail) {
    r.log.write(" ");
    r.log.write(r.catalog.levels_description(line.cnshetv));
  }
  if (o.gap == Gap::NoLevels) {
    r.log.write(
        " antes Numero de Escalas de Calificacion son menores o iguales a Cero Atencion "
        "Revise HETP");
    return;
  }
  const Shares& s = *o.shares;
  if (r.detail) {
    r.log.write(" Numero de Escalas " + log_count(o.levels) + " HEVM:HABILIDAD " + habilidad);
    r.log.write(r.catalog.questions_description(line.oficio));
    r.log.write(" Nro de Preguntas " + log_count(s.question_count) + " HEMV:HABILIDAD " +
                habilidad + " HAB:HABILIDAD " + s.after_questions.habilidad + " HAB:TIPOCOMP " +
                s.after_questions.tipocomp);
    r.log.write(r.catalog.competencies_description(line.oficio));
  }
  switch (o.gap) {
    case Gap::NoQuestions:
      r.log.write(
          "Numero de Preguntas son menores o iguales a Cero Atencion Revise OHAV  Para el "
          "Oficio " +
          oficio);
      return;
    case Gap::NoWeight:
      r.log.write("Ponderador No definido o igual a Cero Atencion Revise OHA  Para el Oficio " +
                  oficio);
      return;
    case Gap::NoCompetencies:
      r.log.write(
          "Numero de Competencias son menores o iguales a Cero Atencion Revise OHA  Para "
          "el Oficio " +
          oficio);
      return;
    default:
      break;
  }
  if (r.detail) {
    r.log.write(" Nro de compretenciAS " + log_count(s.competency_count) + " HEMV:HABILIDAD " +
                habilidad + " HAB:TIPOCOMP " + s.after_competencies.tipocomp + " pONDERADOR$ " +
                log_number(o.weight));
    r.log.write(" Calificacion$ " + log_number(o.score) + " pONDERADOR$ " +
                log_number(o.weight) + " NROPREGUNTAS# " + log_count(s.question_count) +
                " NROCOMPETENCIAS# " + log_count(s.competency_count) + " FACTOR$ " +
                log_number(o.per_question) + " NROESCALAS# " + log_count(o.levels) +
                " MEVM:HABILIDAD " + habilidad);
    r.log.write(" ");
  }
}

// The state of a direct calculation: every combination the selected lines hold, with what the
// steps make of it.
struct Direct {
  explicit Direct(Rating& rating) : r(rating) {}
  Rating& r;
  Outcomes outcomes;
  std::unordered_map<uint64_t, Shares> shares;  // by job and competency
  std::vector<Combination> order;               // as they were met
  bool any_gap = false;

  const Outcome& outcome(const Combination& c) {
    auto known = outcomes.find(c);
    if (known != outcomes.end()) return known->second;
    Outcome o;
    Codes& codes = r.codes;
    if (platform::text::clip(codes.text(c.cnshetv)).empty()) {
      o.gap = Gap::Unanswered;
    } else if ((o.levels = r.catalog.rating_table(c.cnshetv).levels) <= 0) {
      o.gap = Gap::NoLevels;
    } else {
      const uint64_t key = static_cast<uint64_t>(c.oficio) << 32 | c.habilidad;
      auto found = shares.find(key);
      if (found == shares.end())
        found = shares.emplace(key, find_shares(r.catalog, codes, c.oficio, c.habilidad)).first;
      const Shares& s = found->second;
      o.shares = &s;
      o.weight = s.weight;
      o.gap = s.gap;
      if (s.gap == Gap::None) {
        o.per_question = s.per_question;
        o.per_competency = s.per_competency;
        o.score = platform::text::round_hundredths(o.per_question * c.limite_inf /
                                                   static_cast<double>(o.levels));
      }
    }
    if (o.gap != Gap::None) any_gap = true;
    order.push_back(c);
    return outcomes.emplace(c, o).first->second;
  }
};

Combination combination_of(const Line& line) {
  return {line.oficio, line.habilidad, line.cnshetv, line.limite_inf};
}

// Names an employee's lines in the log, in the order they are given.
void name_employee(Direct& d, const EmployeeLines& employee) {
  for (const Line& line : employee.lines)
    log_line(d.r, d.outcomes.at(combination_of(line)), line, employee.empleado);
}

// The lines the log names, one by one in the calculation's order; `also` narrows them down.
// The reader is gone when this returns, so that the tables it read can be dropped.
void name_lines(Direct& d, const std::string& also) {
  LineReader reader(d.r.db, d.r.selection, d.r.codes, also);
  EmployeeLines employee;
  while (reader.next(employee)) name_employee(d, employee);
}

// The selected lines read once, in one statement, as the back end steps through them: each
// combination's steps are taken when it first comes, and the lines the log names are kept
// until their employee's last line, to be named in the calculation's order.
void read_streamed(Direct& d) {
  Rating& r = d.r;
  Codes& codes = r.codes;
  RepeatedCode oficio, habilidad, codpregunta, cnshetv;
  EmployeeLines employee;
  bool started = false;
  const auto employee_ends = [&] {
    in_calculation_order(employee.lines, codes);
    name_employee(d, employee);
    employee.lines.clear();
  };
  const std::vector<std::string> values = r.selection.values();
  std::unique_ptr<platform::db::RowSource> source;
  platform::db::each_or_halt(
      r.db, source, r.selection.text() + " ORDER BY EMPLEADO, CNSHEVM",
      std::vector<std::string_view>(values.begin(), values.end()),
      [&](const platform::db::RowSource& row) {
        const std::string_view empleado = row.text(0);
        if (!started || empleado != employee.empleado) {
          if (started) employee_ends();
          employee.empleado.assign(empleado);
          started = true;
        }
        Line line;
        line.oficio = oficio.id(codes, row.text(2));
        line.habilidad = habilidad.id(codes, row.text(3));
        line.cnshetv = cnshetv.id(codes, row.text(5));
        line.limite_inf = row.number(6);
        const Outcome& o = d.outcome(combination_of(line));
        if (!r.detail && o.gap == Gap::None) return;
        line.cnshevm.assign(row.text(1));
        line.codpregunta = codpregunta.id(codes, row.text(4));
        line.evaluador.assign(row.text(7));
        employee.lines.push_back(std::move(line));
      });
  if (started) employee_ends();
}

// Makes the temporary table `t`, keyed by the combination, and loads into it either the
// combinations with a gap, or all of them with their values (score, factor, weight and partial
// weight, as the table's columns go on). A refusal halts the session, naming the table.
void load_combinations(Direct& d, const platform::db::TempTable& t, bool gaps_only) {
  platform::db::Database& db = d.r.db;
  const Codes& codes = d.r.codes;
  try {
    db.dialect().create_temp_table(db.sql(), t);
    auto loader = db.dialect().row_loader(db.sql(), t);
    for (const Combination& c : d.order) {
      const Outcome& o = d.outcomes.at(c);
      if (gaps_only && o.gap == Gap::None) continue;
      loader->text(codes.text(c.oficio));
      loader->text(codes.text(c.habilidad));
      loader->text(codes.text(c.cnshetv));
      loader->number(c.limite_inf);
      if (!gaps_only) {
        loader->number(o.score);
        loader->number(o.per_question);
        loader->number(o.weight);
        loader->number(o.per_competency);
      }
      loader->end_row();
    }
    loader->finish();
  } catch (const soci::soci_error& e) {
    platform::db::halt_rejected(platform::db::refusal_error_text(e), "INSERT INTO " + t.name,
                                platform::db::refusal_source_text(db, e));
  }
}

// The combinations read first, in one statement that gives each once; then the lines the log
// names, in a second reading narrowed down to them.
void read_in_two_passes(Direct& d) {
  Rating& r = d.r;
  Codes& codes = r.codes;
  platform::db::Database& db = r.db;
  std::vector<Combination> found;
  {
    const std::string text =
        "SELECT DISTINCT OFICIO, HABILIDAD, CNSHETV, LIMITE_INF FROM HEVM WHERE " +
        r.selection.condition();
    platform::db::Query q(db, text);
    for (const auto& v : r.selection.values()) q.bind(v);
    platform::db::each_or_halt(q, [&](const soci::row& row) {
      Combination c;
      c.oficio = codes.intern(platform::db::row_text(row, 0));
      c.habilidad = codes.intern(platform::db::row_text(row, 1));
      c.cnshetv = codes.intern(platform::db::row_text(row, 2));
      c.limite_inf = platform::db::row_number(row, 3);
      found.push_back(c);
      return true;
    });
  }
  for (const Combination& c : found) d.outcome(c);

  // Every line with the detail lines, otherwise only those of a combination with a gap.
  if (r.detail) {
    name_lines(d, "");
    return;
  }
  if (!d.any_gap) return;
  const auto& hevm = suite::table("HEVM");
  platform::db::TempTable logged{kLogged,
                                 {&hevm.column("OFICIO"), &hevm.column("HABILIDAD"),
                                  &hevm.column("CNSHETV"), &hevm.column("LIMITE_INF")},
                                 4};
  load_combinations(d, logged, true);
  // A row value IN is looked up in the table's key for each line; SQLite runs an EXISTS
  // as a subquery of its own for each line, at twice the cost on a whole evaluation.
  name_lines(d, std::string("(HEVM.OFICIO, HEVM.HABILIDAD, HEVM.CNSHETV, HEVM.LIMITE_INF) IN "
                            "(SELECT OFICIO, HABILIDAD, CNSHETV, LIMITE_INF FROM ") +
                    kLogged + ")");
  run_or_halt(db, std::string("DROP TABLE ") + kLogged);
}

}  // namespace

void rate_direct(Rating& r) {
  platform::db::Database& db = r.db;
  const auto& hevm = suite::table("HEVM");

  // Every combination the selected lines hold, with what the steps make of it, and the lines
  // the log names, one by one in the calculation's order: every line with the detail lines,
  // otherwise only those of a combination with a gap. A back end that streams its rows gives
  // both in one reading of the lines; the other would hold them all, and finds the
  // combinations first.
  Direct d{r};
  if (db.dialect().streams_rows())
    read_streamed(d);
  else
    read_in_two_passes(d);
  const std::vector<Combination>& order = d.order;

  if (!r.store || order.empty()) return;

  // The values of each combination, joined to its lines by one statement.
  platform::db::TempTable values{
      kCombinations,
      {&hevm.column("OFICIO"), &hevm.column("HABILIDAD"), &hevm.column("CNSHETV"),
       &hevm.column("LIMITE_INF"), &hevm.column("PUNTAJE"), &hevm.column("FACTOR"),
       &hevm.column("PONDERADOR"), &hevm.column("PESOPARCIAL")},
      4};
  load_combinations(d, values, false);
  std::string match;
  for (const char* c : {"OFICIO", "HABILIDAD", "CNSHETV", "LIMITE_INF"})
    match += std::string(match.empty() ? "" : " AND ") + "HEVM." + c + " = c." + c;
  std::string condition = "HEVM.CNSHEV = ?";
  if (!r.selection.whole_evaluation) condition += " AND HEVM.EMPLEADO = ?";
  condition += " AND HEVM.INDEVALUACION IN ('C', 'c')";
  // Every line selected holds one of the combinations, since they were read from the same lines.
  run_or_halt(db,
              db.dialect().update_from("HEVM", {"PUNTAJE", "FACTOR", "PONDERADOR", "PESOPARCIAL"},
                                       kCombinations, match, condition),
              r.selection.values());
  run_or_halt(db, std::string("DROP TABLE ") + kCombinations);
}

}  // namespace qxev::scoring
