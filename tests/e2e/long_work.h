#pragma once
// Two procedures of the browser tests for work and documents too long for one answer:
// "QXEV:LISTALARGA", a list of 30,000 factors whose exports are paced (a pause every thousand
// rows) so that the page shows their progress on any machine, and "QXEV:REGISTROLARGO", which
// opens a calculation log longer than a browser tab is shown (the server's 8 MiB).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/classes/builders.h"
#include "platform/classes/list_export.h"
#include "platform/classes/window_manager.h"
#include "platform/db/dialect.h"
#include "platform/db/statement.h"
#include "platform/session/request.h"
#include "platform/session/session.h"
#include "suite/dictionary/dictionary.h"
#include "suite/exchange/sheet.h"
#include "tests/e2e/sampler.h"

namespace qxtest::e2e {

inline constexpr int kLongListRows = 30000;
inline constexpr long kLongLogLines = 180000;

// The sheet writers of the program, with a pause after every thousand rows.
class PacedWriter final : public platform::SheetWriter {
 public:
  explicit PacedWriter(std::unique_ptr<platform::SheetWriter> inner) : inner_(std::move(inner)) {}
  void begin(const std::vector<platform::SheetColumn>& columns) override { inner_->begin(columns); }
  void text(std::string_view value) override { inner_->text(value); }
  void number(double value, std::string_view shown) override { inner_->number(value, shown); }
  void date(int day, std::string_view shown) override { inner_->date(day, shown); }
  void end_row() override {
    inner_->end_row();
    if (++rows_ % 1000 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  void finish() override { inner_->finish(); }

 private:
  std::unique_ptr<platform::SheetWriter> inner_;
  long rows_ = 0;
};

inline void install_paced_exports() {
  platform::install_sheet_writers(
      [](platform::SheetFormat format, const std::string& path, const std::string& sheet) {
        std::unique_ptr<platform::SheetWriter> inner =
            format == platform::SheetFormat::kXlsx ? suite::exchange::xlsx_writer(path, sheet)
                                                   : suite::exchange::csv_writer(path);
        return std::make_unique<PacedWriter>(std::move(inner));
      });
}

inline void fill_long_list() {
  platform::db::Database& db = platform::Session::current()->database();
  bool filled = false;
  platform::db::Query(db, "SELECT CNSFTE FROM FTE LIMIT 1").each([&](const soci::row&) {
    filled = true;
    return false;
  });
  if (filled) return;
  const auto& t = suite::table("FTE");
  std::vector<platform::db::BulkColumn> columns(4);
  const char* names[] = {"CNSFTE", "DESCRIPCION", "CDGCIA", "PONDERADOR"};
  for (size_t c = 0; c < 4; ++c) columns[c].column = &t.column(names[c]);
  for (int i = 1; i <= kLongListRows; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "F%05d", i);
    columns[0].texts.push_back(code);
    columns[1].texts.push_back("Factor de evaluación " + std::to_string(i));
    columns[2].texts.push_back("01");
    columns[3].numbers.push_back(i % 100);
  }
  platform::db::Transaction tx(db);
  db.dialect().bulk_insert(db.sql(), t, columns);
  tx.commit();
}

inline void run_long_list() {
  fill_long_list();
  ui::Window window{.title = "Lista Larga de Factores"};
  window.add(platform::list_control(
      "?BROWSE:1",
      {{.heading = "Factor", .picture = "@s20", .field = "FTE:CNSFTE", .width = 20},
       {.heading = "Descripción", .picture = "@s60", .field = "FTE:DESCRIPCION", .width = 40},
       {.heading = "Ponderador", .picture = "@n10.2", .field = "FTE:PONDERADOR", .width = 10}},
      10));
  window.add(platform::button("?Close", "&Salir"));
  platform::WindowManager w("Prueba:ListaLarga", std::move(window));
  w.add_list("?BROWSE:1", suite::table("FTE")).order({.key = "FTELLAVE"});
  platform::GlobalResponse() = w.Run();
}

// The log's line `i` (from 1); the browser test writes the same lines to compare.
inline std::string long_log_line(long i) {
  char line[96];
  std::snprintf(line, sizeof line, "Empleado %06ld: competencia C%03ld calificación %ld,50 ñandú\n",
                i, i % 1000, i % 100);
  return line;
}

inline void open_long_log() {
  std::filesystem::create_directories(sample_folder());
  const auto log = sample_folder() / "qxev-calificacion-ADMIN.txt";
  {
    std::ofstream out(log, std::ios::binary);
    for (long i = 1; i <= kLongLogLines; ++i) out << long_log_line(i);
  }
  // As the module's document opener does in a web session.
  platform::Session::current()->document_handler()(log.string());
}

}  // namespace qxtest::e2e
