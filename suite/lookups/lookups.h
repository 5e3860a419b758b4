#pragma once
// The other modules' lookups that the evaluation module calls, by the names they are
// registered under. Each is a selector over its master table: called on the caller's thread
// with the select request in GlobalRequest and the table's buffer primed with the code to
// position on, it leaves the chosen row in that buffer and responds 1 (completed), or 2 when
// the user cancels. Call them through the procedure registry:
//   suite::ProcedureRegistry::instance().call(suite::lookups::SlcEMP);
namespace suite::lookups {

inline constexpr const char* SlcEMP = "QXCO2:SLCEMP";      // employees (EMP)
inline constexpr const char* BrwCIU = "QXCOMUN:BRWCIU";    // cities (CIU)
inline constexpr const char* BrwOFI = "QXCOMUN:BRWOFI";    // jobs (OFI)
inline constexpr const char* BrwREL = "QXCOMUN:BRWREL";    // labour relations (REL)
inline constexpr const char* BrwRSI = "QXCOMUN:BRWRSI";    // union relations (RSI)
inline constexpr const char* BrwCCF = "QXCOMUN:BRWCCF";    // compensation funds (CCF)
inline constexpr const char* SlcWAD = "QXCOMUN:SLCWAD";    // codes of a file group (WAD)
inline constexpr const char* BrwOFX = "QXCOMUN:BRWOFX";    // jobs of external persons (OFX)
inline constexpr const char* SlcNOM = "QXNOM:SLCNOM";      // payrolls (NOM)
inline constexpr const char* BrwPLT = "QXPL:BRWPLT";       // templates (PLT)
inline constexpr const char* BrwPRO = "QXDTS:BRWPRO";      // external persons (PRO)
inline constexpr const char* BrwDTS = "QXDTS:BRWDTS";      // reference data (DTS), GLO:INDICE names the table
inline constexpr const char* BrwDTX = "QXDTS:BRWDTX";      // reference data per company (DTX)
inline constexpr const char* BrwFMT = "QXFMT:BRWFMT";      // documents (FMT)

// What some of them read besides the code primed:
// - SlcWAD shows the group its caller leaves in WAD:GRUPO (the code goes in WAD:CODIGO).
// - BrwDTS shows the reference table named in GLO:INDICE; BrwDTX that table's codes of the
//   company GLO:CIAUSR. Both set these columns in the buffer themselves: a caller primes
//   DTS:CODIGO or DTX:CODIGO.
// - BrwPLT shows the templates of the kind in GLO:TIPOPLT ("Plantilla"), every one when blank.
// - BrwFMT also leaves the chosen document's code in GLO:STRING99.

}  // namespace suite::lookups
