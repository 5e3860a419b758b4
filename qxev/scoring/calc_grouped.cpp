#include <soci/soci.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/dialect.h"
#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/text/picture.h"
#include "platform/text/text.h"
#include "qxev/scoring/calc_methods.h"
#include "suite/dictionary/dictionary.h"

namespace qxev::scoring {

namespace {

// The group list: (employee, competency, evaluator) upper-cased and without trailing blanks,
// in ascending order; the job is not part of the key.
struct GroupKey {
  std::string empleado, habilidad, evaluador;
  auto operator<=>(const GroupKey&) const = default;
};

struct Group {
  std::string oficio;  // of the group's first line
  double obtenido = 0, nropreguntas = 0, maximo = 0, vlrpregunta = 0, nropreguntasohav = 0;
};

// The groups of the employee being rated or, when two employee codes of the evaluation meet in
// one group, of the whole evaluation.
class Groups {
 public:
  Groups(const Codes& codes, bool whole) : codes_(codes), whole_(whole) {}

  void start_employee(const std::string& empleado) {
    if (!whole_) list_.clear();
    last_ = nullptr;
    empleado_ = compared(empleado);
  }

  // The line's group; `added` tells whether it was new. Lines of one group mostly follow each
  // other in the calculation's order, so the group of the previous line is tried first.
  Group& find(const Line& line, bool& added) {
    added = false;
    if (last_ && line.habilidad == last_habilidad_ && line.evaluador == last_evaluador_)
      return *last_;
    GroupKey key{empleado_, compared_habilidad(line.habilidad), compared(line.evaluador)};
    auto [it, inserted] = list_.try_emplace(std::move(key));
    added = inserted;
    any_ = any_ || inserted;
    last_ = &it->second;
    last_habilidad_ = line.habilidad;
    last_evaluador_ = line.evaluador;
    return *last_;
  }
  bool empty() const { return !any_; }

 private:
  const std::string& compared_habilidad(uint32_t id) {
    if (habilidad_.size() <= id) habilidad_.resize(codes_.size());
    if (!habilidad_[id]) habilidad_[id] = std::make_unique<std::string>(compared(codes_.text(id)));
    return *habilidad_[id];
  }

  const Codes& codes_;
  const bool whole_;
  std::map<GroupKey, Group> list_;
  std::string empleado_;
  bool any_ = false;
  Group* last_ = nullptr;
  uint32_t last_habilidad_ = 0;
  std::string last_evaluador_;
  std::vector<std::unique_ptr<std::string>> habilidad_;
};

// Two employee codes that upper-case alike share their groups, which then span the whole
// evaluation. The codes seen are kept as hashes of their compared form, in an open-addressed
// table of a few bytes an employee; a repeated hash (a shared form, or a rare clash) sends the
// calculation back to the groups of the whole evaluation.
class EmployeesSeen {
 public:
  // False when the employee's form was seen before.
  bool add(const std::string& empleado) {
    uint64_t h = std::hash<std::string>()(compared(empleado)) | 1;
    if ((used_ + 1) * 2 > slots_.size()) grow();
    for (size_t i = h & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i] == h) return false;
      if (slots_[i] == 0) {
        slots_[i] = h;
        ++used_;
        return true;
      }
    }
  }

 private:
  void grow() {
    std::vector<uint64_t> old(std::max<size_t>(1024, slots_.size() * 2), 0);
    old.swap(slots_);
    for (uint64_t h : old) {
      if (!h) continue;
      size_t i = h & (slots_.size() - 1);
      while (slots_[i]) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = h;
    }
  }
  std::vector<uint64_t> slots_;
  size_t used_ = 0;
};

struct SharedGroups {};

// A question of a job's competency, by the numbers of its codes.
struct Question {
  uint32_t oficio, habilidad, codpregunta;
  bool operator==(const Question&) const = default;
};
struct QuestionHash {
  size_t operator()(const Question& q) const {
    return std::hash<uint64_t>()((static_cast<uint64_t>(q.oficio) << 32 | q.habilidad) * 31 +
                                 q.codpregunta);
  }
};

