// The export of a list: every row, not only those in view, in the list's order and range, with
// its visible columns and their headings, as the list shows them; in a workbook, numbers and
// dates are real numbers and dates.
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/db/dialect.h"
#include "suite/dictionary/dictionary.h"
#include "suite/exchange/sheet.h"
#include "tests/platform/classes/classes_fixture.h"
#include "tests/platform/ui/ui_windows.h"
#include "tests/support/workbook.h"

namespace {

namespace ui = platform::ui;
using classestest::WindowTest;

// Binary mode keeps the bytes as written, so the tests can check the carriage returns as well.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ListExportTest : public WindowTest {
 protected:
  void SetUp() override {
    suite::exchange::install_list_export();
    // The handler may run on the thread of the list while the test reads the paths, so both sides
    // take the mutex.
    tdb.session().set_document_handler([this](const std::string& path) {
      std::lock_guard g(mutex);
      documents.push_back(path);
    });
    // More factors than the list's page of five; the descriptions sort apart from the codes.
    const char* descriptions[] = {"Liderazgo", "Comunicación; oral", "=1+1", "Iniciativa",
                                  "Puntualidad", "Adaptabilidad", "Orientación al logro"};
    for (int i = 0; i < 7; ++i) factor("F0" + std::to_string(i + 1), descriptions[i], 1234.5 * (i + 1));
    question("F01", "P1", "Escucha a su equipo", 60);
    question("F01", "P2", "Delega tareas", 40);
    question("F02", "P1", "Escribe con claridad", 100);
  }
  void TearDown() override {
    // A test may already have removed a file along with its folder; removing a path that does not
    // exist simply returns false.
    for (const auto& p : documents) std::filesystem::remove(p);
  }
  // Exports the list and returns the file the session was handed.
  std::string exported(const std::string& list, const std::string& format) {
    // Exactly one new document must have been handed over. None, or more than one, gives an empty
    // string, which the callers check for.
    const size_t before = documents.size();
    d.export_list(list, format);
    std::lock_guard g(mutex);
    if (documents.size() != before + 1) return "";
    return documents.back();
  }

  std::mutex mutex;
  std::vector<std::string> documents;
};

TEST_F(ListExportTest, ACsvFileHoldsEveryRowAsTheListShowsIt) {
  start_list();
  // The byte order mark stands in a literal of its own because a hex escape takes in all the hex
  // digits that follow, and "Fac" would be read as part of it.
  const std::string head = "\xEF\xBB\xBF" "Factor;Descripción;Ponderador;Compañía\r\n";
  std::string path = exported("?BROWSE:1", "csv");
  ASSERT_NE(path, "");
  EXPECT_EQ(std::filesystem::path(path).extension(), ".csv");
  // There are seven rows although a page holds five. The description with a semicolon is quoted,
  // since that is the separator, and the one that begins with "=" gets an apostrophe so that a
  // spreadsheet takes it as text.
  EXPECT_EQ(contents(path), head +
                                "F01;Liderazgo;1,234.50;01\r\n"
                                "F02;\"Comunicación; oral\";2,469.00;01\r\n"
                                "F03;'=1+1;3,703.50;01\r\n"
                                "F04;Iniciativa;4,938.00;01\r\n"
                                "F05;Puntualidad;6,172.50;01\r\n"
                                "F06;Adaptabilidad;7,407.00;01\r\n"
                                "F07;Orientación al logro;8,641.50;01\r\n");

  // The order the user chose: by description.
  d.choose_tab("?Tab:2");
  path = exported("?BROWSE:1", "csv");
  std::istringstream lines(contents(path));
  std::vector<std::string> codes;
  for (std::string line; std::getline(lines, line);) codes.push_back(line.substr(0, line.find(';')));
  // The first line is the heading, compared with its byte order mark still attached. The codes
  // then follow the descriptions, from "=1+1" (F03) to Puntualidad (F05).
  EXPECT_EQ(codes, (std::vector<std::string>{head.substr(0, head.find(';')), "F03", "F06", "F02",
                                             "F04", "F01", "F07", "F05"}));

  // A child list holds the rows of its parent's selection only, computed columns included.
  d.choose_tab("?Tab:3");
  path = exported("?LIST", "csv");
  // The question of F02 is absent because F01 is the selected factor. Nivel is computed from the
  // weight and exported as the list shows it: Alto at 60, Bajo at 40.
  EXPECT_EQ(contents(path), "\xEF\xBB\xBF" "Pregunta;Descripción;Peso;Nivel\r\n"
                            "P1;Escucha a su equipo;60.00;Alto\r\n"
                            "P2;Delega tareas;40.00;Bajo\r\n");
}

