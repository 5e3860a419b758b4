#pragma once
// A window procedure for the web tests, since the module exports none yet: "QXEV:PRUEBA" opens
// a small form (an entry with a picture, a name, a check box, a drop list), a list of eight
// people in a view of five rows that pages, sorts by its headers and locates, and Aceptar /
// Cancelar. Aceptar without a code says so in a message box; with one it asks whether to save,
// and a yes ends the window with what was typed kept for the test.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/keys.h"
#include "platform/ui/message_box.h"
#include "platform/ui/open_window.h"
#include "suite/modules/registry.h"

namespace qxtest::web {

namespace ui = platform::ui;

inline constexpr const char* kTestProcedure = "QXEV:PRUEBA";

// What the last run of the window saved.
struct Saved {
  std::mutex mutex;
  int runs = 0;
  std::string code, name, active, kind, chosen;
};
inline Saved& saved() {
  static Saved s;
  return s;
}

struct Person {
  std::string code, name;
  bool active;
};

inline const std::vector<Person>& people() {
  static const std::vector<Person> p = {
      {"E01", "Ana Belén Ruiz", true}, {"E02", "Bruno Díaz", false},
      {"E03", "Carmen Núñez", true},   {"E04", "Daniel Ibáñez", true},
      {"E05", "Elena Gómez", false},   {"E06", "Fernando Sáenz", true},
      {"E07", "Gloria Peña", true},    {"E08", "Héctor Muñoz", false},
  };
  return p;
}

// The list's rows in the order chosen, and the window onto them.
class PeopleView {
 public:
  explicit PeopleView(ui::Control& list) : list_(list) { order_ = people(); }

  void sort(int column, int modifiers) {
    // Ctrl clears the order; Shift sorts down; a plain click sorts up, or down when it was up.
    if (modifiers == ui::kCtrl) {
      column_ = -1;
      order_ = people();
    } else {
      bool down = modifiers == ui::kShift || (column_ == column && !down_);
      column_ = column;
      down_ = down;
      std::stable_sort(order_.begin(), order_.end(), [&](const Person& a, const Person& b) {
        const std::string& x = column == 0 ? a.code : a.name;
        const std::string& y = column == 0 ? b.code : b.name;
        return down ? y < x : x < y;
      });
    }
    first_ = 0;
    selected_ = 0;
    show();
  }
  void scroll(ui::ScrollKind how, long amount) {
    long last = static_cast<long>(order_.size()) - kPage;
    switch (how) {
      case ui::ScrollKind::kLines:
        first_ += amount;
        break;
      case ui::ScrollKind::kTop:
        first_ = 0;
        break;
      case ui::ScrollKind::kBottom:
        first_ = last;
        break;
      case ui::ScrollKind::kPosition:
        first_ = amount;
        break;
    }
    first_ = std::clamp(first_, 0L, last);
    show();
  }
  // The first row whose sorted column starts with `text`, brought into view and selected.
  void locate(const std::string& text) {
    int by = column_ < 0 ? 0 : column_;
    for (size_t i = 0; i < order_.size(); ++i) {
      const std::string& v = by == 0 ? order_[i].code : order_[i].name;
      if (v.compare(0, text.size(), text) == 0) {
        first_ = std::clamp(static_cast<long>(i), 0L, static_cast<long>(order_.size()) - kPage);
        selected_ = static_cast<int>(static_cast<long>(i) - first_);
        break;
      }
    }
    show();
  }
  const Person& at(int row) const { return order_[first_ + row]; }
  void select(int row) { selected_ = row; }

  void show() {
    auto& l = list_.list;
    l.rows.clear();
    for (long i = first_; i < first_ + kPage && i < static_cast<long>(order_.size()); ++i) {
      const Person& p = order_[i];
      l.rows.push_back(
          {{{p.code, ""}, {p.name, ""}, {"", p.active ? "~check.ico" : "~uncheck.ico"}}});
    }
    l.first = first_;
    l.total = static_cast<long>(order_.size());
    l.page = kPage;
    l.more_above = first_ > 0;
    l.more_below = first_ + kPage < l.total;
    l.selected = selected_;
    for (size_t c = 0; c < l.columns.size(); ++c)
      l.columns[c].mark = static_cast<int>(c) == column_ ? (down_ ? "[-]" : "[+]") : "";
  }

