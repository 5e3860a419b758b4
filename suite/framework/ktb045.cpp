/*
 * Builds a window over the caller's lists of controls and fields and writes the settings chosen
 * there to the database. KTB045 creates the window object and runs it; button presses arrive in
 * TakeAccepted, which passes them to set_control or save_field, and after a write both call show,
 * so the lists display what was stored. Settings are not cached between events: the group is read
 * from its box and the settings from the tables when needed. List rows follow the order of the
 * caller's vectors, so a selected row number is also the index into controls_ or fields_.
 */
#include "suite/framework/ktb045.h"

#include <array>

#include "platform/classes/window_manager.h"
#include "platform/db/statement.h"
#include "platform/text/text.h"
#include "suite/framework/settings.h"
#include "suite/framework/statement_guard.h"
#include "suite/globals/globals.h"

namespace suite {

namespace {

namespace ui = platform::ui;
using platform::Level;
using platform::db::Query;

// The one form in which keys are written and looked up: a group typed as "adm" is stored and
// searched as "ADM". A query that bound the raw text could miss a row written by set_control or
// save_field.
std::string code_of(std::string_view s) { return platform::text::upper(platform::text::clip(s)); }

// The field flags in the order of their positions 21 to 25 and of SFC's columns.
struct Flag {
  const char* control;
  const char* column;
  const char* text;
};
// Entry i pairs with column i + 1 of the row read by field_row, since ETIQUETA is column 0, and
// save_field binds the flags in this order too. Reordering the entries without changing both SQL
// statements would store one flag under another's column.
constexpr std::array<Flag, 5> kFlags{{
    {"?DESHABILITA", "DESHABILITA", "Deshabilitado"},
    {"?NOREQUERIDO", "NOREQUERIDO", "No requerido"},
    {"?REQUERIDO", "REQUERIDO", "Requerido"},
    {"?OCULTA", "OCULTA", "Oculto"},
    {"?NOCAMBIA", "NOCAMBIA", "Deshabilitado al cambiar"},
}};

ui::Control column_list(std::string name, std::string parent,
                        std::vector<std::pair<std::string, int>> columns) {
  ui::Control c{
      .name = std::move(name), .kind = ui::ControlKind::kList, .parent = std::move(parent)};
  for (auto& [heading, width] : columns) {
    c.list.columns.push_back({.heading = heading, .width = width});
  }
  c.list.page = 15;
  return c;
}

ui::Control button(std::string name, std::string text, std::string parent = {}) {
  return {.name = std::move(name),
          .kind = ui::ControlKind::kButton,
          .text = std::move(text),
          .parent = std::move(parent)};
}

// The control names given here are the ones the event methods compare with and window().at looks
// up, so a rename has to be made in both places. ?GRUPO has no parent tab because the group
// applies to the controls and the fields alike; it starts blank, so the window opens on the
// settings for every group.
ui::Window security_window(const std::string& key) {
  ui::Window w{.title = "Definición de Seguridad"};
  w.add({.name = "?PROCESO:Prompt", .kind = ui::ControlKind::kPrompt, .text = "Procedimiento :"});
  w.add({.name = "?PROCESO", .kind = ui::ControlKind::kString, .value = key});
  w.add({.name = "?GRUPO:Prompt", .kind = ui::ControlKind::kPrompt, .text = "Grupo :"});
  w.add({.name = "?GRUPO", .kind = ui::ControlKind::kEntry, .picture = "@s4"});
  w.add({.name = "?Sheet", .kind = ui::ControlKind::kSheet});
  w.add({.name = "?Tab:Controles",
         .kind = ui::ControlKind::kTab,
         .text = "Controles",
         .parent = "?Sheet"});
  w.add(column_list("?CONTROLES", "?Tab:Controles", {{"Control", 41}, {"Ajuste", 24}}));
  w.add(button("?Ocultar", "&Ocultar", "?Tab:Controles"));
  w.add(button("?Deshabilitar", "&Deshabilitar", "?Tab:Controles"));
  w.add(button("?Normal", "&Normal", "?Tab:Controles"));
  w.add(
      {.name = "?Tab:Campos", .kind = ui::ControlKind::kTab, .text = "Campos", .parent = "?Sheet"});
  w.add(column_list("?CAMPOS", "?Tab:Campos",
                    {{"Campo", 41}, {"Tabla", 12}, {"Etiqueta", 20}, {"Ajuste", 40}}));
  w.add({.name = "?ETIQUETA:Prompt",
         .kind = ui::ControlKind::kPrompt,
         .text = "Etiqueta :",
         .parent = "?Tab:Campos"});
  w.add({.name = "?ETIQUETA",
         .kind = ui::ControlKind::kEntry,
         .picture = "@s20",
         .parent = "?Tab:Campos"});
  for (const Flag& f : kFlags) {
    w.add({.name = f.control,
           .kind = ui::ControlKind::kCheck,
           .text = f.text,
           .value = "0",
           .parent = "?Tab:Campos"});
  }
  w.add(button("?Guardar", "&Guardar", "?Tab:Campos"));
  w.add(button("?Close", "&Salir"));
  return w;
}

// Keeps references to the caller's two vectors, so they must outlive the object and keep their
// order while it runs. It reads them but does not change them.
class SecurityDefinition final : public platform::WindowManager {
 public:
  // The base class is built before the members, so security_window reads target before it is moved
  // into target_.
  SecurityDefinition(std::string target, std::vector<std::string>& controls,
                     std::vector<platform::FieldEntry>& fields)
      : WindowManager("KTB045", security_window(target)),
        target_(std::move(target)),
        controls_(controls),
        fields_(fields) {
    offers_security_definition = false;
  }

