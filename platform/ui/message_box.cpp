/*
 * Works out the lines, buttons and default answer of a message box from its plain data, translates
 * icons and buttons to names, and passes the box to the display channel of the calling thread for
 * an answer. default_answer() builds on offered(), so the default is a button the user can really
 * see.
 */
#include "platform/ui/message_box.h"

#include <stdexcept>

#include "platform/ui/channel.h"

namespace platform::ui {

std::vector<std::string> MessageBox::lines() const {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t bar = text.find('|', start);
    // "a||b" gives "a", "" and "b", and an empty text gives one empty line, so the result is never
    // empty.
    out.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) return out;
    start = bar + 1;
  }
}

std::vector<Button> MessageBox::offered() const {
  std::vector<Button> out;
  // Walking kButtonOrder fixes the order whatever way the flags were combined, and bits that match
  // no button are ignored.
  for (Button b : kButtonOrder) {
    if (buttons & b) out.push_back(b);
  }
  if (out.empty()) out.push_back(kOk);
  return out;
}

Button MessageBox::default_answer() const {
  auto all = offered();
  for (Button b : all) {
    if (b == default_button) return b;
  }
  // front() is valid because offered() never returns an empty list. With kYes | kNo and a default
  // of kOk, the answer is kYes.
  return all.front();
}

std::string_view icon_name(Icon icon) {
  switch (icon) {
    case Icon::kNone:
      return "none";
    case Icon::kQuestion:
      return "question";
    case Icon::kInformation:
      return "information";
    case Icon::kExclamation:
      return "exclamation";
    case Icon::kHand:
      return "hand";
  }
  return "none";
}

std::string_view button_name(Button button) {
  switch (button) {
    case kOk:
      return "ok";
    case kYes:
      return "yes";
    case kNo:
      return "no";
    case kCancel:
      return "cancel";
    case kRetry:
      return "retry";
    case kAbort:
      return "abort";
    case kIgnore:
      return "ignore";
  }
  return "?";
}

// Searching through button_name() keeps both directions in agreement; the match is exact, case
// included.
std::optional<Button> button_from_name(std::string_view name) {
  for (Button b : kButtonOrder) {
    if (button_name(b) == name) return b;
  }
  return std::nullopt;
}

Button message(const MessageBox& box) {
  DisplayChannel* channel = DisplayChannel::current();
  if (!channel) throw std::logic_error("a message box needs a thread of the display channel");
  return channel->ask(box);
}

}  // namespace platform::ui
