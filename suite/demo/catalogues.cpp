// The module's catalogues in the demo company: factors and scales.
#include <string>
#include <vector>

#include "suite/demo/catalogue.h"
#include "suite/demo/parts.h"
#include "suite/demo/rows.h"
#include "suite/dictionary/dictionary.h"

namespace suite::demo::detail {

namespace {

// Writes a tree of three tables: factors, their questions, and the possible answers to each
// question. The rows are gathered in one pass and finished afterwards, parents first. The present
// data gives 4 factors, 9 questions and 9 x 6 = 54 answers.
void write_factors(platform::db::Database& db, Summary& summary) {
  // Two different weights are kept here. The question weights of a factor add up to 100, as 50 +
  // 30 + 20 in DISCIP, and a new question has to take its part from the others. The factor
  // weightings add up to 35, so they are no percentages of a whole.
  struct Factor {
    const char* code;
    const char* description;
    double weighting;
    std::vector<std::pair<const char*, double>> questions;  // text, weight
  };
  const std::vector<Factor> factors = {
      {"ASIST",
       "Asistencia y puntualidad",
       10,
       {{"¿Llega puntualmente al inicio de su jornada y a las reuniones programadas?", 60},
        {"¿Informa y justifica oportunamente sus ausencias?", 40}}},
      {"DISCIP",
       "Disciplina y cumplimiento de normas",
       10,
       {{"¿Cumple el reglamento interno de trabajo?", 50},
        {"¿Atiende las instrucciones de sus superiores?", 30},
        {"¿Cuida los bienes y equipos que le son confiados?", 20}}},
      {"PRESEN",
       "Presentación personal",
       5,
       {{"¿Usa la dotación o el uniforme de acuerdo con las normas?", 50},
        {"¿Mantiene una presentación personal adecuada a su cargo?", 50}}},
      {"SEGUR",
       "Cumplimiento de normas de seguridad",
       10,
       {{"¿Participa en las capacitaciones y simulacros de seguridad?", 40},
        {"¿Aplica los procedimientos de trabajo seguro de su puesto?", 60}}},
  };
  // The same answers for every question; "No aplica" is worth nothing, and a line answered
  // with it still counts as unanswered.
  const std::vector<std::pair<const char*, std::pair<const char*, double>>> values = {
      {"E", {"Excelente: supera siempre lo esperado", 5}},
      {"B", {"Bueno: cumple lo esperado", 4}},
      {"A", {"Aceptable: cumple la mayor parte de las veces", 3}},
      {"I", {"Insuficiente: cumple ocasionalmente", 2}},
      {"D", {"Deficiente: no cumple", 1}},
      {"N", {"No aplica", 0}},
  };
  // Values are matched to columns by position, so each add() must follow the order listed here.
  // Only the factor carries the company; questions and answers depend on it through CNSFTE.
  BulkRows fte(db, table("FTE"), {"CNSFTE", "DESCRIPCION", "CDGCIA", "PONDERADOR"});
  BulkRows fteg(db, table("FTEG"), {"CNSFTE", "CNSFTEG", "DESCRIPCION", "PESO"});
  BulkRows ftev(db, table("FTEV"), {"CNSFTE", "CNSFTEG", "COD_VALOR", "DESCRIPCION", "FTEVALOR"});
  for (const auto& f : factors) {
    fte.add({f.code, f.description, kCompany, f.weighting});
    // Restarts at zero for each factor and is raised before use, so the first question is 01. The
    // fixed "0" gives two-character codes up to nine questions.
    int n = 0;
    for (const auto& [text, weight] : f.questions) {
      // Question codes restart with each factor, so two factors share them.
      std::string q = "0" + std::to_string(++n);
      fteg.add({f.code, q, text, weight});
      // The answer code repeats under every question, so a row needs factor, question and answer
      // code to be unique.
      for (const auto& [code, v] : values) ftev.add({f.code, q, code, v.first, v.second});
    }
  }
  // Parents first: the questions and values refer to them.
  summary.add("FTE", fte.finish());
  summary.add("FTEG", fteg.finish());
  summary.add("FTEV", ftev.finish());
}

// The scales are finished before their bands are started, because each band refers to its scale by
// CNSHETV.
void write_scales(platform::db::Database& db, Summary& summary) {
  BulkRows hetv(db, table("HETV"), {"CNSHETV", "DESCRIPCION", "TPPONDERADOR", "TIPOESCALA", "USO"});
  hetv.add({"CALIF5", "Escala de calificación de competencias de 1 a 5", "V", "C", "Competencias"});
  hetv.add({"FRECUENCIA", "Escala de frecuencia de conductas de 1 a 4", "V", "C", "Competencias"});
  hetv.add({"VALDES", "Valoración del desempeño (puntaje de 0 a 100)", "%", "V", "Evaluación"});
  summary.add("HETV", hetv.finish());

  BulkRows hetp(db, table("HETP"), {"CNSHETV", "LIMITE_INF", "LIMITE_SUP", "NIVEL", "NIV_ACT"});
  const char* rating[] = {"Deficiente", "Insuficiente", "Aceptable", "Bueno", "Excelente"};
  // Both limits are k, so a band matches one whole number: k = 4 gives 4 to 4, "Bueno". The loop
  // bound must equal the number of labels.
  for (int k = 1; k <= 5; ++k) hetp.add({"CALIF5", k, k, rating[k - 1], ""});
  const char* frequency[] = {"Nunca", "Algunas veces", "Casi siempre", "Siempre"};
  for (int k = 1; k <= 4; ++k) hetp.add({"FRECUENCIA", k, k, frequency[k - 1], ""});
  struct Band {
    double from, to;
    const char *level, *action;
  };
  // Upper limits end in .99 so that scores with two decimals meet one band only: 79.99 is
  // "Satisfactorio", 80 is "Sobresaliente". The last band includes 100.
  const Band bands[] = {
      {0, 39.99, "Insatisfactorio",
       "Requiere un plan de mejoramiento inmediato con seguimiento mensual del jefe inmediato."},
      {40, 59.99, "En desarrollo",
       "Definir un plan de desarrollo con formación en las competencias de menor calificación."},
      {60, 79.99, "Satisfactorio",
       "Mantener el desempeño y reforzar las competencias por debajo del nivel esperado."},
      {80, 89.99, "Sobresaliente",
       "Reconocer el desempeño y considerar a la persona para proyectos especiales."},
      {90, 100, "Excepcional", "Incluir en el plan de carrera y en el plan de sucesión."},
  };
  for (const auto& b : bands) hetp.add({"VALDES", b.from, b.to, b.level, b.action});
  summary.add("HETP", hetp.finish());
}

}  // namespace

// The only function here visible to other files. Neither step reads what the other writes.
void write_catalogues(platform::db::Database& db, Summary& summary) {
  write_factors(db, summary);
  write_scales(db, summary);
}

}  // namespace suite::demo::detail
