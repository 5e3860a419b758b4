/*
 * Holds the fixed lists of table codes open to import and export, and looks codes up in them. A
 * lookup passes through the list first and the dictionary second, so both have to know a code
 * before a table comes back.
 */
#include "suite/exchange/tables.h"

#include <algorithm>

#include "platform/text/text.h"
#include "suite/dictionary/dictionary.h"

namespace suite::exchange {

const std::vector<std::string>& importable_tables() {
  // WDUM is a work table that keeps no rows.
  static const std::vector<std::string> codes = {
      "EMP",  "OFI",  "OFX",  "PRO",  "CIU",  "REL",  "RSI",  "CCF",  "NOM",  "ARE",
      "CCO",  "DPT",  "SCI",  "TRC",  "DTR",  "DTS",  "DTX",  "PLT",  "PLX",  "FMT",
      "FMTM", "FMTX", "HAB",  "HABT", "OHA",  "OHAV", "CUR",  "OHAC", "WAD",  "RMU",
      "EMPF", "EPT",  "IDD",  "VSV",  "CNS",  "FTE",  "FTEG", "FTEV", "HETV", "HETP"};
  return codes;
}

const std::vector<std::string>& exportable_tables() {
  static const std::vector<std::string> codes = [] {
    // Starting from the importable codes keeps every table that can be brought in exportable too;
    // a code added there appears here by itself.
    std::vector<std::string> c = importable_tables();
    for (const char* own : {"HEV", "HEVV", "HEVE", "HEVP", "HEVM", "HEVX", "HEPA", "HEPD"})
      c.push_back(own);
    return c;
  }();
  return codes;
}

namespace {
const platform::db::Table* in_list(const std::vector<std::string>& list, const std::string& code) {
  // The lists hold capitals, so emp finds EMP. An unlisted code gives nullptr even if the
  // dictionary has that table.
  const std::string up = platform::text::upper(code);
  if (std::find(list.begin(), list.end(), up) == list.end()) return nullptr;
  return dictionary().find(up);
}
}  // namespace

const platform::db::Table* importable(const std::string& code) {
  return in_list(importable_tables(), code);
}
const platform::db::Table* exportable(const std::string& code) {
  return in_list(exportable_tables(), code);
}

std::string joined(const std::vector<std::string>& codes) {
  std::string s;
  for (const auto& c : codes) s += (s.empty() ? "" : ", ") + c;
  return s;
}

}  // namespace suite::exchange
