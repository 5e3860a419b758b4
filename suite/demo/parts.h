#pragma once
// The parts of the demo company, each written by its own file of suite/demo.
#include <cstdint>
#include <string>

#include "platform/db/database.h"
#include "suite/demo/demo.h"

namespace suite::demo::detail {

// The day the company's data is drawn around (ages, seniority, the sample evaluation), fixed
// so that the same seed gives the same dates whatever day the demo is made.
int reference_day();

// Master tables: employees and everything they point to, jobs with their competencies and
// questions, organisation structures and reference data, templates and documents.
void write_company(platform::db::Database& db, uint32_t seed, int employees, Summary& summary);

// The module's catalogues: factors with questions and allowed values, rating and valuation
// tables with their levels.
void write_catalogues(platform::db::Database& db, Summary& summary);

// Demo users with their groups and rights, without passwords (through the framework's
// services on the calling session).
void write_users(Summary& summary);

// The user variables the reports need to print.
void write_report_settings();

// The action plans of a few employees of the sample evaluation `evaluation`, with their
// aspects to improve, linked back to their result lines.
void write_action_plans(platform::db::Database& db, const std::string& evaluation,
                        Summary& summary);

// The items of the evaluation's templates filled for a few employees of the sample evaluation
// `evaluation`.
void write_additional_data(platform::db::Database& db, const std::string& evaluation,
                           Summary& summary);

}  // namespace suite::demo::detail
