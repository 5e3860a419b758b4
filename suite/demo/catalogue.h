#pragma once
// The fixed part of the demo company: what a Colombian manufacturing and distribution group
// would have in its master tables. Chance (suite/demo/random.h) only decides who the people
// are, where they work and how the weights fall.
#include <string>
#include <vector>

namespace suite::demo::catalogue {

struct Code {
  const char* code;
  const char* description;
};

struct Company {
  const char* code;
  const char* name;
};

struct Area {
  const char* code;
  const char* description;
  const char* division;
  const char* company;  // the company its people are on the payroll of
};

struct Department {
  const char* code;
  const char* description;
  const char* area;
  const char* subdivision;
  const char* cost_centre;
};

// Where the holders of a job work: at head office (Bogota, some in Medellin) or in every
// branch; in the branch's offices or in its plant or warehouse.
enum class Placement { Corporate, Regional };
enum class Site { Office, Plant };

struct Job {
  const char* code;
  const char* description;
  const char* superior;  // blank for the top of the hierarchy
  const char* department;
  const char* group;           // personnel group (GRUPO)
  const char* level;           // NIVEL
  const char* employee_class;  // CLASE_EMP
  const char* competencies;    // HAB codes separated by blanks; blank: the job is not evaluated
  double share;                // relative number of holders beyond the first one
  Placement placement;
  Site site;
};

struct Competency {
  const char* code;
  const char* description;
  const char* type;
  std::vector<const char*> questions;
  std::vector<const char*> courses;
};

struct City {
  const char* code;
  const char* name;
  double birth_weight;  // how often it is somebody's city of birth
};

struct Branch {
  const char* code;
  const char* description;
  const char* city;
  const char* region;
  const char* fund;  // compensation fund (CCF) of the region
  const char* office;
  const char* plant;
  double weight;                    // share of the regional staff
  std::vector<const char*> nearby;  // cities of residence around it, besides its own
};

struct Location {
  const char* code;
  const char* description_01;  // up to 20 characters: per-company reference data (DTX)
  const char* description_02;
};

struct Payroll {
  const char* type;
  const char* code;
  const char* description;
};

const std::vector<Company>& companies();
const std::vector<Area>& areas();
const std::vector<Department>& departments();
const std::vector<Job>& jobs();  // in hierarchy order: a superior job before its subordinates
const std::vector<Code>& competency_types();
const std::vector<Competency>& competencies();
const std::vector<Code>& courses();
const std::vector<City>& cities();
const std::vector<Branch>& branches();
const std::vector<Location>& locations();
const std::vector<Code>& levels();        // NIVEL of company 01
const std::vector<Code>& levels_02();     // the same codes as company 02 names them
const std::vector<Code>& groups();        // GRUPO
const std::vector<Code>& subgroups();     // SUBGRUPO
const std::vector<Code>& classes();       // CLASE_EMP
const std::vector<Code>& divisions();     // DIVISION
const std::vector<Code>& subdivisions();  // SUBDIVISION
const std::vector<Code>& projects();      // PROYECTO
const std::vector<Code>& regions();       // REGION
const std::vector<Code>& labour_relations();
const std::vector<Code>& union_relations();
const std::vector<Code>& funds();  // CCF, 4-character codes
const std::vector<Payroll>& payrolls();
const std::vector<Code>& external_jobs();  // OFX
const std::vector<const char*>& male_names();
const std::vector<const char*>& female_names();
const std::vector<const char*>& surnames();
const std::vector<const char*>& street_kinds();

}  // namespace suite::demo::catalogue
