/*
 * Runs a window over one row of a table, from the caller's request to the row written or given up.
 * PrepareRecord saves the thread's record buffer and has PrimeUpdate fill it or read it again, and
 * Ask sets the status text. The OK button then goes through Update, the required and lookup
 * checks, BeforeWrite and write before the response is set. Kill puts the saved buffer back unless
 * the form completed. Two per-thread stores sit beside this: the values a list hands over for the
 * next insert, and the last saved row for the ditto key.
 */
#include "platform/classes/form.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "platform/classes/fields.h"
#include "platform/db/table.h"
#include "platform/session/errors.h"
#include "platform/session/request.h"
#include "platform/session/session.h"
#include "platform/text/text.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_box.h"

namespace platform {

namespace {

// The status bar of a delete form, whose request has no action text.
constexpr std::string_view kDeletingText = "Borrando Registro";

// Keyed by the table's address, so the side that hands values over and the side that takes them
// must use the same Table object.
std::map<const db::Table*, std::vector<std::pair<int, Value>>>& insert_primings() {
  thread_local std::map<const db::Table*, std::vector<std::pair<int, Value>>> primings;
  return primings;
}

std::vector<std::pair<int, Value>> take_insert_priming(const db::Table& table) {
  auto& all = insert_primings();
  auto it = all.find(&table);
  if (it == all.end()) return {};
  std::vector<std::pair<int, Value>> values = std::move(it->second);
  // Erased once taken, so the values serve one insert: a second take for the same table returns an
  // empty list.
  all.erase(it);
  return values;
}

void copy_field(db::Record& to, const db::Record& from, int column) {
  // One column index serves both records, so they must be of the same table; the target's column
  // decides between the text and the number accessors.
  if (to.is_text(column)) {
    to.set(column, from.text(column));
  } else {
    to.set(column, from.real(column));
  }
}

// The prompt's text as a message names the field: without "&", trailing blanks and colon.
std::string field_label(std::string text) {
  // For "&Nombre: " the loop drops the blank and then the colon, which leaves "Nombre".
  text = ui::plain_text(text);
  while (!text.empty() && (text.back() == ' ' || text.back() == ':')) text.pop_back();
  return text;
}

}  // namespace

void InsertPriming::hand(const db::Table& table, std::vector<std::pair<int, Value>> values) {
  // A second hand for the same table replaces values not yet taken; the two lists are not merged.
  insert_primings()[&table] = std::move(values);
}

std::vector<std::pair<int, Value>> InsertPriming::take(const db::Table& table) {
  return take_insert_priming(table);
}

db::Record& history_copy(const std::string& key, const db::Table& table) {
  thread_local std::map<std::string, std::unique_ptr<db::Record>> copies;
  auto& slot = copies[key];
  // A new blank record is made on first use, and again when the same key comes with another table.
  // The latter destroys the old record, so a reference to it must not be kept across such a call.
  if (!slot || &slot->table() != &table) slot = std::make_unique<db::Record>(table);
  return *slot;
}

FormManager::FormManager(ProcedureId procedure, ui::Window window, const db::Table& table)
    : WindowManager(std::move(procedure), std::move(window)), table_(table) {
  bind(table);
}

FormManager::FormManager(std::string key, ui::Window window, const db::Table& table)
    : WindowManager(std::move(key), std::move(window)), table_(table) {
  bind(table);
}

db::Record& FormManager::record() { return db::buffer(table_); }

bool FormManager::view_only() const {
  return request() != kInsertRecord && request() != kChangeRecord && request() != kDeleteRecord;
}

std::vector<std::string> FormManager::data_controls(bool entries_only) {
  std::vector<std::string> names;
  for (const auto& c : window().controls) {
    if (!is_data_control(c.kind) || (entries_only && c.kind != ui::ControlKind::kEntry)) continue;
    // A control whose field does not parse, or belongs to another table, is left out.
    std::optional<FieldRef> f = FieldRef::parse(c.field);
    if (f && f->of_table(table_)) names.push_back(c.name);
  }
  return names;
}

void FormManager::VerifyDeclaration() {
  for (const auto& name : fields) require_control(name, "the field list");
  for (const auto& name : history_fields) require_control(name, "the history fields");
  for (const std::string* name : {&ok_control, &cancel_control}) {
    require_control(*name, "the form's buttons");
  }
  for (const auto& [column, field] : parent_keys) {
    db::Record* r = nullptr;
    int c = -1;
    // PrimeUpdate reads through what resolve finds without testing it, so a pair that does not
    // resolve has to be stopped here.
    if (table_.column_index(column) < 0 || !resolve(field, r, c)) {
      throw std::logic_error("window " + key() + ": the new row's " + column + " is primed from " +
                             field + ", which are not both fields the form binds");
    }
  }
  for (const auto& [column, value] : initial_values) {
    if (table_.column_index(column) < 0) {
      throw std::logic_error("window " + key() + ": a new row starts with " + column +
                             ", which is no column of " + table_.code);
    }
  }
  // The defaults are filled in before the base class does its own verification. Help is not
  // required above, so it is offered only when the window has it.
  if (customisable.empty()) {
    customisable = fields.empty() ? data_controls(true) : fields;
    for (const std::string* name : {&ok_control, &cancel_control, &help_control}) {
      if (window().find(*name)) customisable.push_back(*name);
    }
  }
  WindowManager::VerifyDeclaration();
}

ui::Control* FormManager::prompt_of(const std::string& control) {
  ui::Window& w = window();
  // For "?FTE:CNSFTE" the first try is "?FTE:CNSFTE:Prompt". Failing that, the control declared
  // just before the entry serves if it is a prompt, so the order of declaration matters for
  // prompts named otherwise.
  if (ui::Control* p = w.find(control + ":Prompt"); p && p->kind == ui::ControlKind::kPrompt) {
    return p;
  }
  ui::Control* previous = nullptr;
  for (auto& c : w.controls) {
    if (ui::same_name(c.name, control)) {
      return previous && previous->kind == ui::ControlKind::kPrompt ? previous : nullptr;
    }
    previous = &c;
  }
  return nullptr;
}

// ---- Init steps

void FormManager::RegisterHistory() {
  window().add_alert(ui::kDittoKey);
  history_ = history_fields.empty() ? data_controls(false) : history_fields;
  for (const auto& name : history_) window().at(name);
  history_copy(key(), table_);
}

int FormManager::PrepareRecord() {
  // What a list primed is for an insert only.
  if (request() != kInsertRecord) take_insert_priming(table_);
  if (view_only() || request() == kDeleteRecord) {
    // The row is only shown: nothing typed could be written, and a key edited before a
    // delete would name another row.
    const std::vector<std::string> lookups = lookup_buttons();
    // Lookup buttons are made read-only along with the entries, since a lookup could otherwise
    // change a field that typing cannot.
    for (auto& c : window().controls) {
      if (is_data_control(c.kind)) c.read_only = true;
      for (const auto& b : lookups) {
        if (ui::same_name(b, c.name)) c.read_only = true;
      }
    }
    // A read-only form says so in a status bar, its own if the window declares none.
    if (!window().status_bar) window().status_bar = "";
  }
  if (view_only()) return kInitGoOn;
  // Saved before PrimeUpdate clears or rereads the buffer, so that Kill can put back what the
  // caller had. A view form has already returned and saves nothing.
  saved_ = record();
  return PrimeUpdate() ? kInitGoOn : kInitNotAvailable;
}

bool FormManager::PrimeUpdate() {
  db::Record& r = record();
  if (request() == kInsertRecord) {
    std::vector<std::pair<int, Value>> primed = take_insert_priming(table_);
    // From here later steps win: handed values, then parent keys, then initial values, then
    // PrimeFields. A column set both by the list and by initial_values therefore starts with the
    // initial value. Clearing must come first, or it would wipe what was primed.
    r.clear();
    for (const auto& [column, value] : primed) {
      if (const std::string* s = std::get_if<std::string>(&value)) {
        r.set(column, std::string_view(*s));
      } else {
        r.set(column, std::get<double>(value));
      }
    }
    for (const auto& [column, field] : parent_keys) {
      db::Record* parent = nullptr;
      int source = -1;
      resolve(field, parent, source);
      if (parent->is_text(source)) {
        r.set(column, parent->text(source));
      } else {
        r.set(column, parent->real(source));
      }
    }
    for (const auto& [column, value] : initial_values) {
      if (const std::string* s = std::get_if<std::string>(&value)) {
        r.set(column, std::string_view(*s));
      } else {
        r.set(column, std::get<double>(value));
      }
    }
    PrimeFields();
    return true;
  }
  // Only a missing row is reported here; any other failure just returns false, which PrepareRecord
  // turns into kInitNotAvailable.
  db::Outcome o = db::file(table_).fetch(table_.primary().name);
  if (o == db::Outcome::Done) return true;
  if (o == db::Outcome::NotFound) {
    // The row went away since the caller read it.
    const std::string text = db::gone_sentence(r);
    // The table's own reporter is preferred, then the current one; without either the session
    // shows the sentence itself.
    ErrorClass* reporter = table_.reporter() ? table_.reporter() : current_error_reporter();
    if (reporter) {
      reporter->report(ErrorCode::RecordNotFound, text);
    } else if (Session* s = Session::current()) {
      s->message(key(), text);
    }
  }
  return false;
}

void FormManager::PrimeFields() {
  // Runs last in priming, so the user's company replaces a value given earlier for that column. An
  // override that does not call this version leaves the company column unprimed.
  if (!company_column.empty()) record().set(company_column, std::string_view(services().company()));
}

int FormManager::CustomiseFields() {
  return CustomiseFieldsOf(table_.code, fields.empty() ? data_controls(true) : fields,
                           [this](const std::string& name) { return prompt_of(name); });
}

// ---- Life cycle

Response FormManager::Run() {
  Response response = WindowManager::Run();
  if (request() == kViewRecord) return kRequestCancelled;
  return response;
}

void FormManager::Ask() {
  switch (request()) {
    case kViewRecord:
      action_ = "View Record";
      break;
    case kInsertRecord:
      action_ = "Adding a MND Record";
      break;
    case kChangeRecord:
      action_ = "Changing a MND Record";
      break;
    default:
      action_.clear();
      break;
  }
  // A delete has no action text of its own; its status bar says what "Aceptar" will do.
  if (window().status_bar) {
    // PrepareRecord has given view and delete forms a status bar, so both show their text even
    // when the window declares none; an insert or change form shows its text only in a bar of its
    // own.
    window().status_bar = request() == kDeleteRecord ? std::string(kDeletingText) : action_;
  }
  WindowManager::Ask();
}

int FormManager::Kill() {
  // Whatever the form did to the caller's buffer stays only when it completed.
  if (response() != kRequestCompleted && saved_) record() = *saved_;
  return WindowManager::Kill();
}

// ---- Event hooks

void FormManager::Update() {
  for (auto& c : window().controls) {
    // Read-only controls are skipped, so a delete form takes nothing from the screen and the row
    // removed is the one that was read.
    if (!is_data_control(c.kind) || c.field.empty() || c.read_only) continue;
    if (!window().shown(c) || !window().enabled(c)) continue;
    db::Record* r = nullptr;
    int column = -1;
    if (!resolve(c.field, r, column)) continue;
    // Only what differs from the row was typed and not yet taken; reading back what the row
    // shows would round what the picture does not show.
    if (c.value != shown_text(c, *r, column)) take_value(c);
  }
}

bool FormManager::required_filled() {
  ui::Window& w = window();
  for (auto& c : w.controls) {
    // Hidden and disabled controls are not demanded, because the user could not fill them in. The
    // loop stops at the first empty control, so each attempt gives one message and moves the focus
    // there.
    if (!is_data_control(c.kind) || !c.required || !w.shown(c) || !w.enabled(c)) continue;
    if (!text::clip(c.value).empty()) continue;
    ui::Control* prompt = prompt_of(c.name);
    std::string label = prompt ? field_label(prompt->text) : c.name;
    ui::message({w.title, "El campo " + label + " es obligatorio", ui::Icon::kExclamation, ui::kOk,
                 ui::kOk});
    w.focus = c.name;
    return false;
  }
  return true;
}

bool FormManager::write() {
  db::FileManager& f = db::file(table_);
  // Stays Refused when the request is none of the three below, so such a call reports failure.
  db::Outcome o = db::Outcome::Refused;
  switch (request()) {
    case kInsertRecord:
      o = f.insert();
      break;
    case kChangeRecord:
      o = f.update();
      break;
    case kDeleteRecord:
      o = f.remove();
      break;
    default:
      break;
  }
  return o == db::Outcome::Done;
}

Level FormManager::TakeAccepted(ui::Event& e) {
  Level level = WindowManager::TakeAccepted(e);
  // The base class sees the event first, and its answer stands unless it is kBenign; only button
  // presses go further.
  if (level != Level::kBenign || e.kind != ui::EventKind::kPress) return level;
  if (ui::same_name(e.control, ok_control)) {
    // Must come before the write, which works from the record buffer and not from the controls.
    Update();
    if (view_only()) {
      post_close();
      return Level::kNotify;
    }
    // A delete skips this check and the next: its entries are read-only, so an empty one could not
    // be filled and would block the delete for good.
    if (request() != kDeleteRecord && !required_filled()) return Level::kNotify;
    if (request() != kDeleteRecord && lookup_pending()) {
      // A code typed into a lookup's entry was not found and nothing was chosen for it.
      window().focus = pending_lookup_entry();
      return Level::kNotify;
    }
    BeforeWrite();
    if (write()) {
      // A deleted row is not kept, so the ditto key goes on offering the row last inserted or
      // changed.
      if (request() != kDeleteRecord) history_copy(key(), table_) = record();
      set_response(kRequestCompleted);
      post_close();
    }
    return Level::kNotify;
  }
  if (ui::same_name(e.control, cancel_control)) {
    set_response(kRequestCancelled);
    post_close();
    return Level::kNotify;
  }
  return Level::kBenign;
}

Level FormManager::TakeWindowEvent(ui::Event& e) {
  Level level = WindowManager::TakeWindowEvent(e);
  if (level != Level::kBenign) return level;
  if (e.kind != ui::EventKind::kAlertKey || e.key != ui::kDittoKey) return Level::kBenign;
  if (view_only()) return Level::kNotify;
  ui::Window& w = window();
  // The control named by the event decides; the window's focus is used only when the event names
  // none.
  const std::string focus = e.control.empty() ? w.focus : e.control;
  for (const auto& name : history_) {
    if (!ui::same_name(name, focus)) continue;
    ui::Control& c = w.at(name);
    db::Record* r = nullptr;
    int column = -1;
    // Leaving here copies nothing, but the key still counts as handled through the kNotify below.
    if (c.read_only || !w.shown(c) || !w.enabled(c) || !resolve(c.field, r, column)) break;
    copy_field(*r, history_copy(key(), table_), column);
    break;
  }
  return Level::kNotify;
}

}  // namespace platform
