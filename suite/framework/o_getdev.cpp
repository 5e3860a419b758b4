// O_GETDEV: the output device window. The user chooses where a report goes (the preview, a
// printer, a file, the page files, the mail) and how it is printed; the choice is left in the
// KTB output globals, where it also stands as the next opening's default.
#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/classes/builders.h"
#include "platform/classes/window_manager.h"
#include "platform/session/request.h"
#include "platform/settings/ini.h"
#include "platform/text/text.h"
#include "platform/ui/message_box.h"
#include "suite/framework/output.h"
#include "suite/framework/printing.h"
#include "suite/globals/globals.h"

namespace suite {

namespace {

namespace ui = platform::ui;
namespace text = platform::text;

// Each name serves both to add the control in device_window() and to find it again in
// DeviceWindow, so the two uses cannot drift apart. The matching prompts are written out as
// "<name>:Prompt" in both places and must be changed together.
constexpr const char* kDestino = "?KTB:DESTINO";
constexpr const char* kPrinter = "?KTB:GENPRINT";
constexpr const char* kCopies = "?KTB:NCOPIAS";
constexpr const char* kFile = "?KTB:TMPFILE";
constexpr const char* kFolder = "?CarpetaSalidas";
constexpr const char* kLandscape = "?KTB:LANDSCAPE";
constexpr const char* kOwnFont = "?KTB:SLCFONT";
constexpr const char* kTypeface = "?KTB:TYPEFACE";
constexpr const char* kSize = "?KTB:FONTSIZE";
constexpr const char* kStyle = "?KTB:FONTSTYLE";
constexpr const char* kColour = "?KTB:FONTCOLOR";
constexpr const char* kOk = "?Aceptar";
constexpr const char* kCancel = "?Cancelar";

// These bounds serve twice: to decide whether a stored size may be offered, and to check the one
// typed.
constexpr int kMinFontSize = 6;
constexpr int kMaxFontSize = 36;
constexpr int kMaxPrinterName = 127;

// Each entry pairs the text shown with the value that ends up in DESTINO. The list is built once
// and handed out by reference.
const std::vector<ui::Choice>& destinations() {
  static const std::vector<ui::Choice> d{
      {"Vista previa en pantalla", kDestinoPantalla},
      {"Impresora", kDestinoImpresora},
      {"Disco (archivo PDF)", kDestinoDisco},
      {"Archivo de texto", kDestinoArchivo},
      {"Páginas en archivos (MetaFile)", kDestinoMetaFile},
      {"Correo electrónico", kDestinoEmail},
  };
  return d;
}

// Compares by same_code(), as destination_value() does, so a stored value accepted here is also
// found there.
bool is_destination(const std::string& value) {
  const auto& d = destinations();
  return std::any_of(d.begin(), d.end(),
                     [&](const ui::Choice& c) { return text::same_code(c.value, value); });
}

// The canonical spelling of a destination given in any case.
std::string destination_value(const std::string& value) {
  for (const auto& c : destinations())
    if (text::same_code(c.value, value)) return c.value;
  // An unknown value falls back to the preview, which needs neither a printer nor a file name from
  // the user.
  return kDestinoPantalla;
}

const std::vector<ui::Choice>& typefaces() {
  static const std::vector<ui::Choice> t{{"Arial", "Arial"},
                                         {"Times New Roman", "Times New Roman"},
                                         {"Courier New", "Courier New"},
                                         {"DejaVu Sans", "DejaVu Sans"},
                                         {"DejaVu Serif", "DejaVu Serif"}};
  return t;
}

// Label and value may differ, as in "Negrita cursiva" and "Negrita Cursiva". chosen_or_first()
// compares the value exactly, so changing its case would make stored choices fall back to
// "Normal".
const std::vector<ui::Choice>& styles() {
  static const std::vector<ui::Choice> s{{"Normal", "Normal"},
                                         {"Negrita", "Negrita"},
                                         {"Cursiva", "Cursiva"},
                                         {"Negrita cursiva", "Negrita Cursiva"}};
  return s;
}

const std::vector<ui::Choice>& colours() {
  static const std::vector<ui::Choice> c{{"Negro", "#000000"},
                                         {"Gris oscuro", "#404040"},
                                         {"Azul oscuro", "#000080"},
                                         {"Verde oscuro", "#006400"},
                                         {"Granate", "#800000"}};
  return c;
}

// Keeps a stored value only if it is still on the list, so a drop list never opens on something it
// does not offer. `choices` must not be empty, since front() is the fallback.
std::string chosen_or_first(const std::vector<ui::Choice>& choices, const std::string& value) {
  for (const auto& c : choices)
    if (c.value == value) return value;
  return choices.front().value;
}

bool uses_printer(const std::string& d) { return text::same_code(d, kDestinoImpresora); }
// The page files and the mail belong here as well, because their files are named from the base
// name the user types. The preview is in neither group.
bool uses_file(const std::string& d) {
  return text::same_code(d, kDestinoDisco) || text::same_code(d, kDestinoArchivo) ||
         text::same_code(d, kDestinoMetaFile) || text::same_code(d, kDestinoEmail);
}

// The file name offered at first: the last one chosen, else one of the report and the user's
// own, so that two users' outputs never meet in the shared folder.
std::string offered_file_name() {
  const FrameworkGlobals& k = ktb();
  if (!text::clip(k.TMPFILE).empty()) {
    // TMPFILE holds a full path, so only its last part is offered. It goes through output_path()
    // again, and a name now refused gives way to the composed one below.
    std::string last =
        std::filesystem::path(std::string(text::clip(k.TMPFILE))).filename().string();
    if (output_path(last).ok()) return last;
  }
  std::string key(text::clip(k.PROCESO));
  // Only what follows the last colon is kept: process "INF:Ventas" and user "ana" give
  // "Ventas-ana". An empty key becomes "Informe".
  if (auto colon = key.rfind(':'); colon != std::string::npos) key = key.substr(colon + 1);
  std::string name = (key.empty() ? "Informe" : key) + "-" + std::string(text::clip(k.USUARIO));
  // Works byte by byte, so a letter stored in two bytes becomes two underscores. What remains is
  // plain ASCII, which output_path() accepts.
  for (char& c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '-'))
      c = '_';
  }
  // The same 40 that output_path() allows and that the entry's picture "@s40" holds; the three
  // must stay in step.
  return text::cut(name, 40);
}

