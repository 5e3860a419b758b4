/*
 * Answers questions about a copied session view by linear search, and names the states of an
 * outcome.
 */
#include "platform/ui/view.h"

#include <algorithm>

namespace platform::ui {

bool SessionView::busy() const {
  return std::any_of(stacks.begin(), stacks.end(), [](const StackView& s) { return s.working; });
}

// The pointer leads into this view's own stacks, so it is good only while the view lives and its
// stacks stay unchanged.
const StackView* SessionView::stack(int id) const {
  for (const auto& s : stacks) {
    if (s.id == id) return &s;
  }
  return nullptr;
}

const WindowView* SessionView::window(int id) const {
  // Window ids are unique across the session, so the first match in any stack is the only one.
  for (const auto& s : stacks) {
    for (const auto& w : s.windows) {
      if (w.id == id) return &w;
    }
  }
  return nullptr;
}

std::string_view state_name(Outcome::State state) {
  switch (state) {
    case Outcome::State::kWaiting:
      return "waiting";
    case Outcome::State::kWorking:
      return "working";
    case Outcome::State::kHalted:
      return "halted";
    case Outcome::State::kEnded:
      return "ended";
    case Outcome::State::kRefused:
      return "refused";
  }
  return "?";
}

}  // namespace platform::ui
