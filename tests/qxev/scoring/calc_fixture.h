#pragma once
// What the rating calculation's tests share: a fresh database, the module loaded as the host
// loads it, the calculation log in a folder of the test's own, and small builders for the rows
// a calculation reads. The calculation is called by name through the procedure registry, as
// its callers call it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/module_loader.h"
#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/session/errors.h"
#include "platform/settings/ini.h"
#include "suite/dictionary/dictionary.h"
#include "suite/globals/globals.h"
#include "suite/modules/registry.h"
#include "suite/query/variables.h"
#include "tests/support/testdb.h"

namespace qxtest {

// Values a line keeps when the calculation leaves it alone.
inline constexpr double kUntouched = 99;

// One result line to insert.
struct LineRow {
  std::string empleado, cnshevm, kind = "C", oficio = "J1", habilidad = "C1", pregunta = "Q1",
                                 tabla = "T5";
  double answer = 0;
  std::string evaluador = "V1";
};

// What a line holds after a calculation.
struct Stored {
  double puntaje = 0, factor = 0, ponderador = 0, pesoparcial = 0;
};

class CalcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("qxev-calc-" + std::to_string(::getpid()) + "-" + std::to_string(++counter()));
    std::filesystem::create_directories(dir_);
    settings_.init((dir_ / "Qxev.INI").string());
    settings_.update("RRU", "Archivo", log_file());
    module_ = host::LoadedModule::load(host::module_path());
    module_->init(&reporter_, &settings_);
    tdb.session().set_document_handler([this](const std::string& p) { shown.push_back(p); });
    suite::glo().USUARIO = "JUAN";
    suite::glo().EMPRESA = "EMP01";
    method("GR");
    detail(false);
  }

  void TearDown() override {
    module_->kill();
    module_.reset();
    // The tables must not keep a reporter that is gone.
    for (const auto& t : suite::dictionary().tables()) t->attach_reporter(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string log_file() const { return (dir_ / "rru.txt").string(); }
  platform::INIClass& settings() { return settings_; }
  const std::filesystem::path& dir() const { return dir_; }

  static void method(const std::string& value) { suite::set_variable("HEVem:TPcalifica", value); }
  static void detail(bool on) { suite::set_variable("HEVem:ClcCalifDebug", on ? "1" : "0"); }

  // Rows through the table layer.
  static void insert(const std::string& code,
                     const std::vector<std::pair<std::string, std::string>>& texts,
                     const std::vector<std::pair<std::string, double>>& numbers = {}) {
    auto& t = suite::table(code);
    auto& rec = platform::db::buffer(t);
    rec.clear();
    for (const auto& [c, v] : texts) rec.set(c, v);
    for (const auto& [c, v] : numbers) rec.set(c, v);
    ASSERT_EQ(platform::db::file(t).insert(), platform::db::Outcome::Done) << code;
  }
  static void evaluation(const std::string& cnshev) {
    insert("HEV", {{"CNSHEV", cnshev}, {"DESCRIPCION", "Evaluacion " + cnshev}});
  }
  static void employee(const std::string& cnshev, const std::string& empleado,
                       const std::string& evaluador = "V1") {
    insert("HEVE", {{"CNSHEV", cnshev}, {"EMPLEADO", empleado}, {"EVALUADOR", evaluador}});
  }
  // A rating table and its levels (lower, upper).
  static void rating_table(const std::string& code,
                           const std::vector<std::pair<double, double>>& levels) {
    insert("HETV", {{"CNSHETV", code}, {"DESCRIPCION", "Tabla " + code}, {"TIPOESCALA", "C"}});
    for (const auto& [inf, sup] : levels)
      insert("HETP", {{"CNSHETV", code}, {"NIVEL", "N"}},
             {{"LIMITE_INF", inf}, {"LIMITE_SUP", sup}});
  }
  static void competency(const std::string& habilidad, const std::string& tipo) {
    insert("HAB", {{"HABILIDAD", habilidad}, {"DESCRIPCION", "Competencia"}, {"TIPOCOMP", tipo}});
  }
  static void job_competency(const std::string& oficio, const std::string& habilidad,
                             double ponderador) {
    insert("OHA", {{"OFICIO", oficio}, {"HABILIDAD", habilidad}}, {{"PONDERADOR", ponderador}});
  }
  static void question(const std::string& oficio, const std::string& habilidad,
                       const std::string& pregunta, double factor) {
    insert("OHAV", {{"OFICIO", oficio}, {"HABILIDAD", habilidad}, {"CODPREGUNTA", pregunta}},
           {{"FACTOR", factor}});
  }
  static void line(const std::string& cnshev, const LineRow& l) {
    insert("HEVM",
           {{"CNSHEV", cnshev},
            {"EMPLEADO", l.empleado},
            {"CNSHEVM", l.cnshevm},
            {"INDEVALUACION", l.kind},
            {"OFICIO", l.oficio},
            {"HABILIDAD", l.habilidad},
            {"CODPREGUNTA", l.pregunta},
            {"CNSHETV", l.tabla},
            {"EVALUADOR", l.evaluador}},
           {{"LIMITE_INF", l.answer},
            {"PUNTAJE", kUntouched},
            {"FACTOR", kUntouched},
            {"PONDERADOR", kUntouched},
            {"PESOPARCIAL", kUntouched}});
  }

  // The catalogue most cases use. Job J1: competencies C1 and C2 of type TEC (written two ways)
  // and C3 of type GEN, weights 10, 5 and 7; three TEC questions (Q1, Q2 of C1, Q3 of C2) and one
  // GEN question. Rating tables: T5 five levels up to 5, T49 topped by 4.9, T10 topped by 10,
  // TVACIA without levels.
  static void standard_catalogue() {
    rating_table("T5", {{1, 1.99}, {2, 2.99}, {3, 3.99}, {4, 4.99}, {5, 5}});
    rating_table("T49", {{0, 2.49}, {2.5, 4.9}});
    rating_table("T10", {{0, 5}, {5.01, 10}});
    rating_table("TVACIA", {});
    competency("C1", "TEC");
    competency("C2", "tec ");
    competency("C3", "GEN");
    job_competency("J1", "C1", 10);
    job_competency("J1", "C2", 5);
    job_competency("J1", "C3", 7);
    question("J1", "C1", "Q1", 0.4);
    question("J1", "C1", "Q2", 0.6);
    question("J1", "C2", "Q3", 1);
    question("J1", "C3", "Q4", 1);
  }

  // Positions the current header and employee records, as the callers do, and calls the
  // calculation by name.
  static void calculate(const std::string& mode, const std::string& cnshev,
                        const std::string& empleado = "") {
    platform::db::buffer(suite::table("HEV")).clear();
    platform::db::buffer(suite::table("HEV")).set("CNSHEV", cnshev);
    platform::db::buffer(suite::table("HEVE")).clear();
    platform::db::buffer(suite::table("HEVE")).set("CNSHEV", cnshev);
    platform::db::buffer(suite::table("HEVE")).set("EMPLEADO", empleado);
    ASSERT_TRUE(suite::ProcedureRegistry::instance().call("O_CALCCALIFICACION", mode));
  }

  static std::optional<Stored> stored(const std::string& cnshev, const std::string& empleado,
                                      const std::string& cnshevm) {
    auto& t = suite::table("HEVM");
    auto& rec = platform::db::buffer(t);
    rec.clear();
    rec.set("CNSHEV", cnshev);
    rec.set("EMPLEADO", empleado);
    rec.set("CNSHEVM", cnshevm);
    if (!platform::db::file(t).fetched("HEVMLLAVE")) return std::nullopt;
    return Stored{rec.real("PUNTAJE"), rec.real("FACTOR"), rec.real("PONDERADOR"),
                  rec.real("PESOPARCIAL")};
  }

  // The log's lines.
  std::vector<std::string> log_lines() const {
    std::vector<std::string> out;
    std::ifstream in(log_file());
    for (std::string s; std::getline(in, s);) out.push_back(s);
    return out;
  }
  // The log's lines after its two header lines.
  std::vector<std::string> log_body() const {
    auto all = log_lines();
    if (all.size() <= 2) return {};
    return {all.begin() + 2, all.end()};
  }

  TestDatabase tdb;
  std::vector<std::string> shown;  // files the document opener was asked to show

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::filesystem::path dir_;
  platform::INIClass settings_;
  platform::ErrorClass reporter_;
  std::unique_ptr<host::LoadedModule> module_;
};

}  // namespace qxtest