TEST_F(ListExportTest, ExportsGoToTheProcessFolderWhichIsRemovedAtTheEnd) {
  start_list();
  const std::string path = exported("?BROWSE:1", "csv");
  ASSERT_NE(path, "");
  const auto folder = std::filesystem::path(path).parent_path();
  EXPECT_EQ(folder.string(), platform::list_export_folder());
  // The mask leaves the permission bits alone for the comparison: the owner has full access, and
  // the group and others have none.
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  platform::remove_list_exports();
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_NE(exported("?BROWSE:1", "xlsx"), "") << "the folder is made again when needed";
}

TEST_F(ListExportTest, AWorkbookHoldsNumbersAsNumbersAndTextsAsTexts) {
  start_list();
  const std::string path = exported("?BROWSE:1", "xlsx");
  ASSERT_NE(path, "");
  EXPECT_EQ(std::filesystem::path(path).extension(), ".xlsx");
  const qxtest::Worksheet w = qxtest::read_workbook(path);
  EXPECT_EQ(w.title, "Factores de Evaluacion");
  // One row of headings and seven factors.
  ASSERT_EQ(w.rows.size(), 8u);
  EXPECT_EQ(w.rows[0], (std::vector<std::string>{"text:Factor", "text:Descripción",
                                                 "text:Ponderador", "text:Compañía"}));
  // The reader gives each cell its kind, and a number also its format. The value is the plain
  // 1234.5, while the thousands separator and the two decimals come from the format.
  EXPECT_EQ(w.rows[1], (std::vector<std::string>{"text:F01", "text:Liderazgo",
                                                 "number:1234.5 #,##0.00", "text:01"}));
  EXPECT_EQ(w.rows[3][1], "text:=1+1") << "a text, not a formula";
  // The seventh factor weighs 7 * 1234.5 = 8641.5.
  EXPECT_EQ(w.rows[7][2], "number:8641.5 #,##0.00");
}

TEST_F(ListExportTest, AFormatThatIsNotOneIsRefused) {
  start_list();
  ui::Event e = ui::Event::export_list("?BROWSE:1", "pdf");
  // The refusal is asked for directly, without sending the event, so no export starts.
  EXPECT_EQ(ui::refusal(d.window(), e), "an export is to 'xlsx' or 'csv', not 'pdf'");
  // The format is valid this time, but the control is a button and has no rows to export.
  e = ui::Event::export_list("?Insert", "csv");
  EXPECT_NE(ui::refusal(d.window(), e), "");
  EXPECT_TRUE(documents.empty());
}

// A CSV writer that stops before the first row of each page after the first, until the test
// lets it go on: the export has reported its progress by then.
class PausingWriter final : public platform::SheetWriter {
 public:
  // The gates are held by reference and belong to the fixture, which must outlive the writer.
  PausingWriter(std::unique_ptr<platform::SheetWriter> inner, std::vector<uitest::Gate>& reached,
                std::vector<uitest::Gate>& go_on)
      : inner_(std::move(inner)), reached_(reached), go_on_(go_on) {}
  void begin(const std::vector<platform::SheetColumn>& columns) override { inner_->begin(columns); }
  void text(std::string_view value) override {
    pause_at_page();
    inner_->text(value);
  }
  void number(double value, std::string_view shown) override {
    pause_at_page();
    inner_->number(value, shown);
  }
  void date(int day, std::string_view shown) override {
    pause_at_page();
    inner_->date(day, shown);
  }
  void end_row() override {
    inner_->end_row();
    ++rows_;
    first_cell_ = true;
  }
  void finish() override { inner_->finish(); }

 private:
  // Called before each cell, but it can stop only at the first cell of a row, so a page boundary
  // pauses once and not once per column. With 1000 rows finished it uses gate 0 and with 2000 gate
  // 1. The test on rows_ keeps the very first row from counting as a boundary.
  void pause_at_page() {
    if (first_cell_ && rows_ > 0 && rows_ % 1000 == 0) {
      const size_t page = static_cast<size_t>(rows_ / 1000) - 1;
      // An export with more pages than there are gates runs on without stopping.
      if (page < reached_.size()) {
        // The test's thread reads the session's state as one of its threads: it needs the
        // session's work lock meanwhile.
        platform::UserWait let_the_test_look;
        // The order matters: the test is told first that the page was reached, and only then does
        // the writer wait to be let on. The other way round both threads would wait for each
        // other.
        reached_[page].open();
        go_on_[page].wait();
      }
    }
    first_cell_ = false;
  }
  std::unique_ptr<platform::SheetWriter> inner_;
  std::vector<uitest::Gate>& reached_;
  std::vector<uitest::Gate>& go_on_;
  long rows_ = 0;
  bool first_cell_ = true;
};

