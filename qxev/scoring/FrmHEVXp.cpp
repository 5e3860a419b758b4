// FrmHEVXp: the additional data of the current employee (HEVE) of an evaluation under one
// template. The window is built when it opens, one prompt and one value control per item of
// the template (and the calendar, code or document button the item asks for); all memo items
// share the text of the tab "Texto". "Aceptar" checks every value and stores one HEVX row per
// item in one transaction: either every item is stored or none is.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/classes/access.h"
#include "platform/classes/builders.h"
#include "platform/classes/window_manager.h"
#include "platform/db/database.h"
#include "platform/db/record.h"
#include "platform/db/table.h"
#include "platform/session/request.h"
#include "platform/settings/ini.h"
#include "platform/text/dates.h"
#include "platform/text/picture.h"
#include "platform/text/text.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "qxev/frame/exports.h"
#include "qxev/frame/module.h"
#include "qxev/scoring/scoring.h"
#include "qxev/scoring/template_items.h"
#include "suite/dictionary/dictionary.h"
#include "suite/framework/o_calendar.h"
#include "suite/globals/globals.h"
#include "suite/lookups/lookups.h"
#include "suite/modules/registry.h"
#include "suite/query/numbering.h"

namespace qxev {

QXEV_PROCEDURE(FrmHEVXp);

namespace {

namespace db = platform::db;
namespace ui = platform::ui;
namespace text = platform::text;
using scoring::ItemButton;
using scoring::ItemType;
using scoring::ItemValue;
using scoring::TemplateItem;

constexpr const char* kSheet = "?Sheet";
constexpr const char* kMemo = "?LOC:CAMPO_MEMO";
constexpr const char* kNoTemplate = "?LOC:AVISO";
constexpr const char* kOk = "?OK";
constexpr const char* kCancel = "?Cancel";
// The tabs, as the builder numbers them in declaration order.
constexpr const char* kGeneralTab = "?Tab:1";
constexpr const char* kTextTab = "?Tab:2";
constexpr const char* kSecondTab = "?Tab:3";
constexpr const char* kThirdTab = "?Tab:4";
constexpr int kItemsPerTab = 10;

// One item with a control: its controls' names and the value it holds.
struct Entry {
  TemplateItem item{};
  std::string prompt{}, control{}, button{};
  std::string tab{};
  ItemValue value{};
};

std::string item_control(int number) { return "?PLX:" + text::plain_number(number); }

ui::Control value_control(const Entry& e) {
  const TemplateItem& item = e.item;
  ui::Control c{.name = e.control, .picture = item.control_picture()};
  if (item.listed()) {
    c.kind = ui::ControlKind::kDropList;
    for (const std::string& choice : item.choices()) c.choices.push_back({choice, choice});
  }
  // Dates come from the calendar and autonumbers from the numbering: neither is typed.
  c.disabled = !item.typed();
  c.required = item.required();
  return c;
}

const char* button_text(ItemButton b) {
  switch (b) {
    case ItemButton::kCalendar:
      return "C";
    case ItemButton::kCode:
      return "...";
    case ItemButton::kDocument:
      return "IM";
    case ItemButton::kNone:
      break;
  }
  return "";
}

// A date is chosen with the calendar, whatever the item's kind says: without the button a
// date item could never be given a value.
ItemButton button_of(const TemplateItem& item) {
  if (item.data_type() == ItemType::kDate) return ItemButton::kCalendar;
  return item.button();
}

struct Built {
  ui::Window window;
  std::vector<Entry> entries;
  bool memo = false;
};

// The window for the template's items: items 1 to 10 on "General", 11 to 20 on
// "Continuación 2..", the rest on "Continuación 3..", each tab shown only when it holds one;
// "Texto" only when an item is a memo.
Built build_window(const std::vector<TemplateItem>& items, bool template_found,
                   const std::string& code) {
  Built b;
  for (const TemplateItem& item : items) {
    if (item.memo()) {
      b.memo = true;
      continue;
    }
    if (static_cast<int>(b.entries.size()) >= scoring::kMostItems) continue;
    Entry e{.item = item};
    e.control = item_control(item.number);
    e.prompt = e.control + ":Prompt";
    if (button_of(item) != ItemButton::kNone) e.button = e.control + ":Boton";
    const int position = static_cast<int>(b.entries.size());
    e.tab = position < kItemsPerTab ? kGeneralTab
            : position < 2 * kItemsPerTab ? kSecondTab
                                          : kThirdTab;
    b.entries.push_back(std::move(e));
  }
  platform::FormWindow f("General");
  f.with_status_bar();
  if (!template_found) {
    f.add({.name = kNoTemplate,
           .kind = ui::ControlKind::kString,
           .value = "No existe la plantilla «" + code + "»: no hay datos que registrar."});
  }
  auto add_entries = [&](const char* tab) {
    for (const Entry& e : b.entries) {
      if (e.tab != tab) continue;
      f.add({.name = e.prompt, .kind = ui::ControlKind::kPrompt, .text = e.item.prompt});
      f.add(value_control(e));
      if (!e.button.empty()) f.add(platform::button(e.button, button_text(button_of(e.item))));
    }
  };
  add_entries(kGeneralTab);
  f.tab("Texto");
  f.add({.name = kMemo, .kind = ui::ControlKind::kText});
  f.tab("Continuación 2..");
  add_entries(kSecondTab);
  f.tab("Continuación 3..");
  add_entries(kThirdTab);
  b.window = f.window();
  const int count = static_cast<int>(b.entries.size());
  b.window.at(kTextTab).hidden = !b.memo;
  b.window.at(kSecondTab).hidden = count <= kItemsPerTab;
  b.window.at(kThirdTab).hidden = count <= 2 * kItemsPerTab;
  b.window.at(kOk).disabled = !template_found;
  return b;
}

class AdditionalDataForm : public platform::WindowManager {
 public:
  AdditionalDataForm(const std::string& code, bool found, const std::string& description,
                     const std::vector<TemplateItem>& items)
      : AdditionalDataForm(code, found, description, items, build_window(items, found, code)) {}

