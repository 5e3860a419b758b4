#include "platform/classes/window_manager.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include "platform/classes/translator.h"
#include "platform/db/table.h"
#include "platform/session/errors.h"
#include "platform/session/request.h"
#include "platform/text/picture.h"
#include "platform/text/text.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_box.h"

namespace platform {

namespace {

std::atomic<TranslatorClass*> g_translator{nullptr};

// Texts handed to the framework are of fixed widths.
constexpr int kListTextWidth = 41;

bool is_data_control(ui::ControlKind k) {
  return k == ui::ControlKind::kEntry || k == ui::ControlKind::kText ||
         k == ui::ControlKind::kDropList || k == ui::ControlKind::kCheck ||
         k == ui::ControlKind::kSpin;
}

bool shows_field(ui::ControlKind k) { return is_data_control(k) || k == ui::ControlKind::kString; }

std::string trim_left(std::string s) {
  size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? std::string() : s.substr(i);
}

// The picture a control without one reads and shows its field's values by.
std::optional<text::Picture> default_picture(db::Type type) {
  if (type == db::Type::Date) return text::Picture::parse("@d6");
  if (type == db::Type::Time) return text::Picture::parse("@t4");
  return std::nullopt;
}

}  // namespace

void WindowManager::set_translator(TranslatorClass* translator) { g_translator.store(translator); }

WindowManager::WindowManager(std::string key, ui::Window window)
    : key_(std::move(key)), declared_(std::move(window)) {}

WindowManager::~WindowManager() = default;

// ---- Declaration

BrowseClass& WindowManager::add_list(const std::string& control, const db::Table& table) {
  lists_.push_back(std::make_unique<BrowseClass>(*this, control, table));
  return *lists_.back();
}

void WindowManager::add_call(int number, std::function<void()> procedure) {
  calls_[number] = std::move(procedure);
}

void WindowManager::bind(const db::Table& table) {
  if (std::find(bound_.begin(), bound_.end(), &table) == bound_.end()) bound_.push_back(&table);
}

ui::Window& WindowManager::window() { return open_ ? open_->window() : declared_; }

void WindowManager::post(ui::Event event) {
  if (!open_) throw std::logic_error("window " + key_ + " takes events only while it is open");
  open_->post(std::move(event));
}

void WindowManager::post_close() { post(ui::Event::close()); }

AccessServices& WindowManager::services() const { return installed_access_services(); }

bool WindowManager::resolve(const std::string& field, db::Record*& record, int& column) const {
  auto colon = field.find(':');
  if (colon == std::string::npos) return false;
  const std::string code = text::upper(field.substr(0, colon));
  for (const db::Table* t : bound_) {
    if (t->code != code) continue;
    column = t->column_index(text::upper(field.substr(colon + 1)));
    if (column < 0) return false;
    record = &db::buffer(*t);
    return true;
  }
  return false;
}

// ---- Life cycle

uint8_t WindowManager::Run() {
  if (Init() == kInitGoOn) Ask();
  Kill();
  return response_;
}

uint8_t WindowManager::Run(int number, uint8_t request) {
  if (rights_byte_ == 0) request = kViewRecord;
  if (request_ == kViewRecord) return kRequestCancelled;
  auto it = calls_.find(number);
  if (it == calls_.end()) {
    throw std::logic_error("window " + key_ + " has no call number " + std::to_string(number));
  }
  GlobalRequest() = request;
  it->second();
  return GlobalResponse();
}

int WindowManager::Init() {
  // 1
  if (ErrorClass* r = current_error_reporter()) r->set_procedure_name(key_);
  request_ = GlobalRequest();
  // 2
  GlobalRequest() = kNoRequest;
  GlobalResponse() = kNoResponse;
  translate_texts();
  // 3
  if (!check_access()) return kInitDenied;
  // 4
  RegisterHistory();
  // 5
  tables_opened_ = true;
  for (auto& l : lists_) l->init();
  // 6
  if (int level = PrepareRecord(); level != kInitGoOn) return level;
  // 7
  open_.emplace(std::move(declared_));
  window().add_alert(ui::kAltF12);
  rights_on_buttons();
  // 8
  if (int level = CustomiseFields(); level != kInitGoOn) {
    Kill();
    return level;
  }
  customise_controls();
  window().add_alert(ui::kAltF11);
  // 9
  for (auto& l : lists_) l->setup();
  // 10
  SetAlerts();
  rights_on_actions();
  for (auto& l : lists_) l->attach_sorter();
  return kInitGoOn;
}

void WindowManager::Ask() {
  Display();
  for (;;) {
    ui::Event e = open_->wait();
    if (TakeEvent(e) == Level::kFatal) return;
    Display();
  }
}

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
  TranslatorClass* t = g_translator.load();
  if (!t || !t->initialised()) return;
  ui::Window& w = window();
  w.title = t->translate(w.title);
  for (auto& c : w.controls) {
    if (!c.text.empty()) c.text = t->translate(c.text);
    for (auto& col : c.list.columns) col.heading = t->translate(col.heading);
  }
}

