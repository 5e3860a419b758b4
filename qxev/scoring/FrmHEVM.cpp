// FrmHEVM: one result line of an employee. A competency line takes its question from the
// job's questions and its answer from a level of a rating table; a factor line takes its
// answer from the allowed values of its factor question; an objective line is typed as it
// is. Saving runs the employee's rating calculation first and then stores the line as the
// form holds it.
#include <string>

#include "platform/classes/builders.h"
#include "platform/classes/form.h"
#include "platform/db/record.h"
#include "platform/db/stamp.h"
#include "platform/db/table.h"
#include "platform/session/request.h"
#include "platform/text/text.h"
#include "qxev/catalogues/catalogues.h"
#include "qxev/frame/exports.h"
#include "qxev/preparation/assignment_names.h"
#include "qxev/scoring/scoring.h"
#include "suite/dictionary/dictionary.h"
#include "suite/globals/globals.h"
#include "suite/modules/registry.h"

namespace qxev {

// Edits one HEVM row, with the table buffers as shared state: they hold the line itself and the
// related rows that descriptions and selection lists work from. The three lookups share one path:
// a typed code is fetched by key, and when that fails, or the button was pressed, a list opens and
// the row it leaves in the buffer is copied into the line. A typed code that ends without a row
// raises a pending flag, which TakeAccepted checks before OK goes through. On an add or change,
// BeforeWrite runs the calculation while a copy keeps the form's values. The HEVE buffer must
// already hold the employee when a line is added.
QXEV_PROCEDURE(FrmHEVM);

namespace {

namespace db = platform::db;
namespace ui = platform::ui;
namespace text = platform::text;

// These names tie the window to its handlers: line_window builds the controls and the LineForm
// constructor attaches actions by the same text, so a name has to change in both places. The field
// controls follow the "?" plus field pattern, as in "?HEVM:CODPREGUNTA" for the entry on
// HEVM:CODPREGUNTA.
constexpr const char* kName = "?LOC:APENOM";
constexpr const char* kKind = "?HEVM:INDEVALUACION";
constexpr const char* kCompetencyGroup = "?Group:Competencia";
constexpr const char* kFactorGroup = "?Group:Factor";
constexpr const char* kQuestion = "?HEVM:CODPREGUNTA";
constexpr const char* kQuestionButton = "?CALLLOOKUP:2";
// The lookup hangs on the lower limit, not on NIVEL: choose_level finds a level by its table and
// LIMITE_INF and then fills NIVEL from the row found.
constexpr const char* kLevel = "?HEVM:LIMITE_INF";
constexpr const char* kLevelButton = "?CALLLOOKUP:3";
constexpr const char* kValue = "?HEVM:COD_VALOR";
constexpr const char* kValueButton = "?CALLLOOKUP";

// Matches the "@s50" picture of the name control; opened() cuts the employee's name to it.
constexpr int kNameWidth = 50;

ui::Window line_window() {
  ui::Window w =
      platform::FormWindow("Factores Evaluados por Empleado")
          .with_status_bar()
          .show("HEVM:CNSHEV", "@s20", "Evaluacion")
          .show("HEVM:EMPLEADO", "@s20", "Empleado :")
          .add({.name = kName, .kind = ui::ControlKind::kString, .picture = "@s50"})
          .drop("Tipo de Evaluacion :", "HEVM:INDEVALUACION",
                {{"Competencia", "C"}, {"Factor", "F"}, {"Objetivo", "O"}})
          .show("HEVM:OFICIO", "@s20", "Oficio :")
          .show("OFI:DESCRIPCION", "@s150")
          .add({.name = kCompetencyGroup, .kind = ui::ControlKind::kGroup, .text = "Por Competencia"})
          .show("HEVM:HABILIDAD", "@s4", "Habilidad a Evaluar")
          .show("HAB:DESCRIPCION", "@s100")
          .entry("Codigo :", "HEVM:CODPREGUNTA", "@s20")
          .lookup_button(kQuestionButton)
          .text("Pregunta :", "HEVM:PREGUNTA")
          .show("HEVM:CNSHETV", "@s20", "Calificacion :")
          .lookup_button(kLevelButton)
          .entry("Nivel :", "HEVM:NIVEL", "@s20")
          .entry("Límite Inferior :", "HEVM:LIMITE_INF", "@n7.2")
          .add({.name = kFactorGroup, .kind = ui::ControlKind::kGroup, .text = "Por Factor"})
          .show("HEVM:CNSFTE", "@s20", "Factor :")
          .show("FTE:DESCRIPCION", "@s60")
          .show("HEVM:CNSFTEG", "@s20", "Pregunta :")
          .show("FTEG:DESCRIPCION", "@s255")
          .entry("Nivel :", "HEVM:COD_VALOR", "@s2")
          .lookup_button(kValueButton)
          .show("HEVM:FTEVALOR", "@n7.3", "Valor :")
          .entry("Valor Asignado :", "HEVM:VALORASGN", "@n7.3")
          .show("HEVM:PUNTAJE", "@n10.2", "Calificacion :")
          .add({.name = "?HEVM:INDAPLANACCION",
                .kind = ui::ControlKind::kCheck,
                .text = "Llevar al Plan de Accion",
                .field = "HEVM:INDAPLANACCION"})
          .tab("Observacion")
          .text("Observacion", "HEVM:OBSERVACION");
  // The question text is shown whole, not edited.
  w.at("?HEVM:PREGUNTA").read_only = true;
  // Fields that appear and disappear with the competency group. PUNTAJE, the action plan mark and
  // the observation are in neither list, so they stay visible for every kind of line.
  const char* competency[] = {"HEVM:HABILIDAD", "HAB:DESCRIPCION", "HEVM:CODPREGUNTA",
                              "HEVM:PREGUNTA",  "HEVM:CNSHETV",    "HEVM:NIVEL",
                              "HEVM:LIMITE_INF"};
  const char* factor[] = {"HEVM:CNSFTE", "FTE:DESCRIPCION", "HEVM:CNSFTEG", "FTEG:DESCRIPCION",
                          "HEVM:COD_VALOR", "HEVM:FTEVALOR", "HEVM:VALORASGN"};
  // Moves a field's control into a group, and its prompt too where it has one. Fields shown
  // without a label, such as HAB:DESCRIPCION, may have no prompt, hence find and the null test. A
  // prompt left outside would stay on screen after Display hides the group.
  auto frame = [&w](const char* group, const char* field) {
    w.at(platform::control_name(field)).parent = group;
    if (ui::Control* p = w.find(platform::prompt_name(field))) p->parent = group;
  };
  for (const char* f : competency) frame(kCompetencyGroup, f);
  for (const char* f : factor) frame(kFactorGroup, f);
  // The lookup buttons are bound to no field, so the lists above can't carry them and they are
  // placed by name.
  w.at(kQuestionButton).parent = kCompetencyGroup;
  w.at(kLevelButton).parent = kCompetencyGroup;
  w.at(kValueButton).parent = kFactorGroup;
  return w;
}

// The kind in upper case without padding, so a stored "c" is treated like "C" by every comparison
// in the form.
std::string kind_of(const db::Record& line) {
  return text::upper(text::clip(line.text("INDEVALUACION")));
}

// Reads the row of `table` by `key` into its buffer, the key's columns given in order; the
// buffer is left blank when there is no such row.
bool read_row(const std::string& table, const std::string& key,
              const std::vector<std::string_view>& codes) {
  // The codes are views and the buffer is cleared before they are copied in, so they must not
  // point into the buffer of the same table. There must be no more codes than key columns; with
  // fewer, the remaining columns stay blank.
  const db::Table& t = suite::table(table);
  db::Record& row = db::buffer(t);
  row.clear();
  const auto& columns = t.key(key).columns;
  for (size_t i = 0; i < codes.size(); ++i) row.set(columns[i], codes[i]);
  if (db::file(t).fetch(key) == db::Outcome::Done) return true;
  // The failed search leaves the codes in the buffer; clearing them keeps a description or weight
  // from being read off a row that does not exist.
  row.clear();
  return false;
}

class LineForm : public platform::FormManager {
 public:
  LineForm() : FormManager(this_procedure, line_window(), suite::table("HEVM")) {
    // The window shows descriptions from these four tables, so their buffers are bound to the form
    // along with HEVM.
    for (const char* t : {"OFI", "HAB", "FTE", "FTEG"}) bind(suite::table(t));
    // The numbers add_call returns are what answered_by_selector later passes to Call, so the
    // lists must be registered before any handler can run.
    question_list_ = add_call(SlcOFIOHAV);
    level_list_ = add_call(SlcHETVc);
    value_list_ = add_call(SlcFTE);
    // The flag tells the two ways in apart: false after typing, where the code is tried first, and
    // true from the button, which goes straight to the list.
    on_accepted(kQuestion, [this] { choose_question(false); });
    on_pressed(kQuestionButton, [this] { choose_question(true); });
    on_accepted(kLevel, [this] { choose_level(false); });
    on_pressed(kLevelButton, [this] { choose_level(true); });
    on_accepted(kValue, [this] { choose_value(false); });
    on_pressed(kValueButton, [this] { choose_value(true); });
    on_opened([this] { opened(); });
    // opened() fills the description buffers and the employee's name, so the window has to be
    // drawn again to show them.
    redisplay_when_opened = true;
  }

