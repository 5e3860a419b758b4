// The job competency windows: the options dialog of the global generation of result lines,
// and the list of a job's competencies with the questions of the highlighted one, whose
// choice the caller finds in the OHA and OHAV buffers.
#include <mutex>

#include "suite/framework/users.h"
#include "suite/globals/globals.h"
#include "suite/query/selection.h"
#include "tests/qxev/catalogues/catalogues_fixture.h"

namespace {

using cataloguestest::CatalogueTest;
namespace ui = platform::ui;
namespace db = platform::db;
using V = std::vector<std::string>;

// Also the base of the job competency tests further down, which fill their tables through `exec`.
class CompetencyDialogTest : public CatalogueTest {
 protected:
  void exec(const std::string& sql) {
    db::Query q(tdb.db(), sql);
    q.execute();
  }
};

// The deletion box opens unticked whatever BORRACLA held, so the first case ends with 0 although
// it began with 1. The factors box opens with the previous answer. Cancelling in the last case
// drops both ticks, yet the earlier 1 in BORRACLA does not come back.
TEST_F(CompetencyDialogTest, TheDialogAsksAfreshForDeletionAndKeepsTheFactorsAnswer) {
  struct Case {
    unsigned char delete_before, factors_before;
    bool toggle_delete, toggle_factors;
    const char* button;
    unsigned char delete_after, factors_after;
    int response;
  };
  const std::vector<Case> cases = {
      {1, 1, false, false, "?BUTTON3", 0, 1, platform::kRequestCompleted},
      {0, 0, true, true, "?BUTTON3", 1, 1, platform::kRequestCompleted},
      {0, 1, false, true, "?BUTTON3", 0, 0, platform::kRequestCompleted},
      {1, 0, true, true, "?CANCEL", 0, 0, platform::kRequestCancelled},
  };
  for (const auto& c : cases) {
    // Reads like "00 delete factors ?BUTTON3": the two starting values, the boxes toggled and the
    // button pressed.
    SCOPED_TRACE(std::to_string(c.delete_before) + std::to_string(c.factors_before) +
                 (c.toggle_delete ? " delete" : "") + (c.toggle_factors ? " factors " : " ") +
                 c.button);
    // Both globals must be set before the window opens, as its boxes take their first state then.
    suite::glo().BORRACLA = c.delete_before;
    suite::glo().GENFACTORES = c.factors_before;
    start("WinGenOHAV");
    EXPECT_EQ(d.window().title, "Generacion Global de Competencias");
    EXPECT_EQ(d.control("?GLO:BORRACLA").text, "Borrar Seleccion Anteriror ?");
    EXPECT_EQ(d.control("?GLO:GENFACTORES").text, "Genera Ademas Factores de Evaluacion?");
    EXPECT_EQ(d.control("?BUTTON3").text, "Continuar ");
    EXPECT_EQ(d.control("?CANCEL").text, "Cancelar");
    // Expected to be 0 in every case, also where `delete_before` is 1.
    EXPECT_EQ(d.control("?GLO:BORRACLA").value, "0");
    EXPECT_EQ(d.control("?GLO:GENFACTORES").value, c.factors_before ? "1" : "0");
    if (c.toggle_delete) d.press("?GLO:BORRACLA");
    if (c.toggle_factors) d.press("?GLO:GENFACTORES");
    d.press(c.button);
    EXPECT_EQ(response, c.response);
    EXPECT_EQ(suite::glo().BORRACLA, c.delete_after);
    EXPECT_EQ(suite::glo().GENFACTORES, c.factors_after);
  }
}

class JobCompetenciesTest : public CompetencyDialogTest {
 protected:
  // The rows are chosen to catch loose matching. J2 has no competencies, but J2X starts with the
  // same letters. H2 has a weight but no row in HAB. J2 has a question under H1, which must not
  // appear among J1's. Q2 is inserted before Q1, so the order expected later has to come from the
  // window.
  void SetUp() override {
    exec(
        "INSERT INTO OFI (OFICIO, DESCRIPCION) VALUES ('J1', 'Analista'), ('J2', 'Sin "
        "competencias')");
    exec("INSERT INTO HAB (HABILIDAD, DESCRIPCION) VALUES ('H1', 'Liderazgo')");
    exec(
        "INSERT INTO OHA (OFICIO, HABILIDAD, PESO) VALUES ('J1', 'H1', 60), ('J1', 'H2', 40), "
        "('J2X', 'H1', 10)");
    exec(
        "INSERT INTO OHAV (OFICIO, HABILIDAD, CODPREGUNTA, FACTOR, PREGUNTA) VALUES "
        "('J1', 'H1', 'Q2', 2, 'Motiva al equipo'), ('J1', 'H1', 'Q1', 1.5, 'Dirige'), "
        "('J1', 'H2', 'Q9', 1, 'Negocia'), ('J2', 'H1', 'Q5', 1, 'De otro oficio')");
  }
  // The list on the job `job`, as the results form opens it; when it ends, the competency and
  // question it left are in `left` ("job/competency/question").
  void open(const std::string& job, uint8_t request = platform::kSelectRecord) {
    // The lambda plays the calling procedure: it reads the job's row, sets the request, and gets
    // control back only when the window has ended. Only then do the OHA and OHAV buffers hold the
    // outcome.
    d.start(
        [this, job, request] {
          read("OFI", {{"OFICIO", job}});
          platform::GlobalRequest() = request;
          suite::ProcedureRegistry::instance().call("QXEV:SLCOFIOHAV");
          const db::Record& oha = db::buffer(suite::table("OHA"));
          const db::Record& ohav = db::buffer(suite::table("OHAV"));
          // Locked only after the window has ended; holding it during the call would block
          // `left()` for as long as the window stayed open.
          std::lock_guard g(mutex_);
          response = platform::GlobalResponse();
          // Blank buffers give "//", which is how a window that returned nothing is recognised.
          left_ = std::string(platform::text::clip(oha.text("OFICIO"))) + "/" +
                  std::string(platform::text::clip(oha.text("HABILIDAD"))) + "/" +
                  std::string(platform::text::clip(ohav.text("CODPREGUNTA")));
        },
        "SlcOFIOHAV");
  }
  // Returns a copy made under the lock. Until the window ends it is "not ended", which differs
  // from the "//" of an empty result.
  std::string left() {
    std::lock_guard g(mutex_);
    return left_;
  }
  V questions() { return column("?LIST:2", 0); }

