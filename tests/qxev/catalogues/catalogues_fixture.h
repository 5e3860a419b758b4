#pragma once
// The catalogue procedures as the host runs them: taken by their exported names from the
// loaded module, started through the headless driver on a fresh database with test services.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/module_loader.h"
#include "platform/settings/ini.h"
#include "suite/modules/registry.h"
#include "tests/platform/classes/classes_fixture.h"

namespace cataloguestest {

namespace ui = platform::ui;

class CatalogueTest : public classestest::WindowTest {
 protected:
  CatalogueTest() {
    dir_ = std::filesystem::temp_directory_path() /
           ("qxev-catalogues-" + std::to_string(::getpid()) + "-" + std::to_string(++counter()));
    std::filesystem::create_directories(dir_);
    settings_.init((dir_ / "Qxev.INI").string());
    module_ = host::LoadedModule::load(host::module_path());
    module_->init(&reporter.reporter, &settings_);
    // The module installs the framework's services; the test answers for them itself.
    platform::set_access_services(&access);
  }
  ~CatalogueTest() override {
    // The module's code must outlive its procedures' threads: close what a test left open.
    for (int stack : stacks_) {
      for (int i = 0; i < 20 && d.running(stack); ++i) {
        try {
          d.use(stack);
          if (d.message_box()) {
            d.answer(ui::kCancel);
          } else {
            d.close();
          }
        } catch (const ui::DriverError&) {
        }
      }
    }
    module_->kill();
    for (const auto& t : suite::dictionary().tables()) t->attach_reporter(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // The exported procedure `name` ("BrwFTE"), run with `request` in GlobalRequest; when it
  // ends, the response and what it left in the factor buffers are logged.
  int start(const std::string& name, uint8_t request = platform::kNoRequest,
            const std::string* text = nullptr) {
    const suite::Export* e = module_->find("QXEV:" + platform::text::upper(name));
    if (!e) throw std::logic_error("the module exports no " + name);
    // A procedure that takes texts gets the one given first, the others blank.
    std::vector<std::string> texts(static_cast<size_t>(std::max(0, suite::text_count(e->kind))));
    if (!texts.empty() && text) texts[0] = *text;
    const suite::Export entry = *e;
    const int stack = d.start(
        [this, request, entry, texts] {
          if (before) before();
          platform::GlobalRequest() = request;
          if (!suite::start_entry(entry, texts)) throw std::logic_error("not started");
          response = platform::GlobalResponse();
          calls.log.add("ended " + std::to_string(response.load()));
          classestest::log_buffers(calls);
          calls.log.add(
              "tables " + std::string(platform::db::buffer(suite::table("HETV")).text("CNSHETV")) +
              " " + std::string(platform::db::buffer(suite::table("HETP")).text("NIVEL")));
        },
        name);
    stacks_.push_back(stack);
    return stack;
  }
  // What the procedure's thread does before it, as its caller would (reading a row).
  std::function<void()> before;
  // Reads the row of `table` whose primary key the columns give into this thread's buffer.
  static void read(const std::string& table,
                   const std::vector<std::pair<std::string, std::string>>& key) {
    const platform::db::Table& t = suite::table(table);
    platform::db::Record& b = platform::db::buffer(t);
    b.clear();
    for (const auto& [c, v] : key) b.set(c, std::string_view(v));
    platform::db::file(t).fetch(t.primary().name);
  }
  int start_with(const std::string& name, const std::string& text, uint8_t request) {
    return start(name, request, &text);
  }

  void table(const std::string& code, const std::string& kind, const std::string& uso = "") {
    platform::db::Query q(tdb.db(),
                          "INSERT INTO HETV (CNSHETV, DESCRIPCION, TPPONDERADOR, TIPOESCALA, USO) "
                          "VALUES (?, ?, ?, ?, ?)");
    q.bind(code).bind("Tabla " + code).bind("V").bind(kind).bind(uso);
    q.execute();
  }
  void level(const std::string& code, double low, double high, const std::string& name,
             const std::string& action) {
    platform::db::Query q(tdb.db(),
                          "INSERT INTO HETP (CNSHETV, LIMITE_INF, LIMITE_SUP, NIVEL, NIV_ACT) "
                          "VALUES (?, ?, ?, ?, ?)");
    q.bind(code).bind(low).bind(high).bind(name).bind(action);
    q.execute();
  }
  std::string text_of(const std::string& sql) {
    platform::db::Query q(tdb.db(), sql);
    std::string out;
    q.each([&](const soci::row& r) {
      out += (out.empty() ? "" : "|") +
             std::string(platform::text::clip(platform::db::row_text(r, 0)));
      return true;
    });
    return out;
  }

  // The module's settings file, as the module reads it.
  platform::INIClass& settings() { return settings_; }

  // The headers a list shows.
  std::vector<std::string> headers(const std::string& list) {
    std::vector<std::string> out;
    for (const auto& c : d.control(list).list.columns) out.push_back(c.header());
    return out;
  }
  // What the security definition was handed after Alt+F12 on the top window.
  void define_security() {
    d.key(ui::kAltF12);
    d.answer(ui::kYes);
  }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::filesystem::path dir_;
  std::vector<int> stacks_;
  platform::INIClass settings_;
  std::unique_ptr<host::LoadedModule> module_;
};

}  // namespace cataloguestest