  // A new line belongs to the evaluation, employee and job in the HEVE buffer, gets a fresh stamp
  // as its CNSHEVM and starts as a competency line, so the competency group is the one first
  // shown.
  void PrimeFields() override {
    FormManager::PrimeFields();
    const db::Record& current = db::buffer(suite::table("HEVE"));
    db::Record& line = record();
    for (const char* c : {"CNSHEV", "EMPLEADO", "OFICIO"}) line.set(c, current.text(c));
    line.set("INDEVALUACION", "C");
    line.set("CNSHEVM", std::string_view(db::next_stamp()));
  }

  void Display() override {
    FormManager::Display();
    ui::Window& w = window();
    // Only "F" brings up the factor group. An objective line therefore shows the competency group,
    // though choose_question and choose_level do nothing for it.
    const bool factor = kind_of(record()) == "F";
    w.at(kCompetencyGroup).hidden = factor;
    w.at(kFactorGroup).hidden = !factor;
    if (request() == platform::kInsertRecord) w.status_bar = "Record Will Be Added";
    if (request() == platform::kChangeRecord) w.status_bar = "Record Will Be Changed";
  }

  platform::Level TakeAccepted(ui::Event& e) override {
    // A code typed that was not found, nor chosen in its list, keeps the form from completing.
    if (e.kind == ui::EventKind::kPress && ui::same_name(e.control, ok_control) &&
        (request() == platform::kInsertRecord || request() == platform::kChangeRecord)) {
      // Only the flags of the line's present kind count. With a question left pending on a "C"
      // line, OK returns to the question; if the kind is then changed to "F", that flag is ignored
      // and only a pending value holds the form back. On a competency line the question comes
      // before the level.
      const std::string kind = kind_of(record());
      const char* pending = kind == "C" && question_pending_ ? kQuestion
                            : kind == "C" && level_pending_  ? kLevel
                            : kind == "F" && value_pending_  ? kValue
                                                             : nullptr;
      if (pending) {
        // Returning here skips the base class, so OK is not acted on and the user is put back on
        // the field that needs an answer.
        window().focus = pending;
        return platform::Level::kNotify;
      }
    }
    return FormManager::TakeAccepted(e);
  }

