/*
 * Picks the format whose policy the employee meets and flattens it into a list of lines: the
 * format itself, then each section followed by its items. Sections and items are read with one
 * statement each and joined in memory by section code, so the number of reads does not grow with
 * the sections. Policies are tested after those reads have finished, because PolicyTest runs
 * statements of its own. Numbering comes last, since it depends on which items were kept.
 */
#include "qxev/scoring/evaluation_format.h"

#include <cstdio>
#include <map>

#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/text/text.h"
#include "qxev/scoring/evaluation_policy.h"
#include "suite/dictionary/dictionary.h"

namespace qxev {

namespace db = platform::db;
namespace text = platform::text;

namespace {

constexpr const char* kRootAction = "Evaluacion";
constexpr const char* kSectionAction = "HistoriaClínicaOcupacional";

db::Database& database() { return db::file(suite::table("FMT")).database(); }

using Rows = std::function<bool(const soci::row&)>;

// Hands the rows of q to on_row and sends a refusal to the halt that leaves the statement out.
// choose_format has its own handler because it passes the statement's text along.
void each_or_stop(db::Query& q, const Rows& on_row) {
  try {
    q.each(on_row);
  } catch (const soci::soci_error& e) {
    db::halt_rejected_without_statement(
        db::refusal_error_text(e), std::string(text::clip(db::refusal_source_text(database(), e))));
  }
}

std::string cell(const soci::row& r, size_t i) { return std::string(text::clip(db::row_text(r, i))); }

void number_and_colour(std::vector<FormatLine>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    char order[8];
    std::snprintf(order, sizeof order, "%03zu", (i + 1) % 1000);
    lines[i].order = order;
    lines[i].colour = level_colour(lines[i].level);
  }
}

}  // namespace

// format_tree produces levels -1, 2 and 3, so its first line falls to the default and gets no
// colour of its own.
std::string level_colour(int level) {
  switch (level) {
    case 1:
      return "#000000";
    case 2:
      return "#0000FF";
    case 3:
      return "#800000";
    case 4:
      return "#008000";
    default:
      return {};
  }
}

std::string choose_format(const std::string& format, const std::string& employee,
                          PolicyTest& policies) {
  db::Query q(database(), "SELECT CNSFMT, POLITICA FROM FMT WHERE TP_FMT = ? AND CNSFMT = ?");
  q.bind("Ev").bind(std::string(text::clip(format)));
  // Rows are gathered first and judged after the statement has ended, so no policy is read while
  // this one is still delivering rows.
  std::vector<std::pair<std::string, std::string>> rows;
  try {
    q.each([&](const soci::row& r) {
      rows.emplace_back(cell(r, 0), cell(r, 1));
      return true;
    });
  } catch (const soci::soci_error& e) {
    db::halt_rejected_source_first(db::refusal_error_text(e), q.text(),
                                   std::string(text::clip(db::refusal_source_text(database(), e))));
  }
  for (const auto& [code, policy] : rows) {
    // A blank policy is accepted without asking PolicyTest, which therefore leaves the shared
    // criteria list alone.
    if (policy.empty() || policies.satisfied(policy, employee)) return code;
  }
  return {};
}

std::vector<FormatLine> format_tree(const std::string& format, const std::string& employee,
                                    PolicyTest& policies, bool& found) {
  std::vector<FormatLine> lines;
  const db::Table& fmt = suite::table("FMT");
  db::Record& r = db::buffer(fmt);
  r.clear();
  r.set("CNSFMT", text::clip(format));
  // The search uses the code just set in the shared FMT buffer; on success the same buffer holds
  // the row, and the description below is taken from it.
  found = db::file(fmt).fetched("FMTLLAVE");
  if (!found) return lines;
  const std::string code(text::clip(format));
  lines.push_back({.text = std::string(text::clip(r.text("DESCRIPCION"))),
                   .level = -1,
                   .action = text::upper(kRootAction)});

  // The sections, then every item of the format at once, put under their sections.
  std::vector<std::pair<std::string, std::string>> sections;
  // Sections of equal PRIORIDAD fall back to their code, which keeps the order of the tree stable.
  db::Query s(database(),
              "SELECT CNSFMTM, DESCRIPCION FROM FMTM WHERE CNSFMT = ? ORDER BY PRIORIDAD, CNSFMTM");
  s.bind(code);
  each_or_stop(s, [&](const soci::row& row) {
    sections.emplace_back(cell(row, 0), cell(row, 1));
    return true;
  });
  struct Item {
    std::string title, kind, target, policy;
  };
  // Keyed by the section code as cell() clips it, the same way the sections' own codes are read,
  // so the two match. Items whose section is not in FMTM are read but never shown.
  std::map<std::string, std::vector<Item>> items;
  db::Query x(database(),
              "SELECT CNSFMTM, TITULO, TIPO, DESTINO, POLITICA FROM FMTX WHERE CNSFMT = ? "
              "ORDER BY CNSFMTM, CNSFMTX");
  x.bind(code);
  each_or_stop(x, [&](const soci::row& row) {
    items[cell(row, 0)].push_back({cell(row, 1), cell(row, 2), cell(row, 3), cell(row, 4)});
    return true;
  });
  // A section gets its line even when it has no items or the policies refuse them all; the lookup
  // then just yields an empty list.
  for (const auto& [section, description] : sections) {
    lines.push_back({.text = description, .level = 2, .action = text::upper(kSectionAction)});
    for (const Item& i : items[section]) {
      if (!i.policy.empty() && !policies.satisfied(i.policy, employee)) continue;
      lines.push_back({.text = i.title, .level = 3, .action = i.kind, .argument = i.target});
    }
  }
  // Done after the refused items were left out, so the numbers have no gaps: with a section of two
  // items whose first is refused, the format is "001", the section "002" and the second item
  // "003".
  number_and_colour(lines);
  return lines;
}

FormatLine no_format_line() {
  // Goes through the same numbering as a real tree, so the line comes out as "001" with no colour.
  std::vector<FormatLine> one = {
      {.text = "No existe el FormatoEvaluacion", .level = -1, .action = text::upper(kRootAction)}};
  number_and_colour(one);
  return one.front();
}

}  // namespace qxev
