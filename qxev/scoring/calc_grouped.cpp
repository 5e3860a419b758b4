#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/text/picture.h"
#include "platform/text/text.h"
#include "qxev/scoring/calc_methods.h"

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

// Finds a line's group by its key. Lines of one group mostly follow each other in the
// calculation's order, so the group of the previous line is tried first.
class Groups {
 public:
  explicit Groups(const Codes& codes) : codes_(codes) {}

  // The line's group; `added` tells whether it was new.
  Group& find(const Line& line, bool& added) {
    added = false;
    if (last_ && line.empleado == last_empleado_ && line.habilidad == last_habilidad_ &&
        line.evaluador == last_evaluador_)
      return *last_;
    GroupKey key{compared(codes_.text(line.empleado)), compared(codes_.text(line.habilidad)),
                 compared(codes_.text(line.evaluador))};
    auto [it, inserted] = list_.try_emplace(std::move(key));
    added = inserted;
    last_ = &it->second;
    last_empleado_ = line.empleado;
    last_habilidad_ = line.habilidad;
    last_evaluador_ = line.evaluador;
    return *last_;
  }
  bool empty() const { return list_.empty(); }

 private:
  const Codes& codes_;
  std::map<GroupKey, Group> list_;
  Group* last_ = nullptr;
  uint32_t last_empleado_ = 0, last_habilidad_ = 0, last_evaluador_ = 0;
};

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

}  // namespace

void rate_grouped(Rating& r) {
  const Codes& codes = r.lines.codes;
  Groups groups(codes);

  // What lines share, found once: the questions of a job's competency, the factor of a question.
  std::unordered_map<uint64_t, long> asked_by_competency;
  std::unordered_map<Question, double, QuestionHash> factor_by_question;
  // Each line's entry of the group list, as the first pass found it by its key.
  std::vector<const Group*> group_of(r.lines.lines.size(), nullptr);

  for (uint32_t index : r.lines.order) {
    const Line& line = r.lines.lines[index];
    const std::string& habilidad = codes.text(line.habilidad);
    const uint64_t competency = static_cast<uint64_t>(line.oficio) << 32 | line.habilidad;
    auto a = asked_by_competency.find(competency);
    if (a == asked_by_competency.end()) {
      const JobQuestions& questions = r.catalog.questions(line.oficio);
      auto q = questions.per_competency.find(habilidad);
      a = asked_by_competency
              .emplace(competency, q == questions.per_competency.end() ? 0 : q->second)
              .first;
    }
    const long asked = a->second;
    bool added = false;
    Group& g = groups.find(line, added);
    group_of[index] = &g;
    const long top = r.catalog.rating_table(line.cnshetv).top;
    if (r.detail) {
      r.log.write(" ");
      r.log.write(r.catalog.levels_description(line.cnshetv));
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
    if (r.detail)
      r.log.write(" HEVM:HABILIDAD " + habilidad + " QHEVM:OBTENIDO " + log_number(g.obtenido) +
                  " QHEVM:NROPREGUNTAS " + log_number(g.nropreguntas) + " QHEVM:MAXIMO " +
                  log_number(g.maximo) + " QHEVM:vlrpregunta " + log_number(g.vlrpregunta) +
                  " NROPGUANTASOHAV# " + log_count(asked) + " HEVM:EVALUADOR " +
                  codes.text(line.evaluador));
  }

  if (groups.empty()) {
    r.log.write(" nO SE gRABARON hABILIDADES EN LA COLA ");
    return;
  }

  if (r.detail) {
    r.log.write(" ");
    r.log.write(r.selection.description() + " Inicia Puntaje  Loc:filtrado ");
  }
  for (uint32_t index : r.lines.order) {
    Line& line = r.lines.lines[index];
    const std::string& habilidad = codes.text(line.habilidad);
    const Group& g = *group_of[index];
    const Question question{line.oficio, line.habilidad, line.codpregunta};
    auto f = factor_by_question.find(question);
    if (f == factor_by_question.end()) {
      const JobQuestions& questions = r.catalog.questions(line.oficio);
      auto q = questions.factor.find({habilidad, codes.text(line.codpregunta)});
      f = factor_by_question.emplace(question, q == questions.factor.end() ? 0 : q->second).first;
    }
    line.factor = f->second;
    const long top = r.catalog.rating_table(line.cnshetv).top;
    const double score = top > 0 ? line.limite_inf * g.vlrpregunta / static_cast<double>(top) /
                                       std::max(1.0, g.nropreguntas)
                                 : line.limite_inf;
    line.puntaje = platform::text::round_hundredths(score);
    line.store = true;
    if (r.detail)
      r.log.write(" HEVM:HABILIDAD " + habilidad + " HEVM:PUNTAJE " + log_number(line.puntaje) +
                  " HEVM:LIMITE_INF " + log_number(line.limite_inf) + " QHEVM:vlrpregunta " +
                  log_number(g.vlrpregunta) + " MAXIMO# " + log_count(top) + " HEVM:FACTOR " +
                  log_number(line.factor) + " HEVM:EVALUADOR " + codes.text(line.evaluador));
  }
}

}  // namespace qxev::scoring