 private:
  static constexpr long kPage = 5;
  ui::Control& list_;
  std::vector<Person> order_;
  long first_ = 0;
  int selected_ = 0;
  int column_ = -1;
  bool down_ = false;
};

inline ui::Window test_window() {
  ui::Window w{.title = "Ventana de Prueba", .status_bar = std::string("Listo")};
  w.add({.name = "?Prompt:Codigo", .kind = ui::ControlKind::kPrompt, .text = "&Código:"});
  w.add({.name = "?TST:CODIGO",
         .kind = ui::ControlKind::kEntry,
         .picture = "@s10",
         .field = "TST:CODIGO",
         .required = true});
  w.add({.name = "?Prompt:Nombre", .kind = ui::ControlKind::kPrompt, .text = "&Nombre:"});
  w.add({.name = "?TST:NOMBRE",
         .kind = ui::ControlKind::kEntry,
         .picture = "@s30",
         .field = "TST:NOMBRE"});
  w.add({.name = "?Prompt:Tipo", .kind = ui::ControlKind::kPrompt, .text = "&Tipo:"});
  w.add({.name = "?TST:TIPO",
         .kind = ui::ControlKind::kDropList,
         .value = "P",
         .field = "TST:TIPO",
         .choices = {{"Planta", "P"}, {"Eventual", "E"}, {"Honorarios", "H"}}});
  w.add({.name = "?TST:ACTIVO", .kind = ui::ControlKind::kCheck, .text = "Ac&tivo", .value = "1"});
  ui::Control list{.name = "?List", .kind = ui::ControlKind::kList, .text = "Personas"};
  list.list.columns = {{.heading = "Código", .group = "Empleado", .picture = "@s3", .width = 6},
                       {.heading = "Nombre", .group = "Empleado", .picture = "@s30", .width = 24},
                       {.heading = "Activo", .picture = "@s1", .icon = true, .width = 6}};
  w.add(std::move(list));
  w.add({.name = "?OK",
         .kind = ui::ControlKind::kButton,
         .text = "&Aceptar",
         .default_button = true});
  w.add({.name = "?Cancel", .kind = ui::ControlKind::kButton, .text = "&Cancelar"});
  w.add_alert(ui::kDittoKey);
  w.focus = "?TST:CODIGO";
  return w;
}

// The procedure behind "QXEV:PRUEBA".
inline void run_test_window() {
  ui::OpenWindow open(test_window());
  PeopleView view(open->at("?List"));
  view.show();
  {
    std::lock_guard g(saved().mutex);
    ++saved().runs;
  }
  for (;;) {
    ui::Event e = open.wait();
    auto& w = open.window();
    switch (e.kind) {
      case ui::EventKind::kClose:
        return;
      case ui::EventKind::kHeaderRelease:
        break;
      case ui::EventKind::kHeaderPress:
        view.sort(e.column, ui::modifiers(e.key));
        break;
      case ui::EventKind::kScroll:
        view.scroll(e.scroll, e.amount);
        break;
      case ui::EventKind::kLocate:
        view.locate(e.text);
        break;
      case ui::EventKind::kSelectRow:
        view.select(e.row);
        w.status_bar = view.at(e.row).name;
        break;
      case ui::EventKind::kActivateRow: {
        // Opening a row takes its person into the form.
        view.select(e.row);
        w.at("?TST:CODIGO").value = view.at(e.row).code;
        w.at("?TST:NOMBRE").value = view.at(e.row).name;
        w.focus = "?TST:NOMBRE";
        break;
      }
      case ui::EventKind::kAlertKey:
        // The ditto key repeats the code into the name, as a history key would.
        if (e.key == ui::kDittoKey && ui::same_name(e.control, "?TST:NOMBRE"))
          w.at("?TST:NOMBRE").value = w.at("?TST:CODIGO").value;
        break;
      case ui::EventKind::kPress:
        if (ui::same_name(e.control, "?Cancel")) return;
        if (!ui::same_name(e.control, "?OK")) break;
        if (w.at("?TST:CODIGO").value.empty()) {
          ui::message({.caption = "Ventana de Prueba",
                       .text = "Falta el código.|Escríbalo antes de aceptar.",
                       .icon = ui::Icon::kExclamation});
          w.focus = "?TST:CODIGO";
          break;
        }
        if (ui::message({.caption = "Ventana de Prueba",
                         .text = "¿Guardar el registro " + w.at("?TST:CODIGO").value + "?",
                         .icon = ui::Icon::kQuestion,
                         .buttons = ui::kYes | ui::kNo,
                         .default_button = ui::kYes}) == ui::kYes) {
          std::lock_guard g(saved().mutex);
          saved().code = w.at("?TST:CODIGO").value;
          saved().name = w.at("?TST:NOMBRE").value;
          saved().active = w.at("?TST:ACTIVO").value;
          saved().kind = w.at("?TST:TIPO").value;
          const auto& l = w.at("?List").list;
          saved().chosen = l.selected >= 0 ? view.at(l.selected).code : "";
          return;
        }
        break;
      default:
        break;
    }
  }
}

inline void register_test_window() {
  suite::ProcedureRegistry::instance().add(
      {kTestProcedure, suite::EntryKind::Procedure, reinterpret_cast<void*>(&run_test_window)});
}

}  // namespace qxtest::web
