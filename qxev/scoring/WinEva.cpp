// WinEva: the evaluation of one employee (the current HEV and HEVE records). It shows the
// evaluation and the evaluator, lets the user fill in the three facts of the evaluation that
// the employee's row keeps (its caller stores the row), shows the employee's personal and
// organisational data, and lists the evaluation format that applies to the employee as a tree
// of sections and items; running an item opens what it names.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/classes/builders.h"
#include "platform/classes/window_manager.h"
#include "platform/db/table.h"
#include "platform/session/request.h"
#include "platform/settings/ini.h"
#include "platform/text/dates.h"
#include "platform/text/text.h"
#include "platform/ui/message_box.h"
#include "qxev/frame/exports.h"
#include "qxev/scoring/evaluation_employee.h"
#include "qxev/scoring/evaluation_format.h"
#include "qxev/scoring/evaluation_policy.h"
#include "qxev/scoring/scoring.h"
#include "suite/dictionary/dictionary.h"
#include "suite/framework/o_calendar.h"
#include "suite/globals/globals.h"

namespace qxev {

// Works directly on the shared HEV and HEVE buffers, which must hold the evaluation and the
// employee before the call. Once the window is opened, open() fills the employee's data, chooses
// the format and loads its lines into lines_. From then on the tree events change only the
// selection, the scroll position and the set of folded lines, and Display rebuilds the visible
// rows from them. Running a line calls another procedure, and closing the window writes the chosen
// format to the company settings file.
QXEV_PROCEDURE(WinEva);

namespace {

namespace ui = platform::ui;
namespace db = platform::db;
namespace text = platform::text;

constexpr const char* kTree = "?Tree";
constexpr const char* kRun = "?BUTTON3";
constexpr const char* kExit = "?BUTTON1";
constexpr const char* kCalendar = "?Calendar";
// The control, the scrolling and show_tree all use this height; if they differed, the selection
// could fall on a row that is not drawn.
constexpr int kPage = 14;  // tree lines in view

// The suffix keeps the label's name apart from that of the value control, which callers create
// under the plain name.
void prompt(ui::Window& w, const std::string& name, const std::string& text,
            const std::string& parent) {
  w.add({.name = name + ":Prompt", .kind = ui::ControlKind::kPrompt, .text = text, .parent = parent});
}
// With an empty field the control is tied to no table, and open() has to write its value by name.
void shown(ui::Window& w, const std::string& name, const std::string& field, const std::string& parent,
           const std::string& picture = {}) {
  w.add({.name = name, .kind = ui::ControlKind::kString, .picture = picture, .field = field,
         .parent = parent});
}
// A prompt and the value shown after it.
void datum(ui::Window& w, const std::string& name, const std::string& text, const std::string& parent) {
  prompt(w, name, text, parent);
  shown(w, name, {}, parent);
}
void entry(ui::Window& w, const std::string& field, const std::string& text,
           const std::string& picture, const std::string& parent) {
  // The control's name is derived from the field, so the name given to w.focus at the end of
  // evaluation_window must match what control_name makes of HEVE:TIEMPOCONC.
  const std::string name = platform::control_name(field);
  prompt(w, name, text, parent);
  w.add({.name = name, .kind = ui::ControlKind::kEntry, .picture = picture, .field = field,
         .parent = parent});
}

ui::Window evaluation_window() {
  ui::Window w;
  w.add({.name = "?Group:1", .kind = ui::ControlKind::kGroup, .text = "Datos de la Evaluacion"});
  prompt(w, "?HEV:CNSHEV", "Evaluacion :", "?Group:1");
  shown(w, "?HEV:CNSHEV", "HEV:CNSHEV", "?Group:1");
  shown(w, "?HEV:DESCRIPCION", "HEV:DESCRIPCION", "?Group:1");
  prompt(w, "?HEVE:EVALUADOR", "Evaluador :", "?Group:1");
  shown(w, "?HEVE:EVALUADOR", "HEVE:EVALUADOR", "?Group:1");
  entry(w, "HEVE:TIEMPOCONC", "Tiempo de Conocimiento :", "@n10.2", "?Group:1");
  entry(w, "HEVE:TIEMPOAORD", "Tiempo a sus Ordenes :", "@n10.2", "?Group:1");
  entry(w, "HEVE:FREAL", "Fecha de Realizacion :", "@d6.", "?Group:1");
  w.add(platform::button(kCalendar, "C", "?Group:1"));

  w.add({.name = "?Group:2", .kind = ui::ControlKind::kGroup, .text = "Datos del Evaluado"});
  prompt(w, "?GLO:E_D", "Documento Identidad :", "?Group:2");
  shown(w, "?GLO:E_D", {}, "?Group:2");
  shown(w, "?LOC:NOMBRES", {}, "?Group:2");
  datum(w, "?LOC:DIRECCION", "Dirección :", "?Group:2");
  datum(w, "?LOC:CIUDAD", "Lugar de Residencia :", "?Group:2");

  platform::add_tab(w, "?Sheet", "?Tab:1", "General");
  platform::add_tab(w, "?Sheet", "?Tab:2", "Unidad Organizacional");
  const std::pair<const char*, const char*> general[] = {
      {"?LOC:FECHAINGRESO", "Fecha Ingreso :"}, {"?LOC:FECHANAC", "Fecha Nac. :"},
      {"?LOC:LUGARNAC", "Lugar Nac. :"},        {"?LOC:EDAD", "Edad :"},
      {"?LOC:SEXO", "Sexo :"},                  {"?LOC:HIJOS", "Hijos :"},
      {"?LOC:ESTADOCIVIL", "Estado Civil :"},   {"?LOC:TELEFONO", "Teléfono :"}};
  for (const auto& [name, label] : general) datum(w, name, label, "?Tab:1");
  const std::pair<const char*, const char*> units[] = {
      {"?LOC:OFICIO", "Oficio :"},           {"?LOC:UNIDADORG", "Unidad Org. :"},
      {"?LOC:DIVISION", "División :"},       {"?LOC:SUBDIVISION", "SubDivisión :"},
      {"?LOC:GRUPO", "Grupo de Personal :"}, {"?LOC:AREA", "Area de Personal :"}};
  for (const auto& [name, label] : units) datum(w, name, label, "?Tab:2");

  ui::Control tree = platform::list_control(kTree, {{.heading = "", .picture = "@s200", .width = 60}},
                                            kPage);
  tree.kind = ui::ControlKind::kTree;
  w.add(std::move(tree));
  // Hidden from the start; open() reveals it only when no format applies to the employee.
  ui::Control run = platform::button(kRun, "Ejecuta");
  run.hidden = true;
  w.add(std::move(run));
  w.add(platform::button(kExit, "Salir"));
  w.focus = "?HEVE:TIEMPOCONC";
  return w;
}

// The settings file of the companies, beside the module's own.
std::string company_settings_path() {
  // Without a settings manager the folder stays empty and the result is the bare file name,
  // relative to the working directory.
  std::filesystem::path dir;
  if (platform::INIClass* s = platform::current_settings_manager()) {
    dir = std::filesystem::path(s->path()).parent_path();
  }
  return (dir / "KtbEmpr.ini").string();
}

class EvaluationWindow : public platform::WindowManager {
 public:
  EvaluationWindow() : WindowManager(this_procedure, evaluation_window()) {
    close_control = kExit;
    bind(suite::table("HEV"));
    bind(suite::table("HEVE"));
    on_pressed(kCalendar, [this] { pick_date(); });
    on_pressed(kRun, [this] { run_evaluation(); });
    on_opened([this] { open(); });
    // The lambda reads template_ when the call is made, not here, so run_line must set it before
    // calling.
    additional_data_ = add_call([this] { FrmHEVXp(template_); });
    results_ = add_call([] { BrwHEVM(); });
  }

