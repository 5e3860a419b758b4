#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/text/picture.h"
#include "platform/text/text.h"
#include "qxev/scoring/calc_methods.h"

namespace qxev::scoring {

namespace {

// Where a line's steps stop short of its score.
enum class Gap { None, NoQuestions, NoWeight, NoCompetencies };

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

Shares find_shares(Catalog& catalog, const Codes& codes, const Line& line) {
  Shares s;
  const std::string& habilidad = codes.text(line.habilidad);
  Competency looked_up = catalog.competency(line.habilidad);
  const std::string type = compared(looked_up.tipocomp);

  const JobQuestions& questions = catalog.questions(line.oficio);
  auto q = questions.per_type.find(type);
  s.question_count = q == questions.per_type.end() ? 0 : q->second;
  if (questions.any) looked_up = questions.last;
  s.after_questions = looked_up;

  const JobCompetencies& competencies = catalog.competencies(line.oficio);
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

}  // namespace

void rate_direct(Rating& r) {
  const Codes& codes = r.lines.codes;
  std::unordered_map<uint64_t, Shares> shares;
  for (uint32_t index : r.lines.order) {
    Line& line = r.lines.lines[index];
    const std::string& habilidad = codes.text(line.habilidad);
    const std::string& oficio = codes.text(line.oficio);
    double weight = 0, per_question = 0, per_competency = 0, score = 0;

    // Every way out ends here, with whatever the steps reached.
    auto store = [&] {
      line.ponderador = weight;
      line.factor = per_question;
      line.pesoparcial = per_competency;
      line.puntaje = score;
      line.store = r.store;
    };

    if (platform::text::clip(codes.text(line.cnshetv)).empty()) {
      r.log.write(" Pregunta " + std::string(platform::text::clip(codes.text(line.codpregunta))) +
                  " No evaluada Para el Empleado " +
                  std::string(platform::text::clip(codes.text(line.empleado))) +
                  " Atencion Revise ");
      store();
      continue;
    }

    const RatingTable& table = r.catalog.rating_table(line.cnshetv);
    if (r.detail) {
      r.log.write(" ");
      r.log.write(r.catalog.levels_description(line.cnshetv));
    }
    if (table.levels <= 0) {
      r.log.write(
          " antes Numero de Escalas de Calificacion son menores o iguales a Cero Atencion Revise "
          "HETP");
      store();
      continue;
    }
    if (r.detail)
      r.log.write(" Numero de Escalas " + log_count(table.levels) + " HEVM:HABILIDAD " + habilidad);

    const uint64_t key = static_cast<uint64_t>(line.oficio) << 32 | line.habilidad;
    auto found = shares.find(key);
    if (found == shares.end())
      found = shares.emplace(key, find_shares(r.catalog, codes, line)).first;
    const Shares& s = found->second;
    weight = s.weight;

    if (r.detail) {
      r.log.write(r.catalog.questions_description(line.oficio));
      r.log.write(" Nro de Preguntas " + log_count(s.question_count) + " HEMV:HABILIDAD " +
                  habilidad + " HAB:HABILIDAD " + s.after_questions.habilidad + " HAB:TIPOCOMP " +
                  s.after_questions.tipocomp);
      r.log.write(r.catalog.competencies_description(line.oficio));
    }
    switch (s.gap) {
      case Gap::NoQuestions:
        r.log.write(
            "Numero de Preguntas son menores o iguales a Cero Atencion Revise OHAV  Para el "
            "Oficio " +
            oficio);
        store();
        continue;
      case Gap::NoWeight:
        r.log.write("Ponderador No definido o igual a Cero Atencion Revise OHA  Para el Oficio " +
                    oficio);
        store();
        continue;
      case Gap::NoCompetencies:
        r.log.write(
            "Numero de Competencias son menores o iguales a Cero Atencion Revise OHA  Para el "
            "Oficio " +
            oficio);
        store();
        continue;
      case Gap::None:
        break;
    }
    if (r.detail)
      r.log.write(" Nro de compretenciAS " + log_count(s.competency_count) + " HEMV:HABILIDAD " +
                  habilidad + " HAB:TIPOCOMP " + s.after_competencies.tipocomp + " pONDERADOR$ " +
                  log_number(weight));

    per_question = s.per_question;
    per_competency = s.per_competency;
    score = platform::text::round_hundredths(per_question * line.limite_inf /
                                             static_cast<double>(table.levels));
    if (r.detail) {
      r.log.write(" Calificacion$ " + log_number(score) + " pONDERADOR$ " + log_number(weight) +
                  " NROPREGUNTAS# " + log_count(s.question_count) + " NROCOMPETENCIAS# " +
                  log_count(s.competency_count) + " FACTOR$ " + log_number(per_question) +
                  " NROESCALAS# " + log_count(table.levels) + " MEVM:HABILIDAD " + habilidad);
      r.log.write(" ");
    }
    store();
  }
}

}  // namespace qxev::scoring
