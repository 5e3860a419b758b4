#pragma once
// The other modules' lookups as a window calls them: by registered name through the suite's
// procedure registry, on the driver's thread, with a request and the table's buffer primed.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "suite/globals/globals.h"
#include "suite/lookups/lookups.h"
#include "suite/modules/registry.h"
#include "tests/platform/classes/classes_fixture.h"

namespace lookupstest {

namespace ui = platform::ui;
using Values = std::vector<std::pair<std::string, std::string>>;

class LookupTest : public classestest::WindowTest {
 protected:
  // Adds a row of `table` with the columns given.
  void row(const std::string& table, const Values& values) {
    std::string columns, marks;
    for (const auto& [c, _] : values) {
      columns += (columns.empty() ? "" : ", ") + c;
      marks += marks.empty() ? "?" : ", ?";
    }
    platform::db::Query q(tdb.db(),
                          "INSERT INTO " + table + " (" + columns + ") VALUES (" + marks + ")");
    for (const auto& [_, v] : values) q.bind(v);
    q.execute();
  }

  // Runs the lookup `name` with `request`, after `prepare` (the caller's globals, say) and
  // with the buffer of `table` holding `primed`; when it ends, the response is kept and the
  // buffer's columns `shown` are logged as "buffer A|B".
  void call(const std::string& name, const std::string& table, const Values& primed,
            std::vector<std::string> shown, std::function<void()> prepare = {},
            uint8_t request = platform::kSelectRecord) {
    d.start(
        [=, this] {
          if (prepare) prepare();
          platform::db::Record& b = platform::db::buffer(suite::table(table));
          b.clear();
          for (const auto& [c, v] : primed) b.set(c, std::string_view(v));
          platform::GlobalRequest() = request;
          called = suite::ProcedureRegistry::instance().call(name);
          response = platform::GlobalResponse();
          std::string line = "buffer ";
          for (size_t i = 0; i < shown.size(); ++i)
            line += (i ? "|" : "") + std::string(platform::text::clip(b.text(shown[i])));
          calls.log.add(line);
          after = suite::glo().STRING99;
        },
        name);
  }

  // What the list highlights in its column `column`; empty when nothing.
  std::string highlighted(size_t column) {
    const ui::ListData& l = d.control("?BROWSE:1").list;
    if (l.selected < 0) return "";
    return std::string(
        platform::text::clip(l.rows.at(static_cast<size_t>(l.selected)).cells.at(column).text));
  }
  std::vector<std::string> headers(const std::string& list) {
    std::vector<std::string> out;
    for (const auto& c : d.control(list).list.columns) out.push_back(c.header());
    return out;
  }
  std::string last_line() {
    auto lines = calls.log.lines();
    return lines.empty() ? "" : lines.back();
  }

  std::atomic<bool> called{false};
  std::string after;  // GLO:STRING99 when the lookup ended
};

}  // namespace lookupstest
