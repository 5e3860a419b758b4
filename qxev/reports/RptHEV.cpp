// RptHEV: the evaluation report. It asks for the output device, prints the evaluations of the
// range chosen in the report window with a progress bar, and delivers the pages where the
// device says: the preview (a PDF the user's screen opens), a printer, a PDF file on disk,
// the page files with their page list, and the mail of those.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/classes/builders.h"
#include "platform/classes/report.h"
#include "platform/classes/report_render.h"
#include "platform/classes/window_manager.h"
#include "platform/session/request.h"
#include "platform/text/dates.h"
#include "platform/text/picture.h"
#include "platform/text/text.h"
#include "platform/ui/channel.h"
#include "platform/ui/message_box.h"
#include "qxev/frame/document_opener.h"
#include "qxev/frame/exports.h"
#include "qxev/reports/report_delivery.h"
#include "qxev/reports/reports.h"
#include "suite/framework/output.h"
#include "suite/globals/globals.h"

namespace qxev {

QXEV_PROCEDURE(RptHEV);

namespace {

namespace ui = platform::ui;

ui::Window progress_window() {
  ui::Window w;
  w.add({.name = "?Progress:UserString", .kind = ui::ControlKind::kString,
         .text = "Imprimiendo evaluaciones ..."});
  w.add(platform::button("?Progress:Cancel", "Cancelar"));
  return w;
}

}  // namespace

void RptHEV() {
  suite::FrameworkGlobals& k = suite::ktb();
  suite::SuiteGlobals& g = suite::glo();
  k.PROCESO = this_procedure.key();
  g.FECHA = platform::text::today();
  g.HORA = platform::text::now_hundredths();
  // A thread without a screen (a batch command) has no device window to ask.
  if (!ui::DisplayChannel::current()) {
    // Without a screen the caller has set the device in the output globals.
    platform::GlobalResponse() = reports::deliver_report(true) ? platform::kRequestCompleted
                                                                : platform::kRequestCancelled;
    return;
  }
  suite::O_GETDEV();
  if (platform::GlobalRequest() == platform::kRequestCancelled ||
      platform::text::clip(k.PROCESO).empty()) {
    platform::GlobalResponse() = platform::kRequestCancelled;
    return;
  }
  platform::WindowManager w(this_procedure, progress_window());
  w.offers_security_definition = false;
  w.close_control = "?Progress:Cancel";
  w.on_opened([&] {
    w.set_response(reports::deliver_report(false) ? platform::kRequestCompleted
                                                  : platform::kRequestCancelled);
    w.post_close();
  });
  platform::GlobalResponse() = w.Run();
}

}  // namespace qxev
