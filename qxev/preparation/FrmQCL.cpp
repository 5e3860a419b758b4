// FrmQCL: one classification criterion, the current entry of GLO:QCL: its priority and its
// limits, each limit checked against the master table of the attribute where it has one.
// "Aceptar" writes the entry back into the list; "Cancelar" leaves the list as it was.
#include <optional>
#include <string>

#include "platform/classes/builders.h"
#include "platform/classes/window_manager.h"
#include "platform/db/record.h"
#include "platform/db/table.h"
#include "platform/session/request.h"
#include "platform/text/text.h"
#include "platform/ui/message_box.h"
#include "qxev/frame/exports.h"
#include "qxev/preparation/classification.h"
#include "qxev/preparation/preparation.h"
#include "suite/dictionary/dictionary.h"
#include "suite/globals/globals.h"
#include "suite/lookups/lookups.h"
#include "suite/modules/registry.h"
#include "suite/query/references.h"

namespace qxev {

QXEV_PROCEDURE(FrmQCL);

namespace {

namespace db = platform::db;
namespace ui = platform::ui;
namespace text = platform::text;

constexpr const char* kFrom = "?QCL:DESDE";
constexpr const char* kTo = "?QCL:HASTA";
constexpr const char* kFromButton = "?CallLookup";
constexpr const char* kToButton = "?CallLookup:2";

// How the limits of an attribute are checked: in which master table, by which selector.
enum class Master { kCode, kPayroll, kReference };

struct MasterOf {
  const char* attribute;  // the attribute's name, compared exactly
  Master kind;
  const char* table;   // kCode: the table whose first key column holds the code
  const char* column;  // kCode: that column
  const char* selector;
};

constexpr MasterOf kMasters[] = {
    {"Empleado", Master::kCode, "EMP", "EMPLEADO", suite::lookups::SlcEMP},
    {"Relacion Laboral", Master::kCode, "REL", "REL_LABORAL", suite::lookups::BrwREL},
    {"Relacion Sindical", Master::kCode, "RSI", "REL_SINDICAL", suite::lookups::BrwRSI},
    {"Caja de Compensacion", Master::kCode, "CCF", "CDG_CCF", suite::lookups::BrwCCF},
    {"Oficio", Master::kCode, "OFI", "OFICIO", suite::lookups::BrwOFI},
    {"Nomina", Master::kPayroll, "NOM", "", suite::lookups::SlcNOM},
};

// The attributes whose codes are kept in the reference data, under the attribute's name.
constexpr const char* kReferences[] = {"Area",     "Depto",       "CCosto",  "Ubicacion",
                                       "Grupo",    "Subgrupo",    "Nivel",   "ClaseEmpleado",
                                       "Division", "SubDivision", "Proyecto"};

bool is_reference(const std::string& name) {
  for (const char* r : kReferences) {
    if (name == r) return true;
  }
  return false;
}

std::optional<MasterOf> master_of(const std::string& name) {
  for (const auto& m : kMasters) {
    if (name == m.attribute) return m;
  }
  if (is_reference(name)) return MasterOf{"", Master::kReference, "", "", ""};
  return std::nullopt;
}

ui::Window criterion_window() {
  // The criterion's controls in one box, so that the buttons of its limits stay beside them
  // and only "Aceptar" and "Cancelar" end the window.
  constexpr const char* kBox = "?Criterio";
  ui::Window w;
  w.add({.name = kBox, .kind = ui::ControlKind::kGroup});
  w.add({.name = "?QCL:CLASIFICA:Prompt",
         .kind = ui::ControlKind::kPrompt,
         .text = "Clasificacion :",
         .parent = kBox});
  w.add({.name = "?QCL:CLASIFICA",
         .kind = ui::ControlKind::kString,
         .picture = "@s20",
         .field = "QCL:CLASIFICA",
         .parent = kBox});
  w.add({.name = "?QCL:CNS:Prompt",
         .kind = ui::ControlKind::kPrompt,
         .text = "Prioridad",
         .parent = kBox});
  w.add({.name = "?QCL:CNS",
         .kind = ui::ControlKind::kSpin,
         .picture = "@n3",
         .field = "QCL:CNS",
         .parent = kBox,
         .low = -99,
         .high = 999});
  w.add({.name = "?QCL:CAMPO",
         .kind = ui::ControlKind::kString,
         .picture = "@s40",
         .field = "QCL:CAMPO",
         .parent = kBox});
  platform::add_entry(w, "Desde", "QCL:DESDE", "@s20", kBox);
  w.add(platform::button(kFromButton, "...", kBox));
  platform::add_entry(w, "Hasta", "QCL:HASTA", "@s20", kBox);
  w.add(platform::button(kToButton, "...", kBox));
  w.add(
      {.name = "?OK", .kind = ui::ControlKind::kButton, .text = "Aceptar", .default_button = true});
  w.add(platform::button("?Cancel", "Cancelar"));
  w.focus = "?QCL:CNS";
  return w;
}

class CriterionForm : public platform::WindowManager {
 public:
  CriterionForm()
      : WindowManager(this_procedure, criterion_window()),
        entry_(db::buffer(criterion_table())),
        saved_(entry_) {
    bind(criterion_table());
    close_control = "?Cancel";
    const std::string name = attribute();
    master_ = master_of(name);
    if (master_) {
      const char* selector = master_->selector;
      if (master_->kind == Master::kReference) selector = nullptr;
      selector_ = add_call([this, selector] { run_selector(selector); });
    }
    on_accepted(kFrom, [this] { limit(Limit::kFrom, false); });
    on_accepted(kTo, [this] { limit(Limit::kTo, false); });
    on_pressed(kFromButton, [this] { limit(Limit::kFrom, true); });
    on_pressed(kToButton, [this] { limit(Limit::kTo, true); });
    on_pressed("?OK", [this] { accept(); });
    on_opened([this] { buttons_shown(); });
    redisplay_when_opened = true;
  }