const char* kWritten =
    "UPDATE HEVM SET PUNTAJE = ?, FACTOR = ? WHERE CNSHEV = ? AND EMPLEADO = ? AND CNSHEVM = ?";

class Grouped {
 public:
  Grouped(Rating& r, bool whole) : r_(r), groups_(r.codes, whole), whole_(whole) {}

  void run() {
    if (!whole_ && !r_.detail) {
      // Nothing is logged line by line: each employee's lines are added up and rated at once.
      start_writing();
      LineReader reader(r_.db, r_.selection, r_.codes);
      EmployeeLines e;
      while (reader.next(e)) {
        start(e);
        for (const Line& l : e.lines) first_pass(l);
        for (const Line& l : e.lines) second_pass(e, l);
      }
      // Spelled, capitals and all, as the calculation's documents spell it.
      if (groups_.empty()) r_.log.write(" nO SE gRABARON hABILIDADES EN LA COLA ");
      finish_writing();
      return;
    }
    // The log holds the first pass over every line before the second: the lines are read twice.
    {
      LineReader reader(r_.db, r_.selection, r_.codes);
      EmployeeLines e;
      while (reader.next(e)) {
        start(e);
        for (const Line& l : e.lines) first_pass(l, r_.detail);
      }
    }
    if (groups_.empty()) {
      r_.log.write(" nO SE gRABARON hABILIDADES EN LA COLA ");
      return;
    }
    if (r_.detail) {
      r_.log.write(" ");
      r_.log.write(r_.selection.description() + " Inicia Puntaje  Loc:filtrado ");
    }
    start_writing();
    LineReader reader(r_.db, r_.selection, r_.codes);
    EmployeeLines e;
    while (reader.next(e)) {
      groups_.start_employee(e.empleado);
      // The employee's groups again, as the first pass left them; the groups of the whole
      // evaluation are all still there.
      if (!whole_)
        for (const Line& l : e.lines) first_pass(l, false);
      for (const Line& l : e.lines) second_pass(e, l);
    }
    finish_writing();
  }

 private:
  void start(const EmployeeLines& e) {
    if (!whole_ && !seen_.add(e.empleado)) throw SharedGroups{};
    groups_.start_employee(e.empleado);
  }

  void first_pass(const Line& line, bool detail = false) {
    const Codes& codes = r_.codes;
    const std::string& habilidad = codes.text(line.habilidad);
    const uint64_t competency = static_cast<uint64_t>(line.oficio) << 32 | line.habilidad;
    auto a = asked_by_competency_.find(competency);
    if (a == asked_by_competency_.end()) {
      const JobQuestions& questions = r_.catalog.questions(line.oficio);
      auto q = questions.per_competency.find(habilidad);
      a = asked_by_competency_
              .emplace(competency, q == questions.per_competency.end() ? 0 : q->second)
              .first;
    }
    const long asked = a->second;
    bool added = false;
    Group& g = groups_.find(line, added);
    const long top = r_.catalog.rating_table(line.cnshetv).top;
    if (detail) {
      r_.log.write(" ");
      r_.log.write(r_.catalog.levels_description(line.cnshetv));
    }
    if (added) {
      g.oficio = codes.text(line.oficio);
      g.obtenido = line.limite_inf;
      g.nropreguntas = 1;
      g.nropreguntasohav = static_cast<double>(asked);
      g.maximo = static_cast<double>(top);
    } else {
      g.obtenido += line.limite_inf;
      g.nropreguntas += 1;
      g.maximo += static_cast<double>(top);
    }
    g.vlrpregunta = g.maximo / g.nropreguntas;
    if (detail)
      r_.log.write(" HEVM:HABILIDAD " + habilidad + " QHEVM:OBTENIDO " + log_number(g.obtenido) +
                   " QHEVM:NROPREGUNTAS " + log_number(g.nropreguntas) + " QHEVM:MAXIMO " +
                   log_number(g.maximo) + " QHEVM:vlrpregunta " + log_number(g.vlrpregunta) +
                   " NROPGUANTASOHAV# " + log_count(asked) + " HEVM:EVALUADOR " + line.evaluador);
  }

