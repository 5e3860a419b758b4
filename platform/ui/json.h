#pragma once
// The session's windows, outcomes and events as JSON, for a client that speaks JSON (the web
// window server). Names are snake_case; rows and columns count from 0; a control whose text
// marks a mnemonic carries it upper-cased as "mnemonic".
#include <nlohmann/json_fwd.hpp>

#include "platform/ui/event.h"
#include "platform/ui/view.h"

namespace platform::ui {

nlohmann::json json_of(const Control& control);
nlohmann::json json_of(const Window& window);
nlohmann::json json_of(const SessionView& view);
// {"state": "waiting" | "working" | "halted" | "ended" | "refused", "reason": ..., "view": ...}
nlohmann::json json_of(const Outcome& outcome);
nlohmann::json json_of(const Event& event);

// The event that `json` describes, as json_of(Event) writes it; members left out keep their
// defaults. Throws std::invalid_argument naming the member that is wrong.
Event event_from_json(const nlohmann::json& json);

}  // namespace platform::ui
