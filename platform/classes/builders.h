#pragma once
// Builders for the window shapes that recur, so that a procedure declares a form by its fields
// and a list by its columns. Control names are derived from the field as the customisation
// and the tests name them: the entry of FTE:CNSFTE is "?FTE:CNSFTE", its prompt
// "?FTE:CNSFTE:Prompt".
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/window.h"

namespace platform {

// "?FTE:CNSFTE" for the field "FTE:CNSFTE".
std::string control_name(std::string_view field);
// "?FTE:CNSFTE:Prompt".
std::string prompt_name(std::string_view field);

// An update form's window: a sheet "?Sheet" whose tabs ("?Tab:1", "?Tab:2", ...) hold the
// fields in declaration order, then "Aceptar" (?OK, the default button), "Cancelar"
// (?Cancel) and "Ayuda" (?Help). The title comes from the procedure (window_manager.h).
class FormWindow {
 public:
  // The first tab, "General" unless named.
  explicit FormWindow(std::string first_tab = "General");

  // The window has a status bar, which shows the form's action text.
  FormWindow& with_status_bar();
  // A further tab; the fields declared next go into it.
  FormWindow& tab(std::string text);
  // A field shown, not editable, after its prompt when one is given.
  FormWindow& show(std::string_view field, std::string picture, std::string prompt = {});
  // A prompt and the one-line entry of a field.
  FormWindow& entry(std::string prompt, std::string_view field, std::string picture);
  // A prompt and the multi-line text of a field.
  FormWindow& text(std::string prompt, std::string_view field);
  // A prompt and a drop list of a field with its choices.
  FormWindow& drop(std::string prompt, std::string_view field, std::vector<ui::Choice> choices);
  // A lookup's "..." button, after the entry it belongs to: "?CallLookup", "?CallLookup:2", ...
  // in declaration order, as the documents number them, unless named.
  FormWindow& lookup_button(std::string name = {});
  // Any other control, in the current tab.
  FormWindow& add(ui::Control control);

  // The window, with the form's buttons after the fields, taken out of the builder.
  ui::Window window();
  operator ui::Window() { return window(); }

 private:
  ui::Control& put(ui::Control control);
  ui::Window w_;
  std::string tab_;
  int tabs_ = 0;
  int lookups_ = 0;
};

// The name of a window's `n`th lookup button (from 1): "?CallLookup", "?CallLookup:2", ...
std::string lookup_button_name(int n);

// A prompt and the one-line entry of a field, held by `parent` (a list's locator, say).
void add_entry(ui::Window& window, std::string prompt, std::string_view field, std::string picture,
               const std::string& parent);

// A tab of the sheet `sheet`, which is declared with its first tab.
void add_tab(ui::Window& window, const std::string& sheet, std::string tab, std::string text);

// A list control with its columns; `page` rows in view.
ui::Control list_control(std::string name, std::vector<ui::Column> columns, int page,
                         std::string parent = {});

// A button; `parent` is the tab or group that holds it.
ui::Control button(std::string name, std::string text, std::string parent = {});

// A list's insert, change and delete buttons ("?Insert" + suffix, ...) with the texts given
// ("&Insertar", "&Cambiar", "&Borrar" unless said otherwise), held by `parent`.
void add_update_buttons(ui::Window& window, const std::string& suffix, const std::string& parent,
                        bool mnemonics = true);

}  // namespace platform
