// The table access layer and the dialects, on the back end of the test run.
#include "platform/db/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/session/errors.h"
#include "platform/text/dates.h"
#include "platform/text/text.h"
#include "tests/support/testdb.h"

namespace {

using platform::db::Outcome;
using platform::db::Type;

// A small table of our own: a two-part key, text, a real, a long and a date.
const platform::db::Table& test_table() {
  // Built once, on the first call, and the same object from then on. The tests pass this one
  // object to attach_reporter(), buffer() and file(), so a reporter attached in SetUp hears what
  // file() reports.
  static const platform::db::Table t = [] {
    platform::db::Table t;
    t.code = "QXT";
    t.columns = {{"GRUPO", Type::Text, 10}, {"CODIGO", Type::Text, 10}, {"NOMBRE", Type::Text, 20},
                 {"VALOR", Type::Real, 0},  {"CANTIDAD", Type::Long, 0}, {"FECHA", Type::Date, 0}};
    // QXTLLAVE is the primary key and comes with the table. QXTLLAVE1 is not, so SetUp creates its
    // index separately, and several rows may share a NOMBRE.
    t.keys = {{"QXTLLAVE", {"GRUPO", "CODIGO"}, true, true}, {"QXTLLAVE1", {"NOMBRE"}, false, false}};
    t.without_rowid = true;
    t.fill_factor = 70;
    return t;
  }();
  return t;
}

// Keeps each reported error instead of showing it. The three lists grow together, so one index
// means the same error in all of them, and a test that empties one must empty the others.
class CountingReporter : public platform::ErrorClass {
 public:
  std::vector<platform::ErrorCode> codes;
  std::vector<std::string> sources;
  std::vector<std::string> messages;

 protected:
  void show(const platform::ErrorStatusClass& s) override {
    codes.push_back(s.code);
    sources.push_back(s.source_message);
    messages.push_back(s.message);
  }
};

class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dialect may need more than one statement to create the table; they run in the order
    // given, before the indexes that depend on it.
    for (const auto& s : db().dialect().create_table(test_table())) platform::db::Query(db(), s).execute();
    for (const auto& k : test_table().keys)
      if (!k.primary) platform::db::Query(db(), db().dialect().create_index(test_table(), k)).execute();
    test_table().attach_reporter(&reporter);
  }
  // The table is static and outlives the fixture, so the reporter has to be detached here;
  // otherwise the table would go on pointing at a destroyed member.
  void TearDown() override { test_table().attach_reporter(nullptr); }

  platform::db::Database& db() { return tdb.db(); }
  platform::db::FileManager& file() { return platform::db::file(test_table()); }
  platform::db::Record& rec() { return platform::db::buffer(test_table()); }

  // Inserts one row through the record buffer and leaves it there, which some tests rely on to
  // update or insert again without a fetch. A fecha of 0 means no date. The ASSERT leaves only
  // this helper: the calling test runs on after a failure.
  void put(const std::string& grupo, const std::string& codigo, const std::string& nombre,
           double valor = 0, int fecha = 0) {
    // Clearing first keeps a field that is not set below, such as CANTIDAD, from carrying over
    // from the row before.
    rec().clear();
    rec().set("GRUPO", grupo);
    rec().set("CODIGO", codigo);
    rec().set("NOMBRE", nombre);
    rec().set("VALOR", valor);
    rec().set("FECHA", fecha);
    ASSERT_EQ(file().insert(), Outcome::Done) << grupo << "/" << codigo;
  }

  long count() { return static_cast<long>(tdb.scalar("SELECT COUNT(*) FROM QXT")); }

  qxtest::TestDatabase tdb;
  CountingReporter reporter;
};

