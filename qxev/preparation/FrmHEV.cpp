// FrmHEV: one evaluation header. Its coded fields are looked up in their masters, its table
// must be a valuation table, and a new header is valued automatically unless said otherwise.
// Deleting a header deletes, through the schema, everything recorded for the evaluation, so a
// header with employees is deleted only once the user has seen what goes with it.
#include <stdexcept>
#include <string>

#include "platform/classes/builders.h"
#include "platform/classes/form.h"
#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/session/request.h"
#include "platform/text/text.h"
#include "platform/ui/message_box.h"
#include "qxev/catalogues/catalogues.h"
#include "qxev/frame/exports.h"
#include "qxev/preparation/preparation.h"
#include "suite/dictionary/dictionary.h"
#include "suite/framework/o_calendar.h"
#include "suite/globals/globals.h"
#include "suite/lookups/lookups.h"
#include "suite/modules/registry.h"

namespace qxev {

QXEV_PROCEDURE(FrmHEV);

namespace {

namespace db = platform::db;
namespace ui = platform::ui;
using platform::text::clip;

ui::Window header_window() {
  ui::Window w = platform::FormWindow()
                     .with_status_bar()
                     .entry("Evaluacion :", "HEV:CNSHEV", "@s20")
                     .entry("Descripción :", "HEV:DESCRIPCION", "@s60")
                     .add({.name = "?Group:1",
                           .kind = ui::ControlKind::kGroup,
                           .text = "Fechas de Validez"})
                     .entry("Inicial :", "HEV:FIV", "@d6")
                     .add(platform::button("?Calendar", "C"))
                     .entry("Final :", "HEV:FFV", "@d6")
                     .add(platform::button("?Calendar:2", "C"))
                     .entry("Preparador :", "HEV:IDPREPARADOR", "@s20")
                     .lookup_button()
                     .drop("Tipo de Valoracion", "HEV:TPVALORACION",
                           {{"Manual", "M"}, {"Automatica", "A"}})
                     .entry("Fecha de Realizacion :", "HEV:FECHAREAL", "@d6")
                     .add(platform::button("?Calendar:3", "C"))
                     .entry("Estado :", "HEV:ESTADO", "@s1")
                     .entry("Documento :", "HEV:CNSFMT", "@s20")
                     .lookup_button()
                     .entry("Ciudad :", "HEV:CIUDAD", "@s5")
                     .lookup_button()
                     .entry("Tabla de Valoracion :", "HEV:CNSHETV", "@s20")
                     .lookup_button()
                     .tab("Comentarios")
                     .text("Texto :", "HEV:TEXTO");
  for (const char* c : {"?HEV:FIV:Prompt", "?HEV:FIV", "?Calendar", "?HEV:FFV:Prompt", "?HEV:FFV",
                        "?Calendar:2"}) {
    w.at(c).parent = "?Group:1";
  }
  return w;
}

// Another module's selector, which every caller of this suite finds registered.
void call_selector(const char* name) {
  if (!suite::ProcedureRegistry::instance().call(name))
    throw std::logic_error(std::string("no selector is registered as ") + name);
}

// The document list is handed nothing and answers in GLO:STRING99; the lookup reads the
// chosen code from the document buffer, as from every other selector.
void select_document() {
  const db::Table& fmt = suite::table("FMT");
  db::buffer(fmt).clear();
  call_selector(suite::lookups::BrwFMT);
  if (platform::GlobalResponse() != platform::kRequestCompleted) return;
  db::Record& chosen = db::buffer(fmt);
  chosen.clear();
  chosen.set("CNSFMT", clip(suite::glo().STRING99));
}

long count_of(db::Database& database, const char* statement, const std::string& evaluation) {
  db::Query q(database, statement);
  q.bind(evaluation);
  long n = 0;
  db::each_or_halt(q, [&n](const soci::row& r) {
    n = static_cast<long>(db::row_number(r, 0));
    return false;
  });
  return n;
}

std::string counted(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The header form. Its own steps are the two that must be able to stop "Aceptar": the
// valuation table's kind, and the question before a header with employees is deleted.
class HeaderForm : public platform::FormManager {
 public:
  HeaderForm()
      : FormManager(this_procedure, header_window(), suite::table("HEV")),
        hetv_(suite::table("HETV")) {}

  // True when the header names no table, or a table that is not there (its lookup stops the
  // form then), or a valuation table. Otherwise the user is told and the cursor goes back to
  // the table's entry.
  bool valuation_table_ok() {
    const std::string code(clip(record().text("CNSHETV")));
    if (code.empty()) return true;
    db::Record table(hetv_);
    table.set("CNSHETV", std::string_view(code));
    db::FileManager lookup(hetv_, table);
    if (lookup.fetch("HETVLLAVE") != db::Outcome::Done) return true;
    if (platform::text::upper(clip(table.text("TIPOESCALA"))) == "V") return true;
    ui::message({.caption = "Atencion",
                 .text = "Esta Tabla no es de valoracion",
                 .icon = ui::Icon::kQuestion,
                 .buttons = ui::kOk,
                 .default_button = ui::kOk});
    window().focus = "?HEV:CNSHETV";
    return false;
  }

  platform::Level TakeAccepted(ui::Event& e) override {
    if (e.kind == ui::EventKind::kPress && ui::same_name(e.control, ok_control)) {
      if (request() == platform::kDeleteRecord) {
        if (!delete_confirmed()) return platform::Level::kNotify;
      } else if (!view_only()) {
        Update();
        if (!valuation_table_ok()) return platform::Level::kNotify;
      }
    }
    return FormManager::TakeAccepted(e);
  }

 private:
  // Nothing to ask for a header without employees. Otherwise the user is told how many
  // employees and result lines go with the header, and "No", the default, keeps them all.
  bool delete_confirmed() {
    const std::string evaluation(clip(record().text("CNSHEV")));
    db::Database& database = db::file(table()).database();
    const long employees =
        count_of(database, "SELECT COUNT(*) FROM HEVE WHERE CNSHEV = ?", evaluation);
    if (employees == 0) return true;
    const long lines = count_of(database, "SELECT COUNT(*) FROM HEVM WHERE CNSHEV = ?", evaluation);
    const std::string description(clip(record().text("DESCRIPCION")));
    const std::string named =
        "La evaluación " + evaluation + (description.empty() ? "" : " (" + description + ")");
    const std::string text =
        named + " tiene " + counted(employees, "empleado a evaluar", "empleados a evaluar") +
        " y " + counted(lines, "línea de resultados", "líneas de resultados") +
        ".|Al borrarla se borran también sus evaluadores, sus empleados, sus resultados, sus "
        "datos adicionales y sus planes de acción.|¿Desea borrar la evaluación?";
    return ui::message({.caption = "Borrar Evaluacion",
                        .text = text,
                        .icon = ui::Icon::kQuestion,
                        .buttons = ui::kYes | ui::kNo,
                        .default_button = ui::kNo}) == ui::kYes;
  }

  const db::Table& hetv_;
};

// A date of the header from the calendar, which keeps the date when cancelled.
void pick_date(HeaderForm& form, const char* column) {
  if (form.view_only() || form.request() == platform::kDeleteRecord) return;
  int day = form.record().date(column);
  suite::O_CALENDAR(day);
  form.record().set(column, day);
}

}  // namespace

void FrmHEV() {
  HeaderForm form;
  form.initial_values = {{"TPVALORACION", platform::Value("A")}};
  form.add_lookup({.entry = "?HEV:IDPREPARADOR",
                   .button = platform::lookup_button_name(1),
                   .table = &suite::table("EMP"),
                   .key = "EMPLLAVE",
                   .selector = [] { call_selector(suite::lookups::SlcEMP); }});
  form.add_lookup({.entry = "?HEV:CNSFMT",
                   .button = platform::lookup_button_name(2),
                   .table = &suite::table("FMT"),
                   .key = "FMTLLAVE",
                   .selector = select_document});
  form.add_lookup({.entry = "?HEV:CIUDAD",
                   .button = platform::lookup_button_name(3),
                   .table = &suite::table("CIU"),
                   .key = "CIULLAVE",
                   .selector = [] { call_selector(suite::lookups::BrwCIU); }});
  // The selector lists valuation tables only; its text would restrict it to one table code.
  form.add_lookup({.entry = "?HEV:CNSHETV",
                   .button = platform::lookup_button_name(4),
                   .table = &suite::table("HETV"),
                   .key = "HETVLLAVE",
                   .selector = [] { SlcHETVv(""); }});
  form.on_accepted("?HEV:CNSHETV", [&form] { form.valuation_table_ok(); });
  form.on_pressed(platform::lookup_button_name(4), [&form] { form.valuation_table_ok(); });
  form.on_pressed("?Calendar", [&form] { pick_date(form, "FIV"); });
  form.on_pressed("?Calendar:2", [&form] { pick_date(form, "FFV"); });
  form.on_pressed("?Calendar:3", [&form] { pick_date(form, "FECHAREAL"); });
  // Whatever the request, a header without a valuation type shows (and, when saved, keeps)
  // the automatic one.
  form.on_opened([&form] {
    if (clip(form.record().text("TPVALORACION")).empty()) form.record().set("TPVALORACION", "A");
    if (form.view_only() || form.request() == platform::kDeleteRecord) {
      for (const char* c : {"?Calendar", "?Calendar:2", "?Calendar:3"}) {
        form.window().at(c).disabled = true;
      }
    }
  });
  form.redisplay_when_opened = true;
  platform::GlobalResponse() = form.Run();
}

}  // namespace qxev
