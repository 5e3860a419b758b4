/*
 * Builds a fixed window, opens it and answers its events one at a time until it is closed. The
 * tree's rows are filled in after the window opens and again at every expand or contract, while a
 * button press runs its request inside the event loop, which waits for no other event until the
 * request returns. Results go into the open window's controls or its status bar. Sample files go
 * to a folder of this process, shared with the long log of long_work.h and removed by the server's
 * main once it has stopped.
 */
#pragma once
// "QXEV:MUESTRA", a window of the browser tests that holds every kind of control and reaches
// each request a procedure can make of the page: a calendar, a file dialog, long work with
// progress, a document to open, and a halt.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/db/rejected.h"
#include "platform/session/session.h"
#include "platform/text/dates.h"
#include "platform/ui/calendar.h"
#include "platform/ui/channel.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/open_window.h"

namespace qxtest::e2e {

namespace ui = platform::ui;

// Only computes the path, so callers create the folder before they write. The process id keeps two
// servers running at once apart: process 4321 with a temporary directory of /tmp gets
// /tmp/qxev-e2e-4321.
inline std::filesystem::path sample_folder() {
  return std::filesystem::temp_directory_path() / ("qxev-e2e-" + std::to_string(getpid()));
}

// Controls refer to their parent by name, and here a parent is added before its children. The
// names are also what run_sampler looks up and compares, so a control renamed here must be renamed
// there.
inline ui::Window sampler_window() {
  using K = ui::ControlKind;
  ui::Window w{.title = "Muestra de Controles", .status_bar = std::string("Muestra lista")};
  w.add({.name = "?Sheet", .kind = K::kSheet});
  w.add({.name = "?Tab:General", .kind = K::kTab, .text = "&General", .parent = "?Sheet"});
  w.add({.name = "?Tab:Estructura", .kind = K::kTab, .text = "&Estructura", .parent = "?Sheet"});
  const std::string g = "?Group:Datos";
  w.add({.name = g, .kind = K::kGroup, .text = "Datos del empleado", .parent = "?Tab:General"});
  w.add({.name = "?P1", .kind = K::kPrompt, .text = "&Nombre:", .parent = g});
  w.add({.name = "?EMP:NOMBRE",
         .kind = K::kEntry,
         .value = "Ana Belén Ruiz",
         .picture = "@s30",
         .parent = g,
         .required = true});
  w.add({.name = "?P2", .kind = K::kPrompt, .text = "Sueldo &mensual:", .parent = g});
  w.add({.name = "?EMP:SUELDO",
         .kind = K::kEntry,
         .value = "12,345.50",
         .picture = "@n12.2",
         .parent = g,
         .read_only = true});
  w.add({.name = "?P3", .kind = K::kPrompt, .text = "&Ingreso:", .parent = g});
  w.add({.name = "?EMP:INGRESO",
         .kind = K::kEntry,
         .value = "15/03/2024",
         .picture = "@d6",
         .parent = g});
  w.add({.name = "?P4", .kind = K::kPrompt, .text = "Ni&vel:", .parent = g});
  w.add({.name = "?EMP:NIVEL", .kind = K::kSpin, .value = "3", .parent = g, .low = 1, .high = 10});
  w.add({.name = "?P5", .kind = K::kPrompt, .text = "&Contrato:", .parent = g});
  // The value matches the second string of a choice, not the first: "P" belongs to "Planta".
  w.add({.name = "?EMP:CONTRATO",
         .kind = K::kDropList,
         .value = "P",
         .parent = g,
         .choices = {{"Planta", "P"}, {"Eventual", "E"}, {"Honorarios", "H"}}});
  w.add({.name = "?P6", .kind = K::kPrompt, .text = "Departamento:", .parent = g});
  w.add({.name = "?EMP:DEPTO", .kind = K::kString, .value = "Recursos Humanos", .parent = g});
  w.add({.name = "?P7", .kind = K::kPrompt, .text = "Clave anterior:", .parent = g});
  w.add({.name = "?EMP:ANTERIOR",
         .kind = K::kEntry,
         .value = "A-0193",
         .picture = "@s10",
         .parent = g,
         .disabled = true});
  w.add(
      {.name = "?EMP:OCULTO", .kind = K::kEntry, .value = "no se ve", .parent = g, .hidden = true});
  w.add({.name = "?EMP:ACTIVO",
         .kind = K::kCheck,
         .text = "Emp&leado activo",
         .value = "1",
         .parent = g});
  w.add({.name = "?P8", .kind = K::kPrompt, .text = "&Observaciones:", .parent = "?Tab:General"});
  w.add({.name = "?EMP:NOTAS",
         .kind = K::kText,
         .value = "Evaluación anual pendiente.",
         .parent = "?Tab:General"});
  w.add(
      {.name = "?Logo", .kind = K::kImage, .value = "logo-empresa.png", .parent = "?Tab:General"});
  ui::Control tree{.name = "?Tree",
                   .kind = K::kTree,
                   .text = "Estructura de puestos",
                   .parent = "?Tab:Estructura"};
  // Every row that show_tree writes has one cell for each of these columns, in this order. The
  // cells of the icon column leave their text empty and name an icon instead.
  tree.list.columns = {{.heading = "Puesto", .width = 30},
                       {.heading = "Plazas", .picture = "@n5", .width = 8},
                       {.heading = "Evaluado", .icon = true, .width = 9}};
  w.add(std::move(tree));
  // The first element spells out std::pair because the list's element type is deduced from it; the
  // bare braces after it are then converted to that type.
  for (auto [name, text] : {std::pair{"?Calendario", "C&alendario"},
                            {"?Archivo", "Arc&hivo"},
                            {"?Proceso", "&Proceso"},
                            {"?Documento", "&Documento"},
                            {"?Detener", "De&tener"}}) {
    w.add({.name = name, .kind = K::kButton, .text = text, .parent = "?Tab:General"});
  }
  w.add({.name = "?Close", .kind = K::kButton, .text = "Ce&rrar", .default_button = true});
  w.focus = "?EMP:NOMBRE";
  return w;
}

// The tree's rows: a department and its posts, the second one folded until expanded.
inline void show_tree(ui::Control& tree, bool unfolded) {
  using R = ui::Row;
  auto& rows = tree.list.rows;
  // The list is flat: children follow their parent, and the number after the cells is the depth.
  // Assigning all rows anew, not patching them, means a second expand cannot insert the children
  // twice.
  rows = {R{{{"Dirección General", ""}, {"2", ""}, {"", "~check.ico"}}, 0, true, true},
          R{{{"Recursos Humanos", ""}, {"6", ""}, {"", "~check.ico"}}, 1, true, unfolded},
          R{{{"Finanzas", ""}, {"4", ""}, {"", "~uncheck.ico"}}, 1, false, false}};
  if (unfolded) {
    // Index 2 is the place just after "Recursos Humanos" and before "Finanzas", so this depends on
    // the order assigned above. The list grows from three rows to five.
    rows.insert(rows.begin() + 2,
                {R{{{"Nómina", ""}, {"3", ""}, {"", "~check.ico"}}, 2, false, false},
                 R{{{"Capacitación", ""}, {"3", ""}, {"", "~uncheck.ico"}}, 2, false, false}});
  }
  tree.list.page = 6;
  tree.list.first = 0;
  tree.list.total = static_cast<long>(rows.size());
  // Folding can leave the selection past the end: index 4 with three rows left goes back to 0. The
  // cast keeps the comparison signed, so a negative index is not taken for a huge one.
  if (tree.list.selected >= static_cast<int>(rows.size())) tree.list.selected = 0;
}

inline void run_sampler() {
  ui::OpenWindow open(sampler_window());
  show_tree(open->at("?Tree"), false);
  for (;;) {
    ui::Event e = open.wait();
    auto& w = open.window();
    if (e.kind == ui::EventKind::kClose) return;
    if (e.kind == ui::EventKind::kExpand || e.kind == ui::EventKind::kContract) {
      show_tree(w.at("?Tree"), e.kind == ui::EventKind::kExpand);
      continue;
    }
    if (e.kind != ui::EventKind::kPress) continue;
    const std::string& c = e.control;
    if (ui::same_name(c, "?Close")) return;
    if (ui::same_name(c, "?Calendario")) {
      // The calendar opens on 15 March 2024 whatever the entry holds, and the day number it
      // returns is split into day, month and year for the text.
      int day = ui::pick_date(platform::text::day_number(2024, 3, 15), "Fecha de ingreso");
      auto d = platform::text::civil(day);
      char text[16];
      snprintf(text, sizeof text, "%02d/%02d/%04d", d.day, d.month, d.year);
      w.at("?EMP:INGRESO").value = text;
    } else if (ui::same_name(c, "?Archivo")) {
      // Creates the sample folder along with its subfolder, and does not fail if a previous press
      // already made them. Each stream below is a temporary, closed at its semicolon, so both
      // files are complete before the dialog opens.
      std::filesystem::create_directories(sample_folder() / "anteriores");
      std::ofstream(sample_folder() / "plantilla.txt") << "x";
      std::ofstream(sample_folder() / "anteriores" / "2023.txt") << "x";
      auto chosen = ui::choose_file(
          {.title = "Abrir plantilla", .folder = sample_folder().string(), .pattern = "*.txt"});
      w.status_bar = chosen ? "Archivo: " + std::filesystem::path(*chosen).filename().string()
                            : std::string("Sin archivo");
    } else if (ui::same_name(c, "?Proceso")) {
      // Eleven steps, from "0 de 10" to "10 de 10", with a pause of 250 ms after each: about 2.75
      // seconds in all.
      for (int i = 0; i <= 100; i += 10) {
        ui::progress(i, "Calculando las calificaciones… " + std::to_string(i / 10) + " de 10");
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
      }
      w.status_bar = "Cálculo terminado";
    } else if (ui::same_name(c, "?Documento")) {
      std::filesystem::create_directories(sample_folder());
      auto log = sample_folder() / "qxev-calificacion-ADMIN.txt";
      // The temporary stream closes here, before the handler gets the path. open_long_log writes
      // to the same file name, and each opening truncates it, so the file holds whichever was
      // written last.
      std::ofstream(log) << "Registro del cálculo de calificaciones\nEmpleado E01: 98.50\n";
      platform::Session::current()->document_handler()(log.string());
    } else if (ui::same_name(c, "?Detener")) {
      platform::db::halt_rejected("Error en la sentencia", "UPDATE HEV SET ESTHEV = ? WHERE X = ?",
                                  "no such column: X");
    }
  }
}

}  // namespace qxtest::e2e
