// O_ENVIARMAIL tells the user in a message box why the report's mail was not sent.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/ui/driver.h"
#include "platform/ui/open_window.h"
#include "suite/framework/output.h"
#include "tests/suite/framework/output_fixture.h"

namespace {

namespace ui = platform::ui;

TEST(OEnviarMail, AMailNotSentIsToldWithItsReasonAndThePagesStay) {
  outputtest::Scratch scratch;
  // Only the output folder is set, so the mail stops at the missing server and no connection is
  // needed.
  outputtest::ScopedSettings settings(scratch.path() / "qxev.ini");
  const auto folder = scratch.path() / "salidas";
  settings.set("Salidas", "Carpeta", folder.string());
  const auto page = scratch.write("salidas/Informe001.wmf", "pagina");
  // The list and its page are real files in the output folder, so the missing server is the only
  // reason left to report.
  const auto wkt = scratch.write("salidas/Informe.wkt", "#REPORT\n" + page.string() + "\n");

  platform::Session session;
  ui::Driver d(session);
  std::atomic<bool> done{false};
  d.start([&] {
    ui::OpenWindow open(ui::Window{.title = "Informe de Evaluaciones"});
    suite::O_ENVIARMAIL(0, "07", "", "", "", wkt.string(), "Qxev:RptHEV", 1, "");
    done = true;
  });
  // The call waits inside the message box until it is answered, so `done` turns true only after
  // the OK below.
  auto box = d.message_box();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->caption, "Correo");
  EXPECT_EQ(box->icon, ui::Icon::kExclamation);
  EXPECT_EQ(box->text,
            "No se pudo enviar por correo el informe Informe.wkt: no está indicado el servidor de "
            "correo (Servidor, en la sección [Correo] de la configuración). Las páginas siguen en "
            "la carpeta " +
                folder.string() + ".");
  d.answer(ui::kOk);
  EXPECT_TRUE(done);
  // The message says that the pages stay in the folder, and the file must bear that out.
  EXPECT_EQ(outputtest::contents(page), "pagina");
}

}  // namespace