  // The employee's ratings are calculated on the lines as stored now; the line is then stored
  // with what the form holds, the score it shows included.
  void BeforeWrite() override {
    if (request() != platform::kInsertRecord && request() != platform::kChangeRecord) return;
    suite::glo().CALCULADO = 1;
    db::FileManager& file = db::file(table());
    // Both copies must be taken before the calculation: accept_own_scores overwrites the line's
    // buffer and fetches the row again, after which neither the form's values nor the row first
    // read could be recovered.
    const db::Record held = record();
    const db::Record read = file.as_read();
    suite::ProcedureRegistry::instance().call("O_CALCCALIFICACION", "I");
    // An added line has no stored row to compare with, so only a change goes through this step.
    if (request() == platform::kChangeRecord) accept_own_scores(file, read);
    record() = held;
  }

 private:
  void opened() {
    const db::Record& line = record();
    read_row("OFI", "OFILLAVE", {line.text("OFICIO")});
    read_row("HAB", "HABLLAVE", {line.text("HABILIDAD")});
    read_row("FTE", "FTELLAVE", {line.text("CNSFTE")});
    read_row("FTEG", "FTEGLLAVE", {line.text("CNSFTE"), line.text("CNSFTEG")});
    window().at(kName).value = text::cut(employee_name(line.text("EMPLEADO")), kNameWidth);
    // The lookups write into the line, so their buttons are shut when it is only viewed or about
    // to be deleted.
    if (view_only() || request() == platform::kDeleteRecord) {
      for (const char* b : {kQuestionButton, kLevelButton, kValueButton}) {
        window().at(b).read_only = true;
      }
    }
  }