bool WindowManager::check_access() {
  AccessServices& s = services();
  s.set_current_procedure(key_);
  AccessRights r;
  if (!s.verify(key_, r)) return false;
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
      c.hidden = true;
      if (granted) c.hidden = false;
    }
  }
}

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
  const bool has_settings = setting_char(s.procedure_setting(key_), 0) == '1';
  const std::string group = has_settings ? s.user_group() : std::string();
  for (const auto& name : names) {
    ui::Control& c = w.at(name);
    control_list_.push_back(text::cut(name, kListTextWidth));
    if (!has_settings) continue;
    const std::string setting = s.control_setting(key_, name, group);
    const char kind = setting_char(setting, 0), letter = setting_char(setting, 1);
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
    if (any_hidden || any_missing) l->list_control().list.menu.clear();
    // A hidden button of any list switches that action off in every list of the window.
    if (hidden_insert) l->insert_action = false;
    if (hidden_change) l->change_action = false;
    if (hidden_delete) l->delete_action = false;
  }
}

// ---- Event hooks

Level WindowManager::TakeEvent(ui::Event& e) {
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

Level WindowManager::TakeAccepted(ui::Event& e) {
  if (e.kind == ui::EventKind::kAccept) {
    if (ui::Control* c = window().find(e.control); c && !c->field.empty()) take_value(*c);
  }
  for (auto& l : lists_) {
    if (l->take_accepted(e)) return Level::kNotify;
  }
  if (e.kind == ui::EventKind::kPress && ui::same_name(e.control, close_control)) {
    post_close();
    return Level::kNotify;
  }
  return Level::kBenign;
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
  for (auto& l : lists_) taken |= l->take_field_event(e);
  return taken ? Level::kNotify : Level::kBenign;
}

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
  s.set_current_procedure(key_);
  AccessRights rights;
  if (!s.verify("KTB045", rights)) return;
  s.define_security(control_list_, field_list_);
}

// ---- Values shown and typed

std::string WindowManager::shown_text(const ui::Control& c, const db::Record& record,
                                      int column) const {
  const db::Column& col = record.table().columns[static_cast<size_t>(column)];
  if (db::is_text_type(col.type)) {
    std::string_view value = record.text(column);
    if (!c.picture.empty()) {
      text::Picture p = text::Picture::parse(c.picture);
      if (p.kind == text::Picture::Kind::kText) return text::format(p, value);
    }
    return std::string(value);
  }
  if (c.kind == ui::ControlKind::kCheck || c.kind == ui::ControlKind::kDropList) {
    return record.as_string(column);
  }
  std::optional<text::Picture> p =
      c.picture.empty() ? default_picture(col.type) : text::Picture::parse(c.picture);
  if (!p) return record.as_string(column);
  return trim_left(text::format(*p, record.real(column)));
}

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
    if (!s.empty() && (end == nullptr || *end != '\0')) error = "Numero no valido: " + s;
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

void WindowManager::Display() {
  for (auto& c : window().controls) {
    if (c.field.empty() || !shows_field(c.kind)) continue;
    db::Record* record = nullptr;
    int column = -1;
    if (resolve(c.field, record, column)) c.value = shown_text(c, *record, column);
  }
}

}  // namespace platform