  platform::Level TakeWindowEvent(ui::Event& e) override {
    // Closed without storing: the entry is as the caller left it.
    if (e.kind == ui::EventKind::kClose && response() != platform::kRequestCompleted) {
      entry_ = saved_;
    }
    return WindowManager::TakeWindowEvent(e);
  }

 private:
  enum class Limit { kFrom, kTo };

  std::string attribute() const { return std::string(text::clip(entry_.text("CLASIFICA"))); }
  std::string value(Limit l) const {
    return std::string(text::clip(entry_.text(l == Limit::kFrom ? "DESDE" : "HASTA")));
  }
  const char* entry_name(Limit l) const { return l == Limit::kFrom ? kFrom : kTo; }
  bool& pending(Limit l) { return l == Limit::kFrom ? from_pending_ : to_pending_; }

  // Both buttons, but a reference attribute offers them only when its reference table is
  // defined, and takes from the definition whether its codes are per company.
  void buttons_shown() {
    ui::Window& w = window();
    bool shown = true;
    if (is_reference(attribute())) {
      shown = false;
      if (!text::clip(suite::VERDTR(attribute())).empty()) {
        entry_.set("PORCOMPANIA",
                   static_cast<double>(db::buffer(suite::table("DTR")).integer("PORCOMPANIA")));
        shown = true;
      }
    }
    // What the control customisation hid stays hidden.
    if (!shown) {
      w.at(kFromButton).hidden = true;
      w.at(kToButton).hidden = true;
    }
    if (request() == platform::kViewRecord) {
      for (const char* name : {"?QCL:CNS", kFrom, kTo, kFromButton, kToButton}) {
        w.at(name).read_only = true;
      }
    }
  }

  bool per_company() const { return entry_.integer("PORCOMPANIA") == 1; }

  // The master table of a reference attribute, by the entry's per-company flag.
  const db::Table& reference_table() const { return suite::table(per_company() ? "DTX" : "DTS"); }

  // The master's buffer holding `code` by its key; the key's name.
  std::string prime(const std::string& code) {
    switch (master_->kind) {
      case Master::kCode: {
        const db::Table& t = suite::table(master_->table);
        db::Record& r = db::buffer(t);
        r.clear();
        r.set(master_->column, std::string_view(code));
        return t.primary().name;
      }
      case Master::kPayroll: {
        const db::Table& t = suite::table("NOM");
        db::Record& r = db::buffer(t);
        r.clear();
        r.set("TIPONOM", std::string_view(code.substr(0, std::min<size_t>(2, code.size()))));
        r.set("CODNOM", std::string_view(code.size() > 2 ? code.substr(2, 2) : std::string()));
        return t.primary().name;
      }
      case Master::kReference: {
        const db::Table& t = reference_table();
        db::Record& r = db::buffer(t);
        r.clear();
        r.set("TABLA", std::string_view(attribute()));
        r.set("CODIGO", std::string_view(code));
        if (per_company()) r.set("COMPANIA", std::string_view(suite::glo().CIAUSR));
        return t.primary().name;
      }
    }
    return {};
  }

