// The shared dictionary as data: the rules every declaration keeps (so that the schema can be
// created from it on both back ends) and the evaluation module's tables as documented.
#include "suite/dictionary/dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>

namespace {

using platform::db::Column;
using platform::db::Dictionary;
using platform::db::Key;
using platform::db::OnDelete;
using platform::db::Table;
using platform::db::Type;

// Gives each column type its own letter, so that describe() shows a change from Long to Short or
// from Date to Time as a text difference. The switch has no default, which lets a compiler warn
// when an enumerator is added without a letter; a value outside the enumeration falls through to
// "?".
const char* type_letter(Type t) {
  switch (t) {
    case Type::Text:
      return "T";
    case Type::Memo:
      return "M";
    case Type::Long:
      return "L";
    case Type::Short:
      return "S";
    case Type::Byte:
      return "B";
    case Type::Real:
      return "R";
    case Type::Date:
      return "D";
    case Type::Time:
      return "H";
  }
  return "?";
}

// "CNSHEV T20, FIV D, ..." in record order.
std::string describe(const Table& t) {
  std::string s;
  for (const auto& c : t.columns) {
    // The separator goes in front of every column but the first, so the text has no trailing comma
    // to allow for in the expected strings.
    s += (s.empty() ? "" : ", ") + c.name + " " + type_letter(c.type);
    // Only Text and Memo show a width: "CNSHEV T20" but "FIV D". A stray width on another type is
    // invisible here and is caught by TextColumnsHaveAWidthAndNumbersNone instead.
    if (c.type == Type::Text || c.type == Type::Memo) s += std::to_string(c.width);
  }
  return s;
}

// Keeps the order of the vector, so comparing two joined strings compares order as well as
// content. An empty vector gives an empty string.
std::string join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : ", ") + x;
  return s;
}

// The tests walk this list in its own order, and the relations test depends on that order putting
// parents before children.
const std::vector<std::unique_ptr<Table>>& tables() { return suite::dictionary().tables(); }

bool plain_identifier(const std::string& s) {
  static const std::regex re("[A-Z][A-Z0-9_]*");
  // regex_match must cover the whole string, so an empty name, a leading digit or underscore, a
  // lower-case letter or a hyphen anywhere fails. The pattern is static because it is costly to
  // build and is used for every table, column and key.
  return std::regex_match(s, re);
}

TEST(Dictionary, EveryTableHasExactlyOneUniquePrimaryKey) {
  for (const auto& t : tables()) {
    // Counted rather than stopped at the first hit, so that a table with no primary key and one
    // with two both fail.
    int primaries = 0;
    for (const auto& k : t->keys) {
      if (!k.primary) continue;
      ++primaries;
      EXPECT_TRUE(k.unique) << t->code << ": primary key " << k.name << " not marked unique";
    }
    EXPECT_EQ(primaries, 1) << t->code;
  }
}

TEST(Dictionary, NamesArePlainUpperCaseIdentifiers) {
  for (const auto& t : tables()) {
    EXPECT_TRUE(plain_identifier(t->code)) << t->code;
    EXPECT_FALSE(t->description.empty()) << t->code;
    for (const auto& c : t->columns)
      EXPECT_TRUE(plain_identifier(c.name)) << t->code << "." << c.name;
    for (const auto& k : t->keys) EXPECT_TRUE(plain_identifier(k.name)) << t->code << " " << k.name;
  }
}

TEST(Dictionary, ColumnNamesAreUniqueWithinATable) {
  for (const auto& t : tables()) {
    std::set<std::string> seen;
    for (const auto& c : t->columns)
      EXPECT_TRUE(seen.insert(c.name).second) << t->code << "." << c.name << " declared twice";
  }
}

TEST(Dictionary, TextColumnsHaveAWidthAndNumbersNone) {
  for (const auto& t : tables())
    for (const auto& c : t->columns) {
      // Both directions matter: a text column without a width fails, and so does a number or date
      // that carries one.
      if (c.type == Type::Text || c.type == Type::Memo)
        EXPECT_GT(c.width, 0) << t->code << "." << c.name;
      else
        EXPECT_EQ(c.width, 0) << t->code << "." << c.name;
    }
}

TEST(Dictionary, KeyComponentsExistOnceEach) {
  for (const auto& t : tables())
    for (const auto& k : t->keys) {
      EXPECT_FALSE(k.columns.empty()) << t->code << " " << k.name;
      std::set<std::string> seen;
      for (const auto& c : k.columns) {
        // A name the table does not have is expected to give a negative index; 0 is a valid
        // result, the first column.
        EXPECT_GE(t->column_index(c), 0) << t->code << " " << k.name << ": no column " << c;
        EXPECT_TRUE(seen.insert(c).second) << t->code << " " << k.name << " repeats " << c;
      }
    }
}

