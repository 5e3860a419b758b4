// The document opener in each kind of session, its messages for the shell's results, and the
// desktop launcher run against a stand-in xdg-open (never a real desktop program).
//
// The opener is part of the module, which the tests do not link (they load it, as the host
// does); it depends on nothing else of the module, so its source is compiled in here.
#include "qxev/frame/document_opener.cpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/session/session.h"

namespace {

using platform::Session;

// The defaulted equality compares caption and text, so a whole vector of messages can be checked
// at once: an extra, missing or reordered message fails like a wrong text.
struct Message {
  std::string caption, text;
  bool operator==(const Message&) const = default;
};

// A session of one kind bound to the test's thread, recording its messages.
class OpenerTest : public ::testing::Test {
 protected:
  // Call TearDown before a second start in the same test. Assigning session_ destroys the old
  // session first, and the old scope would still be bound to it.
  void start(Session::Kind kind) {
    session_ = std::make_unique<Session>(nullptr, "prueba", kind);
    session_->set_message_sink([this](const std::string& caption, const std::string& text) {
      messages.push_back({caption, text});
    });
    scope_ = std::make_unique<platform::SessionScope>(*session_);
  }
  // The scope goes before the session it was made on. Running this twice is harmless, as resetting
  // an empty pointer does nothing; a test may call it by hand and the framework calls it again.
  void TearDown() override {
    scope_.reset();
    session_.reset();
  }
  Session& session() { return *session_; }

  // Neither start nor TearDown empties this, so a test that opens several documents sees the
  // messages add up unless it clears them itself.
  std::vector<Message> messages;

 private:
  std::unique_ptr<Session> session_;
  // Declared after session_ so that it is also destroyed first if the fixture goes away without
  // TearDown.
  std::unique_ptr<platform::SessionScope> scope_;
};

// A folder of the test's own, removed at the end.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the six X in place and returns a pointer into the same buffer, so it needs
    // a writable string; path_ keeps its own copy.
    std::string t = (std::filesystem::temp_directory_path() / "qxev-opener-XXXXXX").string();
    path_ = mkdtemp(t.data());
  }
  ~TempDir() {
    std::error_code ec;
    // The overload taking an error code is used because an exception leaving a destructor would
    // end the test program.
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name, const std::string& content = "x") const {
    auto p = path_ / name;
    // The stream is a temporary, closed at the end of this statement, so the content is on disk
    // before the path is returned.
    std::ofstream(p) << content;
    return p.string();
  }

 private:
  std::filesystem::path path_;
};

// Numbers absent from the list, such as 1, 4 or 22, have no text;
// ResultsNotListedAndSuccessesShowNothing covers those gaps.
const std::vector<std::pair<int, std::string>>& message_table() {
  static const std::vector<std::pair<int, std::string>> t = {
      {0, "Out of memory or file is corrupt when running program"},
      {2, "File not found"},
      {3, "Path not found"},
      {5, "Sharing violation"},
      {6, "Data segment error"},
      {8, "Not enough memory to run program"},
      {10, "Incorrect Windows version"},
      {11, "Invalid program file.  Non Windows or corrupt .exe file"},
      {12, "Not a Windows program"},
      {13, "MS-DOS 4.0 program"},
      {14, "Unknown program type"},
      {15, "Can not run a real mode program"},
      {16, "This program is already running and can only have one instance running"},
      {19, "This is a compressed program file"},
      {20, "One or more run time libraries are missing or corrupt"},
      {21, "This program requires 32bit extension for Windows"},
      {31, "No program associated with this file"},
  };
  return t;
}

TEST_F(OpenerTest, EachListedFailureShowsItsMessageALineBreakAndTheFileName) {
  start(Session::Kind::Desktop);
  for (const auto& [result, text] : message_table()) {
    SCOPED_TRACE(result);
    messages.clear();
    // A plain variable for the lambda to capture, which a structured binding is not.
    int r = result;
    qxev::open_document("informe.txt", [r](const std::string&) { return r; });
    // Exactly one message with a blank caption. The name is shown as the caller gave it, not as
    // the absolute path a launcher receives: result 2 gives "File not found", a line break and
    // "informe.txt".
    const std::vector<Message> expected = {{"", text + "\r\ninforme.txt"}};
    EXPECT_EQ(messages, expected);
  }
}

