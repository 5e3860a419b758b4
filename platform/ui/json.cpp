/*
 * Builds JSON from the inside out: an outcome holds a view, a view its stacks, a stack its windows
 * and a window its controls, with one function for each level calling the next. Enumerations
 * travel as names rather than numbers. event_from_json() is the way back, and it checks the type
 * and range of each member before converting it, so bad input ends in std::invalid_argument and
 * not in a half-right event. The functions share no state.
 */
#include "platform/ui/json.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <type_traits>

#include "platform/text/picture.h"

namespace platform::ui {

using nlohmann::json;

namespace {

json json_of_list(const ListData& list) {
  // Starting from json::array() makes an empty list come out as []; a default-constructed json
  // would stay null if nothing were pushed.
  json columns = json::array();
  for (const auto& c : list.columns) {
    columns.push_back({{"heading", c.heading},
                       {"header", c.header()},
                       {"group", c.group},
                       {"picture", c.picture},
                       {"field", c.field},
                       {"icon", c.icon},
                       {"width", c.width},
                       {"mark", c.mark},
                       {"sorts", c.sorts}});
  }
  json rows = json::array();
  for (const auto& r : list.rows) {
    json cells = json::array();
    // A braced list in which every element is a pair starting with a string becomes a JSON object,
    // so each cell is an object with two members and not an array.
    for (const auto& cell : r.cells) cells.push_back({{"text", cell.text}, {"icon", cell.icon}});
    json row = {{"cells", cells}, {"level", r.level}, {"children", r.children}, {"expanded", r.expanded}};
    // The member is left out when the row has no colour, so a reader has to allow for its absence.
    if (!r.colour.empty()) row["colour"] = r.colour;
    rows.push_back(std::move(row));
  }
  return {{"columns", columns},
          {"rows", rows},
          {"selected", list.selected},
          {"page", list.page},
          {"first", list.first},
          {"total", list.total},
          {"more_above", list.more_above},
          {"more_below", list.more_below},
          {"locator", list.locator},
          {"menu", list.menu}};
}

// The "kind" member tells the client which dialog to draw, and the other members depend on it.
json json_of_modal(const Modal& modal) {
  if (const auto* box = std::get_if<MessageBox>(&modal)) {
    json buttons = json::array();
    // offered() is used instead of the raw flags, so the names come in display order and there is
    // at least one: kNo | kYes gives ["yes", "no"]. The "default" below is picked from the same
    // set, so it names a button in this array.
    for (Button b : box->offered()) buttons.push_back(button_name(b));
    return {{"kind", "message"},
            {"caption", box->caption},
            {"text", box->text},
            {"lines", box->lines()},
            {"icon", icon_name(box->icon)},
            {"buttons", buttons},
            {"default", button_name(box->default_answer())}};
  }
  if (const auto* cal = std::get_if<CalendarRequest>(&modal)) {
    // The day goes out twice, as the number that a date event also carries in "day" and as text
    // formatted with the picture "@d6".
    return {{"kind", "calendar"},
            {"day", cal->day},
            {"date", text::format(text::Picture::parse("@d6"), cal->day)},
            {"title", cal->title}};
  }
  if (const auto* file = std::get_if<FileRequest>(&modal)) {
    return {{"kind", "file"},
            {"mode", file->mode == FileRequest::Mode::kOpen ? "open" : "save"},
            {"title", file->title},
            {"folder", file->folder},
            {"pattern", file->pattern},
            {"name", file->name}};
  }
  // A thread that waits on no dialog holds std::monostate, which the client sees as null.
  return nullptr;
}

// Reads one optional member as T. The JSON type must match exactly, because the library's own
// get() converts between numbers and booleans and cuts fractions: 2.5 for an int is refused here
// instead of becoming 2.
template <class T>
T member(const json& j, const char* name, T fallback) {
  auto it = j.find(name);
  // An explicit null counts as a member left out.
  if (it == j.end() || it->is_null()) return fallback;
  bool fits;
  // bool has to be tested first, since it is an integral type in C++ and would otherwise be
  // required to be a number.
  if constexpr (std::is_same_v<T, bool>) {
    fits = it->is_boolean();
  } else if constexpr (std::is_integral_v<T>) {
    fits = it->is_number_integer();
  } else {
    fits = it->is_string();
  }
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    // Outside input: a number that does not fit is refused rather than wrapped.
    if (fits && it->is_number_unsigned()) {
      // The comparison is made in unsigned long long because a value of 2^63 or more would turn
      // negative as long long and could slip under the limit. For a 32-bit int, 3000000000 exceeds
      // 2147483647 and is refused.
      fits = it->get<unsigned long long>() <=
             static_cast<unsigned long long>(std::numeric_limits<T>::max());
    } else if (fits) {
      // Integers stored as signed, such as a parsed -1, fit in long long, so both limits can be
      // checked there before narrowing to T.
      long long v = it->get<long long>();
      fits = v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max();
    }
  }
  if (!fits) {
    throw std::invalid_argument(std::string("event member '") + name + "' has the wrong type");
  }
  return it->get<T>();
}

}  // namespace