 private:
  AdditionalDataForm(std::string code, bool found, std::string description,
                     const std::vector<TemplateItem>& items, Built built)
      : WindowManager(platform::ProcedureId{this_procedure.key(),
                                            found ? "Registro de " + description
                                                  : std::string(this_procedure.title)},
                      std::move(built.window)),
        code_(std::move(code)),
        found_(found),
        description_(std::move(description)),
        items_(items),
        entries_(std::move(built.entries)),
        memo_(built.memo) {
    close_control = kCancel;
    const HEVE& who = current_employee();
    evaluation_ = who.evaluation;
    employee_ = who.employee;
    selector_ = add_call([] {
      suite::ProcedureRegistry::instance().call(suite::lookups::SlcWAD);
    });
    for (size_t i = 0; i < entries_.size(); ++i) {
      on_accepted(entries_[i].control, [this, i] { take(i, true); });
      if (!entries_[i].button.empty()) on_pressed(entries_[i].button, [this, i] { press(i); });
    }
    on_accepted(kMemo, [this] { take_memo(); });
    on_pressed(kOk, [this] { accept(); });
    on_opened([this] { open(); });
  }

  // The field customisation of HEVX over the items' value controls and the memo text: a
  // label for the prompt, a control hidden, disabled or made (not) required, for the user's
  // group where the table's setting says so; the table's setting may shut the form.
  int CustomiseFields() override {
    std::vector<std::string> names;
    for (const Entry& e : entries_) names.push_back(e.control);
    if (memo_) names.push_back(kMemo);
    ui::Window& w = window();
    return CustomiseFieldsOf("HEVX", names,
                             [&w](const std::string& name) { return w.find(name + ":Prompt"); });
  }