 private:
  std::mutex mutex_;
  std::string left_ = "not ended";
};

// Follows one window through highlighting, typing, sorting and choosing, so each step starts from
// the state the one before it left.
TEST_F(JobCompetenciesTest, TheJobsCompetenciesWithTheQuestionsOfTheHighlightedOne) {
  open("J1");
  EXPECT_EQ(d.window().title, "Evaluaciones de Competencias para el Ofico");
  EXPECT_EQ(platform::text::clip(d.control("?OHA:OFICIO").value), "J1");
  EXPECT_EQ(platform::text::clip(d.control("?OFI:DESCRIPCION").value), "Analista");
  EXPECT_EQ(headers("?BROWSE:1"), (V{"Habilidad", "Descripcion", "Peso"}));
  EXPECT_EQ(headers("?LIST:2"), (V{"Codigo", "Factor", "Pregunta"}));
  EXPECT_EQ(d.control("?Tab:1").text, "Por Competencia");
  EXPECT_EQ(d.control("?Tab:2").text, "Evaluaciones");
  EXPECT_EQ(d.control("?OHA:HABILIDAD:Prompt").text, "Competencia :");
  EXPECT_EQ(d.control("?SELECT").text, "&Seleccionar");
  EXPECT_EQ(d.control("?CLOSE").text, "Salir");
  EXPECT_EQ(d.control("?HELP").text, "Ayuda");
  // A competency without its own row shows no description.
  EXPECT_EQ(column("?BROWSE:1", 1), (V{"Liderazgo", ""}));
  EXPECT_EQ(column("?BROWSE:1", 2), (V{"     60.00", "     40.00"}));
  // Q1 comes first although it was inserted second.
  EXPECT_EQ(d.rows("?LIST:2"),
            (std::vector<V>{{"Q1", "  1.50", "Dirige"}, {"Q2", "  2.00", "Motiva al equipo"}}));
  d.select("?BROWSE:1", 1);
  EXPECT_EQ(questions(), V{"Q9"});
  d.select("?BROWSE:1", 0);
  EXPECT_EQ(questions(), (V{"Q1", "Q2"}));
  // Typed codes position both lists.
  d.type("?OHA:HABILIDAD", "H2");
  EXPECT_EQ(d.control("?BROWSE:1").list.selected, 1);
  EXPECT_EQ(questions(), V{"Q9"});
  // The competencies sort by their headers; the questions stay those of the highlighted one.
  d.click_header("?BROWSE:1", 2);
  // Column 2 is the weight, sorted upwards: 40 before 60 puts H2 on top, so H1 is now row 1, which
  // the next step highlights.
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"H2", "H1"}));
  d.select("?BROWSE:1", 1);
  EXPECT_EQ(questions(), (V{"Q1", "Q2"}));
  d.choose_tab("?Tab:2");
  d.locate("?LIST:2", "Q2");
  // The locator moves the highlight to the second question, and that is the one the choice
  // returns.
  EXPECT_EQ(d.control("?LIST:2").list.selected, 1);
  d.press("?SELECT");
  EXPECT_EQ(response, platform::kRequestCompleted);
  EXPECT_EQ(left(), "J1/H1/Q2") << "the competency chosen and the question highlighted last";
}

