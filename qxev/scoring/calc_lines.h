#pragma once
// The result lines a calculation rates: selected in one statement, in the calculation's order,
// held in memory with their codes interned, and written back in key order in batches.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/database.h"

namespace qxev::scoring {

// Each distinct text once; lines hold numbers into it. Numbers are dense from 0, so that what
// a calculation learns about a code can be kept in a vector by number.
class Codes {
 public:
  uint32_t intern(std::string_view text);
  const std::string& text(uint32_t id) const { return texts_[id]; }
  size_t size() const { return texts_.size(); }

 private:
  std::deque<std::string> texts_;  // a deque keeps the texts in place as it grows
  std::unordered_map<std::string_view, uint32_t> ids_;
};

// One competency result line and what the calculation stores on it.
struct Line {
  uint32_t empleado, oficio, habilidad, codpregunta, cnshetv, evaluador;
  std::string cnshevm;
  double limite_inf = 0;

  bool store = false;
  double puntaje = 0, factor = 0, ponderador = 0, pesoparcial = 0;
};

// The competency lines of one employee of an evaluation or of a whole evaluation. They are kept
// in key order, which keeps each employee's lines together and writes the table in its stored
// order; the calculation takes them by employee, job, competency and evaluator.
struct Selection {
  std::string cnshev;
  std::string empleado;  // blank for the whole evaluation
  bool whole_evaluation = true;

  // The statement, with "?" for its values.
  std::string text() const;
  // The statement and its values, as the log describes it.
  std::string description() const;
};

struct Lines {
  Codes codes;
  std::vector<Line> lines;      // in key order (employee, line number)
  std::vector<uint32_t> order;  // the calculation's order: employee, job, competency, evaluator
};

// Reads every line of the selection. A refusal by the database halts the session.
Lines select_lines(platform::db::Database& db, const Selection& selection);

// What the write-back rewrites: PUNTAJE and FACTOR (the grouped method), or those with
// PONDERADOR and PESOPARCIAL as well (the direct method).
enum class Written { ScoreAndFactor, AllFour };

// Writes the lines marked `store` back, in key order, in batches; returns the number of rows
// changed. A refusal halts the session, which rolls the transaction back.
long write_back(platform::db::Database& db, const std::string& cnshev, const Lines& lines,
                Written written);

// "text  ('v1', 'v2')": a statement as the log describes it.
std::string describe(const std::string& text, const std::vector<std::string>& values);

}  // namespace qxev::scoring