TEST_F(OpenerTest, ResultsNotListedAndSuccessesShowNothing) {
  start(Session::Kind::Desktop);
  // The gaps in message_table, then values around the limit of success: 32 has no text either, and
  // 33 and 42 are above it. Messages are not cleared between turns, so one shown by any result
  // also fails the turns after it.
  for (int result : {1, 4, 7, 9, 17, 18, 22, 30, 32, 33, 42}) {
    SCOPED_TRACE(result);
    qxev::open_document("informe.txt", [result](const std::string&) { return result; });
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(qxev::document_error_text(result), "");
  }
}

TEST_F(OpenerTest, TrailingBlanksAreIgnoredAndAtMost255CharactersUsed) {
  start(Session::Kind::Desktop);
  std::vector<std::string> launched;
  auto launcher = [&](const std::string& path) {
    launched.push_back(path);
    // A failure with a text, so that each launch also leaves a message and both uses of the name
    // can be compared.
    return 31;
  };
  qxev::open_document("/var/tmp/mi informe.txt   ", launcher);
  // 9 characters of folder and 300 letters make 309; the launcher and the message get the first
  // 255, that is the folder and 246 letters. The test creates neither file, as a launcher passed
  // in gets the name whether or not the file exists.
  const std::string long_name = "/var/tmp/" + std::string(300, 'a');
  qxev::open_document(long_name, launcher);
  ASSERT_EQ(launched.size(), 2u);
  // Only the blanks at the end are dropped; the one inside the name stays.
  EXPECT_EQ(launched[0], "/var/tmp/mi informe.txt");
  EXPECT_EQ(launched[1], long_name.substr(0, 255));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].text, "No program associated with this file\r\n/var/tmp/mi informe.txt");
  EXPECT_EQ(messages[1].text,
            "No program associated with this file\r\n" + long_name.substr(0, 255));
}

TEST_F(OpenerTest, TheDesktopLauncherGetsAnAbsolutePath) {
  start(Session::Kind::Desktop);
  std::string launched;
  // A relative name starting with a dash could be read as an option by the program launched.
  // Joined to the working folder it starts with a slash instead.
  qxev::open_document("-informe.txt", [&](const std::string& p) {
    launched = p;
    return 42;
  });
  EXPECT_EQ(launched, (std::filesystem::current_path() / "-informe.txt").string());
}

TEST_F(OpenerTest, ABatchSessionPrintsTheAbsolutePath) {
  start(Session::Kind::Batch);
  TempDir dir;
  const std::string file = dir.file("registro.txt");
  testing::internal::CaptureStdout();
  // No launcher is passed, so the session's kind decides what happens. The two blanks added here
  // must not reach the printed path.
  qxev::open_document(file + "  ");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), file + "\n");
  EXPECT_TRUE(messages.empty());

  // Reading the captured output ended the first capture, so the second call needs its own. A
  // missing file prints nothing and gives the message of result 2.
  testing::internal::CaptureStdout();
  qxev::open_document((dir.path() / "no-existe.txt").string());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  const std::vector<Message> expected = {
      {"", "File not found\r\n" + (dir.path() / "no-existe.txt").string()}};
  EXPECT_EQ(messages, expected);
}

TEST_F(OpenerTest, TheSessionsDocumentHandlerShowsTheFileWhenTheHostGaveOne) {
  // With a handler set, the kind of session no longer matters: the launcher passed in is not
  // called, and even a batch session prints nothing.
  for (auto kind : {Session::Kind::Web, Session::Kind::Batch, Session::Kind::Desktop}) {
    start(kind);
    std::vector<std::string> handled;
    session().set_document_handler([&](const std::string& p) { handled.push_back(p); });
    bool launched = false;
    testing::internal::CaptureStdout();
    qxev::open_document("/var/tmp/registro.txt ", [&](const std::string&) {
      launched = true;
      return 42;
    });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(handled, std::vector<std::string>{"/var/tmp/registro.txt"});
    EXPECT_FALSE(launched);
    EXPECT_TRUE(messages.empty());
    // Ends the session while `handled`, which its handler refers to, is still alive, and lets the
    // next turn call start again.
    TearDown();
  }
}

TEST_F(OpenerTest, AWebSessionWithoutAHandlerHasNoProgramForTheFile) {
  start(Session::Kind::Web);
  // Without a launcher or a handler, a web session gives the same message as result 31.
  qxev::open_document("/var/tmp/registro.txt");
  const std::vector<Message> expected = {
      {"", "No program associated with this file\r\n/var/tmp/registro.txt"}};
  EXPECT_EQ(messages, expected);
}

