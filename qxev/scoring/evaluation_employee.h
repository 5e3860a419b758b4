#pragma once
// What the evaluation entry shows of the employee evaluated: personal data from the employee
// master, the job, and the organisational units named by the company's structures.
#include <string>

namespace qxev {

struct EmployeeData {
  std::string code;  // blank when the employee is not in the master
  std::string names, address, city, birth_place, sex, marital_status, telephone, job;
  int entry_date = 0, birth_date = 0;  // day numbers, 0 for none
  long age = 0, children = 0;
  std::string unit, division, subdivision, group, area;
};

// The shown text of a sex code ("m" and "M" give "Masculino"), blank for any other.
std::string sex_text(const std::string& code);
// The shown text of a marital-status code, compared as stored ("Ca" gives "Casado", "ca"
// nothing).
std::string marital_text(const std::string& code);
// Whole years between `birth` and `today`, a year of `days_in_year` days (0 or less: 365).
long age_in_years(int birth, int today, double days_in_year);
// A date as "mm.dd.yyyy"; blank for no date.
std::string month_first(int day);

// Reads the employee `employee` (leaving the EMP buffer on its row, or cleared) and its job,
// cities and the units of the structures of company `company`, in their order.
EmployeeData read_employee(const std::string& employee, const std::string& company);

}  // namespace qxev