  // The format is stored before the base class ends the window, and only while the window is open,
  // so a window that never opened writes nothing.
  int Kill() override {
    if (is_open()) remember_format();
    return WindowManager::Kill();
  }

  void Display() override {
    WindowManager::Display();
    show_tree();
  }

  platform::Level TakeFieldEvent(ui::Event& e) override {
    if (!ui::same_name(e.control, kTree)) return WindowManager::TakeFieldEvent(e);
    const int total = static_cast<int>(visible_.size());
    switch (e.kind) {
      case ui::EventKind::kSelectRow:
        selected_ = first_ + e.row;
        return platform::Level::kNotify;
      case ui::EventKind::kActivateRow:
        selected_ = first_ + e.row;
        run_line(visible_[static_cast<size_t>(selected_)]);
        return platform::Level::kNotify;
      case ui::EventKind::kExpand:
      case ui::EventKind::kContract: {
        selected_ = first_ + e.row;
        const size_t line = visible_[static_cast<size_t>(selected_)];
        if (e.kind == ui::EventKind::kExpand) {
          // Folding is kept by index in lines_, because positions in visible_ shift whenever
          // something is folded or unfolded.
          folded_.erase(line);
        } else {
          folded_.insert(line);
        }
        return platform::Level::kNotify;
      }
      case ui::EventKind::kScroll:
        first_ = ui::scrolled_first(e, first_, total, kPage);
        // Pulls the selection into the new page: with first_ at 10, a selection of 3 becomes 10
        // and one of 30 becomes 23. Left outside, it would make show_tree move first_ back to it
        // and undo the scroll.
        selected_ = std::max(first_, std::min(selected_, first_ + kPage - 1));
        return platform::Level::kNotify;
      default:
        return platform::Level::kBenign;
    }
  }

