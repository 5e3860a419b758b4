// FrmHEVV: one evaluator of the highlighted evaluation. An evaluator is an employee (kind
// "E") or an external person (any other kind). An employee's job and superior come from the
// employee master: the job is the employee's, the superior the first employee who holds the
// job that job reports to, so the form keeps both entries shut for an employee. An external
// evaluator's job is one of the external jobs and the superior another external person.
#include <functional>
#include <string>
#include <vector>

#include "platform/classes/builders.h"
#include "platform/classes/form.h"
#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/session/request.h"
#include "platform/text/text.h"
#include "qxev/frame/exports.h"
#include "qxev/preparation/preparation.h"
#include "suite/dictionary/dictionary.h"
#include "suite/lookups/lookups.h"
#include "suite/modules/registry.h"

namespace qxev {

QXEV_PROCEDURE(FrmHEVV);

namespace {

namespace db = platform::db;
namespace text = platform::text;
namespace ui = platform::ui;

constexpr const char* kEvaluator = "?HEVV:EVALUADOR";
constexpr const char* kEvaluatorJob = "?HEVV:OFICIOEVALUADOR";
constexpr const char* kSuperior = "?HEVV:SUPEVALUADOR";
constexpr const char* kEvaluatedJob = "?HEVV:OFICIOEVALUADO";
constexpr const char* kKind = "?HEVV:TPEVALUADOR";
// The "..." buttons, in window order.
constexpr const char* kEvaluatorButton = "?CallLookup";
constexpr const char* kEvaluatorJobButton = "?CallLookup:2";
constexpr const char* kSuperiorButton = "?CallLookup:3";
constexpr const char* kEvaluatedJobButton = "?CallLookup:4";
// What is shown beside the codes.
constexpr const char* kEvaluatorName = "?LOC:DSCEVALUADOR";
constexpr const char* kEvaluatorJobText = "?LOC:DESCOFIEVALUADOR";
constexpr const char* kSuperiorName = "?LOC:DSCEMPLEADO";
constexpr const char* kEvaluatedJobText = "?LOC:DESCOFIAEVALUAR";

ui::Control shown_text(const char* name, int width) {
  return {.name = name, .kind = ui::ControlKind::kString, .picture = "@s" + std::to_string(width)};
}

ui::Window evaluator_window() {
  return platform::FormWindow()
      .show("HEVV:CNSHEV", "@s20", "Evaluacion :")
      .show("HEV:DESCRIPCION", "@s60")
      .entry("Evaluador :", "HEVV:EVALUADOR", "@s20")
      .lookup_button()
      .add(shown_text(kEvaluatorName, 45))
      .entry("Oficio del Evaluador", "HEVV:OFICIOEVALUADOR", "@s12")
      .lookup_button()
      .add(shown_text(kEvaluatorJobText, 60))
      .entry("Superiror :", "HEVV:SUPEVALUADOR", "@s20")
      .lookup_button()
      .add(shown_text(kSuperiorName, 45))
      .entry("Oficios A Evaluar :", "HEVV:OFICIOEVALUADO", "@s12")
      .lookup_button()
      .add(shown_text(kEvaluatedJobText, 60))
      .drop("Tipo de Evaluador :", "HEVV:TPEVALUADOR", {{"Empleado", "E"}, {"Tercero", "T"}});
}

// Reads the row of `table` whose key `key` holds `code` into its buffer; a row not found
// leaves the buffer cleared.
bool read(const db::Table& table, const std::string& key, const std::string& code) {
  db::Record& r = db::buffer(table);
  r.clear();
  r.set(table.key(key).columns.front(), std::string_view(code));
  if (db::file(table).fetch(key) == db::Outcome::Done) return true;
  r.clear();
  return false;
}

// Surnames, one blank and names.
std::string employee_name(const db::Record& employee) {
  return std::string(text::clip(employee.text("APELLIDOS"))) + " " +
         std::string(text::clip(employee.text("NOMBRES")));
}

// Blank for a code no employee has.
std::string employee_name(const std::string& code) {
  if (code.empty() || !read(suite::table("EMP"), "EMPLLAVE", code)) return {};
  return employee_name(db::buffer(suite::table("EMP")));
}

std::string person_name(const db::Record& person) {
  return std::string(text::clip(person.text("NOMBRE")));
}

std::string person_name(const std::string& code) {
  const db::Table& pro = suite::table("PRO");
  if (code.empty() || !read(pro, "PROLLAVE", code)) return {};
  return person_name(db::buffer(pro));
}

std::string description(const db::Record& job) {
  return std::string(text::clip(job.text("DESCRIPCION")));
}

// The description of the job `code` of `table` (jobs or external jobs); blank when unknown.
std::string job_description(const db::Table& table, const std::string& key,
                            const std::string& code) {
  if (code.empty() || !read(table, key, code)) return {};
  return description(db::buffer(table));
}

// The first employee, by code, who holds the job `job`; blank when nobody does. A statement
// the database rejects stops the session.
std::string first_holder(const std::string& job) {
  db::Database& base = db::file(suite::table("EMP")).database();
  db::Query q(base, "SELECT EMPLEADO FROM EMP WHERE OFICIO = ? ORDER BY EMPLEADO");
  q.bind(job);
  std::string code;
  try {
    q.each([&](const soci::row& row) {
      code = db::row_text(row, 0);
      return false;
    });
  } catch (const soci::soci_error& e) {
    db::halt_rejected_table(db::refusal_error_text(e), "EMP", q.text(),
                            std::string(text::clip(db::refusal_source_text(base, e))));
  }
  return code;
}

class EvaluatorForm {
 public:
  EvaluatorForm()
      : hevv_(suite::table("HEVV")),
        hev_(suite::table("HEV")),
        emp_(suite::table("EMP")),
        pro_(suite::table("PRO")),
        ofi_(suite::table("OFI")),
        ofx_(suite::table("OFX")),
        form_(this_procedure, evaluator_window(), hevv_) {
    form_.bind(hev_);
    form_.parent_keys = {{"CNSHEV", "HEV:CNSHEV"}};
    form_.initial_values = {{"TPEVALUADOR", std::string("E")}};
    form_.fields = {kEvaluator, kEvaluatorJob, kSuperior, kEvaluatedJob, kKind};
    declare_lookups();
    form_.on_accepted(kKind, [this] { apply_kind(); });
    form_.on_accepted(kEvaluatedJob, [this] {
      if (text::clip(row().text("OFICIOEVALUADO")).empty()) show(kEvaluatedJobText, "");
    });
    form_.on_opened([this] { open(); });
    form_.redisplay_when_opened = true;
  }