// A job without competencies and a job outside the user's range behave alike: both lists are
// empty, yet ?SELECT still completes, with blank buffers.
TEST_F(JobCompetenciesTest, WhatTheWindowReturnsByJobAndByHowItCloses) {
  struct Case {
    const char* job;
    const char* filter;  // the user's job range; empty: none
    const char* button;
    int response;
    const char* left;
  };
  const std::vector<Case> cases = {
      {"J2", "", "?SELECT", platform::kRequestCompleted, "//"},    // no competencies
      {"J1", "K0", "?SELECT", platform::kRequestCompleted, "//"},  // outside the user's jobs
      {"J1", "J0", "?SELECT", platform::kRequestCompleted, "J1/H1/Q1"},
      {"J1", "", "?CLOSE", platform::kRequestCancelled, "J1/H1/Q1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.job) + " " + c.filter + " " + c.button);
    if (*c.filter) {
      // The user code is built from the filter (UK0, UJ0), so no user is added twice.
      suite::ktb().USUARIO = std::string("U") + c.filter;
      ASSERT_TRUE(suite::add_user({suite::ktb().USUARIO, "Con filtro", "", false, true, ""}));
      // The range runs from the filter to its first letter followed by 9: K0 to K9 leaves J1 out,
      // J0 to J9 lets it in.
      suite::add_job_filter(suite::ktb().USUARIO, c.filter, std::string(c.filter, 1) + "9");
    } else {
      // Set each time, because the case before may have left a user with a range.
      suite::ktb().USUARIO = "SINFILTRO";
    }
    open(c.job);
    // Converted to a string so that the characters are compared and not the pointers.
    if (std::string(c.left) == "//") {
      EXPECT_TRUE(d.rows("?BROWSE:1").empty());
      EXPECT_TRUE(d.rows("?LIST:2").empty());
    }
    d.press(c.button);
    EXPECT_EQ(response, c.response);
    // The buffers are compared only after a completed choice; after ?CLOSE the response alone is
    // checked.
    if (c.response == platform::kRequestCompleted) {
      EXPECT_EQ(left(), c.left);
    }
  }
}

// The request passed by the caller decides this: without a selection request the button is hidden,
// and closing reports a cancelled request.
TEST_F(JobCompetenciesTest, OpenedOnlyToLookTheWindowOffersNoChoice) {
  open("J1", platform::kNoRequest);
  EXPECT_TRUE(d.control("?SELECT").hidden);
  d.press("?CLOSE");
  EXPECT_EQ(response, platform::kRequestCancelled);
}

}  // namespace