// The number typed, when it is a whole number and nothing else.
std::optional<int> whole_number(const std::string& typed) {
  // `s` is a view into `t`, so `t` has to stay alive as a named variable until the digits are
  // read.
  const std::string t(text::clip(typed));
  std::string_view s = t;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  // Six digits at most keep the value to 999999, so the sum below cannot overflow an int. The
  // limit counts leading zeros too.
  if (s.empty() || s.size() > 6) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    // "123" builds up as 1, 12, 123. A sign or a decimal point has already ended the loop above,
    // so "-3" and "1.5" give no number.
    v = v * 10 + (c - '0');
  }
  return v;
}

ui::Control prompt(std::string name, std::string text, std::string parent) {
  return {.name = std::move(name),
          .kind = ui::ControlKind::kPrompt,
          .text = std::move(text),
          .parent = std::move(parent)};
}

// Builds the window from the KTB globals without changing them. Each stored choice is checked
// before it is offered, because the globals may hold a value that is blank, out of range or no
// longer on its list.
ui::Window device_window(const std::vector<std::string>& printers) {
  const FrameworkGlobals& k = ktb();
  ui::Window w{.title = "Destino del Informe"};
  w.add(prompt("?KTB:DESTINO:Prompt", "&Destino :", ""));
  w.add({.name = kDestino,
         .kind = ui::ControlKind::kDropList,
         .value = is_destination(k.DESTINO) ? destination_value(k.DESTINO) : kDestinoPantalla,
         .choices = destinations()});
  w.add({.name = kLandscape,
         .kind = ui::ControlKind::kCheck,
         .text = "Página &horizontal",
         .value = k.LANDSCAPE ? "1" : "0"});

  w.add({.name = "?GrupoImpresora", .kind = ui::ControlKind::kGroup, .text = "Impresora"});
  w.add(prompt("?KTB:GENPRINT:Prompt", "&Impresora :", "?GrupoImpresora"));
  if (printers.empty()) {
    // Without printers known to the server, the name is typed as CUPS knows it.
    w.add({.name = kPrinter,
           .kind = ui::ControlKind::kEntry,
           .value = std::string(text::clip(k.GENPRINT)),
           .picture = "@s60",
           .parent = "?GrupoImpresora"});
  } else {
    // The stored printer is preselected only while the server still lists it; otherwise the first
    // one is. front() is valid because this branch has at least one printer.
    ui::Control list{
        .name = kPrinter, .kind = ui::ControlKind::kDropList, .parent = "?GrupoImpresora"};
    for (const auto& p : printers) list.choices.push_back({p, p});
    list.value = std::find(printers.begin(), printers.end(), std::string(text::clip(k.GENPRINT))) !=
                         printers.end()
                     ? std::string(text::clip(k.GENPRINT))
                     : printers.front();
    w.add(std::move(list));
  }
  w.add(prompt("?KTB:NCOPIAS:Prompt", "&Copias :", "?GrupoImpresora"));
  // A stored count outside kMinCopies to kMaxCopies is shown as 1: both 0 and 1000 open as "1".
  w.add(
      {.name = kCopies,
       .kind = ui::ControlKind::kEntry,
       .value = std::to_string(k.NCOPIAS >= kMinCopies && k.NCOPIAS <= kMaxCopies ? k.NCOPIAS : 1),
       .picture = "@n3",
       .parent = "?GrupoImpresora"});

  w.add({.name = "?GrupoArchivo", .kind = ui::ControlKind::kGroup, .text = "Archivo"});
  w.add(prompt("?KTB:TMPFILE:Prompt", "&Nombre del archivo :", "?GrupoArchivo"));
  w.add({.name = kFile,
         .kind = ui::ControlKind::kEntry,
         .value = offered_file_name(),
         .picture = "@s40",
         .parent = "?GrupoArchivo"});
  // Shown as plain text, so the user sees where the file will go but cannot change the folder
  // here.
  w.add({.name = kFolder,
         .kind = ui::ControlKind::kString,
         .value = "En la carpeta de salidas : " + output_folder(),
         .parent = "?GrupoArchivo"});

  w.add({.name = "?GrupoPagina", .kind = ui::ControlKind::kGroup, .text = "Fuente"});
  // Both an empty SLCFONT and "0" mean the report's own font. accept() writes only "1" or an empty
  // text.
  const bool own_font = !text::clip(k.SLCFONT).empty() && k.SLCFONT != "0";
  w.add({.name = kOwnFont,
         .kind = ui::ControlKind::kCheck,
         .text = "Otra &fuente",
         .value = own_font ? "1" : "0",
         .parent = "?GrupoPagina"});
  w.add(prompt("?KTB:TYPEFACE:Prompt", "&Tipo de letra :", "?GrupoPagina"));
  w.add({.name = kTypeface,
         .kind = ui::ControlKind::kDropList,
         .value = chosen_or_first(typefaces(), k.TYPEFACE),
         .parent = "?GrupoPagina",
         .choices = typefaces()});
  w.add(prompt("?KTB:FONTSIZE:Prompt", "Ta&maño :", "?GrupoPagina"));
  // A size outside 6 to 36 opens as 10.
  w.add({.name = kSize,
         .kind = ui::ControlKind::kEntry,
         .value = std::to_string(
             k.FONTSIZE >= kMinFontSize && k.FONTSIZE <= kMaxFontSize ? k.FONTSIZE : 10),
         .picture = "@n2",
         .parent = "?GrupoPagina"});
  w.add(prompt("?KTB:FONTSTYLE:Prompt", "&Estilo :", "?GrupoPagina"));
  w.add({.name = kStyle,
         .kind = ui::ControlKind::kDropList,
         .value = chosen_or_first(styles(), k.FONTSTYLE),
         .parent = "?GrupoPagina",
         .choices = styles()});
  w.add(prompt("?KTB:FONTCOLOR:Prompt", "C&olor :", "?GrupoPagina"));
  w.add({.name = kColour,
         .kind = ui::ControlKind::kDropList,
         .value = chosen_or_first(colours(), k.FONTCOLOR),
         .parent = "?GrupoPagina",
         .choices = colours()});

  w.add(
      {.name = kOk, .kind = ui::ControlKind::kButton, .text = "&Aceptar", .default_button = true});
  w.add(platform::button(kCancel, "&Cancelar"));
  w.focus = kDestino;
  return w;
}

