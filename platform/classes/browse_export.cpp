// The export of a list: all its rows, read page by page through its data view (so in the
// list's order, within its range and through its filters), written to a sheet writer as the
// list shows them.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/classes/browse.h"
#include "platform/classes/window_manager.h"
#include "platform/session/session.h"
#include "platform/ui/channel.h"
#include "platform/ui/message_box.h"

namespace platform {

namespace {

// A read that returns fewer rows than this is taken as the last one. With 2500 rows the reads give
// 1000, 1000 and 500, and the 500 ends the loop; with exactly 2000, a third read comes back empty
// and ends it.
constexpr int kPageRows = 1000;

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

// Dots go in from the right, so an insertion never shifts the positions still to come: 1234567
// becomes 1234.567 at index 4, then 1.234.567 at index 1. Up to three digits the loop doesn't run.
std::string thousands(long n) {
  std::string s = std::to_string(n);
  for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) s.insert(static_cast<size_t>(i), ".");
  return s;
}

}  // namespace

// Fixes the columns and their kinds once, then pages through view_ rather than rows_, which holds
// just the rows in view. It ends in one of three ways: a finished file handed over, a cancelled
// one removed, or a failed one removed with the error shown.
void BrowseClass::export_rows(SheetFormat format) {
  const SheetWriterFactory& make = sheet_writers();
  const std::string caption = window_.window().title;
  if (!make) {
    ui::message({.caption = caption, .text = "Esta instalación no exporta listas.",
                 .icon = ui::Icon::kExclamation});
    return;
  }
  const ui::ListData& list = list_control().list;
  // Columns of no width are skipped, so a position in the sheet can differ from the one in
  // sources_; source keeps the latter for cell().
  struct Out {
    size_t source;
    CellKind kind;
  };
  std::vector<Out> outs;
  std::vector<SheetColumn> columns;
  for (size_t i = 0; i < list.columns.size() && i < sources_.size(); ++i) {
    const ui::Column& c = list.columns[i];
    if (c.width <= 0) continue;  // kept out of view
    const ColumnSource& s = sources_[i];
    SheetColumn sc{trimmed(c.heading), CellKind::Text, c.width, -1};
    // A computed column stays Text, since it has no table column whose type could be looked up.
    if (!s.compute) {
      const db::Type type = table_.columns[static_cast<size_t>(s.column)].type;
      if (s.picture) {
        // The picture wins over the column's type: an integer column shown by a number picture is
        // written as Real with the picture's decimals.
        if (s.picture->kind == text::Picture::Kind::kNumber) {
          sc.kind = CellKind::Real;
          sc.decimals = s.picture->decimals;
        } else if (s.picture->kind == text::Picture::Kind::kDate) {
          sc.kind = CellKind::Date;
        }
      } else if (type == db::Type::Date) {
        sc.kind = CellKind::Date;
      } else if (!db::is_text_type(type)) {
        sc.kind = type == db::Type::Real ? CellKind::Real : CellKind::Integer;
      }
    }
    outs.push_back({i, sc.kind});
    columns.push_back(std::move(sc));
  }

  // Shared by all exports in the process and atomic, so two running at once for the same table
  // still get different file names.
  static std::atomic<long> serial{0};
  const std::filesystem::path path =
      std::filesystem::path(list_export_folder()) / (table_.code + "-" + std::to_string(++serial) +
                         (format == SheetFormat::kXlsx ? ".xlsx" : ".csv"));
  // Counted once before reading and used for the progress display alone; the loop's end depends on
  // the pages read.
  const long total = view_.count();
  long written = 0;
  bool cancelled = false;
  try {
    // Declared inside the try so that the writer is destroyed before a handler removes its file.
    std::unique_ptr<SheetWriter> w = make(format, path.string(), caption);
    w->begin(columns);
    std::vector<db::Record> rows = view_.first(kPageRows);
    while (!rows.empty()) {
      for (const auto& row : rows) {
        for (const Out& o : outs) {
          const ColumnSource& s = sources_[o.source];
          const ui::Cell shown = cell(o.source, row);
          // The compute test must come first: a computed column has no valid index to pass to
          // is_text. Its parsed value goes unused, because its kind is Text.
          const double value = s.compute || row.is_text(s.column)
                                   ? std::strtod(shown.text.c_str(), nullptr)
                                   : row.real(s.column);
          if (o.kind == CellKind::Text)
            w->text(shown.text);
          else if (o.kind == CellKind::Date)
            w->date(static_cast<int>(value), shown.text);
          else
            w->number(value, shown.text);
        }
        w->end_row();
      }
      written += static_cast<long>(rows.size());
      // Asked once per page, after its rows are written. With 1000 of 2500 rows done it reports
      // 40; a total of zero reports 100 instead of dividing by it.
      if (!ui::progress_or_cancel(total > 0 ? static_cast<int>(written * 100 / total) : 100,
                                  "Exportando la lista… " + thousands(written) + " de " +
                                      thousands(total) + " filas")) {
        cancelled = true;
        break;
      }
      if (static_cast<int>(rows.size()) < kPageRows) break;
      rows = view_.after(rows.back(), false, kPageRows);
    }
    if (!cancelled) w->finish();
  } catch (const Halt&) {
    // Halt is passed on without a message. The error_code form of remove keeps a failed removal
    // from throwing in its place.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    throw;
  } catch (const std::runtime_error& e) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    ui::message({.caption = caption, .text = e.what(), .icon = ui::Icon::kExclamation});
    return;
  }
  if (cancelled) {
    // The writer is closed by now: the part written goes, and nothing is delivered.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    ui::message({.caption = caption,
                 .text = "Se canceló la exportación de la lista; no se entregó ningún archivo.",
                 .icon = ui::Icon::kInformation});
    return;
  }
  Session* session = Session::current();
  // Without a session, or with one that has no document handler, the user is told the row count
  // and the path instead.
  if (auto handler = session ? session->document_handler() : nullptr) {
    handler(path.string());
  } else {
    ui::message({.caption = caption,
                 .text = "Se exportaron " + thousands(written) + " filas a " + path.string() + ".",
                 .icon = ui::Icon::kInformation});
  }
}

}  // namespace platform
