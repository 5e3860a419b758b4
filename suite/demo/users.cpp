// The demo users. They are made without passwords: a password built into the demo would be
// the same on every installation, so each user stays locked until an administrator gives it
// one with `qxev user passwd`.
#include "suite/framework/users.h"

#include <string>
#include <vector>

#include "suite/demo/parts.h"
#include "suite/framework/rights.h"
#include "suite/lookups/selector.h"

namespace suite::demo {

namespace {

struct DemoUser {
  const char* code;
  const char* name;
  const char* group;
};

const std::vector<DemoUser>& users() {
  static const std::vector<DemoUser> v = {
      {"GHUMANA", "Gestión Humana (demostración)", "GHUM"},
      {"EVALUADOR", "Evaluador de demostración", "EVAL"},
      {"CONSULTA", "Consulta de evaluaciones (demostración)", "CONS"},
  };
  return v;
}

// Every window procedure of the module, by procedure key.
const std::vector<const char*>& procedures() {
  static const std::vector<const char*> v = {
      "BrwFTE",       "FrmFTE",   "FrmFTEG",    "FrmFTEV",    "SlcFTE",     "BrwHETV",
      "FrmHETV",      "FrmHETP",  "SlcHETVv",   "SlcHETVc",   "BrwHEV",     "FrmHEV",
      "FrmHEVV",      "FrmHEVP",  "BrwHEVE",    "FrmHEVE",    "FrmQCL",     "WinCla",
      "SlcHEVE",      "SlcHEVa",  "WinEva",     "FrmHEVM",    "BrwHEVM",    "SlcHEVM",
      "ValorizaHEVE", "FrmHEVXp", "WinGenOHAV", "SlcOFIOHAV", "WinGenHEPA", "SlcTagHEVM",
      "BrwHEPA",      "FrmHEPA",  "FrmHEPD",    "SlcHEPA",    "CierreHEVE", "WndRptHEV",
      "RptHEV",       "SlcHEVc",  "SlcHEVEc",   "SlcHEVg",
  };
  return v;
}

std::string key(const char* procedure) { return std::string("Qxev:") + procedure; }

}  // namespace

std::vector<std::string> demo_users() {
  std::vector<std::string> out;
  for (const auto& u : users()) out.push_back(u.code);
  return out;
}

namespace detail {

void write_users(Summary& summary) {
  long added = 0, granted = 0;
  for (const auto& u : users())
    if (add_user(User{u.code, u.name, u.group, false, true, kCompany})) ++added;
  auto grant = [&](Grantee who, const char* code, const char* procedure, Rights r) {
    grant_rights(who, code, "QXEV", key(procedure), r);
    ++granted;
  };
  // Personnel department: prepares, scores and closes evaluations.
  for (const char* p : procedures()) grant(Grantee::Group, "GHUM", p, Rights{1, 1, 1, 0});
  // Evaluators: enter results and follow up plans, delete nothing.
  for (const char* p :
       {"SlcHEVa", "SlcHEVE", "WinEva", "FrmHEVM", "BrwHEVM", "SlcHEVM", "FrmHEVXp", "SlcHETVc",
        "SlcFTE", "SlcTagHEVM", "BrwHEPA", "FrmHEPA", "FrmHEPD", "SlcHEPA"})
    grant(Grantee::Group, "EVAL", p, Rights{1, 1, 0, 0});
  // Consultation: looks and prints.
  for (const char* p : {"BrwHEV", "SlcHEVc", "SlcHEVEc", "SlcHEVg", "WndRptHEV", "RptHEV"})
    grant(Grantee::Group, "CONS", p, Rights{0, 0, 0, 1});
  // A user's own rights take the place of the group's: this evaluator may also delete plans.
  grant(Grantee::User, "EVALUADOR", "BrwHEPA", Rights{1, 1, 1, 0});
  // The other modules' lookups, from which every group picks codes: they only show the rows.
  for (const std::string& lookup : lookups::lookup_keys())
    for (const char* group : {"GHUM", "EVAL", "CONS"}) {
      grant_rights(Grantee::Group, group, "QXEV", lookup, Rights{0, 0, 0, 1});
      ++granted;
    }
  summary.add("USR", added);
  summary.add("DER", granted);
}

}  // namespace detail

}  // namespace suite::demo
