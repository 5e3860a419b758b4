#pragma once
// The result lines a calculation rates, read in key order a chunk at a time and handed over an
// employee at a time, in the calculation's order; neither the database library nor the
// calculation ever holds a whole evaluation. Codes of the catalogue (jobs, competencies,
// questions, rating tables) are interned, so that what the calculation learns about a code is
// kept by its number.
#include <cstdint>
#include <deque>
#include <memory>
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

// Interning with a memory of the previous row's text: most columns repeat from one line of an
// employee to the next.
class RepeatedCode {
 public:
  uint32_t id(Codes& codes, std::string_view text) {
    if (!have_ || text != last_) {
      last_.assign(text);
      last_id_ = codes.intern(text);
      have_ = true;
    }
    return last_id_;
  }

 private:
  uint32_t last_id_ = 0;
  std::string last_;
  bool have_ = false;
};

// One competency result line of an employee.
struct Line {
  uint32_t oficio = 0, habilidad = 0, codpregunta = 0, cnshetv = 0;
  std::string cnshevm, evaluador;
  double limite_inf = 0;
};

// The competency lines of one employee, in the calculation's order: job, competency,
// evaluator, and equal lines in key order.
struct EmployeeLines {
  std::string empleado;
  std::vector<Line> lines;
};

// Puts an employee's lines, read in key order, in the calculation's order: job, competency and
// evaluator, equal lines staying in key order.
void in_calculation_order(std::vector<Line>& lines, const Codes& codes);

// The competency lines of one employee of an evaluation or of a whole evaluation.
struct Selection {
  std::string cnshev;
  std::string empleado;  // blank for the whole evaluation
  bool whole_evaluation = true;

  // The lines' condition, with "?" for the values that bind() gives.
  std::string condition() const;
  std::vector<std::string> values() const;
  // The statement, with "?" for its values.
  std::string text() const;
  // The statement and its values, as the log describes it.
  std::string description() const;
};

// Reads the selection's lines in key order (employee, line number), in chunks that each start
// after the last key read, so that the calculation may write between two chunks. A refusal by
// the database halts the session.
class LineReader {
 public:
  // `also`: a further condition on the lines (SQL of the caller's own, without values).
  LineReader(platform::db::Database& db, const Selection& selection, Codes& codes,
             const std::string& also = "");
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next employee's lines; false after the last.
  bool next(EmployeeLines& out);

 private:
  struct Chunk;
  bool fetch();

  platform::db::Database& db_;
  const Selection& selection_;
  Codes& codes_;
  std::unique_ptr<Chunk> chunk_;
};

// "text  ('v1', 'v2')": a statement as the log describes it.
std::string describe(const std::string& text, const std::vector<std::string>& values);

}  // namespace qxev::scoring