  struct HEVE {
    std::string evaluation, employee;
  };
  static HEVE current_employee() {
    const db::Record& r = db::buffer(suite::table("HEVE"));
    return {std::string(text::clip(r.text("CNSHEV"))), std::string(text::clip(r.text("EMPLEADO")))};
  }

  bool view_only() const { return request() == platform::kViewRecord; }

  void message(const std::string& said, const std::string& caption = {}) {
    ui::message({caption.empty() ? window().title : caption, said, ui::Icon::kExclamation,
                 ui::kOk, ui::kOk});
  }

  // ---- Opening

  void open() {
    ui::Window& w = window();
    switch (request()) {
      case platform::kViewRecord:
        w.status_bar = "View Record";
        break;
      case platform::kInsertRecord:
        w.status_bar = "Insertando Datos";
        break;
      case platform::kChangeRecord:
        w.status_bar = "Cambiando Datos";
        break;
      default:
        w.status_bar = "";
        break;
    }
    if (!found_) return;
    for (Entry& e : entries_) start_value(e);
    // A form opened to view writes nothing: no template link, no number drawn.
    if (view_only()) {
      for (ui::Control& c : w.controls) {
        if (c.kind == ui::ControlKind::kEntry || c.kind == ui::ControlKind::kDropList ||
            c.kind == ui::ControlKind::kText) {
          c.read_only = true;
        }
      }
      for (const Entry& e : entries_) {
        if (!e.button.empty()) w.at(e.button).read_only = true;
      }
    } else {
      link_template();
      for (Entry& e : entries_) {
        if (e.item.autonumbered()) draw_number(e);
      }
    }
    load_stored();
    for (const Entry& e : entries_) {
      if (!w.at(e.control).disabled) {
        w.focus = e.control;
        break;
      }
    }
  }

  // The item's default text, read as its data type when it can be; a default that cannot be
  // read stays as written, for "Aceptar" to name.
  void start_value(Entry& e) {
    const std::string initial = e.item.initial_text();
    ui::Control& c = window().at(e.control);
    c.value = initial;
    if (initial.empty()) return;
    ItemValue v;
    if (scoring::read_item_value(e.item, initial, v).empty()) {
      e.value = v;
      c.value = scoring::shown_value(e.item, v);
    }
  }

  void draw_number(Entry& e) {
    suite::glo().MODULO = text::upper(code_);
    const long number = suite::OGENCNS();
    const int year = text::civil(text::today()).year;
    window().at(e.control).value = scoring::autonumber_text(year, number);
    ItemValue v;
    if (scoring::read_item_value(e.item, window().at(e.control).value, v).empty()) e.value = v;
  }

  db::Record link_key() const {
    db::Record r(suite::table("HEVP"));
    r.set("CNSHEV", std::string_view(evaluation_));
    r.set("POLITICA", std::string_view(code_));
    return r;
  }

  void link_template() {
    db::Record link = link_key();
    db::FileManager file(suite::table("HEVP"), link);
    if (file.fetch("HEVPLLAVE") == db::Outcome::Done) return;
    link.set("DESCRIPCION", std::string_view(text::cut(description_, 225)));
    if (file.insert() != db::Outcome::Done) message("Error al Insertar HEVP ...", "Atencion");
  }

  db::Record row_key(int number) const {
    db::Record r(suite::table("HEVX"));
    r.set("CNSHEV", std::string_view(evaluation_));
    r.set("EMPLEADO", std::string_view(employee_));
    r.set("POLITICA", std::string_view(code_));
    r.set("CNS_PLX", number);
    return r;
  }