  // The calculation rewrote the scores of the line being changed: that is not a change by
  // someone else, and the line may still be stored. Any other difference still refuses it.
  void accept_own_scores(db::FileManager& file, const db::Record& read) {
    db::Record& line = record();
    // The fetch takes its key from the buffer, so the row as first read goes back in, not what the
    // user may have typed since.
    line = read;
    if (file.fetch(table().primary().name) != db::Outcome::Done) {
      line = read;
      return;
    }
    // Builds the row that would be stored if only the calculation had touched it. If PUNTAJE was
    // read as 80 and is now 85, expected takes the 85 and equals the stored row, which then stands
    // as the one read. If OBSERVACION differs as well, the two are unequal and the old row is
    // remembered again, so the write is still refused.
    db::Record expected = read;
    for (const char* c : {"PUNTAJE", "FACTOR", "PONDERADOR", "PESOPARCIAL"}) {
      expected.set(c, line.real(c));
    }
    if (expected != line) {
      line = read;
      file.remember_read();
    }
  }

  // True only when the user chose a row. The choice itself comes back in the table's buffer, which
  // is where the callers read it.
  bool answered_by_selector(int call) {
    return Call(call, platform::kSelectRecord) == platform::kRequestCompleted;
  }

  // The question of a competency line, from the questions of its job's competency.
  void choose_question(bool pressed) {
    if (kind_of(record()) != "C") return;
    db::Record& line = record();
    read_row("OFI", "OFILLAVE", {line.text("OFICIO")});
    read_row("OHA", "OHALLAVE", {line.text("OFICIO"), line.text("HABILIDAD")});
    const db::Table& questions = suite::table("OHAV");
    db::Record& question = db::buffer(questions);
    const std::string code(text::clip(line.text("CODPREGUNTA")));
    // Emptying an optional code is a valid answer: the question's data is wiped from the line and
    // nothing stays pending.
    if (!pressed && code.empty() && !window().at(kQuestion).required) {
      question.clear();
      take_question(question);
      question_pending_ = false;
      return;
    }
    // With the button the fetch is skipped, so the list opens even when the present code is valid.
    const bool found = !pressed && read_row("OHAV", "OHAVLLAVE",
                                            {line.text("OFICIO"), line.text("HABILIDAD"), code});
    if (!found) {
      // The list opens on the job and competency of the line.
      db::Record& competency = db::buffer(suite::table("OHA"));
      competency.set("OFICIO", line.text("OFICIO"));
      competency.set("HABILIDAD", line.text("HABILIDAD"));
      if (!answered_by_selector(question_list_) ||
          text::clip(question.text("CODPREGUNTA")).empty()) {
        // Leaving the list after pressing the button changes nothing in the line, so the flag
        // keeps whatever state the last typed code gave it.
        if (!pressed) question_pending_ = true;
        window().focus = kQuestion;
        return;
      }
    }
    take_question(question);
    question_pending_ = false;
  }

  // Copies a question into the line, or wipes the old one when given a cleared row. A blank
  // question leaves the job and competency alone, since they place the line and are needed for the
  // next lookup. OFI, HAB and HABT are read last because the question chosen may have changed the
  // codes they depend on.
  void take_question(const db::Record& question) {
    db::Record& line = record();
    const bool blank = text::clip(question.text("CODPREGUNTA")).empty();
    line.set("CODPREGUNTA", question.text("CODPREGUNTA"));
    if (!blank) {
      line.set("OFICIO", question.text("OFICIO"));
      line.set("HABILIDAD", question.text("HABILIDAD"));
    }
    line.set("PREGUNTA", question.text("PREGUNTA"));
    for (const char* c : {"FACTOR", "PONDERADOR", "PESOPARCIAL"}) line.set(c, question.real(c));
    read_row("OFI", "OFILLAVE", {line.text("OFICIO")});
    read_row("HAB", "HABLLAVE", {line.text("HABILIDAD")});
    read_row("HABT", "HABTLLAVE", {db::buffer(suite::table("HAB")).text("TIPOCOMP")});
  }