TEST_F(TableTest, FetchByKeyRoundTripsEveryType) {
  int day = platform::text::day_number(2026, 2, 28);
  put("G1", "C1", "Señor Núñez", 2.675, day);
  // No fetch is needed before this update: the buffer still holds the row that put() has just
  // inserted.
  rec().set("CANTIDAD", 42);
  ASSERT_EQ(file().update(), Outcome::Done);

  // Emptied so that the values checked below can come only from the database; only the key is
  // filled in again.
  rec().clear();
  rec().set("GRUPO", "G1");
  rec().set("CODIGO", "C1");
  ASSERT_EQ(file().fetch("QXTLLAVE"), Outcome::Done);
  EXPECT_EQ(rec().text("NOMBRE"), "Señor Núñez");
  EXPECT_EQ(rec().real("VALOR"), 2.675);
  EXPECT_EQ(rec().integer("CANTIDAD"), 42);
  EXPECT_EQ(rec().date("FECHA"), day);

  put("G1", "C2", "sin fecha");
  rec().clear();
  rec().set("GRUPO", "G1");
  rec().set("CODIGO", "C2");
  ASSERT_EQ(file().fetch("QXTLLAVE"), Outcome::Done);
  EXPECT_EQ(rec().date("FECHA"), 0) << "no date is stored as NULL and read back as 0";
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM QXT WHERE FECHA IS NULL"), 1);
}

TEST_F(TableTest, TextIsStoredClippedAndCutToItsWidth) {
  // The width counts characters, not bytes. The first 20 characters end in the blank after "de",
  // which is clipped too, leaving 19 characters; with ñ, í and ó at two bytes each in UTF-8, those
  // take 22 bytes.
  put("G1", "C1", "Compañía Anónima de Tránsitos   ");
  rec().clear();
  rec().set("GRUPO", "G1");
  rec().set("CODIGO", "C1");
  ASSERT_EQ(file().fetch("QXTLLAVE"), Outcome::Done);
  EXPECT_EQ(rec().text("NOMBRE"), "Compañía Anónima de");  // 20 characters, clipped
}

TEST_F(TableTest, FetchOfAMissingRowLeavesTheBufferAsItWas) {
  rec().clear();
  rec().set("GRUPO", "NO");
  rec().set("CODIGO", "HAY");
  // A marker that no stored row holds: if a failed fetch cleared or filled the buffer, this text
  // would be gone.
  rec().set("NOMBRE", "queda");
  EXPECT_EQ(file().fetch("QXTLLAVE"), Outcome::NotFound);
  EXPECT_EQ(rec().text("NOMBRE"), "queda");
  EXPECT_TRUE(reporter.codes.empty()) << "not found is an outcome, not an error";
}

TEST_F(TableTest, ADuplicateInsertIsReportedAndNothingChanges) {
  put("G1", "C1", "primero");
  // The key fields still hold G1/C1 from put(), so the next insert collides on the primary key
  // although NOMBRE differs.
  rec().set("NOMBRE", "segundo");
  EXPECT_EQ(file().insert(), Outcome::Duplicate);
  ASSERT_EQ(reporter.codes.size(), 1u);
  EXPECT_EQ(reporter.codes[0], platform::ErrorCode::DuplicateKey);
  EXPECT_EQ(file().insert_quiet(), Outcome::Duplicate);
  EXPECT_EQ(reporter.codes.size(), 1u) << "the quiet insert reports nothing";
  EXPECT_EQ(count(), 1);
}