  int Init() override {
    // Any other level from the base class is passed on before a table is read.
    if (int level = WindowManager::Init(); level != platform::kInitGoOn) return level;
    show();
    return platform::kInitGoOn;
  }

  Level TakeAccepted(ui::Event& e) override {
    Level level = WindowManager::TakeAccepted(e);
    // The base class sees the event first; when it answers with anything but kBenign, no setting
    // is written here.
    if (level != Level::kBenign) return level;
    if (e.kind == ui::EventKind::kAccept && ui::same_name(e.control, "?GRUPO")) {
      // Another group has settings of its own, so both lists and the field's boxes are read again.
      show();
      return Level::kNotify;
    }
    if (e.kind != ui::EventKind::kPress) return Level::kBenign;
    if (ui::same_name(e.control, "?Ocultar")) {
      set_control("1", "O");
    } else if (ui::same_name(e.control, "?Deshabilitar")) {
      set_control("1", "D");
    } else if (ui::same_name(e.control, "?Normal")) {
      set_control("", "");
    } else if (ui::same_name(e.control, "?Guardar")) {
      save_field();
    } else {
      // Other buttons, ?Close among them, cause no write here.
      return Level::kBenign;
    }
    return Level::kNotify;
  }

  Level TakeFieldEvent(ui::Event& e) override {
    Level level = WindowManager::TakeFieldEvent(e);
    // A newly selected field must fill the label and check boxes, otherwise ?Guardar would store
    // the previous field's values under it. The base class's level is replaced in this case.
    if (e.kind == ui::EventKind::kSelectRow && ui::same_name(e.control, "?CAMPOS")) {
      load_field();
      return Level::kNotify;
    }
    return level;
  }

 private:
  // Read from the box at each call, so a write goes to the group shown at that moment.
  std::string group() { return code_of(window().at("?GRUPO").value); }
  std::string application() { return code_of(ktb().APLICACION); }

  // The settings kept for exactly this group (blank: every group), not those it falls back on.
  std::vector<std::string> control_row(const std::string& control) {
    Query q(detail::session_database(),
            "SELECT TIPO, LETRA FROM SCC WHERE APLICACION = ? AND PROCESO = ? AND CONTROL = ? "
            "AND GRUPO = ?");
    q.bind(application()).bind(code_of(target_)).bind(code_of(control)).bind(group());
    return first_row(q);
  }

  std::vector<std::string> field_row(const platform::FieldEntry& f) {
    // The key has no application or procedure, unlike that of SCC: a field's settings belong to
    // its table and control, not to target_. The column order matters to the callers, which take
    // the label from index 0 and the flags from 1 to 5.
    Query q(detail::session_database(),
            "SELECT ETIQUETA, DESHABILITA, NOREQUERIDO, REQUERIDO, OCULTA, NOCAMBIA FROM SFC "
            "WHERE TABLA = ? AND CONTROL = ? AND GRUPO = ?");
    q.bind(code_of(f.table)).bind(code_of(f.control)).bind(group());
    return first_row(q);
  }

