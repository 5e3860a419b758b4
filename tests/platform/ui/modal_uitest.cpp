// Message boxes, the calendar and the file dialog: each waits over the thread's windows for its
// own answer, and takes nothing else meanwhile.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/session/errors.h"
#include "platform/text/dates.h"
#include "platform/ui/calendar.h"
#include "platform/ui/driver.h"
#include "platform/ui/file_dialog.h"
#include "tests/platform/ui/ui_windows.h"

namespace {

namespace ui = platform::ui;
namespace fs = std::filesystem;
using uitest::Log;

// A window whose "?Ask" runs `ask` and shows the answer it gives in the entry.
void asker(Log& log, const std::function<std::string()>& ask) {
  ui::Window w = uitest::dialog("Preguntas");
  w.add(uitest::button("?Ask"));
  uitest::run_dialog(std::move(w), log, [&](ui::OpenWindow& open, const ui::Event& e) {
    // The call to ask blocks inside this handler until the user answers, and the entry is written
    // after that. Tests read "?Entry" to learn what the waiting call returned.
    if (e.kind == ui::EventKind::kPress && e.control == "?Ask") open->at("?Entry").value = ask();
  });
}

const ui::MessageBox kSecurity{
    .caption = "QXEV VERSION 1.0",
    .text = "Define Seguridad en Qxev| para el Procedimiento :| ? Qxev:FrmFTE",
    .icon = ui::Icon::kInformation,
    .buttons = ui::kYes | ui::kCancel,
    .default_button = ui::kCancel};

TEST(MessageBox, TheUserSeesItOverTheWindowAndItsAnswerReturns) {
  struct Case {
    ui::Button pressed;
    const char* shown;
  };
  // Each answer gets a new session and driver, so nothing left from the first round can supply the
  // second one's result.
  for (const Case& c : {Case{ui::kYes, "yes"}, Case{ui::kCancel, "cancel"}}) {
    platform::Session session;
    ui::Driver d(session);
    Log log;
    d.start(
        [&] { asker(log, [] { return std::string(ui::button_name(ui::message(kSecurity))); }); },
        "preguntas");
    // The press returns while the handler is still inside ui::message, which is what lets the test
    // examine the open box before answering it.
    d.press("?Ask");
    auto box = d.message_box();
    ASSERT_TRUE(box) << c.shown;
    EXPECT_EQ(box->caption, "QXEV VERSION 1.0");
    // Each bar in the text starts a new line and the spaces after it stay, so the second and third
    // lines begin with a blank.
    EXPECT_EQ(box->lines(),
              (std::vector<std::string>{"Define Seguridad en Qxev",
                                        " para el Procedimiento :", " ? Qxev:FrmFTE"}));
    EXPECT_EQ(box->icon, ui::Icon::kInformation);
    EXPECT_EQ(box->offered(), (std::vector<ui::Button>{ui::kYes, ui::kCancel}));
    EXPECT_EQ(box->default_answer(), ui::kCancel);
    EXPECT_EQ(d.window().title, "Preguntas") << "the window stays under the box";

    d.answer(c.pressed);
    EXPECT_FALSE(d.message_box()) << c.shown;
    // The name in the entry proves that the button went back through the waiting call to the
    // procedure, not just that the box closed.
    EXPECT_EQ(d.control("?Entry").value, c.shown);
  }
}

TEST(MessageBox, WhileItWaitsOnlyAnOfferedAnswerIsTaken) {
  platform::Session session;
  ui::Driver d(session);
  Log log;
  d.start([&] { asker(log, [] { return std::string(ui::button_name(ui::message(kSecurity))); }); },
          "preguntas");
  d.press("?Ask");
  // Counted once the box is open, so a refused event that still reached the window's handler would
  // show up as a longer log.
  size_t logged = log.size();
  struct Case {
    const char* name;
    ui::Event event;
    std::string reason;
  };
  // In "offers no no button" the second "no" is the name of the refused button. The date case
  // shows that an answer meant for another kind of dialog is refused as well.
  const Case cases[] = {
      {"a press on the window", ui::Event::press("?OK"), "waits for an answer to its message box"},
      {"closing the window", ui::Event::close(), "waits for an answer to its message box"},
      {"a button not offered", ui::Event::answer(ui::kNo), "offers no no button"},
      {"a date", ui::Event::date_picked(1000), "waits for an answer to its message box"},
  };
  for (const auto& c : cases) {
    // A refusal comes back as a state with a reason, and the same box goes on waiting, so the
    // cases can run one after another on one driver.
    ui::Outcome o = d.send(c.event);
    EXPECT_EQ(o.state, ui::Outcome::State::kRefused) << c.name;
    EXPECT_NE(o.reason.find(c.reason), std::string::npos) << c.name << ": " << o.reason;
  }
  EXPECT_EQ(log.size(), logged);
  EXPECT_TRUE(d.message_box());
  d.answer(ui::kYes);
  EXPECT_EQ(d.control("?Entry").value, "yes");
}

TEST(MessageBox, ABoxWithoutButtonsOffersOkAndADefaultNotOfferedFallsToTheFirst) {
  platform::Session session;
  ui::Driver d(session);
  Log log;
  d.start([&] {
    asker(log, [] {
      // OK is not among No and Retry, so it cannot stay the default; the first button offered, No,
      // takes its place.
      return std::string(ui::button_name(ui::message(
          {.text = "Aviso", .buttons = ui::kNo | ui::kRetry, .default_button = ui::kOk})));
    });
  });
  d.press("?Ask");
  // The default is already corrected in the box that the client sees, so a client can trust the
  // member without checking it against the buttons.
  EXPECT_EQ(d.message_box()->default_button, ui::kNo);
  d.answer(ui::kRetry);
  EXPECT_EQ(d.control("?Entry").value, "retry");

  platform::Session other;
  ui::Driver e(other);
  e.start([&] {
    // A mask of 0 would leave a box that nobody could answer and a thread that waits for good, so
    // OK is offered instead.
    asker(log,
          [] { return std::string(ui::button_name(ui::message({.text = "x", .buttons = 0}))); });
  });
  e.press("?Ask");
  EXPECT_EQ(e.message_box()->offered(), std::vector<ui::Button>{ui::kOk});
  e.answer(ui::kOk);
  EXPECT_EQ(e.control("?Entry").value, "ok");
}

TEST(MessageBox, AnErrorReportedOnAWindowThreadIsShownAsAMessageBox) {
  platform::Session session;
  ui::Driver d(session);
  Log log;
  platform::ErrorClass reporter;
  d.start([&] {
    asker(log, [&] {
      // The procedure name is set to something other than the window title, so the caption check
      // can tell which of the two was used.
      reporter.set_procedure_name("Qxev:FrmTST");
      reporter.report(platform::ErrorCode::DuplicateKey,
                      platform::error_text(platform::ErrorCode::DuplicateKey));
      // This line is reached only when report returns, which is after the box is answered; finding
      // the text in the entry shows that the procedure went on.
      return std::string("despues del aviso");
    });
  });
  d.press("?Ask");
  auto box = d.message_box();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->caption, "Preguntas") << "the window the user looks at, not the procedure key";
  EXPECT_EQ(box->text, "Ya existe un registro con esa llave");
  EXPECT_EQ(box->icon, ui::Icon::kExclamation);
  EXPECT_EQ(box->offered(), std::vector<ui::Button>{ui::kOk});
  d.answer(ui::kOk);
  EXPECT_EQ(d.control("?Entry").value, "despues del aviso") << "the window stays open";
}

