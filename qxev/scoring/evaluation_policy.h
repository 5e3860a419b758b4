#pragma once
// The policy test of the evaluation entry: whether an employee meets every criterion of a
// policy (a template whose items compare a column of the employee table with a value).
//
// A criterion may only name a column of the employee table, as the dictionary declares it,
// compare it with one of a fixed set of comparison operators, and give a value that the
// column's kind can hold; the value travels as a bound parameter. An item that names anything
// else is a configuration error: the policy then matches no employee, and the error is kept as
// a sentence naming the policy and the item.
#include <map>
#include <string>
#include <vector>

namespace platform::db {
class Database;
}

namespace qxev {

// The operators a policy criterion may use.
const std::vector<std::string>& policy_operators();

class PolicyTest {
 public:
  explicit PolicyTest(platform::db::Database& database);

  // True when the employee `employee` meets policy `policy`: it has no items, or the employee
  // exists and meets each of them. Each policy is read and counted once per employee; its
  // criteria are left in GLO:QCL.
  bool satisfied(const std::string& policy, const std::string& employee);

  // The configuration errors found so far, each once, in the order found.
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  platform::db::Database& database_;
  std::map<std::string, bool> known_;  // "policy|employee" -> result
  std::vector<std::string> errors_;
};

}  // namespace qxev
