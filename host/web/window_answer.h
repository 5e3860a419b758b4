#pragma once
// What every window call answers: the outcome of the wait (its state, and the reason of a
// refusal), the session's whole view, and the documents handed out since the last answer.
#include <chrono>
#include <nlohmann/json.hpp>

#include "host/web/web_session.h"
#include "platform/ui/view.h"

namespace host::web {

// How long an event or a start waits for the session to wait for the user again before it
// answers "working", and how long a poll waits.
inline constexpr std::chrono::milliseconds kEventWait{2000};
inline constexpr std::chrono::milliseconds kPollWait{1000};

// {"state", "reason", "view", "documents": [{"id", "name", "type", "url", "download", "size", "shown"}]}
nlohmann::json window_answer(const platform::ui::Outcome& outcome, WebSession& session);

}  // namespace host::web
