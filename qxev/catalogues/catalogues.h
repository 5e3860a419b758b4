#pragma once
// The evaluation catalogues' window procedures: the factor catalogue (factors, their
// questions and allowed values) and the valuation and rating tables with their levels. Each
// runs on the calling thread with the request in GlobalRequest and leaves its response in
// GlobalResponse.
#include <string>

namespace qxev {

void BrwFTE();
void FrmFTE();
void FrmFTEG();
void FrmFTEV();
void SlcFTE();

void BrwHETV();
void FrmHETV();
void FrmHETP();
// `code`: the only table to offer, or blank for every valuation table.
void SlcHETVv(const std::string& code);
void SlcHETVc();

}  // namespace qxev