  void load_stored() {
    const db::Table& hevx = suite::table("HEVX");
    for (Entry& e : entries_) {
      db::Record row = row_key(e.item.number);
      db::FileManager file(hevx, row);
      if (file.fetch("HEVXLLAVE") != db::Outcome::Done) continue;
      e.value = {.text = text::cut(row.text("TEXTO"), scoring::kItemTextWidth),
                 .number = row.real("VALOR"),
                 .date = row.date("FECHA")};
      window().at(e.control).value = scoring::shown_value(e.item, e.value);
    }
    if (!memo_) return;
    for (const TemplateItem& item : items_) {
      if (!item.memo()) continue;
      db::Record row = row_key(item.number);
      db::FileManager file(hevx, row);
      if (file.fetch("HEVXLLAVE") == db::Outcome::Done) {
        window().at(kMemo).value = std::string(row.text("MEMOS"));
      }
    }
  }

  // ---- Values and buttons

  // The control's value into the item, or the reason it cannot be, told to the user. Leaving
  // the control with a good value moves on to the next one.
  bool take(size_t i, bool move_on) {
    Entry& e = entries_[i];
    ui::Window& w = window();
    ui::Control& c = w.at(e.control);
    ItemValue v;
    std::string error = scoring::read_item_value(e.item, c.value, v);
    if (error.empty() && e.item.button() == ItemButton::kCode) {
      error = scoring::check_group_code(e.item, c.value);
    }
    if (!error.empty()) {
      message(error);
      show(e.tab, e.control);
      return false;
    }
    e.value = v;
    if (move_on) w.focus = next_control(i);
    return true;
  }

  bool take_memo() {
    const std::string& memo = window().at(kMemo).value;
    if (text::length(memo) <= scoring::kMemoWidth) return true;
    message("El texto admite a lo sumo " + text::plain_number(scoring::kMemoWidth) +
            " caracteres y tiene " + text::plain_number(text::length(memo)) + ".");
    show(kTextTab, kMemo);
    return false;
  }

  void show(const std::string& tab, const std::string& control) {
    window().at(kSheet).value = tab;
    window().focus = control;
  }

  std::string next_control(size_t i) {
    const ui::Window& w = window();
    for (size_t j = i + 1; j < entries_.size(); ++j) {
      const ui::Control& c = w.at(entries_[j].control);
      if (!c.disabled) return c.name;
      if (!entries_[j].button.empty()) return entries_[j].button;
    }
    return kOk;
  }

  void press(size_t i) {
    Entry& e = entries_[i];
    ui::Control& c = window().at(e.control);
    switch (button_of(e.item)) {
      case ItemButton::kCalendar: {
        ItemValue v;
        int day = scoring::read_item_value(e.item, c.value, v).empty() ? v.date : 0;
        suite::O_CALENDAR(day);
        c.value = day == 0 ? std::string() : scoring::shown_value(e.item, {.date = day});
        break;
      }
      case ItemButton::kCode: {
        db::Record& wad = db::buffer(suite::table("WAD"));
        wad.clear();
        wad.set("GRUPO", std::string_view(e.item.group));
        wad.set("CODIGO", std::string_view(text::cut(c.value, scoring::kItemTextWidth)));
        if (Call(selector_, platform::kSelectRecord) != platform::kRequestCompleted) {
          window().focus = e.control;
          return;
        }
        c.value = std::string(text::clip(wad.text("CODIGO")));
        break;
      }
      case ItemButton::kDocument: {
        // The documents are chosen inside the folder the settings name, never elsewhere on
        // the server; the path chosen is kept as the item's text and never opened here.
        const platform::INIClass* settings = settings_manager();
        const std::string folder(
            text::clip(settings ? settings->fetch("Documentos", "Carpeta", "") : std::string()));
        if (folder.empty()) {
          message("No está indicada la carpeta de los documentos (Carpeta, en la sección "
                  "[Documentos] de la configuración): escriba el nombre del documento.");
          window().focus = e.control;
          return;
        }
        std::optional<std::string> chosen = ui::choose_file(
            {.mode = ui::FileRequest::Mode::kOpen,
             .title = "Documentos Word",
             .folder = folder,
             .pattern = "*.doc",
             .name = std::string(text::clip(c.value))});
        if (!chosen) {
          window().focus = e.control;
          return;
        }
        c.value = text::cut(*chosen, scoring::kDocumentPathWidth);
        break;
      }
      case ItemButton::kNone:
        return;
    }
    take(i, true);
  }