  platform::Response Run() { return form_.Run(); }

 private:
  db::Record& row() { return form_.record(); }
  std::string code(const char* column) { return std::string(text::clip(row().text(column))); }
  bool employee() { return text::upper(text::clip(row().text("TPEVALUADOR"))) == "E"; }

  void show(const char* control, const std::string& value) {
    ui::Control& c = form_.window().at(control);
    c.value = text::cut(value, std::stoi(c.picture.substr(2)));
  }

  // The selectors of the other modules, by their registered names.
  static std::function<void()> selector(const char* name) {
    return [name] { suite::ProcedureRegistry::instance().call(name); };
  }

  void declare_lookups() {
    auto as_employee = [this] { return employee(); };
    auto as_external = [this] { return !employee(); };
    form_.add_lookup({.entry = kEvaluator,
                      .button = kEvaluatorButton,
                      .table = &emp_,
                      .key = "EMPLLAVE",
                      .selector = selector(suite::lookups::SlcEMP),
                      .applies = as_employee,
                      .taken = [this] { derive_from_employee(); }});
    // An external evaluator is looked up even when blank.
    form_.add_lookup({.entry = kEvaluator,
                      .button = kEvaluatorButton,
                      .table = &pro_,
                      .key = "PROLLAVE",
                      .selector = selector(suite::lookups::BrwPRO),
                      .applies = as_external,
                      .blank_too = true,
                      .taken = [this] { show(kEvaluatorName, person_name(db::buffer(pro_))); }});
    form_.add_lookup({.entry = kEvaluatorJob,
                      .button = kEvaluatorJobButton,
                      .table = &ofx_,
                      .key = "OFXLLAVE",
                      .selector = selector(suite::lookups::BrwOFX),
                      .applies = as_external,
                      .taken = [this] { show(kEvaluatorJobText, description(db::buffer(ofx_))); }});
    form_.add_lookup({.entry = kSuperior,
                      .button = kSuperiorButton,
                      .table = &pro_,
                      .key = "PROLLAVE",
                      .selector = selector(suite::lookups::BrwPRO),
                      .applies = as_external,
                      .taken = [this] { show(kSuperiorName, person_name(db::buffer(pro_))); }});
    form_.add_lookup({.entry = kEvaluatedJob,
                      .button = kEvaluatedJobButton,
                      .table = &ofi_,
                      .key = "OFILLAVE",
                      .selector = selector(suite::lookups::BrwOFI),
                      .taken = [this] { show(kEvaluatedJobText, description(db::buffer(ofi_))); }});
  }