// One back end kept a NUL inside a key, the other cut the text short at it without a word; the
// other control characters no screen shows are refused alike.
TEST_F(TableTest, ATextWithAControlCharacterIsRefusedOnEveryWayInAndNothingChanges) {
  // The one row that must come through every refused attempt below unchanged.
  put("G1", "C1", "original");
  // Fills the buffer only; the database is not touched until a case calls insert, fetch or update.
  auto row = [&](const std::string& codigo, const std::string& nombre) {
    rec().clear();
    rec().set("GRUPO", "G1");
    rec().set("CODIGO", codigo);
    rec().set("NOMBRE", nombre);
  };
  // Each text goes with the words the message must use for it. The NUL needs an explicit length of
  // 3, as the constructor from a plain literal would stop after the "a". The bytes C2 9B are one
  // UTF-8 character, code 155, so the check has to look at characters and not at single bytes.
  // That literal is split because the "b" would otherwise be read as part of the hex escape.
  struct Bad {
    std::string text;
    const char* name;
  } bads[] = {
      {std::string("a\0b", 3), "el carácter nulo (código 0)"},
      {"a\x1b[2Jb", "un carácter de control (código 27)"},
      {"a\x7f", "un carácter de control (código 127)"},
      {"a\xC2\x9B" "b", "un carácter de control (código 155)"},
  };
  for (const Bad& bad : bads) {
    // One way for a text to reach the database. With an empty column the outcome, the code and the
    // source text are still checked, but not the name of a field.
    struct Case {
      const char* what;
      std::string column;  // the field the user is told about; empty for a read
      std::function<Outcome()> act;
    } cases[] = {
        {"insert, in a plain column", "NOMBRE", [&] { row("C2", bad.text); return file().insert(); }},
        {"insert, in the key", "CODIGO", [&] { row(bad.text, "x"); return file().insert(); }},
        {"fetch by a key that holds one", "", [&] { row(bad.text, ""); return file().fetch("QXTLLAVE"); }},
        {"update of a row read before", "NOMBRE",
         [&] {
           row("C1", "");
           // A failed fetch gives back Done, which is not the Refused expected below, so the case
           // fails instead of passing without having tried the update.
           if (file().fetch("QXTLLAVE") != Outcome::Done) return Outcome::Done;
           rec().set("NOMBRE", bad.text);
           return file().update();
         }},
    };
    // For the first text this gives "Un texto contiene el carácter nulo (código 0), que no se
    // puede guardar."
    const std::string source = std::string("Un texto contiene ") + bad.name + ", que no se puede guardar.";
    for (const auto& c : cases) {
      // Emptied for each case, so that a size of 1 below means exactly one report from this
      // attempt.
      reporter.codes.clear();
      reporter.sources.clear();
      reporter.messages.clear();
      EXPECT_EQ(c.act(), Outcome::Refused) << c.what << " / " << bad.name;
      ASSERT_EQ(reporter.codes.size(), 1u) << c.what;
      EXPECT_EQ(reporter.codes[0], platform::ErrorCode::DatabaseRefused) << c.what;
      EXPECT_EQ(reporter.sources[0], source) << c.what;
      if (!c.column.empty()) {
        // The user is told which field holds it, not only that the database refused.
        EXPECT_NE(reporter.messages[0].find(": el campo " + c.column + " contiene " + bad.name +
                                            ", que no se puede guardar."),
                  std::string::npos)
            << c.what << ": " << reporter.messages[0];
      }
    }
  }
  // Four texts by four ways in make 16 refused attempts, and still only the first row is there.
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM QXT WHERE NOMBRE = 'original'"), 1);

  // A plain statement refuses it the same way, before it takes a connection.
  platform::db::Query q(db(), "SELECT COUNT(*) FROM QXT WHERE NOMBRE = ?");
  // Binding the text raises nothing here; the refusal is expected from execute().
  q.bind(std::string("a\0b", 3));
  try {
    q.execute();
    ADD_FAILURE() << "a NUL went to the database";
  } catch (const platform::db::ValueRefused& e) {
    // The refusal looks like a broken constraint to code that sorts errors by category, with 0 as
    // its code.
    EXPECT_EQ(e.get_error_category(), soci::soci_error::constraint_violation);
    EXPECT_EQ(e.code(), 0);
  }
  // Line breaks and tabs are text (a description holds lines), and so is every letter.
  row("C3", "uno\ndos\r\ntres\tñ€");
  ASSERT_EQ(file().insert(), Outcome::Done);
  // Overwrites the text in the buffer while keeping the key, so the fetch has to bring the line
  // breaks and the tab back from the database.
  row("C3", "");
  ASSERT_EQ(file().fetch("QXTLLAVE"), Outcome::Done);
  EXPECT_EQ(rec().text("NOMBRE"), "uno\ndos\r\ntres\tñ€");
}

