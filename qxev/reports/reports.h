#pragma once
// The reporting and consultation's window procedures: the evaluation report with its ranges
// and the printing itself, the consultation of evaluated employees, and the selectors of closed
// and of all evaluations. Each runs on the calling thread with the request in GlobalRequest and
// leaves its response in GlobalResponse.

namespace qxev {

void WndRptHEV();
void RptHEV();

void SlcHEVEc();

void SlcHEVc();
void SlcHEVg();

}  // namespace qxev
