/*
 * Prints the selected evaluations by joining three sources in memory: the ordered list of pairs, a
 * Catalogue read once for the whole report, and a Chunk of rows read for a run of employees.
 * print_report drives the loop and a Printer turns each pair into bands on the layout, looking its
 * rows up by (employee, evaluation). The Printer remembers the last employee to know when a page
 * must start, so pairs must arrive grouped by employee. What a lookup does not find is left blank
 * or skipped, not treated as an error.
 */
#include "qxev/reports/report_printing.h"

#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/text/text.h"
#include "suite/dictionary/dictionary.h"

namespace qxev::reports {

namespace db = platform::db;
namespace text = platform::text;

namespace {

// Employees whose rows are read together.
constexpr size_t kChunk = 250;

db::Database& database() { return db::file(suite::table("HEVE")).database(); }

// Trailing blanks are cut so that codes read from different tables match as map keys.
std::string cell(const soci::row& r, size_t i) { return std::string(text::clip(db::row_text(r, i))); }

// Binds the values as text in the order of the statement's question marks, so their number and
// order must agree with the SQL. The callback cannot end the reading early.
void each(const std::string& sql, const std::vector<std::string>& values,
          const std::function<void(const soci::row&)>& on_row) {
  db::Query q(database(), sql);
  for (const auto& v : values) q.bind(v);
  db::each_or_halt(q, [&](const soci::row& r) {
    on_row(r);
    return true;
  });
}

using Pair = std::pair<std::string, std::string>;  // employee, evaluation

// What the format says to print: its items and each item's entries.
struct Entry {
  std::string title, kind, target;
};
struct Item {
  bool found = false;
  std::string description;
  std::vector<Entry> entries;
};
struct TemplateVariable {
  std::string name, type;
};

// Holds the descriptions that do not depend on the employee. The two flags record which kinds of
// entry the requested items contain, and so which further tables are worth reading, here and in
// read_chunk.
struct Catalogue {
  std::map<std::string, Item> items;                                  // by item code
  std::map<std::pair<std::string, int>, TemplateVariable> variables;  // template, number
  std::map<std::string, std::string> factors;                         // code -> description
  std::map<Pair, std::string> questions;  // factor, question -> description
  std::map<std::string, std::pair<std::string, int>> headers;  // evaluation -> description, FIV
  bool templates = false, factor_table = false;
};

// Shared by read_catalogue and Printer, so the rows are loaded under the same condition that
// prints them.
bool is_factor_table(const Entry& e) {
  return text::upper(e.kind) == "TABLA" && text::upper(e.target) == "HEVM";
}

Catalogue read_catalogue(const ReportRequest& request) {
  Catalogue c;
  const std::string& format = request.format;
  each("SELECT CNSFMTM, DESCRIPCION FROM FMTM WHERE CNSFMT = ?", {format},
       [&](const soci::row& r) {
         Item& item = c.items[cell(r, 0)];
         item.found = true;
         item.description = cell(r, 1);
       });
  // The items must already be loaded: an entry whose item is unknown is dropped. One with a blank
  // target is dropped as well, so not even its title prints.
  each("SELECT CNSFMTM, TITULO, TIPO, DESTINO FROM FMTX WHERE CNSFMT = ? ORDER BY CNSFMTM, CNSFMTX",
       {format}, [&](const soci::row& r) {
         auto it = c.items.find(cell(r, 0));
         if (it == c.items.end()) return;
         Entry e{cell(r, 1), cell(r, 2), cell(r, 3)};
         if (e.target.empty()) return;
         it->second.entries.push_back(std::move(e));
       });
  // Only requested items count here. If a format has a template entry but its item was not asked
  // for, neither PLX nor HEVX is read for it.
  for (const auto& code : request.items) {
    auto it = c.items.find(std::string(text::clip(code)));
    if (it == c.items.end()) continue;
    for (const Entry& e : it->second.entries) {
      c.templates |= text::upper(e.kind) == "PLANTILLA";
      c.factor_table |= is_factor_table(e);
    }
  }
  if (c.templates) {
    each("SELECT POLITICA, CNS_PLX, NOMBRE, TIPODATO FROM PLX", {}, [&](const soci::row& r) {
      c.variables[{cell(r, 0), static_cast<int>(db::row_number(r, 1))}] = {cell(r, 2), cell(r, 3)};
    });
  }
  if (c.factor_table) {
    each("SELECT CNSFTE, DESCRIPCION FROM FTE", {},
         [&](const soci::row& r) { c.factors[cell(r, 0)] = cell(r, 1); });
    each("SELECT CNSFTE, CNSFTEG, DESCRIPCION FROM FTEG", {},
         [&](const soci::row& r) { c.questions[{cell(r, 0), cell(r, 1)}] = cell(r, 2); });
  }
  // Covers the range of codes without the date condition; extra headers do no harm, since they are
  // looked up only for selected pairs.
  each("SELECT CNSHEV, DESCRIPCION, FIV FROM HEV WHERE CNSHEV BETWEEN ? AND ?",
       {request.range.from, request.range.to}, [&](const soci::row& r) {
         c.headers[cell(r, 0)] = {cell(r, 1), db::row_date(r, 2)};
       });
  return c;
}

struct Assignment {
  std::string evaluator, evaluator_name;
  EmployeeValues employee;
};
struct AdditionalDatum {
  std::string policy;
  int number = 0;
  int date = 0;
  std::string text;
  double value = 0;
  std::string memo;
};
struct ResultLine {
  FactorValues values;
};

// The rows of one chunk of employees.
struct Chunk {
  std::map<Pair, Assignment> assignments;
  std::map<Pair, std::vector<AdditionalDatum>> data;
  std::map<Pair, std::vector<ResultLine>> lines;
};

// Reads everything between the first and last employee codes, which holds the whole chunk because
// the pairs are sorted by employee. The date range is not applied, so rows of unselected pairs may
// be loaded; nothing looks them up. The tables for templates and factors are read only when the
// catalogue's flags ask for them.
Chunk read_chunk(const ReportRequest& request, const Catalogue& c, const std::string& first,
                 const std::string& last) {
  Chunk chunk;
  const std::vector<std::string> range = {request.range.from, request.range.to, first, last};
  // The left joins keep an assignment whose employee, job or evaluator has no matching row; the
  // names then come out blank.
  each("SELECT HEVE.EMPLEADO, HEVE.CNSHEV, HEVE.EVALUADOR, E.APELLIDOS, E.NOMBRES, "
       "E.DOCTO_IDENT, E.OFICIO, O.DESCRIPCION, V.APELLIDOS, V.NOMBRES, P.NOMBRE FROM HEVE "
       "LEFT JOIN EMP E ON E.EMPLEADO = HEVE.EMPLEADO LEFT JOIN OFI O ON O.OFICIO = E.OFICIO "
       "LEFT JOIN EMP V ON V.EMPLEADO = HEVE.EVALUADOR LEFT JOIN PRO P ON P.CODIGO = HEVE.EVALUADOR "
       "WHERE HEVE.CNSHEV BETWEEN ? AND ? AND HEVE.EMPLEADO BETWEEN ? AND ?",
       range, [&](const soci::row& r) {
         Assignment& a = chunk.assignments[{cell(r, 0), cell(r, 1)}];
         a.evaluator = cell(r, 2);
         // An evaluator who is not an employee is an external person, named by PRO.
         a.evaluator_name = person_name(cell(r, 8), cell(r, 9));
         if (a.evaluator_name.empty()) a.evaluator_name = cell(r, 10);
         a.employee = {cell(r, 0), person_name(cell(r, 3), cell(r, 4)), cell(r, 5), cell(r, 6),
                       cell(r, 7)};
       });
  if (c.templates) {
    // The order set here is the order of printing, since print_template walks the vector as it was
    // filled.
    each("SELECT EMPLEADO, CNSHEV, POLITICA, CNS_PLX, FECHA, TEXTO, VALOR, MEMOS FROM HEVX "
         "WHERE CNSHEV BETWEEN ? AND ? AND EMPLEADO BETWEEN ? AND ? "
         "ORDER BY EMPLEADO, CNSHEV, POLITICA, CNS_PLX",
         range, [&](const soci::row& r) {
           chunk.data[{cell(r, 0), cell(r, 1)}].push_back(
               {cell(r, 2), static_cast<int>(db::row_number(r, 3)), db::row_date(r, 4), cell(r, 5),
                db::row_number(r, 6), cell(r, 7)});
         });
  }
  if (c.factor_table) {
    each("SELECT EMPLEADO, CNSHEV, CNSFTE, CNSFTEG, COD_VALOR, VALORASGN, FTEVALOR FROM HEVM "
         "WHERE CNSHEV BETWEEN ? AND ? AND EMPLEADO BETWEEN ? AND ? "
         "ORDER BY EMPLEADO, CNSHEV, CNSFTE, CNSHEVM",
         range, [&](const soci::row& r) {
           FactorValues v;
           v.factor = cell(r, 2);
           v.question = cell(r, 3);
           v.value_code = cell(r, 4);
           v.assigned = db::row_number(r, 5);
           v.proposed = db::row_number(r, 6);
           // A factor or question without a catalogue row keeps its code and gets a blank
           // description.
           auto f = c.factors.find(v.factor);
           if (f != c.factors.end()) v.factor_description = f->second;
           auto q = c.questions.find({v.factor, v.question});
           if (q != c.questions.end()) v.question_description = q->second;
           chunk.lines[{cell(r, 0), cell(r, 1)}].push_back({std::move(v)});
         });
  }
  return chunk;
}

// Rounds whole numbers to the nearest, halves away from zero: 2.5 gives "3" and -2.5 gives "-3".
std::string number_text(double v, bool whole) {
  if (whole) return std::to_string(std::llround(v));
  return text::plain_number(v);
}

// Keeps references to the request, catalogue and layout, which must outlive it. One Printer serves
// the whole report, because employee_ has to survive from one chunk to the next.
class Printer {
 public:
  Printer(const ReportRequest& request, const Catalogue& c, platform::report::Layout& layout)
      : request_(request), c_(c), layout_(layout),
        width_(layout.format().body.w - kRightMargin) {}