 private:
  db::Record& heve() { return db::buffer(suite::table("HEVE")); }

  void open() {
    suite::SuiteGlobals& glo = suite::glo();
    // A row without a date gets today's in the HEVE buffer itself, so the caller finds it there
    // even if the user touches nothing.
    if (heve().date("FREAL") < 1) heve().set("FREAL", text::today());
    const EmployeeData e = read_employee(std::string(heve().text("EMPLEADO")), glo.CIAUSR);
    glo.E_D = e.code;
    ui::Window& w = window();
    auto put = [&w](const char* name, const std::string& value) { w.at(name).value = value; };
    put("?GLO:E_D", e.code);
    put("?LOC:NOMBRES", e.names);
    put("?LOC:DIRECCION", e.address);
    put("?LOC:CIUDAD", e.city);
    put("?LOC:FECHAINGRESO", month_first(e.entry_date));
    put("?LOC:FECHANAC", month_first(e.birth_date));
    put("?LOC:LUGARNAC", e.birth_place);
    // Age and children are numbers and would show a figure even for an employee with no code, so
    // both are left blank then.
    put("?LOC:EDAD", e.code.empty() ? std::string() : std::to_string(e.age));
    put("?LOC:SEXO", e.sex);
    put("?LOC:HIJOS", e.code.empty() ? std::string() : std::to_string(e.children));
    put("?LOC:ESTADOCIVIL", e.marital_status);
    put("?LOC:TELEFONO", e.telephone);
    put("?LOC:OFICIO", e.job);
    put("?LOC:UNIDADORG", e.unit);
    put("?LOC:DIVISION", e.division);
    put("?LOC:SUBDIVISION", e.subdivision);
    put("?LOC:GRUPO", e.group);
    put("?LOC:AREA", e.area);

    // One object serves both the choice of format and the building of the tree, so the errors
    // shown below can come from either step.
    PolicyTest policies(db::file(suite::table("EMP")).database());
    const std::string format(text::clip(db::buffer(suite::table("HEV")).text("CNSFMT")));
    chosen_ = choose_format(format, e.code, policies);
    if (chosen_.empty()) {
      lines_ = {no_format_line()};
    } else {
      bool found = false;
      lines_ = format_tree(chosen_, e.code, policies, found);
      // The message does not stop anything: the lines returned by format_tree are still shown.
      if (!found) {
        ui::message({.caption = "No Diligenciado",
                     .text = "Formato de EVALUACION ",
                     .icon = ui::Icon::kInformation,
                     .buttons = ui::kOk,
                     .default_button = ui::kOk});
      }
    }
    for (const std::string& error : policies.errors()) {
      ui::message({.caption = window().title,
                   .text = error,
                   .icon = ui::Icon::kExclamation,
                   .buttons = ui::kOk,
                   .default_button = ui::kOk});
    }
    if (!lines_.empty()) selected_ = 0;
    if (chosen_.empty()) {
      // Nothing to choose from: the results list opens at once.
      w.at(kRun).hidden = false;
      // The press is posted rather than handled here, so open() finishes first and the results
      // list then opens through the button's own handler, which hides the button again.
      post(ui::Event::press(kRun));
    }
  }

  void pick_date() {
    int day = heve().date("FREAL");
    suite::O_CALENDAR(day);
    heve().set("FREAL", day);
  }

  // The results list of the employee; the button that offered it hides again.
  void run_evaluation() {
    window().at(kRun).hidden = true;
    Call(results_, platform::kNoRequest);
  }

