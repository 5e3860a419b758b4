/*
 * Supplies a complete procedure tree for the tests to drive: BrwFactores declares a window of
 * three linked lists, and their buttons run the Frm procedures, which edit one record each.
 * WindowTest::start_list puts the request in GlobalRequest on the procedure's thread, runs the
 * list, and then records the response and the buffers for the test to read. The procedures
 * exchange requests and responses through the platform's globals and share records through
 * per-thread buffers, while Calls collects a line for each form or lookup that runs. FakeAccess
 * and Reporter replace process-wide services while they live and put the previous ones back, so
 * they must be destroyed in the reverse of their construction order.
 */
#pragma once
// What the window runtime tests share: services that answer the access check and the
// customisation readers from settings the test sets, the test's windows over the dictionary's
// factor tables (a list window with three lists and its three forms), and a fixture that runs
// them through the headless driver on a fresh database.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/classes/access.h"
#include "platform/classes/form.h"
#include "platform/classes/window_manager.h"
#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/session/errors.h"
#include "platform/session/request.h"
#include "platform/text/text.h"
#include "platform/ui/driver.h"
#include "platform/ui/keys.h"
#include "suite/dictionary/dictionary.h"
#include "tests/platform/ui/ui_windows.h"
#include "tests/support/testdb.h"

namespace classestest {

namespace ui = platform::ui;

// Access and customisation as the test sets them; what the windows asked is recorded.
class FakeAccess final : public platform::AccessServices {
 public:
  // Keeps the services that were installed before, so that the destructor can restore them and one
  // test's settings do not reach the next.
  FakeAccess() : previous_(platform::access_services()) { platform::set_access_services(this); }
  ~FakeAccess() override { platform::set_access_services(previous_); }

  // Rights of every procedure not named in `rights`.
  platform::AccessRights all{1, 1, 1, 1};
  // Rights by procedure key. An entry here replaces `all` completely; the two are not combined.
  std::map<std::string, platform::AccessRights> rights;
  // Keys that verify refuses. This list is looked at before `rights`, so a key in both is refused.
  std::vector<std::string> denied;
  std::string group_code = "RRHH", company_code = "01", version = "2.0 ";
  // For this map and the three after it, a key that is absent answers with an empty string, so a
  // test fills in just the settings it is about.
  std::map<std::string, std::string> tables;                                          // LEERSFL
  std::map<std::tuple<std::string, std::string, std::string>, std::string> fields;    // LEERSFC
  std::map<std::string, std::string> procedures;                                      // LEERSPR
  std::map<std::tuple<std::string, std::string, std::string>, std::string> controls;  // LEERSCC

  std::string current;                 // KTB:PROCESO
  std::vector<std::string> verified;   // keys asked for
  std::vector<std::string> documents;  // name|module|key of every document shown
  std::vector<std::string> defined_controls;
  std::vector<platform::FieldEntry> defined_fields;
  // Counts the calls to define_security; the two vectors above keep what the last call passed.
  int definitions = 0;

  void set_current_procedure(const std::string& key) override { current = key; }
  bool verify(const std::string& key, platform::AccessRights& r) override {
    // Recorded before the decision, so that refused keys appear in the list too.
    verified.push_back(key);
    for (const auto& d : denied) {
      if (d == key) {
        // A refusal also clears the caller's rights, so nothing from an earlier check stays in the
        // object.
        r = {};
        return false;
      }
    }
    auto it = rights.find(key);
    // For example, with `rights` holding just "Prueba:FrmFactor", that form gets its own entry and
    // "Prueba:BrwFactores" gets `all`.
    r = it == rights.end() ? all : it->second;
    return true;
  }
  std::string user_group() override { return group_code; }
  std::string company() override { return company_code; }
  std::string version_text() override { return version; }
  std::string table_setting(const std::string& table) override { return find(tables, table); }
  std::string field_setting(const std::string& table, const std::string& control,
                            const std::string& g) override {
    return find(fields, std::make_tuple(table, control, g));
  }
  std::string procedure_setting(const std::string& key) override { return find(procedures, key); }
  std::string control_setting(const std::string& key, const std::string& control,
                              const std::string& g) override {
    return find(controls, std::make_tuple(key, control, g));
  }
  void show_document(const std::string& name, const std::string& module,
                     const std::string& key) override {
    documents.push_back(name + "|" + module + "|" + key);
  }
  void define_security(std::vector<std::string>& c, std::vector<platform::FieldEntry>& f) override {
    ++definitions;
    // Copies, so that the test can look at them after the caller's vectors are gone.
    defined_controls = c;
    defined_fields = f;
  }