TEST(Calendar, ReturnsTheDayPickedOrTheSameDayWhenCancelled) {
  const int start = platform::text::day_number(2024, 3, 15);
  const int picked = platform::text::day_number(2024, 4, 1);
  struct Case {
    const char* name;
    std::function<void(ui::Driver&)> act;
    int expected;
  };
  const Case cases[] = {
      {"picked", [&](ui::Driver& d) { d.pick_date(picked); }, picked},
      {"cancelled", [](ui::Driver& d) { d.cancel_date(); }, start},
  };
  for (const auto& c : cases) {
    platform::Session session;
    ui::Driver d(session);
    Log log;
    // The day is shown as its number in text form, so picked and cancelled give different strings:
    // the day of 1 April or the starting day, 15 March.
    d.start([&] { asker(log, [&] { return std::to_string(ui::pick_date(start, "Fecha")); }); });
    d.press("?Ask");
    auto cal = d.calendar();
    ASSERT_TRUE(cal) << c.name;
    EXPECT_EQ(cal->day, start);
    EXPECT_EQ(cal->title, "Fecha");
    // Day 0 is refused while the calendar stays open, which is why the case's own action can still
    // answer it just after.
    ui::Outcome o = d.send(ui::Event::date_picked(0));
    EXPECT_EQ(o.state, ui::Outcome::State::kRefused) << c.name;
    EXPECT_EQ(o.reason, "day 0 is not a date");
    c.act(d);
    EXPECT_FALSE(d.calendar()) << c.name;
    EXPECT_EQ(d.control("?Entry").value, std::to_string(c.expected)) << c.name;
  }
}

class FileDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "qxev_ui_files_XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    // Unlike the expected path further down, the root is kept unresolved here, so the request
    // names its folder just as the temporary directory gave it.
    root_ = name;
    fs::create_directories(root_ / "informes");
    std::ofstream(root_ / "informes" / "a.pdf") << "pdf";
    std::ofstream(root_ / "fuera.pdf") << "pdf";
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(FileDialog, TheChoiceInsideTheFolderReturnsAndOneOutsideIsRefused) {
  platform::Session session;
  ui::Driver d(session);
  Log log;
  const ui::FileRequest request{.mode = ui::FileRequest::Mode::kOpen,
                                .title = "Abrir informe",
                                .folder = (root_ / "informes").string(),
                                .pattern = "*.pdf"};
  d.start([&] { asker(log, [&] { return ui::choose_file(request).value_or("(cancelado)"); }); });
  d.press("?Ask");
  ASSERT_TRUE(d.file_dialog());
  EXPECT_EQ(d.file_dialog()->title, "Abrir informe");

  // fuera.pdf exists and matches the pattern, so its place outside the folder is the one reason
  // left to refuse it.
  ui::Outcome o = d.send(ui::Event::file_chosen("../fuera.pdf"));
  EXPECT_EQ(o.state, ui::Outcome::State::kRefused);
  EXPECT_EQ(o.reason.rfind("El archivo debe estar en la carpeta ", 0), 0u) << o.reason;
  EXPECT_TRUE(d.file_dialog()) << "the dialog stays for another choice";

  d.choose_file("a.pdf");
  // The procedure receives a full, resolved path and not the "a.pdf" that was typed, so the root
  // is resolved before comparing.
  EXPECT_EQ(d.control("?Entry").value, (fs::canonical(root_) / "informes" / "a.pdf").string());

  // The window outlives the first choice, so the same request can be asked again; the entry must
  // change from the earlier path to the cancelled text.
  d.press("?Ask");
  d.cancel_file();
  EXPECT_EQ(d.control("?Entry").value, "(cancelado)");
}

}  // namespace
