/*
 * Answers look-ups on rating tables, jobs and competencies, querying the database on the first
 * request and from memory afterwards. Callers pass interned code numbers, which index vectors of
 * results; the text behind a number is fetched only to bind a query. Job look-ups also resolve
 * each row's competency through the same cache, so a competency shared by several jobs is queried
 * once. Returned references stay valid as the caches grow, because the results live in separate
 * heap objects or map nodes.
 */
#include "qxev/scoring/calc_catalog.h"

#include <algorithm>
#include <cmath>

#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/text/text.h"

namespace qxev::scoring {

namespace {

// The order matters: rating_table takes the top from the last row.
const char* kLevels =
    "SELECT LIMITE_INF, LIMITE_SUP FROM HETP WHERE CNSHETV = ? ORDER BY LIMITE_INF";
// The order decides which competency ends up as the job's last one, which the detail log shows.
const char* kQuestions =
    "SELECT HABILIDAD, CODPREGUNTA, FACTOR FROM OHAV WHERE OFICIO = ? ORDER BY HABILIDAD, "
    "CODPREGUNTA";
const char* kCompetencies =
    "SELECT HABILIDAD, PONDERADOR FROM OHA WHERE OFICIO = ? ORDER BY HABILIDAD";
const char* kCompetency = "SELECT HABILIDAD, TIPOCOMP FROM HAB WHERE HABILIDAD = ?";

// A real taken into a long, as the language of the calculation does: truncated toward zero.
long to_long(double v) {
  // NaN and infinities give 0, and the clamp comes before the cast because converting an
  // out-of-range double is undefined. 7.9 gives 7 and -7.9 gives -7.
  if (!std::isfinite(v)) return 0;
  return static_cast<long>(
      static_cast<int32_t>(std::trunc(std::clamp(v, -2147483648.0, 2147483647.0))));
}

}  // namespace

std::string compared(const std::string& code) {
  return platform::text::upper(platform::text::clip(code));
}

Catalog::Catalog(platform::db::Database& db, const Codes& codes) : db_(db), codes_(codes) {}

Catalog::~Catalog() = default;

// Returns the cached entry, or null when it has yet to be read. It also makes room for the id, so
// callers may store at that index afterwards. Codes may be interned between calls, hence the
// growth to their current number; the id must come from the same Codes.
template <class T>
T* Catalog::slot(std::vector<std::unique_ptr<T>>& by_id, uint32_t id) {
  if (by_id.size() <= id) by_id.resize(codes_.size());
  return by_id[id].get();
}

const RatingTable& Catalog::rating_table(uint32_t cnshetv) {
  if (auto* t = slot(tables_, cnshetv)) return *t;
  auto t = std::make_unique<RatingTable>();
  double last_sup = 0;
  platform::db::each_or_halt(db_, levels_, kLevels, {codes_.text(cnshetv)},
                             [&](const platform::db::RowSource& r) {
                               ++t->levels;
                               last_sup = r.number(1);
                             });
  // Levels 0 to 2.5 and 2.5 to 5.75 give a count of 2 and a top of 5.
  t->top = t->levels > 0 ? to_long(last_sup) : 0;
  tables_[cnshetv] = std::move(t);
  return *tables_[cnshetv];
}

const Competency& Catalog::competency(const std::string& habilidad) {
  auto it = competency_by_code_.find(habilidad);
  if (it != competency_by_code_.end()) return it->second;
  Competency c;
  platform::db::each_or_halt(db_, competency_, kCompetency, {habilidad},
                             [&](const platform::db::RowSource& r) {
                               if (c.found) return;  // the first row, as the record buffer takes it
                               c.found = true;
                               c.habilidad = r.text(0);
                               c.tipocomp = r.text(1);
                             });
  // A missing code is kept too, with found false, so it is not queried again. The key is the code
  // as given, without folding case or blanks.
  return competency_by_code_.emplace(habilidad, std::move(c)).first->second;
}

const Competency& Catalog::competency(uint32_t habilidad) {
  if (competency_by_id_.size() <= habilidad) competency_by_id_.resize(codes_.size(), nullptr);
  if (!competency_by_id_[habilidad])
    competency_by_id_[habilidad] = &competency(codes_.text(habilidad));
  return *competency_by_id_[habilidad];
}

const JobQuestions& Catalog::questions(uint32_t oficio) {
  if (auto* j = slot(questions_, oficio)) return *j;
  auto j = std::make_unique<JobQuestions>();
  std::vector<std::pair<std::string, std::string>> rows;
  std::vector<double> factors;
  platform::db::each_or_halt(db_, questions_of_job_, kQuestions, {codes_.text(oficio)},
                             [&](const platform::db::RowSource& r) {
                               rows.emplace_back(r.text(0), r.text(1));
                               factors.push_back(r.number(2));
                             });
  // Competencies are looked up once the job's rows have all been read, so their statement does not
  // run inside this one. With questions A1, A2 and B1, both competencies of type T, T counts 3; if
  // B is missing, T counts 2 and last is left cleared.
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& [habilidad, pregunta] = rows[i];
    ++j->per_competency[habilidad];
    j->factor[rows[i]] = factors[i];  // of several rows, the last one read counts
    const Competency& c = competency(habilidad);
    if (c.found) ++j->per_type[compared(c.tipocomp)];
    j->any = true;
    j->last = c;
  }
  questions_[oficio] = std::move(j);
  return *questions_[oficio];
}

const JobCompetencies& Catalog::competencies(uint32_t oficio) {
  if (auto* j = slot(competencies_, oficio)) return *j;
  auto j = std::make_unique<JobCompetencies>();
  std::vector<std::pair<std::string, double>> rows;
  platform::db::each_or_halt(
      db_, competencies_of_job_, kCompetencies, {codes_.text(oficio)},
      [&](const platform::db::RowSource& r) { rows.emplace_back(r.text(0), r.number(1)); });
  for (const auto& [habilidad, ponderador] : rows) {
    // A repeated competency keeps its last weight, yet each of its rows adds to the type count.
    j->weight[habilidad] = ponderador;
    const Competency& c = competency(habilidad);
    if (c.found) ++j->per_type[compared(c.tipocomp)];
    j->any = true;
    j->last = c;
  }
  competencies_[oficio] = std::move(j);
  return *competencies_[oficio];
}

// The descriptions use the same statement texts as the look-ups, so the log follows a change to
// either.
std::string Catalog::levels_description(uint32_t cnshetv) const {
  return describe(kLevels, {codes_.text(cnshetv)});
}
std::string Catalog::questions_description(uint32_t oficio) const {
  return describe(kQuestions, {codes_.text(oficio)});
}
std::string Catalog::competencies_description(uint32_t oficio) const {
  return describe(kCompetencies, {codes_.text(oficio)});
}

}  // namespace qxev::scoring