  // The answer of a competency line: a level of a rating table.
  void choose_level(bool pressed) {
    if (kind_of(record()) != "C") return;
    db::Record& line = record();
    read_row("HETV", "HETVLLAVE", {line.text("CNSHETV")});
    // No answer is no level: the field must then be filled, and is always looked up.
    if (line.real("LIMITE_INF") <= 0) window().at(kLevel).required = true;
    db::Record& level = db::buffer(suite::table("HETP"));
    level.clear();
    // A typed limit must match a level's LIMITE_INF in this rating table. With levels starting at
    // 0 and 3, typing 3 finds the second, while 3.5 finds none and opens the list.
    level.set("CNSHETV", line.text("CNSHETV"));
    level.set("LIMITE_INF", line.real("LIMITE_INF"));
    const bool found = !pressed && db::file(suite::table("HETP")).fetch("HETPLLAVE") ==
                                       db::Outcome::Done;
    if (!found) {
      if (!answered_by_selector(level_list_) || text::clip(level.text("CNSHETV")).empty()) {
        if (!pressed) level_pending_ = true;
        window().focus = kLevel;
        return;
      }
    }
    // The table code is taken along with the limit, so a level picked from another rating table
    // moves the line to that table and the pair stays a valid key.
    line.set("CNSHETV", level.text("CNSHETV"));
    line.set("LIMITE_INF", level.real("LIMITE_INF"));
    line.set("NIVEL", level.text("NIVEL"));
    level_pending_ = false;
  }

  // The answer of a factor line: an allowed value of its factor question.
  void choose_value(bool pressed) {
    if (kind_of(record()) != "F") return;
    db::Record& line = record();
    read_row("FTE", "FTELLAVE", {line.text("CNSFTE")});
    read_row("FTEG", "FTEGLLAVE", {line.text("CNSFTE"), line.text("CNSFTEG")});
    const std::string code(text::clip(line.text("COD_VALOR")));
    if (!pressed && code.empty() && !window().at(kValue).required) {
      // No value chosen: the line is left unanswered, on its factor and question.
      line.set("FTEVALOR", 0.0);
      line.set("FACTOR", 0.0);
      value_pending_ = false;
      return;
    }
    db::Record& value = db::buffer(suite::table("FTEV"));
    const bool found = !pressed && read_row("FTEV", "FTEVLLAVE",
                                            {line.text("CNSFTE"), line.text("CNSFTEG"), code});
    if (!found) {
      if (!answered_by_selector(value_list_) || text::clip(value.text("COD_VALOR")).empty()) {
        if (!pressed) value_pending_ = true;
        window().focus = kValue;
        return;
      }
    }
    // The factor and question come from the value's row, as the list may return one of another
    // question. A value worth 4 puts 4 in both FTEVALOR and FACTOR.
    line.set("CNSFTE", value.text("CNSFTE"));
    line.set("CNSFTEG", value.text("CNSFTEG"));
    line.set("COD_VALOR", value.text("COD_VALOR"));
    line.set("FTEVALOR", value.real("FTEVALOR"));
    line.set("FACTOR", value.real("FTEVALOR"));
    // Must follow the three codes above: the weights below are read from these buffers and would
    // otherwise belong to the previous factor or question.
    read_row("FTE", "FTELLAVE", {line.text("CNSFTE")});
    read_row("FTEG", "FTEGLLAVE", {line.text("CNSFTE"), line.text("CNSFTEG")});
    line.set("PONDERADOR", db::buffer(suite::table("FTE")).real("PONDERADOR"));
    line.set("PESOPARCIAL", db::buffer(suite::table("FTEG")).real("PESO"));
    value_pending_ = false;
  }

  int question_list_ = -1;
  int level_list_ = -1;
  int value_list_ = -1;
  // Each flag is raised when a typed code is not found and its list is left without a choice, and
  // lowered once a row, or an allowed blank, is taken.
  bool question_pending_ = false;
  bool level_pending_ = false;
  bool value_pending_ = false;
};

}  // namespace

// The response is passed on because BrwHEVM looks at it after the call and touches the action plan
// only when the form was completed.
void FrmHEVM() {
  LineForm form;
  platform::GlobalResponse() = form.Run();
}

}  // namespace qxev
