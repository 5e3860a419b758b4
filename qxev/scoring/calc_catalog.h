#pragma once
// What a calculation reads besides the result lines: the rating tables' levels, the
// competencies and, per job, its competencies and their questions. Each is read once per
// calculation, when a line first needs it, and kept for the rest of the call; lines ask by the
// numbers of their interned codes.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/row_source.h"
#include "qxev/scoring/calc_lines.h"

namespace qxev::scoring {

// A competency (HAB) as its record buffer holds it after a look-up: cleared when missing.
struct Competency {
  bool found = false;
  std::string habilidad, tipocomp;
};

// The levels of a rating table (HETP).
struct RatingTable {
  long levels = 0;
  // The integer part of the upper limit of the level with the highest lower limit; 0 without
  // levels.
  long top = 0;
};

// The questions of a job's competencies (OHAV of one job).
struct JobQuestions {
  std::map<std::string, long> per_competency;
  std::map<std::pair<std::string, std::string>, double> factor;  // (competency, question)
  // Questions whose competency exists, by its type upper-cased and without trailing blanks.
  std::map<std::string, long> per_type;
  bool any = false;
  Competency last;  // the competency of the last question, as its look-up left the buffer
};

// The competencies of a job (OHA of one job).
struct JobCompetencies {
  std::map<std::string, double> weight;  // OHA:PONDERADOR by competency
  std::map<std::string, long> per_type;
  bool any = false;
  Competency last;
};

class Catalog {
 public:
  Catalog(platform::db::Database& db, const Codes& codes);
  ~Catalog();
  Catalog(const Catalog&) = delete;
  Catalog& operator=(const Catalog&) = delete;

  const RatingTable& rating_table(uint32_t cnshetv);
  const Competency& competency(uint32_t habilidad);
  const Competency& competency(const std::string& habilidad);
  const JobQuestions& questions(uint32_t oficio);
  const JobCompetencies& competencies(uint32_t oficio);

  // The statements behind each, as the log describes them.
  std::string levels_description(uint32_t cnshetv) const;
  std::string questions_description(uint32_t oficio) const;
  std::string competencies_description(uint32_t oficio) const;

 private:
  template <class T>
  T* slot(std::vector<std::unique_ptr<T>>& by_id, uint32_t id);

  platform::db::Database& db_;
  const Codes& codes_;
  std::vector<std::unique_ptr<RatingTable>> tables_;
  std::vector<std::unique_ptr<JobQuestions>> questions_;
  std::vector<std::unique_ptr<JobCompetencies>> competencies_;
  std::vector<const Competency*> competency_by_id_;
  std::map<std::string, Competency> competency_by_code_;
  // The look-up statements, made at their first use and run again, straight on the back end,
  // for every job, competency and table the calculation meets.
  std::unique_ptr<platform::db::RowSource> levels_, competency_, questions_of_job_,
      competencies_of_job_;
};

// A code as the calculation compares codes: upper-cased, without trailing blanks.
std::string compared(const std::string& code);

}  // namespace qxev::scoring
