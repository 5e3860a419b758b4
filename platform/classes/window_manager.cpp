/*
 * Runs a window from its declaration to its closing. Run() calls Init(), then Ask() if Init() lets
 * the window go on, then Kill(). Init() checks access, verifies the declaration, readies lists and
 * record, opens the window and applies rights and customisation; Ask() passes each event to
 * TakeEvent() until one is fatal. Field values live in the buffers of the bound tables:
 * take_value() writes what was typed into them and Display() copies them back to the controls.
 * Windows hand each other request and response through GlobalRequest() and GlobalResponse().
 */
#include "platform/classes/window_manager.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include "platform/classes/fields.h"
#include "platform/classes/translator.h"
#include "platform/db/database.h"
#include "platform/db/table.h"
#include "platform/session/errors.h"
#include "platform/session/request.h"
#include "platform/text/picture.h"
#include "platform/text/text.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_box.h"

namespace platform {

namespace {

// Shared by the windows of the process and not owned here: the translator must outlive its use.
// Null leaves the texts as declared.
std::atomic<TranslatorClass*> g_translator{nullptr};

std::string trim_left(std::string s) {
  size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? std::string() : s.substr(i);
}

}  // namespace

void WindowManager::set_translator(TranslatorClass* translator) { g_translator.store(translator); }

WindowManager::WindowManager(ProcedureId procedure, ui::Window window)
    : key_(std::move(procedure.key)), declared_(std::move(window)) {
  declared_.title = std::move(procedure.title);
}

WindowManager::WindowManager(std::string key, ui::Window window)
    : key_(std::move(key)), declared_(std::move(window)) {}

WindowManager::~WindowManager() = default;

// ---- Declaration

BrowseClass& WindowManager::add_list(const std::string& control, const db::Table& table) {
  // Lists are held by pointer, so the reference returned stays good when later lists make the
  // vector grow.
  lists_.push_back(std::make_unique<BrowseClass>(*this, control, table));
  return *lists_.back();
}

// Returns the number that Call() takes, an index into calls_. An empty function is refused at
// declaration instead of failing when the user gets to it.
int WindowManager::add_call(std::function<void()> procedure) {
  if (!procedure) throw std::logic_error("window " + key_ + " declares a call to no procedure");
  calls_.push_back(std::move(procedure));
  return static_cast<int>(calls_.size()) - 1;
}

void WindowManager::on_accepted(const std::string& control, std::function<void()> hook) {
  accepted_hooks_.emplace_back(control, std::move(hook));
}

void WindowManager::on_pressed(const std::string& control, std::function<void()> hook) {
  pressed_hooks_.emplace_back(control, std::move(hook));
}

// The selector is registered as an ordinary call, so opening it goes through the same rights and
// request rules in Call().
void WindowManager::add_lookup(Lookup lookup) {
  DeclaredLookup l{.lookup = std::move(lookup)};
  l.call = add_call(l.lookup.selector);
  lookups_.push_back(std::move(l));
}

void WindowManager::on_opened(std::function<void()> step) { opened_.push_back(std::move(step)); }

std::vector<std::string> WindowManager::lookup_buttons() const {
  std::vector<std::string> names;
  for (const auto& l : lookups_) {
    if (!l.lookup.button.empty()) names.push_back(l.lookup.button);
  }
  return names;
}

bool WindowManager::lookup_pending() const { return !pending_lookup_entry().empty(); }

// A lookup is pending when a typed code found no row and nothing was chosen. One that does not
// apply at the moment is passed over, though its mark stays set.
std::string WindowManager::pending_lookup_entry() const {
  for (const auto& l : lookups_) {
    if (l.pending && (!l.lookup.applies || l.lookup.applies())) return l.lookup.entry;
  }
  return {};
}

// The order of binding counts: resolve() settles on the first bound table a field belongs to. A
// table bound twice is kept once.
void WindowManager::bind(const db::Table& table) {
  if (std::find(bound_.begin(), bound_.end(), &table) == bound_.end()) bound_.push_back(&table);
}

// Until Init() opens the window this is the declared one, so changes made early carry over. After
// Kill() it is the declared one again, whose contents Init() has moved away.
ui::Window& WindowManager::window() { return open_ ? open_->window() : declared_; }

void WindowManager::post(ui::Event event) {
  if (!open_) throw std::logic_error("window " + key_ + " takes events only while it is open");
  open_->post(std::move(event));
}

void WindowManager::post_close() { post(ui::Event::close()); }

AccessServices& WindowManager::services() const { return installed_access_services(); }

// The first bound table the field belongs to decides; if it lacks the column the answer is false
// and no other table is tried. The record is the table's shared buffer, so writing to it changes
// what other controls on that field show.
bool WindowManager::resolve(const std::string& field, db::Record*& record, int& column) const {
  std::optional<FieldRef> f = FieldRef::parse(field);
  if (!f) return false;
  for (const db::Table* t : bound_) {
    if (!f->of_table(*t)) continue;
    column = f->index_in(*t);
    if (column < 0) return false;
    record = &db::buffer(*t);
    return true;
  }
  return false;
}

// ---- Life cycle

Response WindowManager::Run() {
  // Kill() follows a refusal too, because Init() may stop after the lists have been readied.
  if (Init() == kInitGoOn) Ask();
  Kill();
  return response_;
}

Response WindowManager::Call(int call, Request request) {
  if (call < 0 || call >= static_cast<int>(calls_.size())) {
    throw std::logic_error("window " + key_ + " declares no call " + std::to_string(call));
  }
  // With a rights byte of 0, whatever was asked for is called as a view of the record.
  if (rights_byte_ == 0) request = kViewRecord;
  // A window opened to view calls nothing further; the answer comes before the global variables
  // are touched.
  if (request_ == kViewRecord) return kRequestCancelled;
  // Set just before the call: the Init() of a called window takes the request and clears it.
  GlobalRequest() = request;
  // A call that runs nothing (a procedure not registered) must not pass for one that completed.
  GlobalResponse() = kNoResponse;
  calls_[static_cast<size_t>(call)]();
  return static_cast<Response>(GlobalResponse());
}

int WindowManager::Init() {
  // The procedure names itself to the error reporter and takes its request.
  if (ErrorClass* r = current_error_reporter()) r->set_procedure_name(key_);
  request_ = static_cast<Request>(GlobalRequest());
  // The request variables are cleared for the procedures this one calls.
  GlobalRequest() = kNoRequest;
  GlobalResponse() = kNoResponse;
  translate_texts();
  // Access check and rights byte; a refusal is silent.
  if (!check_access()) return kInitDenied;
  // Everything the declaration names is found before anything uses it.
  VerifyDeclaration();
  // (form) The history copy behind the ditto key.
  RegisterHistory();
  // The tables are opened; (list) each list on its data view.
  tables_opened_ = true;
  for (auto& l : lists_) l->init();
  // (form) The record prepared for the request.
  if (int level = PrepareRecord(); level != kInitGoOn) return level;
  // The window opens.
  open_.emplace(std::move(declared_));
  // From here window() is the open window, and changes to controls reach what the user sees.
  window().add_alert(ui::kAltF12);
  // Rights go before customisation: this step shows the buttons whose right is granted, and run
  // later it would bring back one that customise_controls() had hidden.
  rights_on_buttons();
  // Field customisation (forms) and control customisation (every window).
  if (int level = CustomiseFields(); level != kInitGoOn) {
    // The window is already open, so it is closed here; the Kill() in Run() then returns at once.
    Kill();
    return level;
  }
  customise_controls();
  window().add_alert(ui::kAltF11);
  // (list) Orders, locators and columns; the first rows read.
  for (auto& l : lists_) l->setup();
  // Alert keys, (list) the rights on the list actions, and the sortable headers last.
  SetAlerts();
  // Must follow customise_controls(), since a button hidden there also switches off its action in
  // the lists.
  rights_on_actions();
  for (auto& l : lists_) l->attach_sorter();
  // Run in the order they were added, with lists set up and rights applied, so Init() does not
  // undo what they change there.
  for (const auto& step : opened_) step();
  if (redisplay_when_opened) Display();
  return kInitGoOn;
}

// Makes a misspelt name fail as the window starts and not at the first event that needs the
// control.
void WindowManager::require_control(const std::string& name, const std::string& what) const {
  const ui::Window& w = open_ ? open_->window() : declared_;
  if (!w.find(name)) {
    throw std::logic_error("window " + key_ + ": " + what + " names the control " + name +
                           ", which the window does not have");
  }
}

void WindowManager::VerifyDeclaration() {
  const ui::Window& w = open_ ? open_->window() : declared_;
  // A control names a column of a table the window binds, or of a list's table (a locator).
  auto known = [&](const std::string& field) {
    std::optional<FieldRef> f = FieldRef::parse(field);
    if (!f) return false;
    // As in resolve(), the first table the field belongs to settles the matter, and bound tables
    // go before those of the lists.
    for (const db::Table* t : bound_) {
      if (f->of_table(*t)) return f->index_in(*t) >= 0;
    }
    for (const auto& l : lists_) {
      if (f->of_table(l->table())) return f->index_in(l->table()) >= 0;
    }
    return false;
  };
  for (const auto& c : w.controls) {
    if (c.field.empty() || !shows_field(c.kind)) continue;
    if (!known(c.field)) {
      throw std::logic_error("window " + key_ + ": control " + c.name + " is bound to " + c.field +
                             ", which is no column of a table the window binds or lists");
    }
  }
  for (const auto& l : lists_) l->verify();
  for (const auto& name : customisable) require_control(name, "the customisation list");
  for (const auto& [name, hook] : accepted_hooks_) require_control(name, "an accepted hook");
  for (const auto& [name, hook] : pressed_hooks_) require_control(name, "a pressed hook");
  for (const auto& d : lookups_) {
    const Lookup& l = d.lookup;
    require_control(l.entry, "a lookup");
    if (!l.button.empty()) require_control(l.button, "the lookup of " + l.entry);
    // At least one column is needed because look_up() puts the typed code into the first. A lookup
    // with no table ends in the same error, so l.table can be used from here on.
    const db::Key* key = l.table ? l.table->find_key(l.key) : nullptr;
    if (!key || key->columns.empty()) {
      throw std::logic_error("window " + key_ + ": the lookup of " + l.entry + " reads by " +
                             l.key + ", which is no key of its table");
    }
    for (const auto& [from, to] : l.copy) {
      db::Record* record = nullptr;
      int column = -1;
      if (l.table->column_index(from) < 0 || !resolve(to, record, column)) {
        throw std::logic_error("window " + key_ + ": the lookup of " + l.entry + " copies " + from +
                               " into " + to + ", which are not both fields");
      }
    }
  }
}

// Display() runs after each event, so a handler only has to change a buffer for the controls to
// follow. The loop ends at kFatal, the level a close event gives.
void WindowManager::Ask() {
  Display();
  for (;;) {
    ui::Event e = open_->wait();
    if (TakeEvent(e) == Level::kFatal) return;
    Display();
  }
}

// Runs once; later calls return at the mark. Lists are released only if Init() got as far as
// readying them, which a denied access prevents, and the window goes last.
int WindowManager::Kill() {
  if (killed_) return 0;
  killed_ = true;
  if (tables_opened_) {
    for (auto& l : lists_) l->release();
    tables_opened_ = false;
  }
  for (auto& l : lists_) l->detach_sorter();
  if (ErrorClass* r = current_error_reporter()) r->set_procedure_name("");
  if (open_) open_.reset();
  return 0;
}

// ---- Init steps

void WindowManager::translate_texts() {
  // Loaded once, so the pointer tested is the pointer used even if set_translator() runs
  // meanwhile.
  TranslatorClass* t = g_translator.load();
  if (!t || !t->initialised()) return;
  ui::Window& w = window();
  w.title = t->translate(w.title);
  for (auto& c : w.controls) {
    if (!c.text.empty()) c.text = t->translate(c.text);
    for (auto& col : c.list.columns) col.heading = t->translate(col.heading);
  }
}

// Rights are kept only when access is granted. They may still add up to 0, which lets the window
// open but makes Call() lower its requests to viewing.
bool WindowManager::check_access() {
  AccessServices& s = services();
  s.set_current_procedure(key_);
  AccessRights r;
  if (!s.verify(key_, r)) {
    // The window closes without a word to the user; the server's log says who was refused.
    Session* session = Session::current();
    db::log_line("acceso denegado a " + key_ +
                 (session && !session->user().empty() ? " para " + session->user() : ""));
    return false;
  }
  rights_ = r;
  rights_byte_ = r.sum();
  return true;
}

void WindowManager::rights_on_buttons() {
  if (rights_byte_ <= 0) return;
  ui::Window& w = window();
  for (auto& l : lists_) {
    const std::pair<const std::string*, uint8_t> buttons[] = {
        {&l->insert_button(), rights_.add},
        {&l->change_button(), rights_.change},
        {&l->delete_button(), rights_.remove}};
    for (const auto& [name, granted] : buttons) {
      if (name->empty()) continue;
      ui::Control& c = w.at(*name);
      // Hidden first and then shown if granted, so the right alone decides, even for a button
      // declared hidden.
      c.hidden = true;
      if (granted) c.hidden = false;
    }
  }
}

// Does two things in one pass: it gathers the control names that security_definition() hands on,
// and applies the settings stored for them. If the window names no customisable controls, its data
// controls and buttons are taken.
void WindowManager::customise_controls() {
  AccessServices& s = services();
  ui::Window& w = window();
  control_list_.clear();
  std::vector<std::string> names = customisable;
  if (names.empty()) {
    for (const auto& c : w.controls) {
      if (is_data_control(c.kind) || c.kind == ui::ControlKind::kButton) names.push_back(c.name);
    }
  }
  const bool has_settings =
      setting_char(s.procedure_setting(key_), settings::kProcedureCustomised) == '1';
  const std::string group = has_settings ? s.user_group() : std::string();
  for (const auto& name : names) {
    ui::Control& c = w.at(name);
    // Filled before the check for settings, because the names are also needed to define security
    // for a procedure that has none yet.
    control_list_.push_back(text::cut(name, kListTextWidth));
    if (!has_settings) continue;
    const std::string setting = s.control_setting(key_, name, group);
    const char kind = setting_char(setting, settings::kControlKind);
    const char letter = setting_char(setting, settings::kControlLetter);
    // Kind '1' applies to any request: the letter D, in either case, disables the control and any
    // other hides it. Kind '2' disables it only while a record is being changed, and only if its
    // letter is not blank.
    if (kind == '1') {
      if (text::upper(std::string(1, letter)) == "D") {
        c.disabled = true;
      } else {
        c.hidden = true;
      }
    } else if (kind == '2' && request_ == kChangeRecord && letter != ' ') {
      c.disabled = true;
    }
  }
}

void WindowManager::rights_on_actions() {
  ui::Window& w = window();
  auto hidden = [&](const std::string& name) { return !name.empty() && w.at(name).hidden; };
  bool any_hidden = false, hidden_insert = false, hidden_change = false, hidden_delete = false;
  // All lists are looked at before any is changed, because a button hidden in the last one counts
  // for the first as well.
  for (const auto& l : lists_) {
    hidden_insert |= hidden(l->insert_button());
    hidden_change |= hidden(l->change_button());
    hidden_delete |= hidden(l->delete_button());
  }
  any_hidden = hidden_insert || hidden_change || hidden_delete;
  const bool any_missing = !rights_.add || !rights_.change || !rights_.remove;
  for (auto& l : lists_) {
    if (rights_byte_ > 0) {
      if (!rights_.add) l->insert_action = false;
      if (!rights_.change) l->change_action = false;
      if (!rights_.remove) l->delete_action = false;
    }
    // The menu goes whole even if a single action is off: with only the delete right missing, the
    // list is left with no menu at all.
    if (any_hidden || any_missing) l->list_control().list.menu.clear();
    // A hidden button of any list switches that action off in every list of the window.
    if (hidden_insert) l->insert_action = false;
    if (hidden_change) l->change_action = false;
    if (hidden_delete) l->delete_action = false;
  }
}

// ---- Event hooks

Level WindowManager::TakeEvent(ui::Event& e) {
  // Sorters see the event before the other handlers, whatever its kind. The level returned tells
  // Ask() what happened: kNotify for an event taken, kBenign for one nobody took, kFatal to end
  // the window.
  for (auto& l : lists_) {
    if (l->take_sorter_event(e)) return Level::kNotify;
  }
  switch (e.kind) {
    case ui::EventKind::kAccept:
    case ui::EventKind::kPress:
      return TakeAccepted(e);
    case ui::EventKind::kAlertKey:
    case ui::EventKind::kClose:
      return TakeWindowEvent(e);
    default:
      return TakeFieldEvent(e);
  }
}

// Offers the event in turn to the lists, the lookups, the close button and the hooks, and stops at
// the first that takes it, except that a lookup is followed by its control's hooks.
Level WindowManager::TakeAccepted(ui::Event& e) {
  // What was typed is stored first, so that lookups and hooks find the new value in the buffer; a
  // refused value ends the event here and they do not run.
  if (e.kind == ui::EventKind::kAccept) {
    if (ui::Control* c = window().find(e.control)) {
      if (!take_typed_text(*c)) return Level::kNotify;
      if (!c->field.empty() && !take_value(*c)) return Level::kNotify;
    }
  }
  for (auto& l : lists_) {
    if (l->take_accepted(e)) return Level::kNotify;
  }
  // The hooks run even if the lookup ended with nothing chosen; lookup_pending() lets them tell.
  if (take_lookup(e)) {
    run_hooks(e.kind == ui::EventKind::kAccept ? accepted_hooks_ : pressed_hooks_, e);
    return Level::kNotify;
  }
  // Closing by button posts a close event, so it ends through TakeWindowEvent() like any other
  // close.
  if (e.kind == ui::EventKind::kPress && ui::same_name(e.control, close_control)) {
    post_close();
    return Level::kNotify;
  }
  const auto& hooks = e.kind == ui::EventKind::kAccept ? accepted_hooks_ : pressed_hooks_;
  // The first match only shows that the event is taken; run_hooks() then goes through the whole
  // list, so two hooks on one control both run, once each, in the order declared.
  for (const auto& [name, hook] : hooks) {
    if (!ui::same_name(name, e.control)) continue;
    run_hooks(hooks, e);
    return Level::kNotify;
  }
  return Level::kBenign;
}

void WindowManager::run_hooks(
    const std::vector<std::pair<std::string, std::function<void()>>>& hooks, const ui::Event& e) {
  for (const auto& [name, hook] : hooks) {
    if (ui::same_name(name, e.control)) hook();
  }
}

// ---- Lookups

bool WindowManager::take_lookup(const ui::Event& e) {
  // The first lookup that applies and names the control is used, so several can share an entry if
  // their applies() tell them apart.
  for (size_t i = 0; i < lookups_.size(); ++i) {
    const Lookup& l = lookups_[i].lookup;
    if (l.applies && !l.applies()) continue;
    if (e.kind == ui::EventKind::kAccept && ui::same_name(e.control, l.entry)) {
      look_up(i, false);
      return true;
    }
    if (e.kind == ui::EventKind::kPress && !l.button.empty() &&
        ui::same_name(e.control, l.button)) {
      look_up(i, true);
      return true;
    }
  }
  return false;
}

// A typed code is first fetched by the key, and the selector opens only if no row is found; a
// pressed button goes straight to the selector. Either way the chosen row is left in the table's
// buffer, from where copy_back() takes it.
void WindowManager::look_up(size_t index, bool pressed) {
  DeclaredLookup& d = lookups_[index];
  const Lookup& l = d.lookup;
  const db::Table& table = *l.table;
  ui::Control& entry = window().at(l.entry);
  const std::string code(text::clip(trim_left(entry.value)));
  // Emptying the entry settles the lookup without opening the selector. Fields copied by an
  // earlier choice are left as they are.
  if (!pressed && code.empty() && !l.blank_too) {
    d.pending = false;
    return;
  }
  // The selector, as every lookup is called, finds the code typed in its table's buffer.
  db::Record& buffer = db::buffer(table);
  // Cleared first, so that the other columns, further key components among them, do not keep
  // values of a row read before.
  buffer.clear();
  buffer.set(table.key(l.key).columns.front(), std::string_view(code));
  if ((!pressed && db::file(table).fetch(l.key) == db::Outcome::Done) ||
      Call(d.call, kSelectRecord) == kRequestCompleted) {
    copy_back(l);
    d.pending = false;
    // Called after the copy and with the mark cleared, so it sees the chosen values in place.
    if (l.taken) l.taken();
    return;
  }
  // Nothing chosen: the code typed stays for the user to correct.
  if (!pressed) d.pending = true;
  // Leaving the selector after a button press does not touch the mark: a code refused earlier
  // stays pending, and a good one does not become so.
  window().focus = entry.name;
}

void WindowManager::copy_back(const Lookup& l) {
  const db::Table& table = *l.table;
  const db::Record& chosen = db::buffer(table);
  std::vector<std::pair<std::string, std::string>> copy = l.copy;
  // With no copies declared, the key's first column goes back into the entry's own field, so the
  // code is kept as the table stores it.
  if (copy.empty()) copy.emplace_back(table.key(l.key).columns.front(), window().at(l.entry).field);
  for (const auto& [from, to] : copy) {
    db::Record* record = nullptr;
    int column = -1;
    // Declared copies were checked by VerifyDeclaration(), so this passes over the default copy
    // when the entry has no field of a bound table.
    if (!resolve(to, record, column)) continue;
    const int source = table.column_index(from);
    // The type of the target decides the conversion: text takes the value written out, while a
    // number takes what the source text begins with, "007" giving 7.
    if (record->is_text(column)) {
      record->set(column, chosen.as_string(source));
    } else if (chosen.is_text(source)) {
      record->set(column, std::strtod(std::string(chosen.text(source)).c_str(), nullptr));
    } else {
      record->set(column, chosen.real(source));
    }
  }
}

Level WindowManager::TakeWindowEvent(ui::Event& e) {
  if (e.kind == ui::EventKind::kClose) return Level::kFatal;
  if (e.kind != ui::EventKind::kAlertKey) return Level::kBenign;
  if (e.key == ui::kAltF11) {
    show_document();
    return Level::kNotify;
  }
  if (e.key == ui::kAltF12 && offers_security_definition) {
    security_definition();
    return Level::kNotify;
  }
  return Level::kBenign;
}

Level WindowManager::TakeFieldEvent(ui::Event& e) {
  bool taken = false;
  // Each list sees the event even after another has taken it, as |= does not stop early;
  // TakeAccepted() stops at the first.
  for (auto& l : lists_) taken |= l->take_field_event(e);
  return taken ? Level::kNotify : Level::kBenign;
}

// Colons in the key become underscores for the document's name, and the part before the first
// colon is the module: "AB:Edit" gives "AB_Edit" and "AB". A key with no colon is its own module.
void WindowManager::show_document() {
  std::string name = key_;
  std::replace(name.begin(), name.end(), ':', '_');
  name = text::cut(name, 255);
  services().show_document(name, key_.substr(0, key_.find(':')), key_);
}

void WindowManager::security_definition() {
  AccessServices& s = services();
  const std::string module = key_.substr(0, key_.find(':'));
  ui::MessageBox box;
  box.caption = text::upper(module) + " VERSION " + std::string(text::clip(s.version_text()));
  box.text = "Define Seguridad en " + module + "| para el Procedimiento :| ? " + key_;
  box.icon = ui::Icon::kInformation;
  box.buttons = ui::kYes | ui::kCancel;
  box.default_button = ui::kCancel;
  if (ui::message(box) != ui::kYes) return;
  // Set again because a window called from this one names itself as the current procedure in its
  // own check_access().
  s.set_current_procedure(key_);
  AccessRights rights;
  // Only whether access is granted counts here; the rights returned are not looked at.
  if (!s.verify("KTB045", rights)) return;
  s.define_security(control_list_, field_list_);
}

// ---- Values shown and typed

std::string WindowManager::shown_text(const ui::Control& c, const db::Record& record,
                                      int column) const {
  const db::Column& col = record.table().columns[static_cast<size_t>(column)];
  // Text goes through the picture only if that is a text picture; with any other it is shown as
  // stored.
  if (db::is_text_type(col.type)) {
    std::string_view value = record.text(column);
    if (!c.picture.empty()) {
      text::Picture p = text::Picture::parse(c.picture);
      if (p.kind == text::Picture::Kind::kText) return text::format(p, value);
    }
    return std::string(value);
  }
  // Shown with no picture because take_value() reads these two kinds back without one.
  if (c.kind == ui::ControlKind::kCheck || c.kind == ui::ControlKind::kDropList) {
    return record.as_string(column);
  }
  // A control without a picture takes the default of its column's type, the same choice
  // take_value() makes, so a number shown can be read back.
  std::optional<text::Picture> p =
      c.picture.empty() ? default_picture(col.type) : text::Picture::parse(c.picture);
  if (!p) return record.as_string(column);
  return trim_left(text::format(*p, record.real(column)));
}

// False means the text was refused: the user has been told, the control holds an acceptable value
// again and has the focus. Only entries and multi-line texts are checked, and line breaks are
// judged by which of the two it is.
bool WindowManager::take_typed_text(ui::Control& c) {
  if (c.kind != ui::ControlKind::kEntry && c.kind != ui::ControlKind::kText) return true;
  const bool lines = c.kind == ui::ControlKind::kText;
  const text::BadCharacter bad = text::refused_character(c.value, lines);
  if (!bad) return true;
  const bool line_break = bad.code == '\n' || bad.code == '\r';
  const std::string said = line_break ? "Este campo es de una sola línea: no admite " +
                                            text::character_name(bad.code) + "."
                                      : "El texto escrito contiene " +
                                            text::character_name(bad.code) +
                                            ", que no se puede guardar.";
  ui::message({window().title, said, ui::Icon::kExclamation, ui::kOk, ui::kOk});
  db::Record* record = nullptr;
  int column = -1;
  // A control on a bound field goes back to the value in the buffer; one without has nothing to go
  // back to and loses only the refused characters.
  if (!c.field.empty() && resolve(c.field, record, column)) {
    c.value = shown_text(c, *record, column);
  } else {
    // Each removal moves the rest of the text, so the search starts afresh until nothing is
    // refused.
    for (text::BadCharacter b; (b = text::refused_character(c.value, lines));)
      c.value.erase(b.offset, b.bytes);
  }
  window().focus = c.name;
  return false;
}

// True also when there is nothing to store, as with a display-only control or a field of no bound
// table, so the event goes on. False comes only after a number that could not be read, with the
// buffer unchanged.
bool WindowManager::take_value(ui::Control& c) {
  db::Record* record = nullptr;
  int column = -1;
  if (!shows_field(c.kind) || c.kind == ui::ControlKind::kString) return true;
  if (!resolve(c.field, record, column)) return true;
  const db::Column& col = record->table().columns[static_cast<size_t>(column)];
  if (db::is_text_type(col.type)) {
    record->set(column, std::string_view(c.value));
    return true;
  }
  std::optional<text::Picture> p;
  if (c.kind != ui::ControlKind::kCheck && c.kind != ui::ControlKind::kDropList) {
    p = c.picture.empty() ? default_picture(col.type) : text::Picture::parse(c.picture);
  }
  std::string error;
  double number = 0;
  if (p) {
    text::ParseResult r = text::parse_value(*p, c.value);
    error = r.error;
    number = r.number;
  } else {
    std::string s(text::clip(c.value));
    size_t start = s.find_first_not_of(' ');
    s = start == std::string::npos ? std::string() : s.substr(start);
    char* end = nullptr;
    number = s.empty() ? 0 : std::strtod(s.c_str(), &end);
    // The whole text has to be a number: "12" leaves end at the terminator, "12x" leaves it at the
    // x and is refused. Blank text counts as 0.
    if (!s.empty() && (end == nullptr || *end != '\0')) error = "Número no válido: " + s;
  }
  if (!error.empty()) {
    ui::message({window().title, error, ui::Icon::kExclamation, ui::kOk, ui::kOk});
    c.value = shown_text(c, *record, column);
    window().focus = c.name;
    return false;
  }
  record->set(column, number);
  return true;
}

// A control whose field is in no bound table, such as a locator on a list's own table, keeps the
// text it has.
void WindowManager::Display() {
  for (auto& c : window().controls) {
    if (c.field.empty() || !shows_field(c.kind)) continue;
    db::Record* record = nullptr;
    int column = -1;
    if (resolve(c.field, record, column)) c.value = shown_text(c, *record, column);
  }
}

// Records the field names for security_definition() before any setting is looked at, so they are
// there even for a table without customisation. A shut table returns at once with no control
// changed; prompt gives a field's label control, or null if it has none.
int WindowManager::CustomiseFieldsOf(
    const std::string& table, const std::vector<std::string>& names,
    const std::function<ui::Control*(const std::string&)>& prompt) {
  AccessServices& s = services();
  field_list_.clear();
  for (const auto& name : names) {
    field_list_.push_back({text::cut(name, kListTextWidth), text::cut(table, kListTextWidth)});
  }
  const std::string table_setting = s.table_setting(table);
  if (setting_char(table_setting, settings::kTableShut) == '1') return kInitShutByTable;
  if (setting_char(table_setting, settings::kTableFieldsCustomised) != '1') return kInitGoOn;
  const char by_group = setting_char(table_setting, settings::kTableByGroup);
  // The user's group is asked for only if the setting holds '1' to '9'.
  const std::string group = by_group >= '1' && by_group <= '9' ? s.user_group() : std::string();
  for (const auto& name : names) {
    ui::Control& c = window().at(name);
    ui::Control* label_of = prompt(name);
    const std::string setting = s.field_setting(table, name, group);
    const std::string label(
        text::clip(setting_part(setting, settings::kFieldLabel, settings::kFieldLabelWidth)));
    if (!label.empty() && label_of) label_of->text = label;
    auto on = [&](size_t flag) { return setting_char(setting, flag) == '1'; };
    // Stands apart from the chain below, so a field disabled on change can also be hidden or made
    // required.
    if (request() == kChangeRecord && on(settings::kFieldDisabledOnChange)) c.disabled = true;
    // The first flag set wins: hidden, disabled, not required, required. With both of the last two
    // on, the field ends up not required; with none, it stays as declared.
    if (on(settings::kFieldHidden)) {
      c.hidden = true;
      if (label_of) label_of->hidden = true;
    } else if (on(settings::kFieldDisabled)) {
      c.disabled = true;
    } else if (on(settings::kFieldNotRequired)) {
      c.required = false;
    } else if (on(settings::kFieldRequired)) {
      c.required = true;
    }
  }
  return kInitGoOn;
}

}  // namespace platform