  void print(const QheveEntry& entry, const Chunk& chunk) {
    const Pair key{entry.EMPLEADO, entry.CNSHEV};
    static const Assignment none;
    auto a = chunk.assignments.find(key);
    const Assignment& assignment = a == chunk.assignments.end() ? none : a->second;
    EmployeeValues employee = assignment.employee;
    // The code comes from the pair itself, so it prints even when the chunk has no assignment for
    // it.
    employee.code = entry.EMPLEADO;
    const ReportFonts& f = request_.fonts;
    if (entry.EMPLEADO != employee_) {
      // Each employee starts a page, whose header names the employee; the page before closes
      // with its own signatures.
      employee_ = entry.EMPLEADO;
      layout_.new_page();
      HeaderValues header = request_.header;
      header.employee_name = employee.name;
      layout_.set_header(page_header(header, f, width_));
      layout_.print(platform::report::Band{});
      layout_.set_footer(page_footer(employee.name, assignment.evaluator_name, f, width_));
      layout_.print(employee_band(employee, f, width_));
    } else {
      // The page goes on for the same employee, but another evaluation can have another evaluator,
      // so the footer's signature is renewed.
      layout_.set_footer(page_footer(employee.name, assignment.evaluator_name, f, width_));
    }
    EvaluationValues evaluation{entry.CNSHEV, {}, {}, assignment.evaluator,
                                assignment.evaluator_name};
    auto h = c_.headers.find(entry.CNSHEV);
    if (h != c_.headers.end()) {
      evaluation.description = h->second.first;
      evaluation.start_date = report_date(h->second.second);
    }
    layout_.print(evaluation_band(evaluation, f, width_));
    for (const auto& code : request_.items) {
      if (text::clip(code).empty()) continue;
      auto it = c_.items.find(std::string(text::clip(code)));
      // A requested code that the format does not have is passed over without a message.
      if (it == c_.items.end() || !it->second.found) continue;
      layout_.print(item_title_band(it->second.description, f, width_));
      // An entry that is neither a template nor the factor table prints its title alone.
      for (const Entry& e : it->second.entries) {
        layout_.print(entry_title_band(e.title, f, width_));
        if (text::upper(e.kind) == "PLANTILLA") {
          print_template(e.target, key, chunk);
        } else if (is_factor_table(e)) {
          print_factors(key, chunk);
        }
      }
    }
  }

