// Writes that the database refuses: the user reads a sentence that names the row and the
// reason; the data source's text and the statement are kept for the log.
#include "platform/db/refusals.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/session/errors.h"
#include "platform/text/dates.h"
#include "tests/support/testdb.h"

namespace {

using platform::db::Outcome;
using platform::db::Type;

// A group owns members; a group with members cannot go away.
const platform::db::Dictionary& dictionary() {
  static const platform::db::Dictionary d = [] {
    platform::db::Dictionary d;
    platform::db::Table g;
    g.code = "QXG";
    g.description = "Grupos";
    g.singular = "el grupo";
    g.plural = "grupos";
    g.columns = {{"GRUPO", Type::Text, 10}, {"NOMBRE", Type::Text, 20}};
    g.keys = {{"QXGLLAVE", {"GRUPO"}, true, true}};
    d.add(g);
    platform::db::Table m;
    m.code = "QXM";
    m.description = "Miembros de un grupo";
    m.singular = "la persona";
    m.plural = "personas";
    m.columns = {{"GRUPO", Type::Text, 10}, {"CODIGO", Type::Text, 10}, {"DIA", Type::Date, 0}};
    m.keys = {{"QXMLLAVE", {"GRUPO", "CODIGO", "DIA"}, true, true}};
    m.parents = {{"QXG", {"GRUPO"}, {"GRUPO"}, platform::db::OnDelete::Refuse}};
    d.add(m);
    return d;
  }();
  return d;
}

const int kDay = platform::text::day_number(2023, 5, 31);

const platform::db::Table& groups() { return dictionary().table("QXG"); }
const platform::db::Table& members() { return dictionary().table("QXM"); }

class KeepingReporter : public platform::ErrorClass {
 public:
  std::vector<platform::ErrorStatusClass> shown;

 protected:
  void show(const platform::ErrorStatusClass& s) override { shown.push_back(s); }
};

class RefusalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto* t : {&groups(), &members()}) {
      for (const auto& s : db().dialect().create_table(*t)) platform::db::Query(db(), s).execute();
      t->attach_reporter(&reporter);
    }
    group("G1");
    member("G1", "M1", kDay);
  }
  void TearDown() override {
    groups().attach_reporter(nullptr);
    members().attach_reporter(nullptr);
  }

  platform::db::Database& db() { return tdb.db(); }
  platform::db::FileManager& file(const platform::db::Table& t) { return platform::db::file(t); }

  platform::db::Record& group(const std::string& code, bool write = true) {
    platform::db::Record& r = platform::db::buffer(groups());
    r.clear();
    r.set("GRUPO", code);
    r.set("NOMBRE", "Grupo " + code);
    if (write) {
      EXPECT_EQ(file(groups()).insert(), Outcome::Done);
    }
    return r;
  }
  void member(const std::string& g, const std::string& code, int day) {
    platform::db::Record& r = platform::db::buffer(members());
    r.clear();
    r.set("GRUPO", g);
    r.set("CODIGO", code);
    r.set("DIA", day);
    EXPECT_EQ(file(members()).insert(), Outcome::Done);
  }

  qxtest::TestDatabase tdb;
  KeepingReporter reporter;
};