  // Returns the columns as texts in SELECT order. An empty vector means there is no row, so
  // callers check it before indexing.
  static std::vector<std::string> first_row(Query& q) {
    std::vector<std::string> values;
    detail::run_or_halt(q, [&](Query& query) {
      query.each([&](const soci::row& r) {
        for (size_t i = 0; i < r.size(); ++i) values.push_back(platform::db::row_text(r, i));
        return false;
      });
    });
    return values;
  }

  static bool flag_set(const std::string& stored) {
    // Compares as a number, so "1" and "1.0" are set, while "0", an empty text and text that is
    // not a number are not.
    return std::strtod(stored.c_str(), nullptr) != 0;
  }

  // row[0] is TIPO and row[1] is LETRA: "1" with "D" reads as disabled, "1" with any other letter
  // as hidden. Type "2" is displayed although the buttons here write only type "1"; pressing one
  // of them replaces or deletes it.
  std::string control_text(const std::string& control) {
    std::vector<std::string> row = control_row(control);
    if (row.empty()) return {};
    if (row[0] == "1") return code_of(row[1]) == "D" ? "Deshabilitado" : "Oculto";
    if (row[0] == "2") return "Deshabilitado al cambiar";
    return {};
  }

  std::string field_text(const std::vector<std::string>& row) {
    std::string out;
    // For the row {"Ciudad", "1", "0", "1", "0", "0"} the flags at 1 and 3 match kFlags[0] and
    // kFlags[2], giving "Deshabilitado, Requerido".
    for (size_t i = 0; i < kFlags.size() && i + 1 < row.size(); ++i) {
      if (flag_set(row[i + 1])) out += (out.empty() ? "" : ", ") + std::string(kFlags[i].text);
    }
    return out;
  }

  // Rebuilds both lists with one query per control and one per field. The selection survives while
  // it is still within the rows, so a user can go on with the same line after saving, but both
  // lists scroll back to the top.
  void show() {
    ui::ListData& controls = window().at("?CONTROLES").list;
    controls.rows.clear();
    for (const auto& name : controls_) {
      controls.rows.push_back({.cells = {{name}, {control_text(name)}}});
    }
    if (controls.selected >= static_cast<int>(controls.rows.size())) controls.selected = -1;
    ui::ListData& fields = window().at("?CAMPOS").list;
    fields.rows.clear();
    for (const auto& f : fields_) {
      std::vector<std::string> row = field_row(f);
      std::string label = row.empty() ? std::string() : std::string(platform::text::clip(row[0]));
      fields.rows.push_back({.cells = {{f.control}, {f.table}, {label}, {field_text(row)}}});
    }
    if (fields.selected >= static_cast<int>(fields.rows.size())) fields.selected = -1;
    controls.total = static_cast<long>(controls.rows.size());
    fields.total = static_cast<long>(fields.rows.size());
    controls.first = fields.first = 0;
    // The selected field may have other values under the present group, so its boxes are refilled
    // along with the lists.
    load_field();
  }

  void load_field() {
    ui::Window& w = window();
    int i = w.at("?CAMPOS").list.selected;
    std::vector<std::string> row;
    // The sign is tested before the cast, because -1 (no selection) would become a huge index.
    // Without a selection or a stored row, the label is blanked and the flags are cleared.
    if (i >= 0 && i < static_cast<int>(fields_.size()))
      row = field_row(fields_[static_cast<size_t>(i)]);
    w.at("?ETIQUETA").value =
        row.empty() ? std::string() : std::string(platform::text::clip(row[0]));
    for (size_t f = 0; f < kFlags.size(); ++f) {
      // The size test comes first, so an empty row gives "0" for every flag.
      w.at(kFlags[f].control).value = f + 1 < row.size() && flag_set(row[f + 1]) ? "1" : "0";
    }
  }

