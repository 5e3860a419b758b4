#pragma once
// The evaluation preparation's window procedures: the register of evaluations with their
// evaluators and complementary information, the employees assigned to an evaluation, and the
// classification criteria that choose them. Each runs on the calling thread with the request
// in GlobalRequest and leaves its response in GlobalResponse.

namespace qxev {

void BrwHEV();
void FrmHEV();
void FrmHEVV();
void FrmHEVP();

void BrwHEVE();
void FrmHEVE();

void WinCla();
void FrmQCL();

// The open evaluations in selection mode, and the employees to evaluate of one of them.
void SlcHEVa();
void SlcHEVE();

}  // namespace qxev