// Runs the window and collects the choice. The globals are read while it is built and written only
// in accept(), once every check has passed; leaving in any other way therefore changes none of the
// output choices.
class DeviceWindow {
 public:
  DeviceWindow()
      : printers_(cups_printers()),
        w_(std::string(text::clip(ktb().PROCESO)), device_window(printers_)) {
    w_.offers_security_definition = false;
    w_.close_control = kCancel;
    // The same enable() runs at opening and after each change of destination or font box, so the
    // disabled state always derives from the current values.
    w_.on_opened([this] { enable(); });
    w_.on_accepted(kDestino, [this] { enable(); });
    w_.on_accepted(kOwnFont, [this] { enable(); });
    w_.on_pressed(kOwnFont, [this] { enable(); });
    // These checks tell the user early, field by field. accept() repeats those that matter for the
    // chosen destination, so it does not depend on these events having run.
    w_.on_accepted(kCopies, [this] {
      if (!copies()) refuse(kCopies, copies_error());
    });
    w_.on_accepted(kSize, [this] {
      if (!font_size()) refuse(kSize, font_size_error());
    });
    w_.on_accepted(kFile, [this] {
      OutputPath p = output_path(value(kFile));
      if (!p.ok()) refuse(kFile, p.error);
    });
    w_.on_pressed(kOk, [this] { accept(); });
  }