TEST_F(TableTest, AnUpdateOfARowChangedByAnotherUserFails) {
  put("G1", "C1", "original", 1);
  rec().clear();
  rec().set("GRUPO", "G1");
  rec().set("CODIGO", "C1");
  ASSERT_EQ(file().fetch("QXTLLAVE"), Outcome::Done);

  // Another user, in another session on another thread, changes the row meanwhile.
  auto other = tdb.new_session();
  // The thread gets a buffer and a file manager of its own for the same table, so the row read
  // above stays as it was in this thread's buffer. An ASSERT in the lambda ends only the lambda.
  std::thread t = platform::start_session_thread(*other, [] {
    auto& r = platform::db::buffer(test_table());
    auto& f = platform::db::file(test_table());
    r.set("GRUPO", "G1");
    r.set("CODIGO", "C1");
    ASSERT_EQ(f.fetch("QXTLLAVE"), Outcome::Done);
    r.set("VALOR", 99.0);
    ASSERT_EQ(f.update(), Outcome::Done);
  });
  // The other change must be finished before the update below, or the conflict would depend on
  // timing.
  t.join();

  // This buffer was read when VALOR was 1 and the row now holds 99. Writing 5 over it would lose
  // the other change without a word, so the update must answer Changed and leave the row alone.
  rec().set("VALOR", 5.0);
  EXPECT_EQ(file().update(), Outcome::Changed);
  ASSERT_EQ(reporter.codes.size(), 1u);
  EXPECT_EQ(reporter.codes[0], platform::ErrorCode::ChangedByAnotherUser);
  EXPECT_EQ(tdb.scalar("SELECT VALOR FROM QXT"), 99.0) << "the other user's change is kept";

  // Read again, the change goes through.
  ASSERT_EQ(file().fetch("QXTLLAVE"), Outcome::Done);
  rec().set("VALOR", 5.0);
  EXPECT_EQ(file().update(), Outcome::Done);
  EXPECT_EQ(tdb.scalar("SELECT VALOR FROM QXT"), 5.0);
}

TEST_F(TableTest, AnUpdateOfADeletedRowFails) {
  put("G1", "C1", "x");
  // Deletes without going through file(), so the buffer still holds the row as if it were there.
  // The update then answers Changed, the same outcome as for a row that somebody else altered.
  platform::db::Query(db(), "DELETE FROM QXT").execute();
  rec().set("NOMBRE", "y");
  EXPECT_EQ(file().update(), Outcome::Changed);
  EXPECT_EQ(count(), 0);
}

TEST_F(TableTest, ScansFollowTheKeyInByteOrderWithinTheRangeAcrossPages) {
  // Byte order puts digits before capitals, capitals before small letters, and Ñ, whose first
  // UTF-8 byte is C3, after them all. "10" comes before "2" because texts are compared, not
  // numbers.
  for (const char* c : {"b", "A", "Z", "a", "Ñ", "10", "2"}) put("G1", c, c);
  // Neighbours on both sides of G1, which a scan that overran its range would return.
  put("G0", "x", "x");
  put("G2", "x", "x");
  rec().clear();
  rec().set("GRUPO", "G1");
  // Holds the first key component, GRUPO, fixed and starts at the beginning of that group. Seven
  // rows in pages of 3 make the scan resume twice, with a last page of one row.
  platform::db::Scan scan(file(), "QXTLLAVE", 1, false, 3);
  std::vector<std::string> got;
  while (scan.next()) got.emplace_back(rec().text("CODIGO"));
  EXPECT_EQ(got, (std::vector<std::string>{"10", "2", "A", "Z", "a", "b", "Ñ"}));

  // Starting at a position of the remaining components.
  rec().clear();
  rec().set("GRUPO", "G1");
  rec().set("CODIGO", "Z");
  // The start position is included: the row Z itself comes first. The four rows fill two pages of
  // 2 exactly, so the end has to be found after a full page.
  platform::db::Scan from(file(), "QXTLLAVE", 1, true, 2);
  got.clear();
  while (from.next()) got.emplace_back(rec().text("CODIGO"));
  EXPECT_EQ(got, (std::vector<std::string>{"Z", "a", "b", "Ñ"}));
}

