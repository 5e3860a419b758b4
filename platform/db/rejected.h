#pragma once
// A statement that the database rejects halts the host session. These are the forms of the
// halt message; every caller that sends a statement picks one.
#include <soci/soci.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::db {

class Database;

// "error text, blank, statement, blank, data source's error text"; the statement goes to the
// session's clipboard.
[[noreturn]] void halt_rejected(const std::string& error_text, const std::string& statement,
                                const std::string& source_text);
// The same, naming the table: "error text, blank, table, blank, data source's error text,
// blank, statement"; the statement goes to the clipboard.
[[noreturn]] void halt_rejected_table(const std::string& error_text, const std::string& table,
                                      const std::string& statement, const std::string& source_text);
// Without the statement: "error text, blank, data source's error text"; nothing is copied.
[[noreturn]] void halt_rejected_without_statement(const std::string& error_text,
                                                  const std::string& source_text);
// The statement last, after the data source's text: "error text, blank, data source's error
// text, blank, statement"; the statement goes to the clipboard.
[[noreturn]] void halt_rejected_source_first(const std::string& error_text,
                                             const std::string& statement,
                                             const std::string& source_text);

class Query;
class RowSource;

// Runs the statement; a refusal halts with the standard form.
long execute_or_halt(Query& q);
// Runs the query, handing each row to `on_row`; a refusal halts with the standard form.
void each_or_halt(Query& q, const std::function<bool(const soci::row&)>& on_row);
// Runs `source` with `values`, handing each row to `on_row`; the source is made from `text` at
// its first use and kept for the next runs. A refusal halts with the standard form.
void each_or_halt(Database& db, std::unique_ptr<RowSource>& source, const std::string& text,
                  const std::vector<std::string_view>& values,
                  const std::function<void(const RowSource&)>& on_row);

// The error text of a refusal, and the data source's own text, as the halt message shows them.
std::string refusal_error_text(const soci::soci_error& e);
std::string refusal_source_text(Database& db, const soci::soci_error& e);

}  // namespace platform::db
