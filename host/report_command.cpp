// qxev report: the evaluation report of a range of evaluations, without a window, for
// scheduled runs. It goes to a PDF file, a printer or the mail (the page files and their page
// list mailed), or the page files alone; with none of them, to a PDF in the output folder. Every file written is named
// on standard output; a report that could not be delivered ends the command with 1.
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/batch.h"
#include "host/module_loader.h"
#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/session/request.h"
#include "platform/text/dates.h"
#include "platform/text/text.h"
#include "suite/dictionary/dictionary.h"
#include "suite/framework/companies.h"
#include "suite/framework/output.h"
#include "suite/framework/printing.h"
#include "suite/globals/globals.h"
#include "suite/modules/registry.h"

namespace host {

namespace {

// An empty string means that the option was not given; report relies on this to choose defaults
// and the destination.
struct ReportOptions {
  std::string url, from, to, start, end, pdf, pages, printer;
  std::vector<std::string> items;
  bool mail = false;
  int copies = 1;
};

// Runs a query with the values bound to its placeholders in order, and returns the first column of
// each row, clipped, in the order the query gives.
std::vector<std::string> codes(platform::db::Database& db, const std::string& sql,
                               const std::vector<std::string>& values) {
  platform::db::Query q(db, sql);
  for (const auto& v : values) q.bind(v);
  std::vector<std::string> out;
  platform::db::each_or_halt(q, [&](const soci::row& r) {
    out.emplace_back(platform::text::clip(platform::db::row_text(r, 0)));
    return true;
  });
  return out;
}

std::optional<int> day_of(const std::string& iso) { return platform::text::parse_iso_date(iso); }

// A file named with a folder is taken as given; a bare name goes into the output folder.
std::optional<std::string> output_file(const std::string& name) {
  // "./a.pdf" contains a slash and is used as it stands, while "a.pdf" gets its folder from
  // output_path.
  if (name.find('/') != std::string::npos) return name;
  const suite::OutputPath p = suite::output_path(name);
  if (!p.ok()) {
    std::cerr << "qxev: " << p.error << "\n";
    return std::nullopt;
  }
  return p.path;
}

// Passes the request to the module through global variables: QXEV:RPTHEV is called by name without
// arguments, so the range, formats, items and destination must all be set before the call. The
// outcome comes back the same way, in GlobalResponse. Bad dates, an unusable output name or an
// entry that is not registered end with 1.
int report(const ReportOptions& o, platform::Session& session) {
  if (suite::installed_version(session.database()) == 0) {
    std::cerr << "qxev: la base de datos no tiene esquema; ejecute primero qxev db init\n";
    return 1;
  }
  suite::SuiteGlobals& g = suite::glo();
  suite::FrameworkGlobals& k = suite::ktb();
  g.E_D = o.from;
  // Without --to the range is a single evaluation: both ends take the value of --from.
  g.E_H = o.to.empty() ? o.from : o.to;
  // Stays 0 unless both dates below are good; only then is it set to 1 together with the two
  // limits.
  g.RANGFECHAS = 0;
  if (!o.start.empty() || !o.end.empty()) {
    const auto start = day_of(o.start), end = day_of(o.end);
    // Either option alone is enough to enter this block, but both values must parse as dates to go
    // on.
    if (!start || !end) {
      std::cerr << "qxev: --since y --until van juntas, como fechas AAAA-MM-DD\n";
      return 1;
    }
    g.RANGFECHAS = 1;
    g.F_I = *start;
    g.F_F = *end;
  }
  g.USUARIO = session.user();
  k.USUARIO = session.user();
  // When the database names no company, both globals keep the values they had.
  if (auto company = suite::database_company()) {
    g.EMPRESA = company->name;
    k.COMPANIA = company->code;
  }
  const auto formats = codes(session.database(),
                             "SELECT CNSFMT FROM FMT WHERE TP_FMT = ? ORDER BY CNSFMT", {"Ev"});
  // The first format in code order is the one used. It has to be set before the next query, which
  // binds it to find the items.
  g.FORMATOEV = formats.empty() ? "" : formats.front();
  // Items given by the user keep the order they were typed in; otherwise all the items of the
  // format are taken by PRIORIDAD, with the code deciding between equal ones.
  g.QTX = o.items.empty()
              ? codes(session.database(),
                      "SELECT CNSFMTM FROM FMTM WHERE CNSFMT = ? ORDER BY PRIORIDAD, CNSFMTM",
                      {g.FORMATOEV})
              : o.items;
  k.NCOPIAS = o.copies;
  // Cleared first, so that a destination without a file does not inherit an earlier name.
  k.TMPFILE.clear();
  // The command line admits at most one of these destinations, so the order of the tests does not
  // matter. The last branch is the default when none was given.
  if (!o.pdf.empty()) {
    k.DESTINO = suite::kDestinoDisco;
    const auto file = output_file(o.pdf);
    if (!file) return 1;
    k.TMPFILE = *file;
  } else if (!o.pages.empty()) {
    k.DESTINO = suite::kDestinoMetaFile;
    const auto file = output_file(o.pages);
    if (!file) return 1;
    k.TMPFILE = *file;
  } else if (!o.printer.empty()) {
    k.DESTINO = suite::kDestinoImpresora;
    k.GENPRINT = o.printer;
  } else if (o.mail) {
    k.DESTINO = suite::kDestinoEmail;
  } else {
    k.DESTINO = suite::kDestinoPantalla;
  }
  // Set to cancelled beforehand, so that a report which returns without marking itself completed
  // gives 1 and not the result of some earlier request.
  platform::GlobalResponse() = platform::kRequestCancelled;
  if (!suite::ProcedureRegistry::instance().call("QXEV:RPTHEV")) {
    std::cerr << "qxev: el módulo no exporta RptHEV\n";
    return 1;
  }
  g.QTX.clear();
  return platform::GlobalResponse() == platform::kRequestCompleted ? 0 : 1;
}

}  // namespace

void add_report_command(CLI::App& app) {
  auto o = std::make_shared<ReportOptions>();
  auto* cmd = app.add_subcommand("report", "imprime el informe de evaluaciones de un rango");
  add_db_option(*cmd, o->url);
  cmd->add_option("--from", o->from, "primera evaluación del rango (HEV:CNSHEV)")->required();
  cmd->add_option("--to", o->to, "última evaluación del rango (la primera cuando falta)");
  // The delimiter splits one argument into several items: A,B gives two, in that order.
  cmd->add_option("--items", o->items,
                  "información que se imprime (FMTM:CNSFMTM), en orden; todas cuando falta")
      ->delimiter(',');
  cmd->add_option("--since", o->start, "solo evaluaciones que empiezan desde esta fecha (AAAA-MM-DD)");
  cmd->add_option("--until", o->end, "solo evaluaciones que empiezan hasta esta fecha (AAAA-MM-DD)");
  auto* pdf = cmd->add_option("--to-pdf", o->pdf, "archivo PDF en que se escribe el informe");
  auto* pages = cmd->add_option(
      "--to-pages", o->pages,
      "nombre base de los archivos de página (BASE001.wmf, ...) y de su lista BASE.wkt");
  auto* printer = cmd->add_option("--printer", o->printer, "impresora CUPS en que se imprime");
  auto* mail = cmd->add_flag("--mail", o->mail,
                             "envía las páginas por correo al destinatario de la compañía");
  // An exclusion in CLI11 works in both directions, so each pair is named once: 3 + 2 + 1 = 6
  // pairs cover the four destinations.
  pdf->excludes(pages)->excludes(printer)->excludes(mail);
  pages->excludes(printer)->excludes(mail);
  printer->excludes(mail);
  cmd->add_option("--copies", o->copies, "copias impresas")
      ->check(CLI::Range(suite::kMinCopies, suite::kMaxCopies));
  cmd->callback([o] {
    // Declared outside the try because the module must stay loaded until the callback ends: report
    // finds its procedure in the registry only while the module is there. Loading happens outside
    // run_batch, so its errors are caught and printed here.
    std::unique_ptr<LoadedModule> module;
    try {
      module = LoadedModule::load(module_path());
    } catch (const std::exception& e) {
      std::cerr << "qxev: " << e.what() << "\n";
      throw CLI::RuntimeError(1);
    }
    // A batch run gives the module neither an error reporter nor settings.
    module->init(nullptr, nullptr);
    int rc = run_batch(o->url, [o](platform::Session& s) { return report(*o, s); });
    // Runs before the result is tested, so the module is shut down after a failed report too, and
    // after run_batch has closed the session.
    module->kill();
    if (rc != 0) throw CLI::RuntimeError(rc);
  });
}

}  // namespace host