  // The value the chosen row gives the limit.
  std::string taken() const {
    switch (master_->kind) {
      case Master::kCode:
        return std::string(
            text::clip(db::buffer(suite::table(master_->table)).text(master_->column)));
      case Master::kPayroll: {
        const db::Record& r = db::buffer(suite::table("NOM"));
        // Two codes of two characters each, as the limit holds them.
        std::string first(text::clip(r.text("TIPONOM")));
        first.resize(2, ' ');
        return first + std::string(text::clip(r.text("CODNOM")));
      }
      case Master::kReference:
        return std::string(text::clip(db::buffer(reference_table()).text("CODIGO")));
    }
    return {};
  }

  void run_selector(const char* selector) {
    std::string name = selector ? selector : "";
    if (!selector) {
      suite::glo().INDICE = attribute();
      name = per_company() ? suite::lookups::BrwDTX : suite::lookups::BrwDTS;
    }
    // A selector the suite does not offer chooses nothing.
    if (!suite::ProcedureRegistry::instance().call(name)) {
      platform::GlobalResponse() = platform::kRequestCancelled;
    }
  }

  // A limit accepted (or its button pressed): checked in its master, the selector opened
  // when it is not there; a "Desde" then raises a lower "Hasta".
  void limit(Limit l, bool pressed) {
    if (request() == platform::kViewRecord) return;
    if (!master_) {
      // Not checked anywhere: any limit stands, and the buttons open nothing.
      if (!pressed) raise_to(l);
      return;
    }
    const std::string code = value(l);
    const ui::Control& c = window().at(entry_name(l));
    if (!pressed && code.empty() && !c.required) {
      pending(l) = false;
      raise_to(l);
      return;
    }
    if (!pressed) {
      const std::string key = prime(code);
      if (db::file(key_table()).fetch(key) == db::Outcome::Done) {
        pending(l) = false;
        raise_to(l);
        return;
      }
    } else if (master_->kind == Master::kReference) {
      // The reference lists open on the attribute's table at the current value.
      prime(code);
    } else {
      // The other lists open from their start.
      db::buffer(key_table()).clear();
    }
    if (Call(selector_, platform::kSelectRecord) == platform::kRequestCompleted) {
      entry_.set(l == Limit::kFrom ? "DESDE" : "HASTA", std::string_view(taken()));
      pending(l) = false;
      raise_to(l);
      return;
    }
    // Nothing chosen: a typed value stays for the user to correct.
    if (!pressed) pending(l) = true;
    window().focus = entry_name(l);
  }

  const db::Table& key_table() const {
    switch (master_->kind) {
      case Master::kCode:
        return suite::table(master_->table);
      case Master::kPayroll:
        return suite::table("NOM");
      case Master::kReference:
        break;
    }
    return reference_table();
  }

  // Once "Desde" is valid, a "Hasta" below it is raised to it.
  void raise_to(Limit l) {
    if (l != Limit::kFrom || from_pending_) return;
    if (value(Limit::kTo) < value(Limit::kFrom)) {
      entry_.set("HASTA", std::string_view(value(Limit::kFrom)));
    }
  }

  void accept() {
    if (request() == platform::kViewRecord) {
      post_close();
      return;
    }
    for (Limit l : {Limit::kFrom, Limit::kTo}) {
      if (!pending(l)) continue;
      ui::message({window().title,
                   "El valor " + value(l) + " de " + (l == Limit::kFrom ? "Desde" : "Hasta") +
                       " no existe para " + attribute() +
                       ": elija uno de la lista o deje el campo en blanco",
                   ui::Icon::kExclamation, ui::kOk, ui::kOk});
      window().focus = entry_name(l);
      return;
    }
    entry_.set("ORDEN", static_cast<double>(entry_.integer("CNS")));
    entry_.set("NOMBRE", std::string_view(attribute()));
    put_criterion();
    set_response(platform::kRequestCompleted);
    post_close();
  }

  db::Record& entry_;
  db::Record saved_;
  std::optional<MasterOf> master_;
  int selector_ = -1;
  bool from_pending_ = false, to_pending_ = false;
};

}  // namespace

void FrmQCL() {
  CriterionForm form;
  platform::GlobalResponse() = form.Run();
}

}  // namespace qxev