  // ---- Accepting

  void accept() {
    if (view_only()) {
      set_response(platform::kRequestCancelled);
      post_close();
      return;
    }
    if (!found_) return;
    ui::Window& w = window();
    for (const Entry& e : entries_) {
      const ui::Control& c = w.at(e.control);
      // A date is set with the calendar, so a required one counts though it is not typed.
      const bool settable = !c.disabled || e.item.data_type() == ItemType::kDate;
      if (!c.required || !w.shown(c) || !settable || !text::clip(c.value).empty()) continue;
      const ui::Control* prompt = w.find(e.prompt);
      message("El campo " + (prompt ? prompt->text : e.item.label()) + " es obligatorio");
      show(e.tab, e.control);
      return;
    }
    // A control the customisation hides keeps the value it had.
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (w.shown(w.at(entries_[i].control)) && !take(i, false)) return;
    }
    if (memo_ && !take_memo()) return;
    if (!store()) return;
    set_response(platform::kRequestCompleted);
    post_close();
  }

  // Every item's row, added or changed, in one transaction; false, with nothing stored, when
  // one cannot be written (the table layer has told the user why).
  bool store() {
    const db::Table& hevx = suite::table("HEVX");
    {
      db::Record link = link_key();
      db::FileManager file(suite::table("HEVP"), link);
      if (file.fetch("HEVPLLAVE") != db::Outcome::Done) {
        message("Error al Buscar Politica... en HEVP", "Revise Datos ");
      }
    }
    db::Record probe(hevx);
    db::Transaction transaction(db::FileManager(hevx, probe).database());
    size_t next = 0;
    for (const TemplateItem& item : items_) {
      const Entry* e = nullptr;
      if (!item.memo()) {
        if (next >= entries_.size()) continue;  // beyond the items the form shows
        e = &entries_[next++];
      }
      db::Record row = row_key(item.number);
      db::FileManager file(hevx, row);
      const bool exists = file.fetch("HEVXLLAVE") == db::Outcome::Done;
      if (!e) {
        row.set("MEMOS", std::string_view(window().at(kMemo).value));
      } else {
        switch (item.data_type()) {
          case ItemType::kText:
            row.set("TEXTO", std::string_view(e->value.text));
            break;
          case ItemType::kLong:
          case ItemType::kReal:
            row.set("VALOR", e->value.number);
            break;
          case ItemType::kDate:
            row.set("FECHA", e->value.date);
            break;
          case ItemType::kMemo:
            break;
        }
      }
      if ((exists ? file.update() : file.insert()) != db::Outcome::Done) return false;
    }
    transaction.commit();
    return true;
  }

  std::string code_;
  bool found_;
  std::string description_;
  std::vector<TemplateItem> items_;
  std::vector<Entry> entries_;
  bool memo_;
  std::string evaluation_, employee_;
  int selector_ = -1;
};

}  // namespace

void FrmHEVXp(const std::string& template_code) {
  const std::string code(text::clip(template_code));
  const db::Table& plt = suite::table("PLT");
  db::Record head(plt);
  head.set("POLITICA", std::string_view(code));
  db::FileManager file(plt, head);
  const bool found = !code.empty() && file.fetch("PLTLLAVE") == db::Outcome::Done;
  const std::vector<TemplateItem> items =
      found ? scoring::read_template_items(code) : std::vector<TemplateItem>{};
  AdditionalDataForm form(code, found, std::string(text::clip(head.text("DESCRIPCION"))), items);
  platform::GlobalResponse() = form.Run();
}

}  // namespace qxev