  // Returns true only when accept() went all the way through; `chosen_` starts false and nothing
  // else sets it.
  bool run() {
    w_.Run();
    return chosen_;
  }

 private:
  std::string value(const char* control) { return w_.window().at(control).value; }

  // Disables the fields that the chosen destination or font setting does not use, each along with
  // its prompt. With "Disco", for example, the file name is open and the printer and copies are
  // closed. Disabled fields keep their values, and accept() still reads some of them.
  void enable() {
    ui::Window& w = w_.window();
    const std::string d = value(kDestino);
    for (const char* c : {kPrinter, "?KTB:GENPRINT:Prompt", kCopies, "?KTB:NCOPIAS:Prompt"})
      w.at(c).disabled = !uses_printer(d);
    for (const char* c : {kFile, "?KTB:TMPFILE:Prompt"}) w.at(c).disabled = !uses_file(d);
    const bool own = value(kOwnFont) == "1";
    for (const char* c : {kTypeface, "?KTB:TYPEFACE:Prompt", kSize, "?KTB:FONTSIZE:Prompt", kStyle,
                          "?KTB:FONTSTYLE:Prompt", kColour, "?KTB:FONTCOLOR:Prompt"})
      w.at(c).disabled = !own;
  }

  // No value covers both a text that is not a number and one out of range, such as 0 or 1000.
  // Callers must test the result before dereferencing it.
  std::optional<int> copies() {
    auto n = whole_number(value(kCopies));
    if (!n || *n < kMinCopies || *n > kMaxCopies) return std::nullopt;
    return n;
  }
  std::string copies_error() {
    return "El número de copias debe ser un número entero entre " + std::to_string(kMinCopies) +
           " y " + std::to_string(kMaxCopies) + "; \"" + std::string(text::clip(value(kCopies))) +
           "\" no lo es.";
  }
  // Same contract as copies(): empty for 5, 37 or "diez", a value for 6 to 36.
  std::optional<int> font_size() {
    auto n = whole_number(value(kSize));
    if (!n || *n < kMinFontSize || *n > kMaxFontSize) return std::nullopt;
    return n;
  }
  std::string font_size_error() {
    return "El tamaño de la letra debe ser un número entero entre " + std::to_string(kMinFontSize) +
           " y " + std::to_string(kMaxFontSize) + "; \"" + std::string(text::clip(value(kSize))) +
           "\" no lo es.";
  }

  // Explains the refusal, then puts the focus on the field to correct. The window stays open,
  // since only accept() posts the close.
  void refuse(const char* control, const std::string& why) {
    ui::message({.caption = "Revise", .text = why, .icon = ui::Icon::kExclamation});
    w_.window().focus = control;
  }

