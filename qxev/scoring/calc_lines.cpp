/*
 * Pages through the selected result lines with keyset queries and regroups them by employee. The
 * constructor builds two statements, one for the first chunk and one that resumes after the last
 * key read. Callers loop on next(), which takes lines from the current chunk, calls fetch() when
 * it runs out, and sorts the collected employee before returning it. Catalogue codes become
 * numbers in the caller's Codes as rows arrive, so that same object is needed to turn them back
 * into text.
 */
#include "qxev/scoring/calc_lines.h"

#include <soci/soci.h>

#include <algorithm>

#include "platform/db/rejected.h"
#include "qxev/scoring/calc_log.h"

namespace qxev::scoring {

namespace {

constexpr size_t kChunkRows = 8192;

// The column order is a contract with fetch(), which reads the values by position, 0 to 7.
const char* kColumns =
    "SELECT EMPLEADO, CNSHEVM, OFICIO, HABILIDAD, CODPREGUNTA, CNSHETV, LIMITE_INF, EVALUADOR "
    "FROM HEVM WHERE ";

}  // namespace

// The text is stored first and the map's key views that stored copy, since the caller's view may
// not outlive the call.
uint32_t Codes::intern(std::string_view text) {
  auto it = ids_.find(text);
  if (it != ids_.end()) return it->second;
  texts_.emplace_back(text);
  uint32_t id = static_cast<uint32_t>(texts_.size() - 1);
  ids_.emplace(std::string_view(texts_.back()), id);
  return id;
}

// The placeholders stand in the order in which values() lists its texts; change both together.
std::string Selection::condition() const {
  std::string s = "CNSHEV = ?";
  if (!whole_evaluation) s += " AND EMPLEADO = ?";
  return s + " AND INDEVALUACION IN ('C', 'c')";
}

std::vector<std::string> Selection::values() const {
  if (whole_evaluation) return {cnshev};
  return {cnshev, empleado};
}

std::string Selection::text() const { return kColumns + condition(); }

std::string Selection::description() const { return describe(text(), values()); }

// Values "7" and "A1" are appended as ('7', 'A1') after two blanks.
std::string describe(const std::string& text, const std::vector<std::string>& values) {
  std::string s = text + "  (";
  for (size_t i = 0; i < values.size(); ++i) s += (i ? ", '" : "'") + values[i] + "'";
  return s + ")";
}

// One chunk's rows, and the statements that read them: the first chunk, and every later one
// from the last key read.
struct LineReader::Chunk {
  std::vector<std::string> empleado;
  std::vector<Line> lines;
  size_t rows = 0, at = 0;
  bool started = false, more = true;
  std::vector<std::string> values;  // the selection's
  std::string after_empleado, after_cnshevm;
  std::unique_ptr<platform::db::RowSource> first, later;
  std::string first_text, later_text;
  // One memory per column, as a shared one would be overwritten by the next column of the same
  // row.
  RepeatedCode c_oficio, c_habilidad, c_codpregunta, c_cnshetv;
};

LineReader::LineReader(platform::db::Database& db, const Selection& selection, Codes& codes,
                       const std::string& also)
    : db_(db), selection_(selection), codes_(codes), chunk_(std::make_unique<Chunk>()) {
  Chunk& c = *chunk_;
  c.values = selection.values();
  const std::string order = " ORDER BY EMPLEADO, CNSHEVM LIMIT " + log_count(kChunkRows);
  const std::string text = selection.text() + (also.empty() ? "" : " AND " + also);
  c.first_text = text + order;
  // The pair compares as a whole: a later employee, or the same employee with a greater CNSHEVM.
  // An employee cut by a chunk's end thus resumes at the next line.
  c.later_text = text + " AND (EMPLEADO, CNSHEVM) > (?, ?)" + order;
  c.empleado.resize(kChunkRows);
  c.lines.resize(kChunkRows);
}

LineReader::~LineReader() = default;

bool LineReader::fetch() {
  Chunk& c = *chunk_;
  if (!c.more) return false;
  const std::string* text = c.started ? &c.later_text : &c.first_text;
  size_t rows = 0;
  std::vector<std::string_view> values(c.values.begin(), c.values.end());
  if (c.started) {
    values.push_back(c.after_empleado);
    values.push_back(c.after_cnshevm);
  }
  // The statement asks for no more rows than the chunk holds, and is read to its end, so that
  // it lets go of the tables before the calculation writes.
  platform::db::each_or_halt(db_, c.started ? c.later : c.first, *text, values,
                             [&](const platform::db::RowSource& source) {
                               c.empleado[rows].assign(source.text(0));
                               Line& l = c.lines[rows];
                               l.cnshevm.assign(source.text(1));
                               l.oficio = c.c_oficio.id(codes_, source.text(2));
                               l.habilidad = c.c_habilidad.id(codes_, source.text(3));
                               l.codpregunta = c.c_codpregunta.id(codes_, source.text(4));
                               l.cnshetv = c.c_cnshetv.id(codes_, source.text(5));
                               l.limite_inf = source.number(6);
                               l.evaluador.assign(source.text(7));
                               ++rows;
                             });
  c.rows = rows;
  c.at = 0;
  // A full chunk may have more behind it. With exactly 8192 lines, a second read finds none and
  // fetch() returns false.
  c.more = c.rows == kChunkRows;
  if (!c.started) c.first.reset();
  if (!c.more) c.later.reset();
  c.started = true;
  if (c.rows > 0) {
    // Copied out because the next read overwrites the rows while these two values are bound to it.
    c.after_empleado = c.empleado[c.rows - 1];
    c.after_cnshevm = c.lines[c.rows - 1].cnshevm;
  }
  return c.rows > 0;
}

bool LineReader::next(EmployeeLines& out) {
  Chunk& c = *chunk_;
  out.lines.clear();
  bool have = false;
  for (;;) {
    if (c.at == c.rows && !fetch()) break;
    const size_t i = c.at;
    // The line is left unconsumed, so the following call starts with it.
    if (have && c.empleado[i] != out.empleado) break;
    if (!have) {
      out.empleado = c.empleado[i];
      have = true;
    }
    out.lines.push_back(c.lines[i]);
    ++c.at;
  }
  if (!have) return false;
  // Sorting waits until here because an employee's lines may come from several chunks.
  in_calculation_order(out.lines, codes_);
  return true;
}

void in_calculation_order(std::vector<Line>& lines, const Codes& codes) {
  // Texts compare by their bytes, as both databases order them.
  std::stable_sort(lines.begin(), lines.end(), [&](const Line& a, const Line& b) {
    // Numbers follow first appearance, not the alphabet, so they settle equality only and the
    // texts decide the order.
    if (a.oficio != b.oficio) return codes.text(a.oficio) < codes.text(b.oficio);
    if (a.habilidad != b.habilidad) return codes.text(a.habilidad) < codes.text(b.habilidad);
    return a.evaluador < b.evaluador;
  });
}

}  // namespace qxev::scoring
