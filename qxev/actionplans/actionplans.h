#pragma once
// The action plans' window procedures: the generation of plans from the marked result lines,
// the plans and their aspects to improve with their follow-up, and the closing of evaluations
// and its reversal. Each runs on the calling thread with the request in GlobalRequest and
// leaves its response in GlobalResponse.

#include <string>

namespace qxev {

// The generation of action plans from the result lines marked for one, and the marking.
void WinGenHEPA();
void SlcTagHEVM();

// The action plans, one plan's register, one aspect's register, and the plans in selection
// mode (consultation by state).
void BrwHEPA(const std::string& mode);
void FrmHEPA();
void FrmHEPD();
void SlcHEPA(const std::string& first, const std::string& second);

// The closing of evaluations and its reversal.
void CierreHEVE();

}  // namespace qxev