  std::string printer_error(const std::string& printer) {
    if (printer.empty()) return "Indique la impresora a la que va el informe.";
    // front() is valid here because an empty name has returned above. print_file() also refuses a
    // leading "-" and control characters, so a name that passes here passes its name check too.
    bool plain = text::length(printer) <= kMaxPrinterName && printer.front() != '-';
    // The unsigned char matters: with a signed char, the bytes of accented letters would be
    // negative and count as below 0x20.
    for (unsigned char c : printer)
      if (c < 0x20 || c == 0x7F || c == ' ' || c == '/' || c == '#') plain = false;
    if (!plain) {
      return "El nombre de impresora \"" + printer +
             "\" no es válido: sin espacios, \"/\" ni \"#\", y hasta " +
             std::to_string(kMaxPrinterName) + " caracteres.";
    }
    return {};
  }

  // All checks come before the first write to the globals, so a refusal at any point leaves the
  // previous choice whole instead of half replaced.
  void accept() {
    const std::string d = destination_value(value(kDestino));
    const std::string printer(text::clip(value(kPrinter)));
    // Printer and copies are checked only when the report goes to a printer; a file or a preview
    // must not be held up by fields that are disabled.
    if (uses_printer(d)) {
      if (std::string e = printer_error(printer); !e.empty()) return refuse(kPrinter, e);
      if (!copies()) return refuse(kCopies, copies_error());
    }
    // Every destination needs a base path, even the preview, so TMPFILE is set on each acceptance.
    OutputPath file = output_path(value(kFile));
    if (!file.ok()) {
      // The preview and the printer write their file under the name offered when the one typed
      // will not do, since the user never sees it.
      if (uses_file(d)) return refuse(kFile, file.error);
      file = output_path(offered_file_name());
      if (!file.ok()) return refuse(kFile, file.error);
    }
    const bool own_font = value(kOwnFont) == "1";
    // Must stay ahead of the block that dereferences font_size() below.
    if (own_font && !font_size()) return refuse(kSize, font_size_error());

    FrameworkGlobals& k = ktb();
    k.DESTINO = d;
    k.GENPRINT = printer;
    // For other destinations copies() was not checked and may be empty, so dereferencing it would
    // be undefined. NCOPIAS then keeps its earlier value.
    if (uses_printer(d)) k.NCOPIAS = *copies();
    // The full path is stored; at the next opening offered_file_name() cuts it back to the bare
    // name.
    k.TMPFILE = file.path;
    k.LANDSCAPE = value(kLandscape) == "1";
    k.SLCFONT = own_font ? "1" : "";
    // With the box off, the font globals keep their earlier values, so the next opening can still
    // offer them. SLCFONT alone tells whether they apply.
    if (own_font) {
      k.TYPEFACE = value(kTypeface);
      k.FONTSIZE = *font_size();
      k.FONTSTYLE = value(kStyle);
      k.FONTCOLOR = value(kColour);
    }
    // Read again at each acceptance. Without a settings manager LOGO stays as it was; with one but
    // no entry it becomes empty.
    if (const platform::INIClass* ini = platform::current_settings_manager())
      k.LOGO = std::string(text::clip(ini->fetch("Salidas", "Logo", "")));
    // Filled in only when blank, so a company already set for the report is not replaced by the
    // session's.
    if (text::clip(k.COMPANIA).empty()) k.COMPANIA = glo().COMPANIA;
    // Set before the close is posted, because run() reads it as soon as the window's loop returns.
    chosen_ = true;
    w_.set_response(platform::kRequestCompleted);
    w_.post_close();
  }

  // Must be declared before `w_`: members are initialised in this order, and building `w_` reads
  // the printer list.
  std::vector<std::string> printers_;
  platform::WindowManager w_;
  bool chosen_ = false;
};

}  // namespace

void O_GETDEV() {
  // The window runs under the rights of the report that asks for it; without a report there
  // is nothing to choose a device for.
  bool chosen = false;
  if (!text::clip(ktb().PROCESO).empty()) {
    // A copy, put back once the window has run, so the caller finds PROCESO unchanged whatever the
    // run did to it.
    const std::string process = ktb().PROCESO;
    DeviceWindow window;
    chosen = window.run();
    ktb().PROCESO = process;
  }
  // Both are written on every path, including the one where no window opens, so the caller never
  // reads an answer left over from an earlier window.
  platform::GlobalRequest() = chosen ? platform::kRequestCompleted : platform::kRequestCancelled;
  platform::GlobalResponse() = chosen ? platform::kRequestCompleted : platform::kRequestCancelled;
}

}  // namespace suite
