#pragma once
// User variables of the suite (table VSV): named settings that an administrator can change,
// each with a description, a kind ("Numerica" or "Alfanumerica") and a default. A variable
// comes into being the first time a program reads it, holding its default.
#include <optional>
#include <string>

namespace suite {

inline constexpr char kNumerica[] = "Numerica";
inline constexpr char kAlfanumerica[] = "Alfanumerica";

struct Variable {
  std::string name, value, description, kind, default_value;
};

// The text value of the variable `name`; read for the first time, it is stored with the
// description, kind "Alfanumerica" and `default_value`, which is returned. The row stays in
// this thread's VSV record buffer.
std::string LEERVSV_TEXTO(const std::string& name, const std::string& description,
                          const std::string& default_value);

// The number value of the variable `name`; read for the first time, it is stored with the
// description, kind "Numerica" and `default_value`. A stored value that does not read as a
// number (blank, or text put there by hand) gives `default_value`. The row stays in this
// thread's VSV record buffer.
double LEERVSV_NUMERO(const std::string& name, const std::string& description,
                      double default_value);

// The variable `name` as stored, or nothing when it does not exist yet.
std::optional<Variable> find_variable(const std::string& name);

enum class SetOutcome { Changed, Created, NotANumber };

// Gives the variable `name` the value `value`; a variable that does not exist yet is created
// with only its value. A "Numerica" variable refuses a value that is not a number (NotANumber,
// nothing stored). Throws std::invalid_argument for a blank or too long name or value.
SetOutcome set_variable(const std::string& name, const std::string& value);

// True when `text`, without trailing blanks, is a whole decimal number ("365", "-1.5").
bool is_number(const std::string& text, double* value = nullptr);

}  // namespace suite
