// The qxev serve command itself: the first administrator's password printed once, a server
// that serves, and a clean stop on SIGTERM and SIGINT.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/host/web/http_client.h"
#include "tests/support/testdb.h"

namespace qxtest::web {
namespace {

// One run of `qxev serve` in a folder of its own, its standard output read as it comes.
class ServeProcess {
 public:
  // Forks and execs the program with its standard output on a pipe the test reads and its standard
  // error in dir/stderr.log. Port 0 lets the system pick a free port, so runs never compete for
  // one; the real port is learned from the output.
  ServeProcess(const std::string& url, const std::filesystem::path& dir) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    std::string program = std::string(QXEV_TEST_BIN_DIR) + "/qxev";
    std::string settings = (dir / "qxev.ini").string(), err = (dir / "stderr.log").string();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      // O_APPEND keeps the lines of an earlier run in the same folder, which lets a test read the
      // logs of two servers from one file.
      int e = open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      dup2(e, 2);
      close(out[0]);
      if (chdir(dir.c_str()) != 0) _exit(126);
      execl(program.c_str(), "qxev", "serve", "--db", url.c_str(), "--listen", "127.0.0.1:0",
            "--settings", settings.c_str(), static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit ends the child without running the exit handlers or
      // flushing the buffers it copied from the test program.
      _exit(127);
    }
    // The parent gives up its copy of the write end. With it open, the read loop in stop() would
    // never see the end of the output and would hang.
    close(out[1]);
    out_ = out[0];
  }
  ~ServeProcess() {
    // Covers a test that left early on a failed ASSERT without calling stop(). Once reaped, the
    // pid may belong to another process, so it must not be signalled again.
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
  }

  // Reads the output up to the line that says where it serves; returns that address ("" when
  // the program ended first). The wait is bounded only against a hang.
  std::string wait_until_serving() {
    // The slash after the port is required but not captured. It keeps a read that ends in the
    // middle of the port from matching a shortened number.
    static const std::regex serving(R"(sirviendo en (http://127\.0\.0\.1:\d+)/)");
    std::smatch m;
    // The search runs over all the output gathered so far, so a line split between two reads is
    // still found. The 60 s limit applies to each poll, not to the whole wait.
    while (!std::regex_search(output_, m, serving)) {
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, 60000) <= 0) return "";
      char buf[1024];
      ssize_t n = read(out_, buf, sizeof buf);
      if (n <= 0) return "";
      output_.append(buf, static_cast<size_t>(n));
    }
    return m[1];
  }

  // Sends the signal and returns the exit code (-1 when it did not exit normally).
  int stop(int signal) {
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    // Tells the destructor that the pid is spent.
    reaped_ = true;
    char buf[1024];
    // What the program wrote after its serving line is still in the pipe; it is read to the end so
    // that output() is complete.
    ssize_t n;
    while ((n = read(out_, buf, sizeof buf)) > 0) output_.append(buf, static_cast<size_t>(n));
    // A process killed by the signal itself gives -1, so an expected 0 shows that the program
    // handled the signal and left by itself.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const std::string& output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool reaped_ = false;
  std::string output_;
};

class ServeCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid and the backend name keep test programs that run at the same time out of each
    // other's folders.
    dir = std::filesystem::temp_directory_path() /
          ("qxev-serve-" + std::to_string(getpid()) + "-" + qxtest::backend_name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string read_stderr() {
    std::ifstream in(dir / "stderr.log");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static long login(const std::string& base, const std::string& password) {
    nlohmann::json body = {{"user", "admin"}, {"password", password}};
    HttpResponse r = HttpClient(base).post("/api/login", body.dump());
    return r.status == 200 && r.json()["admin"] == true ? 200 : r.status;
  }
  qxtest::TestDatabase tdb;
  std::filesystem::path dir;
};

TEST_F(ServeCommandTest, TheFirstStartPrintsTheAdministratorsPasswordOnceAndItLogsIn) {
  std::string password;
  {
    // The block ends the first process before the second starts on the same database and folder.
    ServeProcess first(tdb.url(), dir);
    std::string base = first.wait_until_serving();
    ASSERT_FALSE(base.empty()) << first.output() << read_stderr();
    std::smatch m;
    // The password is expected on a line of its own: four spaces, then exactly 20 characters with
    // no blank among them. It must come before the serving line, since the output has been read
    // only about that far.
    ASSERT_TRUE(std::regex_search(first.output(), m, std::regex(R"(\n    (\S{20})\n)")))
        << first.output();
    // Copied at once, because m points into the process's output, which stop() appends to.
    password = m[1];
    EXPECT_NE(first.output().find("usuario administrador \"admin\""), std::string::npos);
    EXPECT_EQ(login(base, password), 200);
    EXPECT_EQ(login(base, password + "x"), 401);
    EXPECT_EQ(first.stop(SIGTERM), 0) << read_stderr();
  }
  // The login sends "admin" in lower case, while the row holds ADMIN.
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM USR WHERE USUARIO = 'ADMIN' AND ESADMIN = 1"), 1);
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM USR"), 1);
  {
    ServeProcess second(tdb.url(), dir);
    std::string base = second.wait_until_serving();
    ASSERT_FALSE(base.empty()) << second.output() << read_stderr();
    EXPECT_EQ(second.output().find("administrador"), std::string::npos) << second.output();
    EXPECT_EQ(second.output().find(password), std::string::npos);
    EXPECT_EQ(login(base, password), 200) << "the password was kept, as a hash";
    EXPECT_EQ(second.stop(SIGINT), 0) << read_stderr();
  }
  // Read after both servers have stopped, so it holds the lines of both runs, one stop for each
  // signal.
  std::string log = read_stderr();
  EXPECT_EQ(log.find(password), std::string::npos) << "the password went to the console only";
  EXPECT_NE(log.find("deteniendo (SIGTERM)"), std::string::npos) << log;
  EXPECT_NE(log.find("deteniendo (SIGINT)"), std::string::npos) << log;
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM USR WHERE CLAVE LIKE '$argon2id$%'"), 1);
}

TEST_F(ServeCommandTest, AStartThatCannotListenFailsWithAMessage) {
  ServeProcess first(tdb.url(), dir);
  std::string base = first.wait_until_serving();
  ASSERT_FALSE(base.empty()) << read_stderr();
  std::string port = base.substr(base.rfind(':') + 1);
  std::string program = std::string(QXEV_TEST_BIN_DIR) + "/qxev";
  // The same port again: the second server says so and ends with 1.
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    // A log of its own, so the refusal is not mixed with the first server's lines.
    int e = open((dir / "second.log").c_str(), O_WRONLY | O_CREAT, 0600);
    dup2(e, 2);
    execl(program.c_str(), "qxev", "serve", "--db", tdb.url().c_str(), "--listen",
          ("127.0.0.1:" + port).c_str(), "--settings", (dir / "qxev.ini").c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Requires a normal exit with 1; a failed execl would give 127 and a crash no exit code at all.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  std::ifstream in(dir / "second.log");
  std::string second((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The address asked for and the reason, in the operator's words; nothing of the library's.
  EXPECT_NE(second.find("no se pudo escuchar en 127.0.0.1:" + port +
                        ": la dirección ya está en uso (otro programa escucha en ese puerto)"),
            std::string::npos)
      << second;
  EXPECT_EQ(second.find("Failed to bind"), std::string::npos) << second;
  EXPECT_EQ(first.stop(SIGTERM), 0);
}

}  // namespace
}  // namespace qxtest::web
