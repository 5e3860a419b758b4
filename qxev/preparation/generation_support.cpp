#include "qxev/preparation/generation_support.h"

#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/ui/channel.h"

namespace qxev::generation {

void notice(const std::string& caption, const std::string& text, platform::ui::Icon icon) {
  platform::ui::MessageBox box;
  box.caption = caption;
  box.text = text;
  box.icon = icon;
  box.buttons = platform::ui::kOk;
  box.default_button = platform::ui::kOk;
  platform::ui::message(box);
}

bool progress(const std::string& what, long done, long total) {
  const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
  return platform::ui::progress_or_cancel(
      percent, what + ": " + std::to_string(done) + " de " + std::to_string(total) + " empleados");
}

void cancelled(const std::string& caption, const std::string& operation,
               const std::string& evaluation) {
  notice(caption, "Se canceló " + operation + " de la evaluación " + evaluation +
                      "; no se guardó nada.",
         platform::ui::Icon::kInformation);
}

bool evaluation_exists(platform::db::Database& db, const std::string& evaluation) {
  bool found = false;
  // Read for update: two generations of one evaluation take their turns (SQLite's write
  // transactions do so anyway), so that the second one sees what the first one wrote.
  platform::db::Query q(db, "SELECT 1 FROM HEV WHERE CNSHEV = ?" + db.dialect().for_update());
  q.bind(evaluation);
  platform::db::each_or_halt(q, [&](const soci::row&) {
    found = true;
    return false;
  });
  return found;
}

}  // namespace qxev::generation