 private:
  void print_template(const std::string& policy, const Pair& key, const Chunk& chunk) {
    auto d = chunk.data.find(key);
    if (d == chunk.data.end()) return;
    const ReportFonts& f = request_.fonts;
    // Data of all policies of the pair lie in one vector, so those of other templates are filtered
    // out. A datum whose variable is not in the catalogue, or whose type is none of those below,
    // prints nothing.
    for (const AdditionalDatum& datum : d->second) {
      if (datum.policy != policy) continue;
      auto v = c_.variables.find({policy, datum.number});
      if (v == c_.variables.end()) continue;
      const std::string type = text::upper(text::clip(v->second.type));
      const std::string& name = v->second.name;
      if (type == "STRING") {
        layout_.print(template_value_band(name, datum.text, f, width_));
      } else if (type == "LONG" || type == "REAL") {
        layout_.print(template_value_band(name, number_text(datum.value, type == "LONG"), f, width_));
      } else if (type == "FECHA") {
        layout_.print(template_value_band(name, report_date(datum.date), f, width_));
      } else if (type == "MEMO") {
        layout_.print(template_value_band({}, {}, f, width_));
        // The memo is broken with the same font and width it is printed in, and each line gets its
        // own band.
        for (const auto& line :
             platform::report::break_lines(datum.memo, kTextLineWidth, f.normal))
          layout_.print(text_line_band(line, f));
      }
    }
  }

