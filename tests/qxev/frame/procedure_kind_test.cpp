// A procedure's entry kind comes from its signature, so a declaration whose function does not
// fit its kind does not compile; and an entry started with the wrong number of texts is
// refused without being called.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qxev/frame/exports.h"
#include "qxev/frame/procedures.h"

namespace {

using suite::EntryKind;

// The signatures QXEV_PROCEDURE accepts, and the kind each is exported as.
static_assert(qxev::procedure_kind<void()>() == EntryKind::Procedure);
static_assert(qxev::procedure_kind<void(const std::string&)>() == EntryKind::Procedure1);
static_assert(qxev::procedure_kind<void(const std::string&, const std::string&)>() ==
              EntryKind::Procedure2);
// Any other signature is refused where the procedure is declared.
static_assert(!qxev::ProcedureSignature<int()>);
static_assert(!qxev::ProcedureSignature<void(std::string)>);
static_assert(!qxev::ProcedureSignature<void(std::string&)>);
static_assert(!qxev::ProcedureSignature<void(int)>);
static_assert(!qxev::ProcedureSignature<void(const std::string&, int)>);
static_assert(
    !qxev::ProcedureSignature<void(const std::string&, const std::string&, const std::string&)>);
// A declaration finds its row in the procedure table when it compiles.
static_assert(qxev::find_procedure("FrmFTEV") != nullptr);
static_assert(qxev::find_procedure("FRMFTEV") == nullptr, "names are matched as spelled");

TEST(ProcedureIdentity, TheRowGivesTheKeyTheExportedNameAndTheTitle) {
  struct Case {
    const char* name;
    const char* key;
    const char* exported;
    const char* title;
  };
  const Case cases[] = {
      {"FrmFTEV", "Qxev:FrmFTEV", "QXEV:FRMFTEV", "Valores Permitidos"},
      {"SlcHETVv", "Qxev:SlcHETVv", "QXEV:SLCHETVV", "Tablas de Valoracion de Evaluaciones"},
      {"O_CALCCALIFICACION", "Qxev:O_CALCCALIFICACION", "O_CALCCALIFICACION", ""},
      {"FrmHEVE", "Qxev:FrmHEVE", "QXEV:FRMHEVE", "Registro de Empleados "},
  };
  for (const auto& c : cases) {
    const qxev::ProcedureInfo* p = qxev::find_procedure(c.name);
    ASSERT_NE(p, nullptr) << c.name;
    EXPECT_EQ(p->key(), c.key);
    EXPECT_EQ(p->exported_name(), c.exported);
    const platform::ProcedureId id = *p;
    EXPECT_EQ(id.key, c.key);
    EXPECT_EQ(id.title, c.title) << "blanks and spelling kept";
  }
}

TEST(ProcedureIdentity, EveryNameIsInTheTableOnce) {
  for (const auto& p : qxev::procedures()) {
    EXPECT_EQ(qxev::find_procedure(p.name), &p) << p.name;
  }
}

std::vector<std::string> g_started;
void none() { g_started.push_back("none"); }
void one(const std::string& a) { g_started.push_back("one " + a); }
void two(const std::string& a, const std::string& b) { g_started.push_back("two " + a + b); }

TEST(StartEntry, RunsAnEntryWithItsTextsAndRefusesAnotherCount) {
  const suite::Export entries[] = {
      {"NONE", EntryKind::Procedure, reinterpret_cast<void*>(&none)},
      {"ONE", EntryKind::Procedure1, reinterpret_cast<void*>(&one)},
      {"TWO", EntryKind::Procedure2, reinterpret_cast<void*>(&two)},
      {"INIT", EntryKind::Init, reinterpret_cast<void*>(&none)},
  };
  struct Case {
    size_t entry;
    std::vector<std::string> texts;
    const char* started;  // empty: refused
  };
  const Case cases[] = {
      {0, {}, "none"}, {0, {"x"}, ""},      {1, {"a"}, "one a"},
      {1, {}, ""},     {1, {"a", "b"}, ""}, {2, {"a", "b"}, "two ab"},
      {2, {"a"}, ""},  {3, {}, ""},
  };
  for (const auto& c : cases) {
    g_started.clear();
    const bool started = suite::start_entry(entries[c.entry], c.texts);
    const std::string label =
        std::string(entries[c.entry].name) + " with " + std::to_string(c.texts.size()) + " texts";
    EXPECT_EQ(started, *c.started != '\0') << label;
    EXPECT_EQ(g_started,
              *c.started ? std::vector<std::string>{c.started} : std::vector<std::string>{})
        << label;
  }
}

}  // namespace