 private:
  // Looks up without inserting, which operator[] would do. An absent key and a stored empty string
  // give the same answer.
  template <class Map, class Key>
  static std::string find(const Map& m, const Key& k) {
    auto it = m.find(k);
    return it == m.end() ? std::string() : it->second;
  }
  // Not owned; it is only held to be put back.
  platform::AccessServices* previous_;
};

// `page` is the number of rows in view. The paging tests count on the default of five.
inline ui::Control list(std::string name, std::string parent, std::vector<ui::Column> columns,
                        int page = 5) {
  ui::Control c{
      .name = std::move(name), .kind = ui::ControlKind::kList, .parent = std::move(parent)};
  c.list.columns = std::move(columns);
  c.list.page = page;
  return c;
}

inline ui::Control button(std::string name, std::string text, std::string parent = {}) {
  return {.name = std::move(name),
          .kind = ui::ControlKind::kButton,
          .text = std::move(text),
          .parent = std::move(parent)};
}

inline ui::Control entry(std::string name, std::string field, std::string picture,
                         std::string parent = {}) {
  // Designated initialisers must follow the order in which ui::Control declares its members, so
  // picture stands before field although the parameters come the other way round.
  return {.name = std::move(name),
          .kind = ui::ControlKind::kEntry,
          .picture = std::move(picture),
          .field = std::move(field),
          .parent = std::move(parent)};
}

inline ui::Control prompt(std::string name, std::string text, std::string parent = {}) {
  return {.name = std::move(name),
          .kind = ui::ControlKind::kPrompt,
          .text = std::move(text),
          .parent = std::move(parent)};
}

// A list of factors by code and description, as the small windows of the tests show them.
inline ui::Control factor_list_control() {
  return list(
      "?BROWSE:1", "",
      {{.heading = "Factor", .picture = "@s20", .field = "FTE:CNSFTE", .width = 20},
       {.heading = "Descripción", .picture = "@s30", .field = "FTE:DESCRIPCION", .width = 30}});
}

// Factors with, below them, the questions of the selected factor and the values of the
// selected question, each list on its own tab.
inline ui::Window factors_window() {
  ui::Window w{.title = "Factores de Evaluacion"};
  w.add({.name = "?Sheet", .kind = ui::ControlKind::kSheet});
  // The first two tabs hold one locator entry each and stand for the two orders of the factor
  // list. The third holds both child lists with their buttons.
  w.add(
      {.name = "?Tab:1", .kind = ui::ControlKind::kTab, .text = "Por Factor", .parent = "?Sheet"});
  w.add({.name = "?Tab:2",
         .kind = ui::ControlKind::kTab,
         .text = "Por Descripcion",
         .parent = "?Sheet"});
  w.add({.name = "?Tab:3",
         .kind = ui::ControlKind::kTab,
         .text = "Por Pregunta",
         .parent = "?Sheet"});
  w.add(button("?Select:2", "&Seleccionar"));
  // This list has no parent, so it does not belong to a tab and serves both orders. The picture
  // @n10.2 pads to ten characters: 10 is shown as five blanks and "10.00".
  w.add(
      list("?BROWSE:1", "",
           {{.heading = "Factor", .picture = "@s20", .field = "FTE:CNSFTE", .width = 20},
            {.heading = "Descripción", .picture = "@s30", .field = "FTE:DESCRIPCION", .width = 30},
            {.heading = "Ponderador", .picture = "@n10.2", .field = "FTE:PONDERADOR", .width = 10},
            {.heading = "Compañía", .picture = "@s2", .field = "FTE:CDGCIA", .width = 2}}));
  // Bound to the same field as the first column. BrwFactores names it as the locator of the order
  // by code.
  w.add(entry("?FTE:CNSFTE", "FTE:CNSFTE", "@s20", "?Tab:1"));
  w.add(button("?Insert", "&Insertar"));
  w.add(button("?Change", "&Cambiar"));
  w.add(button("?Delete", "&Borrar"));
  w.add(entry("?FTE:DESCRIPCION", "FTE:DESCRIPCION", "@s60", "?Tab:2"));
  w.add(button("?Close", "&Salir"));
  w.add(button("?Help", "&Ayuda"));
  // The last column has no field because its text is computed: BrwFactores attaches level_of to
  // index 3, so a column inserted before it requires changing that number.
  w.add(
      list("?LIST", "?Tab:3",
           {{.heading = "Pregunta", .picture = "@s20", .field = "FTEG:CNSFTEG", .width = 20},
            {.heading = "Descripción", .picture = "@s30", .field = "FTEG:DESCRIPCION", .width = 30},
            {.heading = "Peso", .picture = "@n10.2", .field = "FTEG:PESO", .width = 10},
            {.heading = "Nivel", .width = 5}}));
  // The suffixes :2 and :3 tell the three sets of buttons apart, as controls are found by name.
  w.add(button("?Insert:2", "&Insertar", "?Tab:3"));
  w.add(button("?Change:2", "&Cambiar", "?Tab:3"));
  w.add(button("?Delete:2", "&Borrar", "?Tab:3"));
  w.add(
      list("?LIST:2", "?Tab:3",
           {{.heading = "Código", .picture = "@s2", .field = "FTEV:COD_VALOR", .width = 2},
            {.heading = "Descripción", .picture = "@s30", .field = "FTEV:DESCRIPCION", .width = 30},
            {.heading = "Valor", .picture = "@n7.3", .field = "FTEV:FTEVALOR", .width = 7}}));
  w.add(button("?Insert:3", "&Insertar", "?Tab:3"));
  w.add(button("?Change:3", "&Cambiar", "?Tab:3"));
  w.add(button("?Delete:3", "&Borrar", "?Tab:3"));
  return w;
}

// Takes the fields by value so that they can be moved into the window, and adds the three standard
// buttons after them.
inline ui::Window form_window(const std::string& title, std::vector<ui::Control> fields,
                              bool status_bar = false) {
  ui::Window w{.title = title};
  if (status_bar) w.status_bar = "";
  for (auto& c : fields) w.add(std::move(c));
  w.add(button("?OK", "Aceptar"));
  w.add(button("?Cancel", "Cancelar"));
  w.add(button("?Help", "Ayuda"));
  return w;
}

// Has no entry for the company column CDGCIA: FrmFactor has the form fill it in through
// company_column.
inline ui::Window factor_form() {
  return form_window(
      "Registro de Factores",
      {prompt("?FTE:CNSFTE:Prompt", "Factor :"), entry("?FTE:CNSFTE", "FTE:CNSFTE", "@s20"),
       prompt("?FTE:DESCRIPCION:Prompt", "Descripción :"),
       entry("?FTE:DESCRIPCION", "FTE:DESCRIPCION", "@s60"),
       prompt("?FTE:PONDERADOR:Prompt", "Ponderador :"),
       entry("?FTE:PONDERADOR", "FTE:PONDERADOR", "@n10.2")});
}

// The calls the list window made, as "procedure request".
struct Calls {
  // Passed by reference through the procedures, so it must outlive the window that they run in.
  uitest::Log log;
};

inline void FrmFactor(Calls& calls) {
  // Logged before the form is built, so a call leaves its line even when the user cancels.
  calls.log.add("FrmFactor " + std::to_string(platform::GlobalRequest()));
  platform::FormManager form("Prueba:FrmFactor", factor_form(), suite::table("FTE"));
  // A new record takes the user's company in this column; FakeAccess answers "01" unless a test
  // changes it.
  form.company_column = "CDGCIA";
  platform::GlobalResponse() = form.Run();
}

// The question form primes its factor from the factor buffer itself and shows the factor.
class QuestionForm final : public platform::FormManager {
 public:
  QuestionForm()
      : FormManager(
            "Prueba:FrmPregunta",
            form_window(
                "Registro de Preguntas de Evaluacion",
                {{.name = "?FTE:CNSFTE", .kind = ui::ControlKind::kString, .field = "FTE:CNSFTE"},
                 prompt("?FTEG:PESO:Prompt", "Peso :"),
                 entry("?FTEG:PESO", "FTEG:PESO", "@n10.2"),
                 prompt("?FTEG:CNSFTEG:Prompt", "Pregunta :"),
                 entry("?FTEG:CNSFTEG", "FTEG:CNSFTEG", "@s20"),
                 {.name = "?FTEG:DESCRIPCION",
                  .kind = ui::ControlKind::kText,
                  .field = "FTEG:DESCRIPCION"}},
                true),
            suite::table("FTEG")) {
    // The window shows FTE:CNSFTE although the form edits FTEG. A control on a field of a table
    // that is not bound ends the procedure when the window opens.
    bind(suite::table("FTE"));
    // These are names of controls, not of columns, and each must exist in the window above.
    fields = {"?FTEG:PESO", "?FTEG:CNSFTEG"};
  }
  void PrimeFields() override {
    // Reads the record of the factor list, which is in the buffer because list and form run on the
    // same thread. Without this line the new question would not get its factor from this form.
    record().set("CNSFTE", platform::db::buffer(suite::table("FTE")).text("CNSFTE"));
    FormManager::PrimeFields();
  }
};

inline void FrmPregunta(Calls& calls) {
  calls.log.add("FrmPregunta " + std::to_string(platform::GlobalRequest()));
  QuestionForm form;
  platform::GlobalResponse() = form.Run();
}

// The value form primes nothing of its own: its keys come from the list's range.
inline void FrmValor(Calls& calls) {
  calls.log.add("FrmValor " + std::to_string(platform::GlobalRequest()));
  // The keys CNSFTE and CNSFTEG have no entry, so the user can neither see nor correct what the
  // range supplied.
  platform::FormManager form(
      "Prueba:FrmValor",
      form_window("Valores Permitidos", {entry("?FTEV:COD_VALOR", "FTEV:COD_VALOR", "@s2"),
                                         entry("?FTEV:FTEVALOR", "FTEV:FTEVALOR", "@n7.3")}),
      suite::table("FTEV"));
  platform::GlobalResponse() = form.Run();
}

// The limit belongs to the upper level: 50 and 60 give "Alto", 40 gives "Bajo". The text depends
// on the record alone and is not stored.
inline ui::Cell level_of(const platform::db::Record& r) {
  return {r.real("PESO") >= 50 ? "Alto" : "Bajo"};
}

// A lookup that tells the request it was called with and chooses nothing.
inline void SlcLookup(Calls& calls) {
  // The log line is the only trace of the call, which lets a test tell whether "?Buscar" reached
  // it and with which request.
  calls.log.add("SlcLookup " + std::to_string(platform::GlobalRequest()));
  platform::GlobalResponse() = platform::kRequestCancelled;
}

// The list window, declared as a procedure would declare it; its own step: "?Buscar" calls
// the lookup for selection.
inline void BrwFactores(Calls& calls) {
  ui::Window window = factors_window();
  window.add(button("?Buscar", "B&uscar"));
  platform::WindowManager w("Prueba:BrwFactores", std::move(window));
  // Registers the procedure and returns the number that Call takes. The call goes through the
  // window manager, which can hold it back, as it does when the list is opened to view.
  const int lookup = w.add_call([&] { SlcLookup(calls); });
  // The window is captured by reference and the number by value; both remain valid because the
  // hook runs only inside w.Run() below.
  w.on_pressed("?Buscar", [&w, lookup] { w.Call(lookup, platform::kSelectRecord); });
  // Kept as a reference because follow() below needs this very list as the parent.
  auto& factors = w.add_list("?BROWSE:1", suite::table("FTE"));
  // Each order gives a key, the tab that chooses it and the entry that locates in it. The first
  // one is in force when the window opens.
  factors.order({"FTELLAVE", "?Tab:1", "?FTE:CNSFTE"})
      .order({"FTELLAVE1", "?Tab:2", "?FTE:DESCRIPCION"})
      .buttons("?Insert", "?Change", "?Delete", [&] { FrmFactor(calls); })
      .select_button("?Select:2")
      .sortable_headers();
  auto& questions = w.add_list("?LIST", suite::table("FTEG"));
  // Ties the questions to the selected factor: the range filters the rows and also supplies the
  // key of a new one.
  questions.follow(factors)
      .order({.key = "FTEGLLAVE"})
      .compute(3, level_of)
      .buttons("?Insert:2", "?Change:2", "?Delete:2", [&] { FrmPregunta(calls); })
      .sortable_headers();
  // Follows the questions and not the factors, so a change of factor reaches this list through the
  // middle one.
  w.add_list("?LIST:2", suite::table("FTEV"))
      .follow(questions)
      .order({.key = "FTEVLLAVE"})
      .buttons("?Insert:3", "?Change:3", "?Delete:3", [&] { FrmValor(calls); });
  // Each name must exist in the window or the procedure ends on opening, so a renamed button has
  // to be renamed here too.
  w.customisable = {"?Select:2",        "?FTE:CNSFTE", "?Insert",   "?Change",   "?Delete",
                    "?FTE:DESCRIPCION", "?Close",      "?Help",     "?Insert:2", "?Change:2",
                    "?Delete:2",        "?Insert:3",   "?Change:3", "?Delete:3"};
  platform::GlobalResponse() = w.Run();
}

// What a caller of the list finds in the buffers of this thread.
inline void log_buffers(Calls& calls) {
  // Empty codes keep their separating blanks, so the position tells which one is missing: a factor
  // without questions gives "buffers F14  ".
  calls.log.add("buffers " + std::string(platform::db::buffer(suite::table("FTE")).text("CNSFTE")) +
                " " + std::string(platform::db::buffer(suite::table("FTEG")).text("CNSFTEG")) +
                " " + std::string(platform::db::buffer(suite::table("FTEV")).text("COD_VALOR")));
}

// The module's error reporter, as the module installs it, for the test's lifetime.
struct Reporter {
  Reporter() : previous(platform::current_error_reporter()) {
    platform::set_current_error_reporter(&reporter);
  }
  // The destructor's body runs before the members are destroyed, so the global pointer no longer
  // refers to `reporter` when that goes away.
  ~Reporter() { platform::set_current_error_reporter(previous); }
  platform::ErrorClass reporter;
  platform::ErrorClass* previous;
};

// A database with factors, questions and values, a driver on its session and services.
class WindowTest : public ::testing::Test {
 protected:
  // Writes straight to the table without a form, so nothing is filled in or checked on the way.
  // The same holds for question and value.
  void factor(const std::string& code, const std::string& description, double weight,
              const std::string& company = "01") {
    platform::db::Query q(tdb.db(),
                          "INSERT INTO FTE (CNSFTE, DESCRIPCION, CDGCIA, PONDERADOR) "
                          "VALUES (?, ?, ?, ?)");
    // Binding follows the placeholders, where the company comes before the weight, and not the
    // order of the parameters.
    q.bind(code).bind(description).bind(company).bind(weight);
    q.execute();
  }
  void question(const std::string& f, const std::string& code, const std::string& text,
                double weight) {
    platform::db::Query q(
        tdb.db(), "INSERT INTO FTEG (CNSFTE, CNSFTEG, DESCRIPCION, PESO) VALUES (?, ?, ?, ?)");
    q.bind(f).bind(code).bind(text).bind(weight);
    q.execute();
  }
  void value(const std::string& f, const std::string& g, const std::string& code,
             const std::string& text, double v) {
    platform::db::Query q(tdb.db(),
                          "INSERT INTO FTEV (CNSFTE, CNSFTEG, COD_VALOR, DESCRIPCION, FTEVALOR) "
                          "VALUES (?, ?, ?, ?, ?)");
    q.bind(f).bind(g).bind(code).bind(text).bind(v);
    q.execute();
  }
  // Returns a double because scalar does; tests compare it with whole numbers, which is exact for
  // such small counts.
  double count(const std::string& sql) { return tdb.scalar(sql); }

