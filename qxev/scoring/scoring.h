#pragma once
// The scoring's window procedures. Each runs on the calling thread with the request in
// GlobalRequest and leaves its response in GlobalResponse.

#include <string>

namespace qxev {

// The evaluation of one employee: the employee's data, the format's tree and its actions.
void WinEva();

// The result lines of one employee (the current HEV and HEVE records): the list, the form of
// one line, and the list in selection mode.
void BrwHEVM();
void FrmHEVM();
void SlcHEVM();

// The additional data of one employee on the items of template `template_code`.
void FrmHEVXp(const std::string& template_code);

// The valuation of the employees' totals on the evaluation's valuation table.
void ValorizaHEVE();

// The generation of a job's competency questions, and the list of those questions.
void WinGenOHAV();
void SlcOFIOHAV();

}  // namespace qxev