  // Kind "1" with "O" hides the selected control and with "D" disables it; a blank kind removes
  // its setting. Nothing happens when no row is selected.
  void set_control(const std::string& kind, const std::string& letter) {
    int i = window().at("?CONTROLES").list.selected;
    if (i < 0 || i >= static_cast<int>(controls_.size())) return;
    const std::string control = code_of(controls_[static_cast<size_t>(i)]);
    platform::db::Database& db = detail::session_database();
    if (kind.empty()) {
      // Deletes the row of exactly this group. Rows kept for other groups stay, and SPR is left as
      // it is.
      Query q(db,
              "DELETE FROM SCC WHERE APLICACION = ? AND PROCESO = ? AND CONTROL = ? AND GRUPO = ?");
      q.bind(application()).bind(code_of(target_)).bind(control).bind(group());
      detail::execute_or_halt(q);
    } else {
      // The setting and the mark in SPR are committed together, since the setting has no effect
      // without the mark.
      platform::db::Transaction tx(db);
      Query q(db,
              "INSERT INTO SCC (APLICACION, PROCESO, CONTROL, GRUPO, TIPO, LETRA) "
              "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (APLICACION, PROCESO, CONTROL, GRUPO) "
              "DO UPDATE SET TIPO = excluded.TIPO, LETRA = excluded.LETRA");
      q.bind(application())
          .bind(code_of(target_))
          .bind(control)
          .bind(group())
          .bind(kind)
          .bind(letter);
      detail::execute_or_halt(q);
      // The procedure's controls are read only when the procedure says it has settings.
      Query p(db,
              "INSERT INTO SPR (APLICACION, PROCESO, CONTROLES, DOCUMENTO) VALUES (?, ?, 1, ?) "
              "ON CONFLICT (APLICACION, PROCESO) DO UPDATE SET CONTROLES = 1");
      // The blank DOCUMENTO goes into a new row only; on a conflict the update touches CONTROLES
      // and keeps the document already there.
      p.bind(application()).bind(code_of(target_)).bind("");
      detail::execute_or_halt(p);
      tx.commit();
    }
    show();
  }

  void save_field() {
    ui::Window& w = window();
    int i = w.at("?CAMPOS").list.selected;
    if (i < 0 || i >= static_cast<int>(fields_.size())) return;
    const platform::FieldEntry& f = fields_[static_cast<size_t>(i)];
    const std::string table = code_of(f.table);
    platform::db::Database& db = detail::session_database();
    platform::db::Transaction tx(db);
    Query q(db,
            "INSERT INTO SFC (TABLA, CONTROL, GRUPO, ETIQUETA, DESHABILITA, NOREQUERIDO, "
            "REQUERIDO, OCULTA, NOCAMBIA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
            "ON CONFLICT (TABLA, CONTROL, GRUPO) DO UPDATE SET ETIQUETA = excluded.ETIQUETA, "
            "DESHABILITA = excluded.DESHABILITA, NOREQUERIDO = excluded.NOREQUERIDO, "
            "REQUERIDO = excluded.REQUERIDO, OCULTA = excluded.OCULTA, "
            "NOCAMBIA = excluded.NOCAMBIA");
    // The binds follow the nine placeholders in order: three keys, the label, then the five flags.
    q.bind(table).bind(code_of(f.control)).bind(group());
    q.bind(platform::text::cut(w.at("?ETIQUETA").value, 20));
    for (const Flag& flag : kFlags) q.bind(w.at(flag.control).value == "1" ? 1 : 0);
    detail::execute_or_halt(q);
    // The table's forms take field settings from now on, per group once a group has its own.
    const std::string current = LEERSFL(table);
    // Saving for group "ADM" turns the per-group mark on. Saving for the blank group keeps the
    // mark as it was, so settings already made for single groups are not switched off.
    const bool by_group = !group().empty() || platform::setting_char(current, 19) == '1';
    // Carried over from the current settings, because the update below writes BLOQUEADA as well.
    const bool shut = platform::setting_char(current, 20) == '1';
    Query t(db,
            "INSERT INTO SFL (TABLA, CAMPOS, PORGRUPO, BLOQUEADA) VALUES (?, 1, ?, ?) "
            "ON CONFLICT (TABLA) DO UPDATE SET CAMPOS = 1, PORGRUPO = excluded.PORGRUPO, "
            "BLOQUEADA = excluded.BLOQUEADA");
    t.bind(table).bind(by_group ? 1 : 0).bind(shut ? 1 : 0);
    detail::execute_or_halt(t);
    // The field's settings and the table's marks take effect together; the lists are read again
    // after the commit.
    tx.commit();
    show();
  }

  std::string target_;
  std::vector<std::string>& controls_;
  std::vector<platform::FieldEntry>& fields_;
};

}  // namespace

void KTB045(std::vector<std::string>& controls, std::vector<platform::FieldEntry>& fields) {
  // The procedure's name is copied into the window, whereas application() reads the global anew at
  // each query.
  SecurityDefinition window(ktb().PROCESO, controls, fields);
  window.Run();
}

}  // namespace suite
