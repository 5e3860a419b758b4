/*
 * Maps control kinds to names and classes, and reads the ampersand notation of captions. mnemonic
 * and plain_text walk a text alike, both taking a double ampersand as one literal character, so a
 * change to that rule belongs in both. Nothing here keeps state.
 */
#include "platform/ui/control.h"

#include <cctype>

#include "platform/text/text.h"

namespace platform::ui {

std::string_view kind_name(ControlKind kind) {
  switch (kind) {
    case ControlKind::kPrompt:
      return "prompt";
    case ControlKind::kString:
      return "string";
    case ControlKind::kEntry:
      return "entry";
    case ControlKind::kText:
      return "text";
    case ControlKind::kDropList:
      return "drop";
    case ControlKind::kCheck:
      return "check";
    case ControlKind::kSpin:
      return "spin";
    case ControlKind::kButton:
      return "button";
    case ControlKind::kList:
      return "list";
    case ControlKind::kTree:
      return "tree";
    case ControlKind::kSheet:
      return "sheet";
    case ControlKind::kTab:
      return "tab";
    case ControlKind::kGroup:
      return "group";
    case ControlKind::kImage:
      return "image";
    case ControlKind::kChart:
      return "chart";
  }
  return "?";
}

bool is_list(ControlKind kind) { return kind == ControlKind::kList || kind == ControlKind::kTree; }

bool is_holder(ControlKind kind) {
  return kind == ControlKind::kSheet || kind == ControlKind::kTab || kind == ControlKind::kGroup;
}

std::string Column::header() const {
  if (mark.empty()) return heading;
  return std::string(text::clip(heading)) + mark;
}

char mnemonic(std::string_view text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      // Skips the second ampersand, which would otherwise look like a mark on the next letter:
      // "R&&D &Ok" gives 'O', not 'D'.
      ++i;
      continue;
    }
    // toupper is undefined for most negative values, which a plain char may hold, hence the cast.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

std::string plain_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A single ampersand matches neither branch and is dropped, even at the end of the text.
    if (text[i] != '&') {
      out += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '&') {
      out += '&';
      ++i;
    }
  }
  return out;
}

}  // namespace platform::ui