TEST(XdgOpenResults, ExitStatusesMapToTheShellsResults) {
  struct Case {
    int outcome;
    std::string message;  // blank: opened, or a failure without a message
    bool opened;
  };
  const std::vector<Case> cases = {
      {0, "", true},
      {qxev::kStillRunning, "", true},
      {1, "", false},
      {2, "File not found", false},
      {3, "No program associated with this file", false},
      {4, "No program associated with this file", false},
      {126, "No program associated with this file", false},
      {127, "No program associated with this file", false},
      {qxev::kCouldNotStart, "Not enough memory to run program", false},
      {qxev::kKilledBySignal, "", false},
      {9, "", false},
  };
  for (const auto& c : cases) {
    int r = qxev::result_of_xdg_open(c.outcome);
    // Both checks are needed, since a blank text does not tell success from an unlisted failure:
    // outcomes 0 and 1 both have none, but only 0 gives a result above 32.
    EXPECT_EQ(r > 32, c.opened) << c.outcome;
    EXPECT_EQ(qxev::document_error_text(r), c.message) << c.outcome;
  }
}

// A stand-in xdg-open first in PATH: it writes the number of its arguments and each of them to
// a file, then does what `script` says.
class FakeXdgOpen : public ::testing::Test {
 protected:
  void install(const std::string& script) {
    // The record is written before `script` runs, so it exists even when the script fails or
    // sleeps, and each run replaces the last one. A single argument "a b" is recorded as the lines
    // "1" and "a b".
    std::string body = "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '" +
                       record() + "'\n" + script + "\n";
    auto p = bin_.path() / "xdg-open";
    std::ofstream(p) << body;
    // A file written through a stream is not executable, and the search in PATH could not start
    // it.
    chmod(p.c_str(), 0755);
  }
  void SetUp() override {
    const char* path = std::getenv("PATH");
    old_path_ = path ? path : "";
    setenv("PATH", (bin_.path().string() + ":" + old_path_).c_str(), 1);
  }
  // The environment belongs to the whole process, so later tests would otherwise keep a PATH
  // naming a removed folder.
  void TearDown() override { setenv("PATH", old_path_.c_str(), 1); }

  std::string record() const { return (bin_.path() / "args").string(); }
  std::vector<std::string> recorded() const {
    std::vector<std::string> out;
    std::ifstream in(record());
    for (std::string s; std::getline(in, s);) out.push_back(s);
    return out;
  }

  TempDir bin_, files_;

 private:
  std::string old_path_;
};

TEST_F(FakeXdgOpen, TheFileNameIsOneArgumentAndNoShellReadsIt) {
  install("exit 0");
  // A shell reading this name would split it at the blanks, end the command at the semicolon and
  // run the part in parentheses. The recorded count of 1 shows it arrived whole.
  const std::string file = files_.file("a b; touch pwned $(touch pwned2).txt");
  EXPECT_GT(qxev::xdg_open(file), 32);
  EXPECT_EQ(recorded(), (std::vector<std::string>{"1", file}));
  EXPECT_FALSE(std::filesystem::exists(files_.path() / "pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned2"));
}

TEST_F(FakeXdgOpen, ItsExitStatusGivesTheMessage) {
  const std::string file = files_.file("registro.txt");
  struct Case {
    int status;
    std::string message;
  };
  for (const auto& c : std::vector<Case>{{2, "File not found"},
                                         {3, "No program associated with this file"},
                                         {4, "No program associated with this file"},
                                         {1, ""}}) {
    // Replaces the script of the turn before; the PATH set in SetUp still leads to it.
    install("exit " + std::to_string(c.status));
    EXPECT_EQ(qxev::document_error_text(qxev::xdg_open(file)), c.message) << c.status;
  }
}

TEST_F(FakeXdgOpen, AMissingFileOrFolderIsToldWithoutStartingAnything) {
  install("exit 0");
  EXPECT_EQ(qxev::xdg_open((files_.path() / "no-existe.txt").string()), 2);
  EXPECT_EQ(qxev::xdg_open((files_.path() / "no-existe" / "registro.txt").string()), 3);
  EXPECT_FALSE(std::filesystem::exists(record()));
}

TEST_F(FakeXdgOpen, AProgramStillShowingTheFileWhenTheWaitEndsCountsAsOpened) {
  install("sleep 5; exit 4");
  // The second argument limits the wait. The script would end in 4, a failure, after five seconds,
  // so a result above 32 can only mean that the wait ended first.
  EXPECT_GT(qxev::xdg_open(files_.file("registro.txt"), 100), 32);
}

TEST_F(FakeXdgOpen, WithoutXdgOpenNoProgramIsAssociated) {
  TempDir empty;
  setenv("PATH", empty.path().c_str(), 1);
  EXPECT_EQ(qxev::xdg_open(files_.file("registro.txt")), 31);
}

}  // namespace
