#include "host/web/window_answer.h"

#include "platform/ui/json.h"

namespace host::web {

nlohmann::json window_answer(const platform::ui::Outcome& outcome, WebSession& session) {
  nlohmann::json j = platform::ui::json_of(outcome);
  nlohmann::json documents = nlohmann::json::array();
  for (const auto& d : session.documents().take_offers()) {
    documents.push_back({{"id", d.id},
                         {"name", d.name},
                         {"type", d.content_type},
                         {"url", "/api/document/" + d.id},
                         {"download", "/api/document/" + d.id + "/download"},
                         {"size", d.size},
                         {"shown", d.inline_shown}});
  }
  j["documents"] = std::move(documents);
  return j;
}

}  // namespace host::web
