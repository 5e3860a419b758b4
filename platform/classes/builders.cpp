/*
 * Assembles window descriptions in code: a fluent builder for tabbed forms, and free functions
 * that add single pieces to any window. The builder keeps a current tab, and the controls added
 * through its chained calls become children of that tab, so the order of calls decides the layout.
 * Control names are derived from field names, which lets prompts and fields be found later by the
 * same rule. The closing call adds the buttons common to the form and gives the window away.
 */
#include "platform/classes/builders.h"

namespace platform {

std::string control_name(std::string_view field) { return "?" + std::string(field); }

std::string prompt_name(std::string_view field) { return control_name(field) + ":Prompt"; }

// The first button carries no number: 1 gives "?CallLookup", 2 gives "?CallLookup:2".
std::string lookup_button_name(int n) {
  return n <= 1 ? "?CallLookup" : "?CallLookup:" + std::to_string(n);
}

// Opens a tab at once, so tab_ already names a parent when the first control is added.
FormWindow::FormWindow(std::string first_tab) { tab(std::move(first_tab)); }

FormWindow& FormWindow::with_status_bar() {
  w_.status_bar = "";
  return *this;
}

// Numbers tabs from 1 ("?Tab:1", "?Tab:2") and makes the new one current. Later controls land
// here; there is no way back to an earlier tab.
FormWindow& FormWindow::tab(std::string text) {
  tab_ = "?Tab:" + std::to_string(++tabs_);
  add_tab(w_, "?Sheet", tab_, std::move(text));
  return *this;
}

// Overwrites whatever parent the control came with, so a control passed to add() can't be placed
// outside the current tab.
ui::Control& FormWindow::put(ui::Control control) {
  control.parent = tab_;
  return w_.add(std::move(control));
}

FormWindow& FormWindow::add(ui::Control control) {
  put(std::move(control));
  return *this;
}

// An empty prompt adds no prompt control, leaving the field's string alone.
FormWindow& FormWindow::show(std::string_view field, std::string picture, std::string prompt) {
  if (!prompt.empty()) {
    put({.name = prompt_name(field), .kind = ui::ControlKind::kPrompt, .text = std::move(prompt)});
  }
  put({.name = control_name(field),
       .kind = ui::ControlKind::kString,
       .picture = std::move(picture),
       .field = std::string(field)});
  return *this;
}

// Goes through the free add_entry instead of put(), so the current tab has to be passed
// explicitly.
FormWindow& FormWindow::entry(std::string prompt, std::string_view field, std::string picture) {
  add_entry(w_, std::move(prompt), field, std::move(picture), tab_);
  return *this;
}

FormWindow& FormWindow::text(std::string prompt, std::string_view field) {
  put({.name = prompt_name(field), .kind = ui::ControlKind::kPrompt, .text = std::move(prompt)});
  put({.name = control_name(field), .kind = ui::ControlKind::kText, .field = std::string(field)});
  return *this;
}

FormWindow& FormWindow::drop(std::string prompt, std::string_view field,
                             std::vector<ui::Choice> choices) {
  put({.name = prompt_name(field), .kind = ui::ControlKind::kPrompt, .text = std::move(prompt)});
  put({.name = control_name(field),
       .kind = ui::ControlKind::kDropList,
       .field = std::string(field),
       .choices = std::move(choices)});
  return *this;
}

FormWindow& FormWindow::lookup_button(std::string name) {
  // Named buttons count too: after one with its own name, the next unnamed button is
  // "?CallLookup:2".
  ++lookups_;
  put(button(name.empty() ? lookup_button_name(lookups_) : std::move(name), "..."));
  return *this;
}

// Call it once and last, because it moves the window out of the builder. These three buttons
// bypass put(), so they don't belong to the current tab.
ui::Window FormWindow::window() {
  w_.add(
      {.name = "?OK", .kind = ui::ControlKind::kButton, .text = "Aceptar", .default_button = true});
  w_.add(button("?Cancel", "Cancelar"));
  w_.add(button("?Help", "Ayuda"));
  return std::move(w_);
}

void add_entry(ui::Window& w, std::string prompt, std::string_view field, std::string picture,
               const std::string& parent) {
  w.add({.name = prompt_name(field),
         .kind = ui::ControlKind::kPrompt,
         .text = std::move(prompt),
         .parent = parent});
  w.add({.name = control_name(field),
         .kind = ui::ControlKind::kEntry,
         .picture = std::move(picture),
         .field = std::string(field),
         .parent = parent});
}

void add_tab(ui::Window& w, const std::string& sheet, std::string tab, std::string text) {
  // The sheet is created with its first tab and reused by later ones, so callers needn't add it
  // themselves.
  if (!w.find(sheet)) w.add({.name = sheet, .kind = ui::ControlKind::kSheet});
  w.add({.name = std::move(tab),
         .kind = ui::ControlKind::kTab,
         .text = std::move(text),
         .parent = sheet});
}

ui::Control list_control(std::string name, std::vector<ui::Column> columns, int page,
                         std::string parent) {
  ui::Control c{
      .name = std::move(name), .kind = ui::ControlKind::kList, .parent = std::move(parent)};
  c.list.columns = std::move(columns);
  c.list.page = page;
  return c;
}

ui::Control button(std::string name, std::string text, std::string parent) {
  return {.name = std::move(name),
          .kind = ui::ControlKind::kButton,
          .text = std::move(text),
          .parent = std::move(parent)};
}

// The suffix keeps the names apart when a window has several lists: ":2" gives "?Insert:2",
// "?Change:2" and "?Delete:2". BrowseClass::buttons must be given the same names.
void add_update_buttons(ui::Window& w, const std::string& suffix, const std::string& parent,
                        bool mnemonics) {
  const char* mark = mnemonics ? "&" : "";
  // The std::string is needed: mark is a plain pointer, and two C strings can't be joined with +.
  w.add(button("?Insert" + suffix, mark + std::string("Insertar"), parent));
  w.add(button("?Change" + suffix, mark + std::string("Cambiar"), parent));
  w.add(button("?Delete" + suffix, mark + std::string("Borrar"), parent));
}

}  // namespace platform