TEST_F(TableTest, ANonUniqueKeyScanBreaksTiesByThePrimaryKey) {
  put("G1", "C3", "igual");
  put("G1", "C1", "igual");
  put("G0", "C2", "igual");
  put("G1", "C0", "antes");
  rec().clear();
  // No component is held fixed, so the whole table is read by NOMBRE. With pages of 2 the first
  // ends at G0/C2, in the middle of the three rows named "igual". Resuming by NOMBRE alone would
  // skip or repeat rows there, so the primary key has to take part in the position.
  platform::db::Scan scan(file(), "QXTLLAVE1", 0, false, 2);
  std::vector<std::string> got;
  while (scan.next()) got.push_back(std::string(rec().text("GRUPO")) + "/" + std::string(rec().text("CODIGO")));
  EXPECT_EQ(got, (std::vector<std::string>{"G1/C0", "G0/C2", "G1/C1", "G1/C3"}));
}

TEST_F(TableTest, UpperCasingInTheDatabaseMatchesTheProgram) {
  const std::vector<std::string> words = {"ñandú", "Árbol", "acción", "pingüino", "Zeta",
                                          "éxito", "óleo", "último", "ímpetu", "zorro"};
  int i = 0;
  for (const auto& w : words) put("G", std::to_string(i++), w);
  for (const auto& w : words) {
    std::string up;
    // The mark is wrapped in the dialect's upper-casing expression, so the database converts the
    // bound word. Returning false stops after the first row.
    platform::db::Query(db(), "SELECT " + db().dialect().upper("?")).bind(w).each([&](const soci::row& r) {
      up = platform::db::row_text(r, 0);
      return false;
    });
    EXPECT_EQ(up, platform::text::upper(w)) << w;
  }
  std::vector<std::string> expected = words;
  // Compares the bytes of the upper-cased words, as the database is expected to. Accented capitals
  // therefore follow Z: ZORRO comes before ÁRBOL, and ÑANDÚ falls between ÍMPETU and ÓLEO.
  std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    return platform::text::upper(a) < platform::text::upper(b);
  });
  std::vector<std::string> got;
  platform::db::Query(db(), "SELECT NOMBRE FROM QXT ORDER BY " + db().dialect().upper("NOMBRE"))
      .each([&](const soci::row& r) {
        got.push_back(platform::db::row_text(r, 0));
        return true;
      });
  EXPECT_EQ(got, expected);
}

// Only texts is filled in, with one entry for each row. The column pointer leads into the static
// table, so it stays valid after this helper returns.
platform::db::BulkColumn text_column(const char* name, std::vector<std::string> v) {
  platform::db::BulkColumn c;
  c.column = &test_table().column(name);
  c.texts = std::move(v);
  return c;
}
// The counterpart for numbers: numbers is filled in and texts stays empty.
platform::db::BulkColumn number_column(const char* name, std::vector<double> v) {
  platform::db::BulkColumn c;
  c.column = &test_table().column(name);
  c.numbers = std::move(v);
  return c;
}