// Index names share one name space with the tables on both back ends.
TEST(Dictionary, KeyNamesAreUniqueAcrossTheDictionary) {
  // Maps each key name to the table that declared it first. emplace leaves an existing entry
  // alone, so on a clash the message can name both tables.
  std::map<std::string, std::string> owner;
  for (const auto& t : tables())
    for (const auto& k : t->keys) {
      auto [it, fresh] = owner.emplace(k.name, t->code);
      EXPECT_TRUE(fresh) << k.name << " in " << t->code << " and in " << it->second;
      EXPECT_EQ(suite::dictionary().find(k.name), nullptr) << k.name << " is also a table";
    }
}

TEST(Dictionary, PhysicalOptionsAreInRange) {
  for (const auto& t : tables()) {
    // PostgreSQL accepts a table fillfactor from 10 to 100 only, so a value outside this range
    // would make creating the table fail there.
    EXPECT_GE(t->fill_factor, 10) << t->code;
    EXPECT_LE(t->fill_factor, 100) << t->code;
  }
}

TEST(Dictionary, RelationsNameExistingColumnsOfAnEarlierParentKey) {
  // Holds the tables already passed. A table is added only after its own relations are checked, so
  // a parent that comes later fails, and so does a table that names itself as parent.
  std::set<std::string> declared;
  for (const auto& t : tables()) {
    for (const auto& r : t->parents) {
      SCOPED_TRACE(t->code + " -> " + r.parent);
      EXPECT_TRUE(declared.count(r.parent)) << "parent not declared before the child";
      const Table* p = suite::dictionary().find(r.parent);
      // ASSERT and not EXPECT, because p is dereferenced below. A failure here ends the whole
      // test, leaving the tables after this one unchecked.
      ASSERT_NE(p, nullptr);
      ASSERT_FALSE(r.child_columns.empty());
      // The columns are paired by position in the loop below, so lists of different length would
      // read past the end of the shorter one.
      ASSERT_EQ(r.child_columns.size(), r.parent_columns.size());
      for (size_t i = 0; i < r.child_columns.size(); ++i) {
        int ci = t->column_index(r.child_columns[i]);
        int pi = p->column_index(r.parent_columns[i]);
        ASSERT_GE(ci, 0) << "no child column " << r.child_columns[i];
        ASSERT_GE(pi, 0) << "no parent column " << r.parent_columns[i];
        const Column& cc = t->columns[static_cast<size_t>(ci)];
        const Column& pc = p->columns[static_cast<size_t>(pi)];
        // Type and width must both agree, so a T20 child column cannot refer to a T30 parent
        // column even though its values would fit.
        EXPECT_EQ(cc.type, pc.type) << cc.name;
        EXPECT_EQ(cc.width, pc.width) << cc.name;
      }
      // A foreign key needs a unique key of the parent on exactly these columns.
      std::set<std::string> cols(r.parent_columns.begin(), r.parent_columns.end());
      // Compared as sets, so the order of columns does not matter, but a key with one column more
      // or less does not count. For FTEV the parent columns CNSFTE and CNSFTEG match FTEG's key
      // FTEGLLAVE; CNSFTE alone would not.
      bool keyed = std::any_of(p->keys.begin(), p->keys.end(), [&](const Key& k) {
        return k.unique && std::set<std::string>(k.columns.begin(), k.columns.end()) == cols;
      });
      EXPECT_TRUE(keyed) << "the parent columns are not a unique key of " << r.parent;
    }
    declared.insert(t->code);
  }
}

// Runs one declaring function on an empty dictionary, so the result holds just that group's
// tables, in the order declared. The codes are copied out because the dictionary is gone when the
// function returns.
std::vector<std::string> codes_of(void (*declare)(Dictionary&)) {
  Dictionary d;
  declare(d);
  std::vector<std::string> codes;
  for (const auto& t : d.tables()) codes.push_back(t->code);
  return codes;
}

TEST(ModuleTables, AreTheModulesOwnTablesParentsFirst) {
  // Not sorted on purpose: the order is part of the check. HEV must precede the tables that refer
  // to it, HEPA must precede HEPD, and FTE, FTEG and FTEV must follow in that order.
  EXPECT_EQ(join(codes_of(suite::declare_module_tables)),
            "HEV, HEVV, HEVE, HEVP, HEVM, HEVX, HEPA, HEPD, FTE, FTEG, FTEV, HETV, HETP");
}