// Writes the members common to all controls, then those that belong to the kind. A kind without a
// case below gets only the common ones, so a client must look at "kind" before it reads, say,
// "choices".
json json_of(const Control& c) {
  json j = {{"name", c.name},         {"kind", kind_name(c.kind)}, {"text", c.text},
            {"value", c.value},       {"picture", c.picture},      {"field", c.field},
            {"parent", c.parent},     {"hidden", c.hidden},        {"disabled", c.disabled},
            {"required", c.required}, {"read_only", c.read_only}};
  // mnemonic() gives a zero character when the text marks none. The character is wrapped in a
  // string because a bare char would be written as a number.
  if (char m = mnemonic(c.text)) j["mnemonic"] = std::string(1, m);
  switch (c.kind) {
    case ControlKind::kButton:
      j["default"] = c.default_button;
      break;
    case ControlKind::kDropList: {
      json choices = json::array();
      for (const auto& ch : c.choices) choices.push_back({{"text", ch.text}, {"value", ch.value}});
      j["choices"] = choices;
      break;
    }
    case ControlKind::kSpin:
      j["low"] = c.low;
      j["high"] = c.high;
      j["step"] = c.step;
      break;
    case ControlKind::kCheck:
      j["on_value"] = c.on_value;
      j["off_value"] = c.off_value;
      break;
    case ControlKind::kList:
    case ControlKind::kTree:
      j["list"] = json_of_list(c.list);
      break;
    case ControlKind::kChart: {
      json bars = json::array();
      for (const auto& b : c.bars)
        bars.push_back({{"label", b.label}, {"value", b.value}, {"apart", b.apart}});
      j["bars"] = bars;
      break;
    }
    default:
      break;
  }
  return j;
}

json json_of(const Window& w) {
  json controls = json::array();
  for (const auto& c : w.controls) controls.push_back(json_of(c));
  // A window without a status bar sends null, which differs from one whose status bar is an empty
  // text. Both branches are wrapped in json because the conditional operator needs a common type.
  return {{"title", w.title},
          {"status_bar", w.status_bar ? json(*w.status_bar) : json(nullptr)},
          {"focus", w.focus},
          {"alert_keys", w.alert_keys},
          {"controls", controls}};
}

json json_of(const SessionView& v) {
  json stacks = json::array();
  for (const auto& s : v.stacks) {
    json windows = json::array();
    for (const auto& w : s.windows) {
      json one = json_of(w.window);
      // The id belongs to the WindowView and not to the Window, so it is added after the window
      // itself has been converted.
      one["id"] = w.id;
      windows.push_back(std::move(one));
    }
    // "progress" is null unless the thread has asked for it to be shown, and "windows" keeps the
    // order of the stack, bottom first.
    stacks.push_back({{"id", s.id},
                      {"name", s.name},
                      {"working", s.working},
                      {"progress", s.progress.shown
                                       ? json{{"percent", s.progress.percent},
                                              {"text", s.progress.text},
                                              {"cancellable", s.progress.cancellable},
                                              {"cancelling", s.progress.cancelling}}
                                       : json(nullptr)},
                      {"modal", json_of_modal(s.modal)},
                      {"windows", windows}});
  }
  return {{"version", v.version}, {"busy", v.busy()},
          {"halted", v.halted},   {"halt_message", v.halt_message},
          {"ended", v.ended},     {"clipboard", v.clipboard},
          {"stacks", stacks}};
}

json json_of(const Outcome& o) {
  // The whole view goes with every outcome, a refused one included, so the client can redraw
  // without asking again.
  return {{"state", state_name(o.state)}, {"reason", o.reason}, {"view", json_of(o.view)}};
}

// Answers, picked dates and chosen files return early with just the members they use; the other
// kinds carry the full set of control, position, key and scroll members. What is left out here
// takes its default in event_from_json().
json json_of(const Event& e) {
  json j = {{"kind", event_name(e.kind)}, {"stack", e.stack}, {"window", e.window}};
  switch (e.kind) {
    case EventKind::kAnswer:
      j["button"] = button_name(e.button);
      return j;
    case EventKind::kDatePicked:
      j["day"] = e.day;
      j["cancelled"] = e.cancelled;
      return j;
    case EventKind::kFileChosen:
      j["text"] = e.text;
      j["cancelled"] = e.cancelled;
      return j;
    default:
      break;
  }
  j["control"] = e.control;
  j["text"] = e.text;
  j["row"] = e.row;
  j["column"] = e.column;
  j["key"] = e.key;
  j["scroll"] = scroll_name(e.scroll);
  j["amount"] = e.amount;
  return j;
}

// Reads every member whatever the kind, so a "day" of the wrong type refuses even an event that
// has no use for a day. With only "row": 3 beside the kind, the event has row 3, column -1, amount
// 0 and button kOk.
Event event_from_json(const json& j) {
  if (!j.is_object()) throw std::invalid_argument("an event is a JSON object");
  std::string kind = member<std::string>(j, "kind", "");
  auto k = event_kind(kind);
  if (!k) throw std::invalid_argument("unknown event kind '" + kind + "'");
  Event e;
  e.kind = *k;
  e.stack = member<int>(j, "stack", 0);
  e.window = member<int>(j, "window", 0);
  e.control = member<std::string>(j, "control", "");
  e.text = member<std::string>(j, "text", "");
  // Rows and columns count from 0, so -1 stands for none.
  e.row = member<int>(j, "row", -1);
  e.column = member<int>(j, "column", -1);
  e.key = member<int>(j, "key", 0);
  // The fallback goes through the same lookup as a name that was sent, so it must stay a name
  // scroll_kind() knows; otherwise each event without "scroll" would be refused. The same holds
  // for "ok" below.
  std::string scroll = member<std::string>(j, "scroll", "lines");
  auto s = scroll_kind(scroll);
  if (!s) throw std::invalid_argument("unknown scroll '" + scroll + "'");
  e.scroll = *s;
  e.amount = member<long>(j, "amount", 0);
  std::string button = member<std::string>(j, "button", "ok");
  auto b = button_from_name(button);
  if (!b) throw std::invalid_argument("unknown button '" + button + "'");
  e.button = *b;
  e.day = member<int>(j, "day", 0);
  e.cancelled = member<bool>(j, "cancelled", false);
  return e;
}

}  // namespace platform::ui