  void second_pass(const EmployeeLines& e, const Line& line) {
    const Codes& codes = r_.codes;
    bool added = false;
    const Group& g = groups_.find(line, added);
    const Question question{line.oficio, line.habilidad, line.codpregunta};
    auto f = factor_by_question_.find(question);
    if (f == factor_by_question_.end()) {
      const JobQuestions& questions = r_.catalog.questions(line.oficio);
      auto q = questions.factor.find({codes.text(line.habilidad), codes.text(line.codpregunta)});
      f = factor_by_question_.emplace(question, q == questions.factor.end() ? 0 : q->second).first;
    }
    const double factor = f->second;
    const long top = r_.catalog.rating_table(line.cnshetv).top;
    const double score = top > 0 ? line.limite_inf * g.vlrpregunta / static_cast<double>(top) /
                                       std::max(1.0, g.nropreguntas)
                                 : line.limite_inf;
    const double puntaje = platform::text::round_hundredths(score);
    try {
      writer_->text(r_.selection.cnshev);
      writer_->text(e.empleado);
      writer_->text(line.cnshevm);
      writer_->number(puntaje);
      writer_->number(factor);
      writer_->end_row();
    } catch (const soci::soci_error& err) {
      halt(err);
    }
    if (r_.detail)
      r_.log.write(" HEVM:HABILIDAD " + codes.text(line.habilidad) + " HEVM:PUNTAJE " +
                   log_number(puntaje) + " HEVM:LIMITE_INF " + log_number(line.limite_inf) +
                   " QHEVM:vlrpregunta " + log_number(g.vlrpregunta) + " MAXIMO# " +
                   log_count(top) + " HEVM:FACTOR " + log_number(factor) + " HEVM:EVALUADOR " +
                   line.evaluador);
  }

  void start_writing() {
    const auto& hevm = suite::table("HEVM");
    try {
      writer_ = r_.db.dialect().keyed_updater(
          r_.db.sql(), hevm,
          {&hevm.column("CNSHEV"), &hevm.column("EMPLEADO"), &hevm.column("CNSHEVM")},
          {&hevm.column("PUNTAJE"), &hevm.column("FACTOR")});
    } catch (const soci::soci_error& err) {
      halt(err);
    }
  }
  void finish_writing() {
    try {
      writer_->finish();
    } catch (const soci::soci_error& err) {
      halt(err);
    }
    writer_.reset();
  }
  [[noreturn]] void halt(const soci::soci_error& err) {
    platform::db::halt_rejected(platform::db::refusal_error_text(err), kWritten,
                                platform::db::refusal_source_text(r_.db, err));
  }

  Rating& r_;
  Groups groups_;
  const bool whole_;
  EmployeesSeen seen_;
  std::unique_ptr<platform::db::RowSink> writer_;
  // What lines share, found once: the questions of a job's competency, the factor of a question.
  std::unordered_map<uint64_t, long> asked_by_competency_;
  std::unordered_map<Question, double, QuestionHash> factor_by_question_;
};

void run_or_halt(platform::db::Database& db, const std::string& text) {
  platform::db::Query q(db, text);
  platform::db::execute_or_halt(q);
}

}  // namespace

void rate_grouped(Rating& r) {
  const uint64_t mark = r.log.size();
  run_or_halt(r.db, "SAVEPOINT qx_grouped");
  try {
    Grouped(r, false).run();
  } catch (const SharedGroups&) {
    // Undone, and done again over the groups of the whole evaluation.
    run_or_halt(r.db, "ROLLBACK TO SAVEPOINT qx_grouped");
    r.log.truncate(mark);
    Grouped(r, true).run();
  }
  run_or_halt(r.db, "RELEASE SAVEPOINT qx_grouped");
}

}  // namespace qxev::scoring