TEST(MasterTables, AreEveryMasterTableTheModuleReads) {
  std::vector<std::string> codes = codes_of(suite::declare_master_tables);
  // Order is not checked for this group, so both lists are sorted before they are compared. Its
  // tables declare no parents, which DeclaredRelationsAreTheOwnershipOnes verifies, so no order
  // among them is needed for foreign keys.
  std::sort(codes.begin(), codes.end());
  std::vector<std::string> expected = {
      "EMP",  "OFI", "OFX",  "PRO",  "CIU", "REL",  "RSI", "CCF", "NOM",  "ARE",  "CCO",
      "DPT",  "SCI", "TRC",  "DTS",  "DTX", "PLT",  "PLX", "FMT", "FMTM", "FMTX", "HAB",
      "HABT", "OHA", "OHAV", "OHAC", "WAD", "WDUM", "RMU", "CUR", "EMPF", "EPT",  "IDD"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(join(codes), join(expected));
  // Declared by the framework's own group, and not here.
  for (const char* other : {"DTR", "VSV", "CNS", "RRU"})
    EXPECT_EQ(std::count(codes.begin(), codes.end(), other), 0) << other;
}

// Every column of the module's tables with its type and width, in record order.
TEST(ModuleTables, ColumnsAreAsDocumented) {
  // Has an entry for each of the thirteen module tables. The loop follows this map and not the
  // dictionary, so a newly declared module table is checked here only once it has an entry too.
  const std::map<std::string, std::string> expected = {
      {"HEV",
       "CNSHEV T20, DESCRIPCION T60, FIV D, FFV D, FECHAREAL D, IDPREPARADOR T20, TEXTO T1020, "
       "CNSFMT T20, ESTADO T1, CNSHETV T20, CIUDAD T5, TPVALORACION T1"},
      {"HEVV",
       "CNSHEV T20, EVALUADOR T20, TPEVALUADOR T1, SUPEVALUADOR T20, OFICIOEVALUADO T20, "
       "OFICIOEVALUADOR T20"},
      {"HEVE",
       "CNSHEV T20, EMPLEADO T20, EVALUADOR T20, TIEMPOCONC R, TIEMPOAORD R, PUNTAJETOT R, "
       "FPROGRAMADA D, FREAL D, ESTADO T1, LIMITE_INF R, OBSERVACIONESJ T254, "
       "OBSERVACIONESE T254, TPPOSICION T1, AREA T20, OFICIO T20, GRUPO T20, SUBGRUPO T20, "
       "DPTO T20, CCOSTO T20, UBICACION T20, NIVEL T20, SECCION T20, COMPANIA T20, SUC_CIA T20, "
       "DIVISION T20, SUBDIVISION T20, PROYECTO T20, CLASE_EMP T20, REL_LABORAL T20, "
       "REL_SINDICAL T20, REGION T20, NOMINA T4, CDG_CCF T4, TURNO T4"},
      {"HEVP", "CNSHEV T20, POLITICA T8, DESCRIPCION T225"},
      {"HEVM",
       "CNSHEV T20, EMPLEADO T20, CNSHEVM T70, INDEVALUACION T1, OFICIO T20, HABILIDAD T4, "
       "CODPREGUNTA T20, PREGUNTA T2400, CNSHETV T20, LIMITE_INF R, NIVEL T20, CNSFTE T20, "
       "CNSFTEG T20, COD_VALOR T2, FTEVALOR R, VALORASGN R, PUNTAJE R, FACTOR R, CODAUX T4, "
       "PONDERADOR R, PESOPARCIAL R, META R, LOGRO R, INDAPLANACCION T1, CNSHEPA T30, "
       "CNSHEPD T30, OBSERVACION T1000, EVALUADOR T20, FECHAEVAL D"},
      {"HEVX",
       "CNSHEV T20, EMPLEADO T20, POLITICA T8, CNS_PLX L, FECHA D, TEXTO T225, VALOR R, "
       "MEMOS M12000"},
      {"HEPA",
       "CNSHEPA T30, CNSHEV T20, EMPLEADO T20, FREAL D, FPROGRAMADA D, PUNTAJE R, "
       "OBSERVACIONESJ T254, OBSERVACIONESE T254, EFICACIA T1"},
      {"HEPD",
       "CNSHEV T20, EMPLEADO T20, CNSHEVM T30, CNSHEPA T30, CNSHEPD T30, HABILIDAD T4, "
       "OFICIO T20, CODAUX T4, CNSFTE T20, CNSFTEG T20, COD_VALOR T2, RESULTADOV R, "
       "RESULTADOD T1023, METODOLOGIA T20, FECHA D, CUANTOTIENE R"},
      {"FTE", "CNSFTE T20, DESCRIPCION T60, CDGCIA T20, PONDERADOR R"},
      {"FTEG", "CNSFTE T20, CNSFTEG T20, DESCRIPCION T1020, PESO R"},
      {"FTEV", "CNSFTE T20, CNSFTEG T20, COD_VALOR T2, DESCRIPCION T1000, FTEVALOR R"},
      {"HETV", "CNSHETV T20, DESCRIPCION T254, TPPONDERADOR T1, TIPOESCALA T1, USO T20"},
      {"HETP", "CNSHETV T20, LIMITE_INF R, LIMITE_SUP R, NIVEL T20, NIV_ACT T1000"},
  };
  // Compared as one string, so a moved column fails just like a renamed, retyped or resized one.
  for (const auto& [code, columns] : expected)
    EXPECT_EQ(describe(suite::table(code)), columns) << code;
}

TEST(ModuleTables, KeysAreAsDocumented) {
  struct Case {
    const char* table;
    const char* key;
    const char* columns;
    bool unique, primary;
  };
  // Unique and primary are listed apart because they differ for some keys: HEPA's primary key is
  // HEPALLAVE1, while HEPALLAVE is only unique. The loop looks up these entries alone, so a
  // further key on a table goes unnoticed here.
  const Case cases[] = {
      {"HEV", "HEVLLAVE", "CNSHEV", true, true},
      {"HEV", "HEVLLAVE1", "DESCRIPCION", false, false},
      {"HEVV", "HEVVLLAVE", "CNSHEV, EVALUADOR", true, true},
      {"HEVE", "HEVELLAVE", "CNSHEV, EMPLEADO", true, true},
      {"HEVE", "HEVELLAVE1", "CNSHEV, EVALUADOR, EMPLEADO", true, false},
      {"HEVP", "HEVPLLAVE", "CNSHEV, POLITICA", true, true},
      {"HEVM", "HEVMLLAVE", "CNSHEV, EMPLEADO, CNSHEVM", true, true},
      {"HEVM", "HEVMLLAVE1", "CNSHEV, EMPLEADO, OFICIO, HABILIDAD, EVALUADOR", false, false},
      {"HEVM", "HEVMLLAVE2", "CNSHEV, INDAPLANACCION, EMPLEADO", false, false},
      {"HEVX", "HEVXLLAVE", "CNSHEV, EMPLEADO, POLITICA, CNS_PLX", true, true},
      {"HEPA", "HEPALLAVE", "CNSHEV, EMPLEADO, CNSHEPA", true, false},
      {"HEPA", "HEPALLAVE1", "CNSHEPA", true, true},
      {"HEPD", "HEPDLLAVE", "CNSHEPA, CNSHEPD", true, true},
      {"HEPD", "HEPDLLAVE1", "CNSHEV, EMPLEADO, CNSHEVM", false, false},
      {"FTE", "FTELLAVE", "CNSFTE", true, true},
      {"FTE", "FTELLAVE1", "DESCRIPCION", false, false},
      {"FTEG", "FTEGLLAVE", "CNSFTE, CNSFTEG", true, true},
      {"FTEV", "FTEVLLAVE", "CNSFTE, CNSFTEG, COD_VALOR", true, true},
      {"HETV", "HETVLLAVE", "CNSHETV", true, true},
      {"HETP", "HETPLLAVE", "CNSHETV, LIMITE_INF", true, true},
      {"EMP", "EMPLLAVE", "EMPLEADO", true, true},
      {"OFI", "OFILLAVE", "OFICIO", true, true},
      {"OHA", "OHALLAVE", "OFICIO, HABILIDAD", true, true},
      {"OHAV", "OHAVLLAVE", "OFICIO, HABILIDAD, CODPREGUNTA", true, true},
      {"HAB", "HABLLAVE", "HABILIDAD", true, true},
      {"PLX", "PLXLLAVE", "POLITICA, CNS_PLX", true, true},
      {"DTX", "DTXLLAVE", "TABLA, CODIGO, COMPANIA", true, true},
      {"NOM", "NOMLLAVE", "TIPONOM, CODNOM", true, true},
  };
  for (const auto& c : cases) {
    const Key* k = suite::table(c.table).find_key(c.key);
    ASSERT_NE(k, nullptr) << c.table << " " << c.key;
    // The joined text makes the order of key columns count, which decides what lookups the index
    // can serve: HEVELLAVE1 has EVALUADOR before EMPLEADO, so it can find one evaluator's
    // employees within a CNSHEV.
    EXPECT_EQ(join(k->columns), c.columns) << c.key;
    EXPECT_EQ(k->unique, c.unique) << c.key;
    EXPECT_EQ(k->primary, c.primary) << c.key;
  }
}

// Exactly these relations are foreign keys; every other one is left to the module's flows.
TEST(ModuleTables, DeclaredRelationsAreTheOwnershipOnes) {
  Dictionary own;
  suite::declare_module_tables(own);
  std::vector<std::string> module;
  for (const auto& t : own.tables())
    for (const auto& r : t->parents)
      module.push_back(t->code + "->" + r.parent + "(" + join(r.child_columns) + ")" +
                       (r.on_delete == OnDelete::Cascade ? " cascade" : " refuse"));
  // The order is that of the tables, then of each table's parents. HEPD hangs on HEPA, which
  // itself cascades from HEV, so deleting a HEV row reaches HEPD in two steps. FTE, FTEG and HETV
  // rows cannot be deleted while children refer to them.
  EXPECT_EQ(join(module),
            "HEVV->HEV(CNSHEV) cascade, HEVE->HEV(CNSHEV) cascade, HEVP->HEV(CNSHEV) cascade, "
            "HEVM->HEV(CNSHEV) cascade, HEVX->HEV(CNSHEV) cascade, HEPA->HEV(CNSHEV) cascade, "
            "HEPD->HEPA(CNSHEPA) cascade, FTEG->FTE(CNSFTE) refuse, "
            "FTEV->FTEG(CNSFTE, CNSFTEG) refuse, HETP->HETV(CNSHETV) refuse");
  Dictionary masters;
  suite::declare_master_tables(masters);
  for (const auto& t : masters.tables()) EXPECT_TRUE(t->parents.empty()) << t->code;
}

// The twelve further attributes of the classification copy: nine of 20 characters and three
// of 4, after the nine named ones; every attribute is an employee column of the same width.
TEST(ModuleTables, ClassificationCopyMatchesTheEmployeeRecord) {
  const Table& heve = suite::table("HEVE");
  const Table& emp = suite::table("EMP");
  int first = heve.column_index("AREA");
  ASSERT_GE(first, 0);
  // The copy must be the last 21 columns of HEVE, nine named and twelve further ones. AREA is at
  // index 13, so the table has 34 columns; a column added after TURNO or between the attributes
  // breaks this count.
  ASSERT_EQ(heve.columns.size(), static_cast<size_t>(first) + 21);
  int twenty = 0, four = 0;
  for (size_t i = static_cast<size_t>(first); i < heve.columns.size(); ++i) {
    const Column& c = heve.columns[i];
    // Skips the nine named attributes, then counts from COMPANIA on. Any width other than 20 lands
    // in four, so the totals alone do not prove a width of 4; ColumnsAreAsDocumented fixes the
    // exact widths.
    if (i >= static_cast<size_t>(first) + 9) (c.width == 20 ? twenty : four) += 1;
    int e = emp.column_index(c.name);
    ASSERT_GE(e, 0) << "EMP has no " << c.name;
    EXPECT_EQ(emp.columns[static_cast<size_t>(e)].type, c.type) << c.name;
    // Equal widths mean that a value taken from the employee's column fits the copy without being
    // cut.
    EXPECT_EQ(emp.columns[static_cast<size_t>(e)].width, c.width) << c.name;
  }
  EXPECT_EQ(twenty, 9);
  EXPECT_EQ(four, 3);
}

// The rating calculation rewrites the scores of many lines at once: an index on a score column
// would stop PostgreSQL from keeping those rewrites in the page.
TEST(ModuleTables, ResultLinesAreShapedForBulkScoreRewrites) {
  const Table& hevm = suite::table("HEVM");
  EXPECT_TRUE(hevm.without_rowid);
  // A fill factor below 100 leaves free space in each page, which PostgreSQL needs to put the new
  // version of a row beside the old one. A full page would send it elsewhere and cost new index
  // entries.
  EXPECT_LT(hevm.fill_factor, 100);
  // Covers every key of the table, the primary one included, so a new index on any of the four
  // scores fails here.
  for (const auto& k : hevm.keys)
    for (const char* score : {"PUNTAJE", "FACTOR", "PONDERADOR", "PESOPARCIAL"})
      EXPECT_EQ(std::count(k.columns.begin(), k.columns.end(), score), 0) << k.name << " " << score;
}

}  // namespace
