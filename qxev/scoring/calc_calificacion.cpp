// O_CALCCALIFICACION: rates the competency result lines of one employee ("I", "P") or of the
// whole current evaluation (any other mode), by the grouped or the direct method, logging the
// configuration gaps it meets; the log is shown at the end when it holds more than its header.
//
// The whole calculation is one transaction: it happens wholly or not at all. The lines are read
// in key order a chunk at a time and rated an employee at a time, what lines share is read
// once, and the values are written back in bulk, so the cost grows with the number of lines,
// no line costs a round trip and the memory it takes does not grow with the evaluation.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/db/database.h"
#include "platform/db/table.h"
#include "platform/session/session.h"
#include "platform/text/dates.h"
#include "platform/text/text.h"
#include "qxev/frame/document_opener.h"
#include "qxev/frame/exports.h"
#include "qxev/scoring/calc_catalog.h"
#include "qxev/scoring/calc_lines.h"
#include "qxev/scoring/calc_log.h"
#include "qxev/scoring/calc_methods.h"
#include "suite/dictionary/dictionary.h"
#include "suite/globals/globals.h"
#include "suite/query/variables.h"

namespace qxev {

namespace {

std::string dotted_date(int day) {
  platform::text::Ymd d = platform::text::civil(day);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d.day, d.month, d.year);
  return buf;
}

// A number taken into a byte, as the flag's type takes it: the integer part, wrapped.
uint8_t as_byte(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<uint8_t>(static_cast<int64_t>(std::trunc(std::clamp(v, -1e15, 1e15))));
}

}  // namespace

void O_CALCCALIFICACION(const std::string& mode_argument) {
  using platform::text::clip;
  platform::Session* session = platform::Session::current();
  if (!session) throw std::logic_error("O_CALCCALIFICACION called outside a host session");
  platform::db::Database& db = session->database();

  // The method and the detail flag are read at every call: a change takes effect at the next.
  const std::string method = platform::text::upper(clip(platform::text::cut(
      suite::LEERVSV_TEXTO("HEVem:TPcalifica", "Forma de Calificacion", "GR"), 4)));
  const bool grouped = method == "GR";
  const bool detail =
      as_byte(suite::LEERVSV_NUMERO("HEVem:ClcCalifDebug", "Forma de Calificacion", 1)) != 0;
  const std::string mode = platform::text::upper(clip(mode_argument));

  scoring::CalcLog log(scoring::log_path());
  log.reset();
  // The log's lines are spelled as the calculation's documents spell them, odd capitals and
  // blanks included ("O_calificacion", "De la Empresa"): whoever reads the log compares them so.
  log.write("-------- Para El Calculo de Calificaciones - Proceso O_calificacion por tipo " +
            std::string(clip(mode_argument)) + " " + dotted_date(platform::text::today()));
  log.write("        El Usuario " + suite::glo().USUARIO + " De la Empresa " +
            std::string(clip(suite::glo().EMPRESA)));
  const uint64_t header_size = log.size();

  // The callers position the current header or employee record; the codes come from there.
  scoring::Selection selection;
  if (mode == "I" || mode == "P") {
    const auto& heve = platform::db::buffer(suite::table("HEVE"));
    selection.cnshev = std::string(heve.text("CNSHEV"));
    selection.empleado = std::string(heve.text("EMPLEADO"));
    selection.whole_evaluation = false;
  } else {
    selection.cnshev = std::string(platform::db::buffer(suite::table("HEV")).text("CNSHEV"));
  }

  {
    platform::db::Transaction transaction(db);
    if (detail) log.write(selection.description());
    scoring::Codes codes;
    scoring::Catalog catalog(db, codes);
    scoring::Rating rating{db, codes, catalog, log, selection, detail, mode != "I"};
    if (grouped)
      scoring::rate_grouped(rating);
    else
      scoring::rate_direct(rating);
    transaction.commit();
  }

  if (log.size() == header_size) {
    log.reset();
    log.close();
    return;
  }
  log.close();
  if (log.exists()) open_document(log.path());
}

QXEV_PROCEDURE(O_CALCCALIFICACION);

}  // namespace qxev