class ListExportProgressTest : public WindowTest {
 protected:
  void SetUp() override {
    // The usual writers are replaced by the pausing one. The requested format is ignored, so the
    // file is CSV in either case.
    platform::install_sheet_writers(
        [this](platform::SheetFormat, const std::string& path, const std::string&) {
          return std::make_unique<PausingWriter>(suite::exchange::csv_writer(path), reached, go_on);
        });
    tdb.session().set_document_handler([this](const std::string& path) {
      std::lock_guard g(mutex);
      documents.push_back(path);
    });
    const auto& t = suite::table("FTE");
    std::vector<platform::db::BulkColumn> columns(4);
    const char* names[] = {"CNSFTE", "DESCRIPCION", "CDGCIA", "PONDERADOR"};
    // The columns are filled by position below, so the order of the names and the indexes used
    // there must agree.
    for (size_t c = 0; c < 4; ++c) columns[c].column = &t.column(names[c]);
    for (int i = 0; i < kRows; ++i) {
      char code[16];
      // The zero padding makes the order by code the same as the order by number, so F02499 is
      // bound to be the last row.
      std::snprintf(code, sizeof code, "F%05d", i);
      columns[0].texts.push_back(code);
      columns[1].texts.push_back("Factor " + std::to_string(i));
      columns[2].texts.push_back("01");
      columns[3].numbers.push_back(i);
    }
    // The rows go in as one bulk insert and are committed before a test opens the list.
    platform::db::Transaction tx(tdb.db());
    tdb.db().dialect().bulk_insert(tdb.db().sql(), t, columns);
    tx.commit();
  }
  void TearDown() override {
    // The gates are opened here too, so that an export left waiting by a failed assertion can
    // finish. The usual writers are then put back, as the installation outlives this fixture.
    for (auto& g : go_on) g.open();
    suite::exchange::install_list_export();
    for (const auto& p : documents) std::filesystem::remove(p);
  }

  static constexpr int kRows = 2500;
  // With 2500 rows the writer stops twice, after 1000 and after 2000, so two gates of each kind
  // are enough.
  std::vector<uitest::Gate> reached = std::vector<uitest::Gate>(2), go_on = std::vector<uitest::Gate>(2);
  std::mutex mutex;
  std::vector<std::string> documents;
};

TEST_F(ListExportProgressTest, ALongExportShowsItsProgressPageByPage) {
  const int stack = start_list();
  // The zero timeout returns at once instead of waiting for the export, which cannot end before
  // the gates are opened.
  ui::Outcome o = d.send(ui::Event::export_list("?BROWSE:1", "csv"), std::chrono::milliseconds(0));
  // The percentage is the rows done over the total: 1000 of 2500 is 40 and 2000 of 2500 is 80.
  const std::pair<int, const char*> expected[] = {
      {40, "Exportando la lista… 1.000 de 2.500 filas"},
      {80, "Exportando la lista… 2.000 de 2.500 filas"},
  };
  for (size_t page = 0; page < 2; ++page) {
    {
      // The work lock is given up while the test waits, or the export could not get far enough to
      // open the gate. The inner block takes it back before the state is read.
      platform::UserWait let_the_export_work;
      reached[page].wait();
    }
    o = d.settle(std::chrono::milliseconds(0));
    // The export is held at the gate at this point, so the state is stable and the progress cannot
    // move on while it is checked.
    ASSERT_EQ(o.state, ui::Outcome::State::kWorking) << page;
    const ui::StackView* v = o.view.stack(stack);
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->progress.shown) << page;
    EXPECT_EQ(v->progress.percent, expected[page].first) << page;
    EXPECT_EQ(v->progress.text, expected[page].second) << page;
    {
      std::lock_guard g(mutex);
      EXPECT_TRUE(documents.empty()) << "no file is handed out before it is whole";
    }
    // Lets the export write the next page. It stays blocked until here, so the checks above have
    // to come first.
    go_on[page].open();
  }
  o = d.settle();
  EXPECT_EQ(o.state, ui::Outcome::State::kWaiting);
  EXPECT_FALSE(o.view.stack(stack)->progress.shown) << "progress outlived the export";
  std::lock_guard g(mutex);
  ASSERT_EQ(documents.size(), 1u);
  std::istringstream lines(contents(documents[0]));
  long count = 0;
  std::string line, last;
  while (std::getline(lines, line)) {
    ++count;
    last = line;
  }
  // 2500 rows and one line of headings give 2501.
  EXPECT_EQ(count, kRows + 1) << "the headings and every row";
  EXPECT_EQ(last.substr(0, last.find(';')), "F02499");
}

}  // namespace