TEST_F(TableTest, BulkInsertAndUpdateCarryAwkwardTextAndNullDates) {
  // Commas, braces, quotes and backslashes have a meaning in array and copy formats, and the word
  // NULL must stay a text. The second name has 29 characters, so it also shows the cut to 20.
  const std::vector<std::string> names = {"comas, y {llaves}", "comillas \"dobles\" y 'simples'",
                                          "barra \\ invertida", "", "NULL"};
  std::vector<std::string> codes, groups, dates;
  std::vector<double> values;
  for (size_t i = 0; i < names.size(); ++i) {
    groups.push_back("B");
    codes.push_back("K" + std::to_string(i));
    values.push_back(static_cast<double>(i) + 0.1);
    // Dates travel as text in year-month-day form. The odd rows send an empty one, which must be
    // stored as no date and read back as 0.
    dates.push_back(i % 2 ? "" : "2026-12-22");
  }
  platform::db::Transaction tx(db());
  EXPECT_EQ(db().dialect().bulk_insert(db().sql(), test_table(),
                                       {text_column("GRUPO", groups), text_column("CODIGO", codes),
                                        text_column("NOMBRE", names), number_column("VALOR", values),
                                        text_column("FECHA", dates)}),
            5);
  std::vector<double> doubled;
  for (double v : values) doubled.push_back(v * 2);
  // The first list finds the rows by key and the second holds what to set. NOMBRE and FECHA are in
  // neither list, and the loop below checks that they kept their inserted values.
  EXPECT_EQ(db().dialect().bulk_update(db().sql(), test_table(),
                                       {text_column("GRUPO", groups), text_column("CODIGO", codes)},
                                       {number_column("VALOR", doubled)}),
            5);
  tx.commit();

  for (size_t i = 0; i < names.size(); ++i) {
    rec().clear();
    rec().set("GRUPO", "B");
    rec().set("CODIGO", codes[i]);
    ASSERT_EQ(file().fetch("QXTLLAVE"), Outcome::Done) << i;
    EXPECT_EQ(rec().text("NOMBRE"), platform::text::cut(names[i], 20)) << i;
    EXPECT_DOUBLE_EQ(rec().real("VALOR"), doubled[i]) << i;
    EXPECT_EQ(rec().date("FECHA"), i % 2 ? 0 : platform::text::day_number(2026, 12, 22)) << i;
  }
}

TEST_F(TableTest, AHaltInTheMiddleOfABulkOperationLeavesTheDatabaseAsItWas) {
  // The row that shows the rollback: the UPDATE further down sets its VALOR to 7, and it must be 1
  // again at the end.
  put("G", "antes", "antes", 1);
  const long before = count();
  try {
    platform::db::Transaction tx(db());
    std::vector<std::string> g(500, "H"), c;
    for (int i = 0; i < 500; ++i) c.push_back(std::to_string(i));
    db().dialect().bulk_insert(db().sql(), test_table(), {text_column("GRUPO", g), text_column("CODIGO", c)});
    platform::db::Query(db(), "UPDATE QXT SET VALOR = 7").execute();
    platform::db::Query bad(db(), "UPDATE QXT SET NO_EXISTE = ?");
    bad.bind(1);
    // Turns the database's rejection into a Halt. That leaves the block before commit(), and the
    // destructor of tx takes back the 500 rows and the UPDATE.
    platform::db::execute_or_halt(bad);
    tx.commit();
    FAIL() << "the rejected statement did not halt";
  } catch (const platform::Halt&) {
  }
  EXPECT_TRUE(tdb.session().halted());
  // The statement as sent (marks numbered) is on the clipboard and in the message.
  EXPECT_EQ(tdb.session().clipboard(), "UPDATE QXT SET NO_EXISTE = :p1");
  // rfind with position 0 tests only how the message begins; what follows is the database's own
  // wording, which depends on the back end.
  EXPECT_EQ(tdb.session().halt_message().rfind("Error en la sentencia UPDATE QXT SET NO_EXISTE = :p1 ", 0), 0u)
      << tdb.session().halt_message();
  EXPECT_EQ(count(), before);
  EXPECT_EQ(tdb.scalar("SELECT VALOR FROM QXT"), 1.0);
}

TEST_F(TableTest, AnInnerTransactionThatFailsRollsTheOuterOneBack) {
  {
    // The block ends the outer transaction before the rows are counted.
    platform::db::Transaction outer(db());
    put("G", "1", "uno");
    try {
      platform::db::Transaction inner(db());
      put("G", "2", "dos");
      // Caught inside the outer block, so the outer transaction sees no exception itself. It has
      // to learn of the failure from the inner one, which was left without a commit; a commit that
      // went through would keep half of the work.
      throw std::runtime_error("fallo");
    } catch (const std::runtime_error&) {
    }
    EXPECT_THROW(outer.commit(), std::logic_error);
  }
  EXPECT_EQ(count(), 0);
}

}  // namespace
