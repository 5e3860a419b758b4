#pragma once
// The suite's companies (table CIA) and the company a user's sessions work for. A session's
// company primes the company column of new catalogue rows (GLO:CIAUSR) and names the company in
// reports and the calculation log (GLO:EMPRESA), so a database that has a company never gives a
// session a blank one.
#include <optional>
#include <string>

#include "suite/framework/users.h"

namespace suite {

struct Company {
  std::string code;  // CIA:COMPANIA, stored upper-cased
  std::string name;  // CIA:NOMBRE
};

// Adds the company, or renames it when the code exists. `principal` makes it the database's
// company, in place of any other. Throws std::invalid_argument for a blank code or a code or
// name too long.
void set_company(const Company& company, bool principal);

// The company of that code, or nothing when there is none.
std::optional<Company> find_company(const std::string& code);

// The database's company: the one marked principal (the lowest code when several are);
// nothing when no company is.
std::optional<Company> database_company();

// The company the user's sessions work for: the user's own, with its name from CIA, or the
// database's when the user has none; both blank when neither exists.
Company user_company(const User& user);

}  // namespace suite
