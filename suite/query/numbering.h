#pragma once
// Numbering (table CNS): consecutive numbers per numbering key, each handed out once however
// many sessions and processes ask at the same time.
namespace suite {

// The next number of the numbering key in GLO:MODULO (1 for a key never used before), left in
// this thread's CNS record buffer (CNS:MODULO, CNS:NUMERO) and returned.
long OGENCNS();

}  // namespace suite
