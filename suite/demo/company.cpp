// The master tables of the demo company.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/dates.h"
#include "suite/demo/catalogue.h"
#include "suite/demo/parts.h"
#include "suite/demo/random.h"
#include "suite/demo/rows.h"
#include "suite/dictionary/dictionary.h"

namespace suite::demo::detail {

namespace cat = catalogue;
using platform::db::Database;

namespace {

// Streams of the seed, one per part of the company.
enum Stream : uint32_t { kPeople = 1, kJobs = 2, kExternal = 3 };

// Splits a catalogue list on white space; an empty or blank list gives an empty vector. The
// pointer must not be null.
std::vector<std::string> words(const char* list) {
  std::vector<std::string> out;
  std::istringstream in(list);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Halves are rounded away from zero. 100.0 / 3 becomes 33.33, so three such shares add up to
// 99.99.
double round2(double v) { return std::round(v * 100) / 100; }

// Linear search for the first item with the code. The result refers into `items`, so the vector
// must outlive it. An unknown code throws, so a job, department or competency that names a missing
// entry stops the fill instead of leaving a broken reference in the tables.
template <class T>
const T& by_code(const std::vector<T>& items, const std::string& code) {
  for (const auto& i : items)
    if (code == i.code) return i;
  throw std::logic_error("demo catalogue: no " + code);
}

// The jobs of a company of `employees` people. Every job that is the superior job of another
// needs a holder (the evaluator form takes the first one as the superior), so a company too
// small to staff them all keeps only the top of the hierarchy: jobs are taken in hierarchy
// order while their superior jobs can still be staffed.
std::vector<const cat::Job*> jobs_for(int employees) {
  std::vector<const cat::Job*> out;
  std::set<std::string> kept, superiors;
  // The catalogue has to list a superior job before the jobs under it: a job whose superior has
  // not been kept by then is dropped, and the jobs below it go with it.
  for (const auto& j : cat::jobs()) {
    std::string sup = j.superior;
    if (!sup.empty()) {
      if (!kept.count(sup)) continue;
      if (!superiors.count(sup)) {
        // The set holds the distinct superior jobs, and write_employees gives one employee to
        // each. With one employee, the first superior job takes the place: jobs that report to it
        // or to nobody are still kept, jobs under a second superior are dropped.
        if (static_cast<int>(superiors.size()) >= employees) continue;
        superiors.insert(sup);
      }
    }
    // No place is reserved for a job that nobody reports to, so the result can hold more jobs than
    // there are employees.
    kept.insert(j.code);
    // The pointers lead into the catalogue's own list, which has to stay in place while the
    // company is written.
    out.push_back(&j);
  }
  return out;
}

// The jobs named as superior by at least one job of the list; an empty string marks a job without
// one. For a list from jobs_for the set has at most `employees` members, and all of them are in
// the list themselves.
std::set<std::string> superior_jobs(const std::vector<const cat::Job*>& jobs) {
  std::set<std::string> s;
  for (const auto* j : jobs)
    if (*j->superior) s.insert(j->superior);
  return s;
}

// The sex is "F" or "M"; `names` holds one or two given names and `surnames` two surnames,
// separated by a space.
struct Person {
  std::string surnames, names, sex;
};

// Draws a person from the stream. The number and order of the draws decide what later calls on the
// same stream return, so an added draw changes everybody who comes after.
Person person(Random& r) {
  Person p;
  bool woman = r.chance(0.5);
  p.sex = woman ? "F" : "M";
  const auto& given = woman ? cat::female_names() : cat::male_names();
  std::string first = r.pick(given);
  p.names = first;
  // The second name is drawn in 40% of the cases and dropped when it repeats the first, so
  // slightly fewer people end up with two names.
  if (r.chance(0.4)) {
    std::string second = r.pick(given);
    if (second != first) p.names += " " + second;
  }
  std::string s1 = r.pick(cat::surnames()), s2 = r.pick(cat::surnames());
  p.surnames = s1 + " " + s2;
  return p;
}

// Text of `count` random digits. It may start with zeros, which is why it is not built as a
// number.
std::string digits(Random& r, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += static_cast<char>('0' + r.between(0, 9));
  return s;
}

// Zeros are added on the left and nothing is cut off: 7 in width 3 gives "007", 1234 in width 3
// stays "1234". The number must not be negative, as the zeros would go before its sign.
std::string padded(long n, int width) {
  std::string s = std::to_string(n);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
  return s;
}

// Corporate jobs of levels N1 and N2 sit in the first branch without a draw; other corporate jobs
// are there three times out of four and otherwise in the second. The remaining jobs are spread by
// branch weight. The catalogue therefore needs at least two branches, and their order matters.
const cat::Branch& branch_for(Random& r, const cat::Job& job) {
  const auto& branches = cat::branches();
  std::string level = job.level;
  if (job.placement == cat::Placement::Corporate) {
    if (level == "N1" || level == "N2") return branches[0];
    return r.chance(0.75) ? branches[0] : branches[1];
  }
  std::vector<double> w;
  for (const auto& b : branches) w.push_back(b.weight);
  return branches[r.weighted(w)];
}

struct AgeRange {
  int lo, hi;
};

// The class is tested before the level, so an apprentice gets 18 to 22 whatever the level of the
// job. No range starts below 18, which keeps the years of service computed in write_employees from
// going negative.
AgeRange ages(const cat::Job& job) {
  std::string level = job.level, cls = job.employee_class;
  if (cls == "APRENDIZ") return {18, 22};
  if (level == "N1") return {42, 62};
  if (level == "N2") return {33, 58};
  if (level == "N3") return {24, 56};
  if (level == "N4") return {20, 56};
  return {18, 52};
}

// The weights match the codes by position, and the span takes six of them, so a new code needs a
// weight in both arrays. Under 25 the codes "Se", "Vi" and "SN" have weight 0.
const char* marital_status(Random& r, int age) {
  static const char* codes[] = {"Ca", "So", "Se", "Vi", "Un", "SN"};
  static const double young[] = {5, 80, 0, 0, 15, 0};
  static const double grown[] = {45, 20, 8, 2, 20, 5};
  return codes[r.weighted(std::span<const double>(age < 25 ? young : grown, 6))];
}

// Writes EMP. The job of each employee is settled first, then one pass draws the person and
// derives the organisational columns from the job, its department, its area and the chosen branch,
// so that these columns agree with each other.
void write_employees(Database& db, uint32_t seed, int employees,
                     const std::vector<const cat::Job*>& jobs, Summary& summary) {
  Random r(seed, kPeople);
  const int today = reference_day();
  // The first holders of the superior jobs come first, so that they have the lowest codes.
  std::vector<const cat::Job*> order;  // the job of each employee, in code order
  // One holder for each superior job. jobs_for admitted no more of them than there are employees,
  // so this part cannot overrun the head count.
  const auto superiors = superior_jobs(jobs);
  for (const auto* j : jobs)
    if (superiors.count(j->code)) order.push_back(j);
  // The places left over are drawn in proportion to the job shares, with superior jobs taking part
  // again, so such a job can have several holders.
  std::vector<double> shares;
  double total = 0;
  for (const auto* j : jobs) {
    shares.push_back(j->share);
    total += j->share;
  }
  // A small company may keep only jobs with a share of 0; equal weights then give the draw
  // something to choose by.
  if (total <= 0) std::fill(shares.begin(), shares.end(), 1.0);
  while (static_cast<int>(order.size()) < employees) order.push_back(jobs[r.weighted(shares)]);

  // One width for all codes, so that their order as text is their order as numbers: 000001 and up,
  // with seven digits from a million employees on.
  int width = std::max(6, static_cast<int>(std::to_string(employees).size()));
  // Identity numbers: a permutation of the 8-digit numbers (the multiplier is prime to 9e7),
  // so that no two employees share one.
  const long kSpan = 90000000;
  // The seed shifts the whole sequence of identity numbers; adding the same offset to all of them
  // keeps them distinct.
  long offset = static_cast<long>(r.next() % kSpan);

  // The values of emp.add below are matched to these columns by position, so a column must be
  // added or moved in both lists.
  BulkRows emp(
      db, table("EMP"),
      {"EMPLEADO",     "APELLIDOS", "NOMBRES",  "SEXO",        "FECHAINGRESO", "AREA",
       "OFICIO",       "GRUPO",     "SUBGRUPO", "DOCTO_IDENT", "SUC_CIA",      "DPTO",
       "CCOSTO",       "FECHANAC",  "HIJOS",    "ESTADOCIVIL", "DIRECCION",    "TELEFONO",
       "CIUDAD",       "UBICACION", "NIVEL",    "SECCION",     "LUGARNAC",     "REL_LABORAL",
       "REL_SINDICAL", "CLASE_EMP", "DIVISION", "SUBDIVISION", "PROYECTO",     "CDG_CCF",
       "COMPANIA",     "REGION",    "NOMINA",   "TURNO"});
  // Kept in the order of cat::cities(), because the drawn index is used to look up the city there.
  std::vector<double> birth_weights;
  for (const auto& c : cat::cities()) birth_weights.push_back(c.birth_weight);

  for (int i = 0; i < employees; ++i) {
    const cat::Job& job = *order[static_cast<size_t>(i)];
    const auto& dept = by_code(cat::departments(), job.department);
    const auto& area = by_code(cat::areas(), dept.area);
    const auto& branch = branch_for(r, job);
    std::string level = job.level, group = job.group, cls = job.employee_class;
    bool apprentice = cls == "APRENDIZ";
    bool operative = group == "OPERATIVO";
    bool senior = level == "N1" || level == "N2";

    Person p = person(r);
    AgeRange range = ages(job);
    int age = r.between(range.lo, range.hi);
    // The age in days with a leap day for every four years, plus up to 364 days since the last
    // birthday. Age 40 gives 14600 + 10 days, and then the random part.
    int born = today - age * 365 - age / 4 - r.between(0, 364);
    // Service starts at 18 at the earliest and is capped at 32 years; an apprentice has at most
    // one.
    int max_years = apprentice ? 1 : std::min(age - 18, 32);
    // The inner maximum keeps the range valid when max_years is 0: someone aged 18 entered 30 days
    // ago, before the limits below are applied.
    int entered = today - r.between(30, std::max(30, max_years * 365));
    // Nobody enters before 18 years, with 5 days for leap years, after birth. For a person who
    // turned 18 today that limit is tomorrow, so the outer minimum decides and the entry falls on
    // yesterday.
    entered = std::min(std::max(entered, born + 18 * 365 + 5), today - 1);

    // The drawn index is the number of children: 0 to 2 under 25, 0 to 4 from then on.
    int children = age < 25 ? static_cast<int>(r.weighted(std::vector<double>{70, 25, 5}))
                            : static_cast<int>(r.weighted(std::vector<double>{28, 30, 27, 10, 5}));

    std::string city = branch.city;
    // About a fifth live in a town near the branch. The empty list is tested first, since there
    // would be nothing to pick from.
    if (!branch.nearby.empty() && r.chance(0.2)) city = r.pick(branch.nearby);
    // Half were born where they live; the others are spread over the cities by birth weight.
    std::string born_in = r.chance(0.5) ? city : cat::cities()[r.weighted(birth_weights)].code;

    std::string address =
        std::string(r.pick(cat::street_kinds())) + " " + std::to_string(r.between(1, 180)) + " # " +
        std::to_string(r.between(1, 150)) + "-" + std::to_string(r.between(1, 99));
    std::string phone = "3" + padded(r.between(0, 50), 2) + digits(r, 7);
    // Eight digits, from 10000000 to 99999999. With an offset of 5 the first three employees get
    // 10000005, 58271024 and 16542043; the third has wrapped round, as 96542043 exceeds the span.
    std::string document =
        std::to_string(10000000 + (static_cast<long>(i) * 48271019L + offset) % kSpan);

    // Apprentices and levels N1 and N2 have a fixed relation. For the rest the weights follow the
    // order of cat::labour_relations(): the first entry has weight 0 and the fourth weighs more
    // for operative staff. The weights are relative and need not add up to 100.
    std::string labour;
    if (apprentice)
      labour = "APRENDIZAJE";
    else if (senior)
      labour = "INDEFINIDO";
    else
      labour = cat::labour_relations()[r.weighted(
                                           std::vector<double>{0, 20, 70, operative ? 10.0 : 3.0})]
                   .code;
    // Derived from the labour relation and not drawn, so that the two columns cannot contradict
    // each other.
    std::string subgroup = labour == "INDEFINIDO"    ? "PLANTA"
                           : labour == "APRENDIZAJE" ? "PRACTICANTE"
                                                     : "TEMPORAL";
    std::string union_rel = "NOSIND";
    if (!senior && !apprentice) {
      // The weights follow the order of cat::union_relations(). Senior staff and apprentices skip
      // the draw and stay NOSIND.
      std::vector<double> w =
          operative ? std::vector<double>{50, 15, 35} : std::vector<double>{85, 5, 10};
      union_rel = cat::union_relations()[r.weighted(w)].code;
    }
    // The area has one value, so at most one of the conditions below applies, and areas outside
    // them stay in GENERAL without using up a draw.
    std::string project = "GENERAL";
    std::string a = area.code;
    if ((a == "TEC" || a == "FIN") && r.chance(0.3)) project = "ERP2026";
    if (a == "OPE" && r.chance(0.2)) project = "ISO9001";
    if (a == "COM" && r.chance(0.15)) project = "EXPANSION";
    // The first match wins: an apprentice in an operative job is paid in 0301, not 0102.
    std::string payroll = apprentice      ? "0301"
                          : level == "N1" ? "0201"
                          : operative     ? "0102"
                                          : "0101";
    // Rotating shifts T1 to T3 are for operative jobs at a plant below level N2; everybody else
    // works ADM.
    std::string shift = "ADM";
    if (operative && job.site == cat::Site::Plant && !senior)
      shift = "T" + std::to_string(r.between(1, 3));
    // Has to have the form of the section codes that write_organisation builds, department code
    // plus "-A" or "-B", or the section would have no description.
    std::string section = std::string(dept.code) + (r.chance(0.5) ? "-A" : "-B");
    std::string location = job.site == cat::Site::Office ? branch.office : branch.plant;

    // Values in braces are evaluated from left to right, and the marital status is still drawn
    // here, as the last draw of the row.
    emp.add({padded(i + 1, width),
             p.surnames,
             p.names,
             p.sex,
             Day{entered},
             area.code,
             job.code,
             group,
             subgroup,
             document,
             branch.code,
             dept.code,
             dept.cost_centre,
             Day{born},
             children,
             marital_status(r, age),
             address,
             phone,
             city,
             location,
             level,
             section,
             born_in,
             labour,
             union_rel,
             cls,
             area.division,
             dept.subdivision,
             project,
             branch.fund,
             area.company,
             branch.region,
             payroll,
             shift});
  }
  summary.add("EMP", emp.finish());
}

// Writes the jobs, the competency catalogue and the profile of each job. The profiles are
// collected in memory before the first OHA row goes out, because the check for an undefined
// weighting needs to see them all.
void write_jobs(Database& db, uint32_t seed, const std::vector<const cat::Job*>& jobs,
                Summary& summary) {
  {
    BulkRows ofi(db, table("OFI"), {"OFICIO", "DESCRIPCION", "OFICIOSUP"});
    // jobs_for puts a superior job ahead of the jobs under it, so its row is added before the rows
    // that name it.
    for (const auto* j : jobs) ofi.add({j->code, j->description, j->superior});
    summary.add("OFI", ofi.finish());
  }
  {
    BulkRows habt(db, table("HABT"), {"TIPOCOMP", "DESCRIPCION"});
    for (const auto& t : cat::competency_types()) habt.add({t.code, t.description});
    summary.add("HABT", habt.finish());
    BulkRows hab(db, table("HAB"), {"HABILIDAD", "DESCRIPCION", "TIPOCOMP"});
    for (const auto& c : cat::competencies()) hab.add({c.code, c.description, c.type});
    summary.add("HAB", hab.finish());
    BulkRows cur(db, table("CUR"), {"CURSO", "DESCRIPCION"});
    for (const auto& c : cat::courses()) cur.add({c.code, c.description});
    summary.add("CUR", cur.finish());
  }

  // One competency of a job's profile: `weight` goes to PESO, `weighting` to PONDERADOR in OHA and
  // again in each of its questions in OHAV.
  struct JobCompetency {
    std::string job, competency;
    double weight, weighting;
  };
  Random r(seed, kJobs);
  std::vector<JobCompetency> oha;
  for (const auto* j : jobs) {
    auto codes = words(j->competencies);
    // A job without competencies has no profile; going on would divide by zero below.
    if (codes.empty()) continue;
    std::set<std::string> types;
    for (const auto& c : codes) types.insert(by_code(cat::competencies(), c).type);
    // The weighting is based on the number of distinct types, the weight on the number of
    // competencies. Four competencies of two types give 50 and 25; after the random variation the
    // weighting lies between 43 and 58 and the weight between 20 and 30, so the totals come only
    // near 100.
    double per_type = 100.0 / static_cast<double>(types.size());
    double per_competency = 100.0 / static_cast<double>(codes.size());
    for (const auto& c : codes) {
      JobCompetency row{j->code, c, std::round(per_competency * r.between(80, 120) / 100),
                        std::round(per_type * r.between(85, 115) / 100)};
      // A few weightings left undefined, as real job profiles have them: the direct rating
      // method reports them in its log.
      if (r.between(1, 30) == 1) row.weight = row.weighting = 0;
      oha.push_back(row);
    }
  }
  bool any_zero = std::any_of(oha.begin(), oha.end(), [](auto& o) { return o.weighting == 0; });
  // With a small company the draw may leave no weighting at zero; the last row then takes that
  // part, so any company with profiles has an example of it.
  if (!any_zero && !oha.empty()) oha.back().weight = oha.back().weighting = 0;

  BulkRows oha_rows(db, table("OHA"), {"OFICIO", "HABILIDAD", "PESO", "PONDERADOR"});
  BulkRows ohav(
      db, table("OHAV"),
      {"OFICIO", "HABILIDAD", "CODPREGUNTA", "FACTOR", "PREGUNTA", "PESOPARCIAL", "PONDERADOR"});
  BulkRows ohac(db, table("OHAC"), {"OFICIO", "HABILIDAD", "CURSO"});
  // 1.0 stands twice, so it comes up in about half of the questions.
  static const double kFactors[] = {1.0, 1.0, 1.5, 2.0};
  for (const auto& o : oha) {
    oha_rows.add({o.job, o.competency, o.weight, o.weighting});
    const auto& comp = by_code(cat::competencies(), o.competency);
    // Two questions or more of the competency's bank, in the bank's order.
    int n = static_cast<int>(comp.questions.size());
    // Every competency used by a job needs at least two questions in its bank, or the range would
    // be upside down.
    int k = r.between(2, n);
    std::vector<int> chosen(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) chosen[static_cast<size_t>(i)] = i;
    // A partial shuffle: step i fixes place i with one of the indices not yet taken, so the first
    // k are a sample without repeats. With n = 5 and k = 3, swapping places 0 and 3, 1 and 1, 2
    // and 4 leaves 3, 1, 4, which the sort turns into 1, 3, 4.
    for (int i = 0; i < k; ++i)
      std::swap(chosen[static_cast<size_t>(i)], chosen[static_cast<size_t>(r.between(i, n - 1))]);
    chosen.resize(static_cast<size_t>(k));
    std::sort(chosen.begin(), chosen.end());
    // Questions are numbered from "01" within a job and competency, not by their place in the
    // bank. They share 100 equally, so four questions have a partial weight of 25 each.
    int number = 0;
    for (int q : chosen)
      ohav.add({o.job, o.competency, padded(++number, 2), kFactors[r.between(0, 3)],
                comp.questions[static_cast<size_t>(q)], round2(100.0 / k), o.weighting});
    std::vector<std::string> courses(comp.courses.begin(), comp.courses.end());
    courses.push_back("INDUCC");  // every job's competencies are introduced at induction
    // A competency may already list INDUCC or name a course twice; the set keeps one row per
    // course.
    std::set<std::string> unique(courses.begin(), courses.end());
    for (const auto& c : unique) ohac.add({o.job, o.competency, c});
  }
  summary.add("OHA", oha_rows.finish());
  summary.add("OHAV", ohav.finish());
  summary.add("OHAC", ohac.finish());
}

// Writes a plain table of codes and descriptions. The code column is taken from the dictionary, so
// the table must have it as its first column and must call the other one DESCRIPCION.
void write_codes(Database& db, const char* code, const std::vector<cat::Code>& rows,
                 Summary& summary) {
  const auto& t = table(code);
  BulkRows b(db, t, {t.columns[0].name, "DESCRIPCION"});
  for (const auto& r : rows) b.add({r.code, r.description});
  summary.add(code, b.finish());
}

void write_references(Database& db, uint32_t seed, Summary& summary) {
  write_codes(db, "REL", cat::labour_relations(), summary);
  write_codes(db, "RSI", cat::union_relations(), summary);
  write_codes(db, "CCF", cat::funds(), summary);
  {
    BulkRows nom(db, table("NOM"), {"TIPONOM", "CODNOM", "DESCRIPCION"});
    for (const auto& p : cat::payrolls()) nom.add({p.type, p.code, p.description});
    summary.add("NOM", nom.finish());
  }
  // Reduced to code and description so that write_codes can take them. A cost centre has no text
  // of its own and borrows that of its department.
  std::vector<cat::Code> areas, depts, centres, branches;
  for (const auto& a : cat::areas()) areas.push_back({a.code, a.description});
  for (const auto& d : cat::departments()) {
    depts.push_back({d.code, d.description});
    centres.push_back({d.cost_centre, d.description});
  }
  for (const auto& b : cat::branches()) branches.push_back({b.code, b.description});
  write_codes(db, "ARE", areas, summary);
  write_codes(db, "CCO", centres, summary);
  write_codes(db, "DPT", depts, summary);
  write_codes(db, "SCI", branches, summary);
  {
    BulkRows ciu(db, table("CIU"), {"CIUDAD", "NOMBRE"});
    for (const auto& c : cat::cities()) ciu.add({c.code, c.name});
    summary.add("CIU", ciu.finish());
  }
  write_codes(db, "OFX", cat::external_jobs(), summary);
  {
    // The board rates the general manager; consultants and auditors take part in 360 reviews.
    Random r(seed, kExternal);
    BulkRows pro(db, table("PRO"), {"CODIGO", "NOMBRE"});
    pro.add({"T001", "Junta Directiva"});
    pro.add({"T002", "Auditoría Externa de Calidad Ltda."});
    // Six invented people, T003 to T008, after the two fixed entries. They come from their own
    // stream, so changing their number leaves the employees as they are.
    for (int i = 3; i <= 8; ++i) {
      Person p = person(r);
      pro.add({"T" + padded(i, 3), p.names + " " + p.surnames});
    }
    summary.add("PRO", pro.finish());
  }
  {
    BulkRows rmu(db, table("RMU"), {"RELACION", "DESCRIPCION"});
    // write_documents refers to CARGO as the target of the section with the job's relations.
    rmu.add({"CARGO", "Relaciones del cargo evaluado"});
    rmu.add({"JEFE", "Relación con el jefe inmediato"});
    summary.add("RMU", rmu.finish());
  }
}

// Reference attributes (DTR) and their descriptions (DTS, or DTX for the attributes kept per
// company). The classification criteria name them one way ("Area", "Depto") and the
// organisation structures another ("Areas", "Deptos"); each name is its own reference table.
void write_organisation(Database& db, Summary& summary) {
  // The pointer also decides the table: a list goes to DTS, null sends the texts to DTX, once per
  // company.
  struct Reference {
    const char* name;
    const std::vector<cat::Code>* codes;  // common descriptions; null: per company
  };
  // `refs` below keeps pointers to these vectors, so they must live until the last row is added.
  std::vector<cat::Code> areas, depts, centres, sections, branches, locations, companies;
  for (const auto& a : cat::areas()) areas.push_back({a.code, a.description});
  for (const auto& d : cat::departments()) {
    depts.push_back({d.code, d.description});
    centres.push_back({d.cost_centre, d.description});
  }
  // Two sections per department; the texts are built first, so that they stay in place.
  std::vector<std::string> section_texts;
  for (const auto& d : cat::departments())
    for (const char* s : {"A", "B"}) {
      section_texts.push_back(std::string(d.code) + "-" + s);
      section_texts.push_back(std::string(d.description) + " - Sección " + s);
    }
  // The texts lie in pairs, the code at the even index and its description right after it. The
  // sections hold pointers into section_texts, which must not change from here on.
  for (size_t i = 0; i < section_texts.size(); i += 2)
    sections.push_back({section_texts[i].c_str(), section_texts[i + 1].c_str()});
  for (const auto& b : cat::branches()) branches.push_back({b.code, b.description});
  for (const auto& c : cat::companies()) companies.push_back({c.code, c.name});

  const std::vector<Reference> refs = {
      // The classification attributes that are reference attributes.
      {"Area", &areas},
      {"Depto", &depts},
      {"CCosto", &centres},
      {"Ubicacion", nullptr},
      {"Grupo", &cat::groups()},
      {"Subgrupo", &cat::subgroups()},
      {"Nivel", nullptr},
      {"ClaseEmpleado", &cat::classes()},
      {"Division", &cat::divisions()},
      {"SubDivision", &cat::subdivisions()},
      {"Proyecto", &cat::projects()},
      // The organisation structures.
      {"Ubicaciones", nullptr},
      {"Ccosto", &centres},
      {"Areas", &areas},
      {"Deptos", &depts},
      {"Niveles", nullptr},
      {"Grupos", &cat::groups()},
      {"SubGrupos", &cat::subgroups()},
      {"Secciones", &sections},
      {"Sucursales", &branches},
      // Reference data without an attribute definition.
      {"Region", &cat::regions()},
      {"Companias", &companies},
  };
  BulkRows dtr(db, table("DTR"), {"ATRIBUTO", "CODIGO", "PORCOMPANIA"});
  BulkRows dts(db, table("DTS"), {"TABLA", "CODIGO", "DESCRIPCION"});
  BulkRows dtx(db, table("DTX"), {"TABLA", "CODIGO", "COMPANIA", "DESCRIPCION"});
  for (const auto& ref : refs) {
    std::string name = ref.name;
    // These two names get descriptions in DTS but no row in DTR.
    bool defined = name != "Region" && name != "Companias";
    if (defined) dtr.add({ref.name, ref.name, ref.codes ? 0 : 1});
    if (ref.codes) {
      for (const auto& c : *ref.codes) dts.add({ref.name, c.code, c.description});
      continue;
    }
    // The prefix covers both "Ubicacion" and "Ubicaciones". Any other name without a list is
    // treated as a level, so a new kind of per-company reference needs its own case here.
    bool location = name.rfind("Ubicacion", 0) == 0;
    for (const auto& company : cat::companies()) {
      // Companies other than "01" share the second set of texts. For the levels the code comes
      // from cat::levels() and the text from the same position of cat::levels_02(), so the two
      // lists must keep the same length and order.
      bool first = std::string(company.code) == "01";
      if (location)
        for (const auto& l : cat::locations())
          dtx.add({ref.name, l.code, company.code, first ? l.description_01 : l.description_02});
      else
        for (size_t i = 0; i < cat::levels().size(); ++i)
          dtx.add({ref.name, cat::levels()[i].code, company.code,
                   (first ? cat::levels() : cat::levels_02())[i].description});
    }
  }
  summary.add("DTR", dtr.finish());
  summary.add("DTS", dts.finish());
  summary.add("DTX", dtx.finish());

  BulkRows trc(db, table("TRC"), {"COMPANIA", "NOMBRE", "INDICE"});
  // The names must be spelled as in `refs`, down to the capitals: "Ccosto" is the structure,
  // "CCosto" the classification attribute. Both lists hold the same nine names; the position
  // becomes INDICE, so Sucursales is 9 for company "01" and 1 for the others.
  const std::vector<const char*> structures = {"Ubicaciones", "Ccosto",    "Areas",
                                               "Deptos",      "Niveles",   "Grupos",
                                               "SubGrupos",   "Secciones", "Sucursales"};
  // The logistics company shows its branches and locations first.
  const std::vector<const char*> structures_02 = {"Sucursales", "Ubicaciones", "Areas",
                                                  "Deptos",     "Ccosto",      "Niveles",
                                                  "Grupos",     "SubGrupos",   "Secciones"};
  for (const auto& company : cat::companies()) {
    const auto& list = std::string(company.code) == "01" ? structures : structures_02;
    int index = 0;
    for (const char* s : list) trc.add({company.code, s, ++index});
  }
  summary.add("TRC", trc.finish());
}

void write_templates(Database& db, Summary& summary) {
  BulkRows plt(db, table("PLT"), {"POLITICA", "DESCRIPCION", "TIPO"});
  plt.add({"EVDESEMP", "Datos complementarios de la evaluación de desempeño", "Plantilla"});
  plt.add({"COMPROM", "Compromisos y metas del período", "Plantilla"});
  plt.add({"FORMACIO", "Necesidades de formación", "Plantilla"});
  plt.add({"POLADMIN", "Política: personal administrativo", "Politica"});
  plt.add({"POLDIR", "Política: personal directivo", "Politica"});
  summary.add("PLT", plt.finish());

  BulkRows plx(
      db, table("PLX"),
      {"POLITICA", "CNS_PLX", "NOMBRE", "ETIQUETA", "FORMATO", "TIPODATO", "CLASE", "LISTAVALORES",
       "DEFECTO", "VALORDEFECTO", "GRUPOWAD", "TABLA", "CAMPO", "OPERADOR", "VALOR"});
  // The fields follow the columns of PLX, except that CNS_PLX is counted when the rows are
  // written. The last four columns are for policies and stay empty for these items.
  struct Item {
    const char *policy, *name, *prompt, *picture, *type, *kind, *list, *default_marker,
        *default_value, *group;
  };
  // The order within a policy gives the item numbers, so an insertion renumbers the items after
  // it. Choices are separated by "|", and the default values given for them are among the choices.
  // IDIOMAS and CURSOS are the groups filled in WAD below.
  const std::vector<Item> items = {
      {"EVDESEMP", "FECHAENT", "Fecha de la entrevista", "@d6.", "Fecha", "Fecha", "", "", "", ""},
      {"EVDESEMP", "FORMULARIO", "Número del formulario", "@s12", "String", "", "", "Autonumerado",
       "", ""},
      {"EVDESEMP", "MODALIDAD", "Modalidad de la evaluación", "@s20", "String", "En una Lista",
       "Presencial|Virtual|Mixta", "Valor", "Presencial", ""},
      {"EVDESEMP", "HORASCAP", "Horas de capacitación en el año", "@n5", "Long", "Requerido", "",
       "", "", ""},
      {"EVDESEMP", "CUMPLIMIENTO", "Cumplimiento de metas (%)", "@n6.2", "Real", "", "", "", "",
       ""},
      {"EVDESEMP", "IDIOMA", "Idioma adicional", "@s20", "String", "En un Archivo", "", "", "",
       "IDIOMAS"},
      {"EVDESEMP", "SOPORTE", "Documento de soporte", "@s40", "String", "Documento", "", "", "",
       ""},
      {"EVDESEMP", "COMENTARIOS", "Comentarios generales", "", "Memo", "", "", "", "", ""},
      {"COMPROM", "META", "Meta principal del período", "@s40", "String", "Requerido", "", "", "",
       ""},
      {"COMPROM", "FECHAMETA", "Fecha de cumplimiento", "@d6.", "Fecha", "Fecha", "", "", "", ""},
      {"COMPROM", "AVANCE", "Avance logrado (%)", "@n6.2", "Real", "", "", "Valor", "0", ""},
      {"COMPROM", "NOTAS", "Notas del seguimiento", "", "Memo", "", "", "", "", ""},
      {"FORMACIO", "CURSO", "Curso recomendado", "@s20", "String", "En un Archivo", "", "", "",
       "CURSOS"},
      {"FORMACIO", "PRIORIDAD", "Prioridad", "@s10", "String", "En una Lista", "Alta|Media|Baja",
       "Valor", "Media", ""},
      {"FORMACIO", "HORAS", "Horas estimadas", "@n5", "Long", "", "", "", "", ""},
      {"FORMACIO", "FECHAINICIO", "Fecha de inicio", "@d6.", "Fecha", "Fecha", "", "", "", ""},
  };
  // A policy not seen before starts from 0, so its first item gets number 1 and each policy counts
  // on its own.
  std::map<std::string, int> numbers;
  for (const auto& i : items)
    plx.add({i.policy, ++numbers[i.policy], i.name, i.prompt, i.picture, i.type, i.kind, i.list,
             i.default_marker, i.default_value, i.group, "", "", "", ""});
  // The policies are criteria over the employee table.
  plx.add({"POLADMIN", 1, "GRUPO", "Grupo de personal", "", "String", "", "", "", "", "", "EMP",
           "GRUPO", "=", "ADMINISTRATIVO"});
  // Covers N1 alone, whereas write_employees treats N1 and N2 alike as senior.
  plx.add({"POLDIR", 1, "NIVEL", "Nivel del cargo", "", "String", "", "", "", "", "", "EMP",
           "NIVEL", "=", "N1"});
  summary.add("PLX", plx.finish());

  BulkRows wad(db, table("WAD"), {"GRUPO", "CODIGO", "DESCRIPCION"});
  for (auto [code, name] : std::vector<std::pair<const char*, const char*>>{
           {"ALE", "Alemán"}, {"FRA", "Francés"}, {"ING", "Inglés"}, {"POR", "Portugués"}})
    wad.add({"IDIOMAS", code, name});
  // The same codes as in CUR, so that a course chosen in the FORMACIO template is one of the
  // company's courses.
  for (const auto& c : cat::courses()) wad.add({"CURSOS", c.code, c.description});
  summary.add("WAD", wad.finish());
}

// Writes the forms at three levels: the form, its parts and the contents of each part, tied
// together by CNSFMT and CNSFMTM. The codes repeated from one table to the next have to stay
// equal.
void write_documents(Database& db, Summary& summary) {
  BulkRows fmt(db, table("FMT"), {"CNSFMT", "DESCRIPCION", "POLITICA", "TP_FMT"});
  fmt.add({"EVDES", "Formato de evaluación de desempeño", "", "Ev"});
  fmt.add({"EVDIR", "Formato de evaluación de directivos", "POLDIR", "Ev"});
  fmt.add({"CONTRATO", "Contrato individual de trabajo", "", "Co"});
  summary.add("FMT", fmt.finish());

  BulkRows fmtm(db, table("FMTM"), {"CNSFMT", "CNSFMTM", "DESCRIPCION", "PRIORIDAD"});
  for (const char* f : {"EVDES", "EVDIR"}) {
    fmtm.add({f, "01", "Datos generales", 1});
    fmtm.add({f, "02", "Evaluación de competencias", 2});
    fmtm.add({f, "03", "Plan de desarrollo", 3});
  }
  fmtm.add({"CONTRATO", "01", "Cláusulas", 1});
  summary.add("FMTM", fmtm.finish());

  BulkRows fmtx(db, table("FMTX"),
                {"CNSFMT", "CNSFMTM", "CNSFMTX", "TITULO", "TIPO", "DESTINO", "POLITICA"});
  // DESTINO is read according to TIPO: a template of write_templates for "Plantilla", a relation
  // of RMU for "Relaciones". CNSFMTX starts again at 1 in each part.
  for (const char* f : {"EVDES", "EVDIR"}) {
    fmtx.add({f, "01", 1, "Información complementaria", "Plantilla", "EVDESEMP", ""});
    fmtx.add({f, "02", 1, "Resultados por competencia", "Tabla", "HEVMRelaciones", ""});
    fmtx.add({f, "02", 2, "Relaciones del cargo", "Relaciones", "CARGO", ""});
    fmtx.add({f, "03", 1, "Compromisos y metas", "Plantilla", "COMPROM", ""});
    fmtx.add({f, "03", 2, "Necesidades de formación", "Plantilla", "FORMACIO", "POLADMIN"});
  }
  fmtx.add({"CONTRATO", "01", 1, "Datos del contrato", "Plantilla", "COMPROM", ""});
  summary.add("FMTX", fmtx.finish());
}

}  // namespace

// A fixed day instead of the system clock, so that ages and entry dates do not depend on when the
// demo is filled.
int reference_day() { return platform::text::day_number(2026, 11, 30); }

// The list of jobs is worked out once and shared, so that the employees hold only jobs that
// write_jobs has put into OFI. The writers that draw at random have separate streams, so a change
// in the draws of one leaves the data of the others alone.
void write_company(Database& db, uint32_t seed, int employees, Summary& summary) {
  auto jobs = jobs_for(employees);
  write_references(db, seed, summary);
  write_organisation(db, summary);
  write_jobs(db, seed, jobs, summary);
  write_employees(db, seed, employees, jobs, summary);
  write_templates(db, summary);
  write_documents(db, summary);
}

}  // namespace suite::demo::detail