  // Runs a line of the tree as its kind says.
  void run_line(size_t line) {
    const FormatLine& l = lines_[line];
    const std::string kind = text::upper(l.action);
    if (kind == text::upper("Plantilla")) {
      // The additional data of the employee under the template, when it exists.
      const db::Table& plt = suite::table("PLT");
      db::Record& r = db::buffer(plt);
      r.clear();
      r.set("POLITICA", std::string_view(l.argument));
      // An empty argument returns before any read. template_ changes only once the row is found,
      // so the additional data are not opened for a missing template.
      if (l.argument.empty() || !db::file(plt).fetched("PLTLLAVE")) return;
      template_ = std::string(text::clip(l.argument));
      Call(additional_data_, platform::kChangeRecord);
    } else if (kind == text::upper("Tabla")) {
      // HEVMRelaciones is the one table name acted on; other names are ignored.
      if (text::upper(l.argument) == text::upper("HEVMRelaciones")) Call(results_, platform::kNoRequest);
    } else if (kind == text::upper("Relaciones")) {
      // The relation is looked up; nothing more is done with it.
      const db::Table& rmu = suite::table("RMU");
      db::Record& r = db::buffer(rmu);
      r.clear();
      r.set("RELACION", std::string_view(l.argument));
      db::file(rmu).fetch("RMULLAVE");
    }
  }

  void remember_format() {
    // A separate settings object is used, so the current settings manager keeps its own file. The
    // section is the company code with Hi appended, 01 giving 01Hi, and chosen_ is written even
    // when it is empty.
    platform::INIClass ini;
    ini.init(company_settings_path());
    ini.update(std::string(text::clip(suite::glo().COMPANIA)) + "Hi", "FormatoPatron", chosen_);
  }

  // The lines in view: those whose section (or format) is not folded.
  void show_tree() {
    visible_.clear();
    bool root_folded = false, section_folded = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
      const int level = lines_[i].level;
      if (level < 2) {
        visible_.push_back(i);
        root_folded = folded_.count(i) > 0;
        section_folded = false;
        continue;
      }
      if (root_folded) continue;
      if (level == 2) {
        visible_.push_back(i);
        section_folded = folded_.count(i) > 0;
        continue;
      }
      if (!section_folded) visible_.push_back(i);
    }
    const int total = static_cast<int>(visible_.size());
    // The selection stays on its line while it is in view.
    if (selected_ >= total) selected_ = total - 1;
    if (selected_ < first_) first_ = std::max(0, selected_);
    if (selected_ >= first_ + kPage) first_ = selected_ - kPage + 1;
    // The last bound prevents blank rows below a list that has shrunk. With 20 lines and the
    // selection on 17, first_ goes from 0 to 4, within the limit of 6; with 9 lines the limit is
    // -5 and the outer max gives 0.
    first_ = std::max(0, std::min(first_, total - kPage));
    ui::ListData& data = window().at(kTree).list;
    data.rows.clear();
    for (int i = first_; i < total && i < first_ + kPage; ++i) {
      const size_t line = visible_[static_cast<size_t>(i)];
      const FormatLine& l = lines_[line];
      // A line is a parent when the next one lies deeper. This looks in lines_, not visible_, so a
      // folded section still counts as having children and can be unfolded.
      const bool parent = line + 1 < lines_.size() && lines_[line + 1].level > std::max(l.level, 0);
      // The control's levels start at 0, so a format at level 1 is drawn at 0 and a section at 1;
      // negative levels are also drawn at 0.
      data.rows.push_back({.cells = {{l.text}},
                           .level = l.level < 0 ? 0 : l.level - 1,
                           .children = parent,
                           .expanded = parent && folded_.count(line) == 0,
                           .colour = l.colour});
    }
    // The control wants the row within the page: selection 17 with first_ at 4 is row 13, the last
    // one.
    data.selected = selected_ < 0 ? -1 : selected_ - first_;
    data.first = first_;
    data.total = total;
    data.more_above = first_ > 0;
    // With first_ at 4 and 20 lines, 18 is less than 20, so more lines follow.
    data.more_below = first_ + kPage < total;
  }

  std::vector<FormatLine> lines_;
  std::vector<size_t> visible_;  // the lines not folded away, in order
  // Holds indexes into lines_, so anything that reloads or reorders lines_ must also clear this
  // set.
  std::set<size_t> folded_;
  // Empty when no format applies to the employee.
  std::string chosen_;
  std::string template_;  // of the additional data being called
  int additional_data_ = -1;
  int results_ = -1;
  int selected_ = -1;  // among the visible lines
  // Index in visible_ of the top row in view; show_tree keeps it at 0 or above.
  int first_ = 0;
};

}  // namespace

void WinEva() {
  EvaluationWindow w;
  platform::GlobalResponse() = w.Run();
}

}  // namespace qxev