  void print_factors(const Pair& key, const Chunk& chunk) {
    const ReportFonts& f = request_.fonts;
    layout_.print(factor_headings_band(f, width_));
    auto l = chunk.lines.find(key);
    // The headings are already printed by now, so a pair without results shows an empty table.
    if (l == chunk.lines.end()) return;
    for (const ResultLine& line : l->second) layout_.print(factor_line_band(line.values, f, width_));
  }

  const ReportRequest& request_;
  const Catalogue& c_;
  platform::report::Layout& layout_;
  int width_;
  std::string employee_;
};

}  // namespace

std::string person_name(const std::string& surnames, const std::string& names) {
  const std::string s(text::clip(surnames)), n(text::clip(names));
  // With one part blank the other stands alone, without a stray separator. A blank result tells
  // read_chunk to take the evaluator's name from PRO.
  if (s.empty()) return n;
  if (n.empty()) return s;
  return s + " " + n;
}

size_t print_report(const ReportRequest& request, platform::report::Layout& layout,
                    const ReportProgress& progress, bool* stopped) {
  if (stopped) *stopped = false;
  const std::vector<QheveEntry> entries = select_evaluations(request.range);
  // With nothing selected, neither the catalogue is read nor the layout touched.
  if (entries.empty()) return 0;
  const Catalogue catalogue = read_catalogue(request);
  Printer printer(request, catalogue, layout);
  // The limit counts pairs, and a chunk grows past it to finish an employee. If pairs 249 to 251,
  // counted from 0, share one employee, end moves from 250 to 252 and the next chunk starts there.
  for (size_t start = 0; start < entries.size();) {
    // A chunk ends with an employee, so that no employee's rows are read twice.
    size_t end = std::min(entries.size(), start + kChunk);
    while (end < entries.size() && entries[end].EMPLEADO == entries[end - 1].EMPLEADO) ++end;
    const Chunk chunk =
        read_chunk(request, catalogue, entries[start].EMPLEADO, entries[end - 1].EMPLEADO);
    for (size_t i = start; i < end; ++i) {
      printer.print(entries[i], chunk);
      // Asked after the pair is printed, so a refusal after the third pair returns 3. Without a
      // progress function the printing runs to the end.
      if (progress && !progress(i + 1, entries.size())) {
        if (stopped) *stopped = true;
        return i + 1;
      }
    }
    start = end;
  }
  return entries.size();
}

}  // namespace qxev::reports
