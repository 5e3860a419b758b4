#pragma once
// Which tables a company may bring in from its own files and which it may take out.
#include <string>
#include <vector>

#include "platform/db/schema.h"

namespace suite::exchange {

// The master tables of the suite that the evaluation module reads, and its catalogues.
// Their owners are other modules, here absent: a company fills them from its own files.
const std::vector<std::string>& importable_tables();
// The importable tables and the module's own tables. The framework's tables (users and their
// password hashes, rights, screen settings) are not exported.
const std::vector<std::string>& exportable_tables();

// The dictionary's table of that code (any case) when it is in the list, or nullptr.
const platform::db::Table* importable(const std::string& code);
const platform::db::Table* exportable(const std::string& code);

// The codes of a list joined for a message: "EMP, PRO, ...".
std::string joined(const std::vector<std::string>& codes);

}  // namespace suite::exchange