  void open() {
    // The evaluation is shown from the header the list highlighted; read it when the buffer
    // holds another.
    db::Record& header = db::buffer(hev_);
    if (text::clip(header.text("CNSHEV")) != text::clip(row().text("CNSHEV"))) {
      read(hev_, "HEVLLAVE", code("CNSHEV"));
    }
    ui::Window& w = form_.window();
    for (const char* name : {kEvaluatorJob, kEvaluatorJobButton, kSuperior, kSuperiorButton}) {
      customised_off_.push_back(w.at(name).disabled);
    }
    apply_kind();
    if (employee()) {
      show(kEvaluatorName, employee_name(code("EVALUADOR")));
      show(kSuperiorName, employee_name(code("SUPEVALUADOR")));
      show(kEvaluatorJobText, job_description(ofi_, "OFILLAVE", code("OFICIOEVALUADOR")));
    } else {
      show(kEvaluatorName, person_name(code("EVALUADOR")));
      show(kSuperiorName, person_name(code("SUPEVALUADOR")));
      show(kEvaluatorJobText, job_description(ofx_, "OFXLLAVE", code("OFICIOEVALUADOR")));
    }
    show(kEvaluatedJobText, job_description(ofi_, "OFILLAVE", code("OFICIOEVALUADO")));
  }

  // An employee's job and superior come from the master: their entries are shut. Otherwise
  // they are as the customisation left them.
  void apply_kind() {
    ui::Window& w = form_.window();
    const bool shut = employee();
    size_t i = 0;
    for (const char* name : {kEvaluatorJob, kEvaluatorJobButton, kSuperior, kSuperiorButton}) {
      w.at(name).disabled = shut || customised_off_[i++];
    }
  }

  // The employee just found or chosen is in the employee buffer.
  void derive_from_employee() {
    const db::Record& chosen = db::buffer(emp_);
    const std::string name = employee_name(chosen);
    const std::string job(text::clip(chosen.text("OFICIO")));
    show(kEvaluatorName, name);
    row().set("OFICIOEVALUADOR", std::string_view(job));
    const bool known = read(ofi_, "OFILLAVE", job);
    const db::Record& office = db::buffer(ofi_);
    show(kEvaluatorJobText, std::string(office.text("DESCRIPCION")));
    // A job that reports to no job (or one unknown) gives no superior: blank would match
    // every employee without a job.
    const std::string above(known ? text::clip(office.text("OFICIOSUP")) : std::string_view());
    const std::string superior = above.empty() ? std::string() : first_holder(above);
    row().set("SUPEVALUADOR", std::string_view(superior));
    show(kSuperiorName, employee_name(superior));
  }

  const db::Table &hevv_, &hev_, &emp_, &pro_, &ofi_, &ofx_;
  platform::FormManager form_;
  std::vector<bool> customised_off_;
};

}  // namespace

void FrmHEVV() {
  EvaluatorForm form;
  platform::GlobalResponse() = form.Run();
}

}  // namespace qxev