TEST_F(RefusalTest, EachRefusalAUserCanCauseIsASentenceNamingTheRowAndTheReason) {
  struct Case {
    const char* what;
    std::function<Outcome()> write;
    Outcome outcome;
    const char* sentence;
    bool from_the_database;  // the data source refused (its text and the statement are kept)
  };
  const Case cases[] = {
      {"a key that exists", [&] { group("G1", false); return file(groups()).insert(); },
       Outcome::Duplicate, "Ya existe el grupo G1.", true},
      {"a row others depend on",
       [&] {
         group("G1", false);
         return file(groups()).remove();
       },
       Outcome::Refused, "No se puede borrar el grupo G1: tiene personas.", true},
      {"a new key for a row others depend on",
       [&] {
         group("G1", false);
         EXPECT_EQ(file(groups()).fetch("QXGLLAVE"), Outcome::Done);
         platform::db::buffer(groups()).set("GRUPO", "G2");
         return file(groups()).update();
       },
       Outcome::Refused, "No se puede guardar el grupo G1: tiene personas.", true},
      {"a parent that does not exist",
       [&] {
         platform::db::Record& r = platform::db::buffer(members());
         r.clear();
         r.set("GRUPO", "G9");
         r.set("CODIGO", "M1");
         r.set("DIA", kDay);
         return file(members()).insert();
       },
       Outcome::Refused, "No se puede guardar la persona G9 / M1 / 31/05/2023: no existe el grupo G9.",
       true},
      {"a row deleted by another user",
       [&] {
         group("G7", false);
         return file(groups()).remove();
       },
       Outcome::NotFound, "El grupo G7 ya no existe.", false},
      {"a row whose key another user changed",
       [&] {
         platform::db::Record& r = platform::db::buffer(members());
         r.set("GRUPO", "G1");
         r.set("CODIGO", "M1");
         r.set("DIA", kDay);
         EXPECT_EQ(file(members()).fetch("QXMLLAVE"), Outcome::Done);
         platform::db::Query(db(), "UPDATE QXM SET CODIGO = 'M2'").execute();
         return file(members()).update();
       },
       Outcome::Changed,
       "La persona G1 / M1 / 31/05/2023 ya no existe.", false},
      {"a row changed by another user",
       [&] {
         group("G1", false);
         EXPECT_EQ(file(groups()).fetch("QXGLLAVE"), Outcome::Done);
         platform::db::Query(db(), "UPDATE QXG SET NOMBRE = 'De otro'").execute();
         platform::db::buffer(groups()).set("NOMBRE", "Mío");
         return file(groups()).update();
       },
       Outcome::Changed, "Otro usuario cambió el grupo G1 mientras usted lo tenía abierto.",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reporter.shown.clear();
    EXPECT_EQ(c.write(), c.outcome);
    ASSERT_EQ(reporter.shown.size(), 1u);
    const platform::ErrorStatusClass& s = reporter.shown[0];
    EXPECT_EQ(s.message, c.sentence);
    EXPECT_EQ(!s.source_message.empty(), c.from_the_database) << s.source_message;
    EXPECT_EQ(!s.statement.empty(), c.from_the_database) << s.statement;
  }
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM QXG"), 1) << "nothing was written";
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM QXM WHERE GRUPO = 'G1'"), 1);
}

// The dialects tell the kinds apart from the data source's own codes.
TEST_F(RefusalTest, TheDialectTellsTheKindOfARefusal) {
  using platform::db::Refusal;
  struct Case {
    const char* statement;
    Refusal kind;
    bool postgresql_only;  // SQLite keeps any text in any column
  };
  const Case cases[] = {
      {"INSERT INTO QXG (GRUPO, NOMBRE) VALUES ('G1', 'otro')", Refusal::Duplicate, false},
      {"DELETE FROM QXG WHERE GRUPO = 'G1'", Refusal::Related, false},
      {"INSERT INTO QXM (GRUPO, CODIGO, DIA) VALUES ('G5', 'M1', '2023-05-31')", Refusal::Related,
       false},
      {"INSERT INTO QXG (GRUPO, NOMBRE) VALUES ('G3', 'un nombre demasiado largo')",
       Refusal::TooLong, true},
      {"INSERT INTO QXG (GRUPO, NOMBRE) VALUES (NULL, 'x')", Refusal::Other, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    if (c.postgresql_only && !tdb.postgresql()) continue;
    try {
      platform::db::Query(db(), c.statement).execute();
      ADD_FAILURE() << "the database took it";
    } catch (const soci::soci_error& e) {
      EXPECT_EQ(db().dialect().refusal(e), c.kind) << e.what();
    }
  }
}

}  // namespace
