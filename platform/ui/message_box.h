#pragma once
// A message box shows a caption, a text with "|" line breaks and an icon over the calling
// thread's windows, and answers with the button the user pressed.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

enum class Icon { kNone, kQuestion, kInformation, kExclamation, kHand };

// Buttons are flags so that a box names the set it offers.
enum Button : unsigned {
  kOk = 1,
  kYes = 2,
  kNo = 4,
  kCancel = 8,
  kRetry = 16,
  kAbort = 32,
  kIgnore = 64,
};
using Buttons = unsigned;

// The buttons in the order a box shows them.
inline constexpr Button kButtonOrder[] = {kOk, kYes, kNo, kCancel, kRetry, kAbort, kIgnore};

struct MessageBox {
  std::string caption{};
  std::string text{};  // "|" breaks the line; blanks around it are part of the text
  Icon icon = Icon::kNone;
  Buttons buttons = kOk;
  Button default_button = kOk;

  // The lines of the text, blanks kept.
  std::vector<std::string> lines() const;
  // The buttons offered, in order; OK alone when the box names none.
  std::vector<Button> offered() const;
  // The default button when it is offered, otherwise the first offered.
  Button default_answer() const;
};

// "none", "question", "information", "exclamation", "hand".
std::string_view icon_name(Icon icon);
// "ok", "yes", "no", "cancel", "retry", "abort", "ignore".
std::string_view button_name(Button button);
std::optional<Button> button_from_name(std::string_view name);

// Shows the box over the calling procedure thread's windows and waits for the answer; throws
// platform::Halt when the session halts or ends meanwhile.
Button message(const MessageBox& box);

}  // namespace platform::ui