  // The column `column` of the rows a list shows.
  std::vector<std::string> column(const std::string& list, size_t column) {
    // Blanks at the end are clipped, so tests can compare plain codes. A list without rows gives
    // an empty vector, and a column index beyond a row's cells throws.
    std::vector<std::string> out;
    for (const auto& r : d.rows(list))
      out.push_back(std::string(platform::text::clip(r.at(column))));
    return out;
  }

  // Starts the list window with `request` in GlobalRequest.
  int start_list(uint8_t request = platform::kNoRequest) {
    // The lambda is the procedure's own code, so the globals and buffers in it are those of its
    // thread. The response is copied out as soon as the list returns, before log_buffers runs.
    return d.start(
        [this, request] {
          platform::GlobalRequest() = request;
          BrwFactores(calls);
          response = platform::GlobalResponse();
          log_buffers(calls);
        },
        "BrwFactores");
  }

  qxtest::TestDatabase tdb;
  Reporter reporter;
  FakeAccess access;
  Calls calls;
  // Atomic because the procedure's thread writes it and the test reads it. It stays at -1 until
  // the list has returned.
  std::atomic<int> response{-1};
  // Declared last so that it is destroyed first, while the database, the services and the log that
  // a running procedure uses still exist. It also needs tdb to be built before it.
  ui::Driver d{tdb.session()};
};

}  // namespace classestest
