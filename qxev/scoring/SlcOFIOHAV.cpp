// SlcOFIOHAV: the competencies of the current job and, for the highlighted one, its
// questions. Chosen, the competency is left in the OHA buffer and the question highlighted
// last in the OHAV buffer, where the caller takes them from.
#include <optional>
#include <string>

#include "platform/classes/builders.h"
#include "platform/classes/window_manager.h"
#include "platform/db/record.h"
#include "platform/db/table.h"
#include "platform/session/request.h"
#include "platform/text/text.h"
#include "qxev/frame/exports.h"
#include "qxev/scoring/scoring.h"
#include "suite/dictionary/dictionary.h"
#include "suite/globals/globals.h"
#include "suite/query/selection.h"

namespace qxev {

// Links two lists through one job code, copied from the OFI buffer when the window is built, so
// that buffer must hold the job before the call. The list ranges are lambdas, which lets the
// questions follow the competency highlighted at the time they are read. TakeEvent hands events to
// the base class, then compares the highlighted competency with listed_for_ and reloads the
// questions only when the two differ.
QXEV_PROCEDURE(SlcOFIOHAV);

namespace {

namespace db = platform::db;
namespace ui = platform::ui;
namespace text = platform::text;

constexpr const char* kCompetencies = "?BROWSE:1";
constexpr const char* kQuestions = "?LIST:2";
constexpr const char* kSelect = "?SELECT";

ui::Window competencies_window() {
  ui::Window w;
  w.add({.name = "?OHA:OFICIO",
         .kind = ui::ControlKind::kString,
         .picture = "@s12",
         .field = "OFI:OFICIO"});
  w.add({.name = "?OFI:DESCRIPCION",
         .kind = ui::ControlKind::kString,
         .picture = "@s150",
         .field = "OFI:DESCRIPCION"});
  // This list names no parent tab, while the questions list belongs to ?Tab:2. Descripcion has no
  // field because the constructor computes it as column 1, counting from 0.
  w.add(platform::list_control(
      kCompetencies,
      {{.heading = "Habilidad", .picture = "@s4", .field = "OHA:HABILIDAD", .width = 9},
       {.heading = "Descripcion", .picture = "@s100", .width = 50},
       {.heading = "Peso", .picture = "@n10.2", .field = "OHA:PESO", .width = 10}},
      6));
  platform::add_tab(w, "?Sheet", "?Tab:1", "Por Competencia");
  platform::add_entry(w, "Competencia :", "OHA:HABILIDAD", "@s4", "?Tab:1");
  platform::add_tab(w, "?Sheet", "?Tab:2", "Evaluaciones");
  w.add(platform::list_control(
      kQuestions,
      {{.heading = "Codigo", .picture = "@s20", .field = "OHAV:CODPREGUNTA", .width = 20},
       {.heading = "Factor", .picture = "@n6.2", .field = "OHAV:FACTOR", .width = 8},
       {.heading = "Pregunta", .picture = "@s255", .field = "OHAV:PREGUNTA", .width = 60}},
      6, "?Tab:2"));
  w.add(platform::button(kSelect, "&Seleccionar"));
  w.add(platform::button("?CLOSE", "Salir"));
  w.add(platform::button("?HELP", "Ayuda"));
  w.focus = kCompetencies;
  return w;
}

// The description of a competency; blank when it has no row.
std::string competency_description(std::string_view code) {
  // The lookup uses a record of its own, so drawing the list leaves the shared HAB buffer alone.
  // The text is returned as a copy because that record ends with the function.
  const db::Table& hab = suite::table("HAB");
  db::Record found(hab);
  found.set("HABILIDAD", code);
  db::FileManager read(hab, found);
  if (read.fetch("HABLLAVE") != db::Outcome::Done) return {};
  return std::string(found.text("DESCRIPCION"));
}

class CompetencyWindow : public platform::WindowManager {
 public:
  CompetencyWindow()
      : WindowManager(this_procedure, competencies_window()),
        job_(text::clip(db::buffer(suite::table("OFI")).text("OFICIO"))) {
    bind(suite::table("OFI"));
    close_control = "?CLOSE";
    // The job is the same for every row: it passes the user's selection or shows nothing.
    suite::ktb().SELFSV.assign(1, job_);
    allowed_ = suite::O_VERSELFSV();

    competencies_ = &add_list(kCompetencies, suite::table("OHA"));
    competencies_->order({"OHALLAVE", "?Tab:1", "?OHA:HABILIDAD"})
        .range("OFICIO", [this] { return platform::Value(job_); })
        .compute(
            1,
            [](const db::Record& row) {
              return ui::Cell{.text = text::format(text::Picture::parse("@s100"),
                                                   competency_description(row.text("HABILIDAD")))};
            })
        .select_button(kSelect)
        .sortable_headers();
    // The range keeps rows whose OFICIO equals job_ and this filter keeps rows whose OFICIO
    // differs, so no row passes both. For job A10, a row of A10 fails the filter and a row of B20
    // is outside the range: the list stays empty.
    if (!allowed_) {
      competencies_->filter("OFICIO", platform::Compare::kNotEqual,
                            [this] { return platform::Value(job_); });
    }
    questions_ = &add_list(kQuestions, suite::table("OHAV"));
    questions_->order({.key = "OHAVLLAVE"})
        .range("OFICIO", [this] { return platform::Value(job_); })
        .range("HABILIDAD", [this] { return platform::Value(shown_competency()); });
  }

  // The press is caught before the base class sees it when no row is highlighted. The response is
  // still kRequestCompleted, so a caller has to look at the cleared OHA buffer to learn that
  // nothing was chosen.
  platform::Level TakeEvent(ui::Event& e) override {
    // Chosen with no competency listed, the window returns with none and no question.
    if (e.kind == ui::EventKind::kPress && ui::same_name(e.control, kSelect) &&
        request() == platform::kSelectRecord && !competencies_->selected()) {
      db::buffer(suite::table("OHA")).clear();
      db::buffer(suite::table("OHAV")).clear();
      set_response(platform::kRequestCompleted);
      post_close();
      return platform::Level::kNotify;
    }
    platform::Level level = WindowManager::TakeEvent(e);
    // The questions are those of the competency highlighted now.
    if (level != platform::Level::kFatal && shown_competency() != listed_for_) {
      // Recorded along with the reload, so later events on the same competency leave the questions
      // where the user scrolled them.
      listed_for_ = shown_competency();
      questions_->reset_to_top();
    }
    return level;
  }

 private:
  std::string shown_competency() const {
    const db::Record* row = competencies_->selected();
    return row ? std::string(row->text("HABILIDAD")) : std::string();
  }

  int Init() override {
    int level = WindowManager::Init();
    // Noted after the base class has initialised, so the first event reloads the questions only if
    // the highlight has moved since.
    listed_for_ = shown_competency();
    return level;
  }

  std::string job_;
  bool allowed_ = true;
  platform::BrowseClass* competencies_ = nullptr;
  platform::BrowseClass* questions_ = nullptr;
  std::string listed_for_;
};

}  // namespace

void SlcOFIOHAV() {
  CompetencyWindow w;
  platform::GlobalResponse() = w.Run();
}

}  // namespace qxev
